// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormTopicResults.h"

#include "bank/TTopicResults.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// Shows a quiz's results by topic in a table with a bar for each row, a coloured summary line and
// a command that copies the table as text. SetResults replaces the contents: AddRow appends the
// topics and then the whole quiz, storing in each cell both what is displayed and what is spoken.
// The bar's delegate draws from the percentage and colour stored in its cell, and ResultsText
// reads the spoken texts back, so the table itself is the source for copying. The window is hidden
// between uses; its height is fitted and its first cell selected as it is shown.
constexpr int BARWIDTH = 160;
constexpr int BARMARGIN = 4;
constexpr int NUMBERWIDTH = 64;

// Draws a bar cell: a frame in the row's colour, filled as far as the share of right answers.
class TBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The cell's own background first, so that the selected row stays visibly selected.
        QStyleOptionViewItem background = Option;
        initStyleOption(&background, Index);
        const QWidget* pView = Option.widget;
        QStyle* pStyle = pView ? pView->style() : QApplication::style();
        pStyle->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, pPainter, pView);
        const QColor color = Index.data(TFormTopicResults::BARCOLORROLE).value<QColor>();
        // This role holds a percentage from 0 to 100, not a share from 0 to 1; the clamp keeps the
        // filled part inside the frame.
        const double percent = std::clamp(Index.data(TFormTopicResults::PERCENTROLE).toDouble(), 0.0, 100.0);
        const QRect frame = Option.rect.adjusted(BARMARGIN, BARMARGIN, -BARMARGIN, -BARMARGIN);
        // A cell without a valid colour, or too small for the margins, shows its background alone.
        if (!color.isValid() || frame.width() < 2 || frame.height() < 2)
            return;
        pPainter->save();
        pPainter->fillRect(frame, QColor(clCream));
        QRect filled = frame;
        // Rounds to the nearest pixel: a frame of 152 pixels at 90 % gives 136.8 + 0.5, cut to
        // 137.
        filled.setWidth(static_cast<int>(frame.width() * percent / 100.0 + 0.5));
        pPainter->fillRect(filled, color);
        pPainter->setPen(color);
        // Drawn after the fill, so the outline also closes the part left empty. The rectangle is
        // one pixel smaller because the pen would otherwise draw past the frame.
        pPainter->drawRect(frame.adjusted(0, 0, -1, -1));
        pPainter->restore();
    }
};

// Expects a value already out of 100 and adds the sign: 83.3 becomes "83 %". The doubled sign in
// the format prints as one.
QString Percent(double Percentage)
{
    // Rounded as the result line prints it.
    return QString::asprintf("%.0f %%", Percentage);
}

} // namespace

// Builds an empty window whose widgets are its children and are deleted with it. Nothing is
// selected or sized to rows here; that is left to SetResults and showEvent.
TFormTopicResults::TFormTopicResults(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("FormTopicResults"));
    setAccessibleName(QStringLiteral("Risultati per argomento"));
    setWindowTitle(QStringLiteral("Brivola :  Risultati per argomento"));
    setFont(AppFont(11));
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, clBtnFace());
    setPalette(formPalette);
    resize(720, 360);

    auto* pColumn = new QVBoxLayout(this);
    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSummary->setAccessibleName(QStringLiteral("Risultato del quiz"));
    LabelSummary->setFont(AppFont(13, true));
    LabelSummary->setWordWrap(true);
    pColumn->addWidget(LabelSummary);

    GridResults = new QTableWidget(0, COLUMNS, this);
    GridResults->setObjectName(QStringLiteral("GridResults"));
    GridResults->setAccessibleName(QStringLiteral("Tabella dei risultati per argomento"));
    GridResults->setHorizontalHeaderLabels({QStringLiteral("Argomento"), QStringLiteral("Domande"),
                                            QStringLiteral("Esatte"), QStringLiteral("Errori"),
                                            QStringLiteral("% esatte"), QStringLiteral("Andamento")});
    GridResults->horizontalHeader()->setFont(AppFont(11, true));
    // The mode for all columns comes first and the two exceptions after it; in the other order
    // this call would undo them.
    GridResults->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridResults->horizontalHeader()->setSectionResizeMode(COLTOPIC, QHeaderView::Stretch);
    GridResults->horizontalHeader()->setSectionResizeMode(COLBAR, QHeaderView::Fixed);
    GridResults->setColumnWidth(COLBAR, BARWIDTH);
    GridResults->verticalHeader()->hide();
    GridResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridResults->setSelectionMode(QAbstractItemView::SingleSelection);
    GridResults->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    GridResults->setWordWrap(false);
    GridResults->setTextElideMode(Qt::ElideRight);
    // The table is the delegate's parent and so deletes it, since a view does not own its
    // delegates.
    GridResults->setItemDelegateForColumn(COLBAR, new TBarDelegate(GridResults));
    // Blue and red say within or over the threshold; the current row is marked in a neutral grey instead.
    QPalette gridPalette = GridResults->palette();
    gridPalette.setColor(QPalette::Highlight, clBtnFace().darker(118));
    gridPalette.setColor(QPalette::HighlightedText, QColor(clBlack));
    GridResults->setPalette(gridPalette);
    // A floor for the header's sections, so that a column of one-digit numbers does not shrink to
    // its text.
    GridResults->horizontalHeader()->setMinimumSectionSize(NUMBERWIDTH);
    pColumn->addWidget(GridResults, 1);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    ButtonCopy = new QPushButton(QStringLiteral("&Copia"), this);
    ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
    ButtonCopy->setAccessibleName(QStringLiteral("Copia i risultati come testo"));
    // A dialog's buttons otherwise answer Enter whenever they have the focus; with this off Enter
    // goes to the default button, and Copy is pressed with Space or its shortcut.
    ButtonCopy->setAutoDefault(false);
    pButtons->addWidget(ButtonCopy);
    ButtonOk = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setAccessibleName(QStringLiteral("Chiudi"));
    ButtonOk->setDefault(true);
    pButtons->addWidget(ButtonOk);
    pColumn->addLayout(pButtons);
    setTabOrder(GridResults, ButtonCopy);
    setTabOrder(ButtonCopy, ButtonOk);

    // Ctrl+C copies the whole table wherever the focus is in the window, not just the current cell.
    auto* pCopy = new QAction(this);
    pCopy->setObjectName(QStringLiteral("ActionCopy"));
    pCopy->setShortcut(QKeySequence::Copy);
    pCopy->setShortcutContext(Qt::WindowShortcut);
    // Being the action's parent is not enough: its shortcut works once the action has been added
    // to a widget.
    addAction(pCopy);
    connect(pCopy, &QAction::triggered, this, [this] { RunGuarded([this] { ButtonCopyClick(); }); });
    connect(ButtonCopy, &QPushButton::clicked, this, [this] { RunGuarded([this] { ButtonCopyClick(); }); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { ButtonOkClick(); }); });
}

// Appends one row and puts an item in each of its cells, which ResultsText and the bar's data
// below rely on. Outcome is the text of the bar's column, and bTotal marks the row for the whole
// quiz.
void TFormTopicResults::AddRow(const TTopicResult& Result, const QString& Name, const QString& Outcome, bool bTotal)
{
    const int nRow = GridResults->rowCount();
    GridResults->insertRow(nRow);
    const QColor color(Result.bPassed ? clBlue : clRed);
    const QString percent = Percent(Result.Percentage());
    // The order must match the column constants, which serve as indexes into this array.
    const QString texts[COLUMNS] = {Name,
                                    QString::number(Result.nQuestions),
                                    QString::number(Result.nCorrect),
                                    QString::number(Result.nErrors),
                                    percent,
                                    Outcome};
    // What a screen reader says for the row, on each of its cells.
    const QString spoken = QStringLiteral("%1: %2 domande, %3 esatte, %4 errori, %5 esatte, %6")
                               .arg(Name)
                               .arg(Result.nQuestions)
                               .arg(Result.nCorrect)
                               .arg(Result.nErrors)
                               .arg(percent, Outcome);
    for (int nCol = 0; nCol < COLUMNS; ++nCol)
    {
        // The bar's cell has no visible text, as its delegate draws it; the outcome is kept under
        // the accessible role, from where it is also copied.
        auto* pItem = new QTableWidgetItem(nCol == COLBAR ? QString() : texts[nCol]);
        pItem->setData(Qt::AccessibleTextRole, texts[nCol]);
        pItem->setData(Qt::AccessibleDescriptionRole, spoken);
        // Hovering over the topic, which may be cut short, or over the bar, which has no text,
        // gives the whole row in words.
        pItem->setToolTip(nCol == COLTOPIC || nCol == COLBAR ? spoken : QString());
        if (nCol != COLTOPIC)
            pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The whole quiz stands apart from the topics by its shade as well as its weight.
        if (bTotal)
        {
            pItem->setFont(AppFont(11, true));
            pItem->setBackground(clBtnFace());
        }
        GridResults->setItem(nRow, nCol, pItem);
    }
    // Follows the loop because the item must be in the table to be found. The percentage is stored
    // unrounded, so the bar may be finer than the number beside it.
    QTableWidgetItem* pBar = GridResults->item(nRow, COLBAR);
    pBar->setData(PERCENTROLE, Result.Percentage());
    pBar->setData(BARCOLORROLE, color);
}

// Replaces the former results completely; nothing is merged. Empty results leave no rows, an empty
// summary and a disabled Copy button.
void TFormTopicResults::SetResults(const TTopicResults& Results, const QStringList& TopicNames,
                                   const QString& ResultLine)
{
    GridResults->setRowCount(0);
    for (const TTopicResult& row : Results.Rows())
    {
        // Topic numbers count from 1 and the names from 0: with 25 names, 1 takes index 0 and 25
        // takes index 24, while 0 or 26 falls outside and is listed as having no topic.
        const bool bNamed = row.nTopicId >= 1 && row.nTopicId <= TopicNames.size();
        AddRow(row, bNamed ? TopicNames[row.nTopicId - 1] : QStringLiteral("Senza argomento"),
               row.bPassed ? QStringLiteral("entro la soglia") : QStringLiteral("oltre la soglia"), false);
    }
    const TTopicResult& total = Results.Total();
    const QString outcome = total.bPassed ? QStringLiteral("Test SUPERATO") : QStringLiteral("Test NON SUPERATO");
    if (!Results.IsEmpty())
        AddRow(total, QStringLiteral("Tutto il quiz"), outcome, true);
    const QString summary = Results.IsEmpty() ? QString() : ResultLine;
    LabelSummary->setText(summary);
    QPalette pal = LabelSummary->palette();
    pal.setColor(QPalette::WindowText, QColor(total.bPassed ? clBlue : clRed));
    LabelSummary->setPalette(pal);
    GridResults->setAccessibleDescription(summary);
    setAccessibleDescription(summary);
    ButtonCopy->setEnabled(!Results.IsEmpty());
    // Needs the rows in place, as their heights are added up.
    FitRows();
    // A current cell reports the focus to screen readers: only a shown window has one.
    if (isVisible())
        SelectFirstCell();
}

// Leaves an empty table without a current cell.
void TFormTopicResults::SelectFirstCell()
{
    if (GridResults->rowCount() > 0)
        GridResults->setCurrentCell(0, COLTOPIC);
}

// Sets the table's height from its contents and then the window's from the table; the width is
// kept. Called after each change of rows and again on showing.
void TFormTopicResults::FitRows()
{
    // Tall enough for every row, so that no empty space or scroll bar stands below them.
    int nHeight = GridResults->horizontalHeader()->sizeHint().height() + 2 * GridResults->frameWidth();
    for (int nRow = 0; nRow < GridResults->rowCount(); ++nRow)
        nHeight += GridResults->rowHeight(nRow);
    const QScreen* pScreen = screen();
    // At most two thirds of the usable screen: 1080 pixels allow a table of 720, and longer ones
    // scroll. With no screen known there is no limit.
    const int nMaxHeight = pScreen ? pScreen->availableGeometry().height() * 2 / 3 : nHeight;
    GridResults->setFixedHeight(std::min(nHeight, nMaxHeight));
    // Comes after the table's height is fixed, since the window's size hint is computed from it.
    resize(width(), sizeHint().height());
}

void TFormTopicResults::showEvent(QShowEvent* pEvent)
{
    // Rows take their final height once the window is on its screen.
    FitRows();
    // SetResults selects nothing while the window is hidden, so results set beforehand get their
    // current cell here.
    SelectFirstCell();
    QDialog::showEvent(pEvent);
}

void TFormTopicResults::hideEvent(QHideEvent* pEvent)
{
    // A hidden window's current cell would go on reporting the focus beside the main window's.
    GridResults->setCurrentIndex(QModelIndex());
    QDialog::hideEvent(pEvent);
}

// Goes through SetResults with empty arguments, so that summary, descriptions and the Copy button
// are reset along with the rows.
void TFormTopicResults::ClearResults()
{
    SetResults(TTopicResults(), QStringList(), QString());
    hide();
}

// Builds one line for the headings and one for each row, with tabs between the cells, so that it
// pastes into a spreadsheet as columns. A row reads, with tabs for the gaps, "Tutto il quiz 30 27
// 3 90 % Test SUPERATO". The bar's heading is replaced because its column gives the outcome here.
QString TFormTopicResults::ResultsText() const
{
    QStringList lines;
    QStringList heading;
    for (int nCol = 0; nCol < COLUMNS; ++nCol)
        heading.append(nCol == COLBAR ? QStringLiteral("Esito") : GridResults->horizontalHeaderItem(nCol)->text());
    lines.append(heading.join(QLatin1Char('\t')));
    for (int nRow = 0; nRow < GridResults->rowCount(); ++nRow)
    {
        QStringList cells;
        // Reads the accessible text and not the visible one, which is empty in the bar's column.
        for (int nCol = 0; nCol < COLUMNS; ++nCol)
            cells.append(GridResults->item(nRow, nCol)->data(Qt::AccessibleTextRole).toString());
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TFormTopicResults::ButtonCopyClick()
{
    // The shortcut's action stays enabled when the button is not, so the check is needed here; an
    // empty table leaves the clipboard as it was.
    if (GridResults->rowCount() == 0)
        return;
    QGuiApplication::clipboard()->setText(ResultsText());
}

void TFormTopicResults::ButtonOkClick()
{
    // The results stay in the table, so the window can be shown again without setting them anew.
    hide();
}
