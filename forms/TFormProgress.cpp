// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormProgress.h"
#include "TExamArchive.h"

#include "TFormMain.h"
#include "TPlanPanel.h"
#include "TStudyRecorder.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"
#include "study/TBankStatements.h"
#include "study/TStudyHistory.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace
{

// Shows how far the study of the open bank has come, as labels, a plan panel, two tables and a
// chart. Attach creates the window once and adds the menu commands that lead to Open, which takes
// the bank in its cached form, computes a report from the history and passes it to ShowReport.
// ShowReport writes the sentences, fills both tables and redraws the chart from that one report,
// so they agree with each other. The plan panel is refreshed from the same bank, and its
// statements go back to the main window as a review. Closing hides the window, and the next Open
// recomputes what it shows.
constexpr int BARWIDTH = 140;
constexpr int BARMARGIN = 4;

// A bar cell: a frame filled as far as the share of statements mastered.
class TShareDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the cell without its text, so that selection and background look like
    // the rest of the row, then paints the bar over it from the number under SHAREROLE.
    void paint(QPainter* pPainter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyleOptionViewItem background = Option;
        initStyleOption(&background, Index);
        background.text.clear(); // the text is for screen readers; the bar says it to the eye
        const QWidget* pView = Option.widget;
        QStyle* pStyle = pView ? pView->style() : QApplication::style();
        pStyle->drawControl(QStyle::CE_ItemViewItem, &background, pPainter, pView);
        // A cell without the role's data converts to 0 and gets an empty frame; the clamp keeps
        // the filled part from running outside the frame.
        const double fShare = std::clamp(Index.data(TFormProgress::SHAREROLE).toDouble(), 0.0, 1.0);
        const QRect frame = Option.rect.adjusted(BARMARGIN, BARMARGIN, -BARMARGIN, -BARMARGIN);
        // The margins take 8 pixels from each dimension, so a cell under 10 pixels wide or high
        // leaves no room for a bar.
        if (frame.width() < 2 || frame.height() < 2)
            return;
        // The view paints its other cells with the same painter, so the pen set below must not
        // outlast this cell.
        pPainter->save();
        pPainter->fillRect(frame, QColor(clCream));
        QRect filled = frame;
        // Adding 0.5 before the cut rounds to the nearest pixel: a frame of 132 pixels at a share
        // of 0.3 gives 39.6 + 0.5, hence 40.
        filled.setWidth(static_cast<int>(frame.width() * fShare + 0.5));
        pPainter->fillRect(filled, QColor(clBlue));
        pPainter->setPen(QColor(clBlue));
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so the rectangle is made smaller by one to stay within the frame.
        pPainter->drawRect(frame.adjusted(0, 0, -1, -1));
        pPainter->restore();
    }
};

QString Percent(double f)
{
    return QString::number(static_cast<int>(std::lround(f * 100)));
}

// Makes an empty read-only table with one column for each heading. It is a child of pOwner, which
// deletes it; rows come later through FillGrid and SetRow.
QTableWidget* MakeGrid(QWidget* pOwner, const char* szName, const QString& AccessibleName, const QStringList& Headings)
{
    auto* pGrid = new QTableWidget(0, static_cast<int>(Headings.size()), pOwner);
    pGrid->setObjectName(QLatin1String(szName));
    pGrid->setAccessibleName(AccessibleName);
    pGrid->setHorizontalHeaderLabels(Headings);
    pGrid->horizontalHeader()->setFont(AppFont(11, true));
    // Applies to all columns at once, so a caller that wants a stretched or fixed column must set
    // it after this function returns.
    pGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Its rows are alike (a date, a count, a word): the first rows tell each column's width, and
    // a long list of exams need not be measured row by row.
    pGrid->horizontalHeader()->setResizeContentsPrecision(64);
    pGrid->verticalHeader()->hide();
    pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    pGrid->setTabKeyNavigation(false); // Tab leaves the table
    pGrid->setWordWrap(false);
    // The current row in a neutral grey: the system's blue would swallow the bars.
    QPalette palette = pGrid->palette();
    palette.setColor(QPalette::Highlight, clBtnFace().darker(118));
    palette.setColor(QPalette::HighlightedText, QColor(clBlack));
    pGrid->setPalette(palette);
    return pGrid;
}

// Fills pGrid by Fill with its columns' sizing held: a column sized to its contents measures
// every row at each new item, which made a long list of exams slow to open.
template <typename F> void FillGrid(QTableWidget* pGrid, F&& Fill)
{
    QHeaderView* pHeader = pGrid->horizontalHeader();
    std::vector<QHeaderView::ResizeMode> modes;
    for (int c = 0; c < pGrid->columnCount(); ++c)
    {
        // The mode is noted before it is changed, one entry per column, so that the last loop can
        // give each column its own back. Stretched and fixed columns are left as they are.
        modes.push_back(pHeader->sectionResizeMode(c));
        if (modes.back() == QHeaderView::ResizeToContents)
            pHeader->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    // Painting is held as well, so the table is repainted once with its new rows and not after
    // each item.
    pGrid->setUpdatesEnabled(false);
    Fill();
    pGrid->setUpdatesEnabled(true);
    // Putting ResizeToContents back makes the header measure those columns now, with all the rows
    // in place.
    for (int c = 0; c < pGrid->columnCount(); ++c)
        pHeader->setSectionResizeMode(c, modes[static_cast<std::size_t>(c)]);
}

// Writes one row from left to right. The row must already exist, which is why the fill methods
// call setRowCount first. The first column keeps the default left alignment, and the others are
// aligned right.
void SetRow(QTableWidget* pGrid, int nRow, const QStringList& Texts)
{
    for (int c = 0; c < Texts.size(); ++c)
    {
        auto* pItem = new QTableWidgetItem(Texts[c]);
        if (c > 0)
            pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes the one it replaces, so filling the
        // same rows again at the next Open leaks nothing.
        pGrid->setItem(nRow, c, pItem);
    }
}

} // namespace

TFormProgress::TFormProgress(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("FormProgress"));
    setAccessibleName(QStringLiteral("Progressi"));
    setWindowTitle(QStringLiteral("Brivola :  Progressi"));
    setFont(AppFont(11));
    resize(760, 720); // room for the plan above the topics

    auto* pColumn = new QVBoxLayout(this);
    LabelChance = new QLabel(this);
    LabelChance->setObjectName(QStringLiteral("LabelChance"));
    LabelChance->setFont(AppFont(14, true));
    LabelChance->setWordWrap(true);
    LabelChance->setFocusPolicy(Qt::TabFocus); // the first thing read, and reachable by Tab
    pColumn->addWidget(LabelChance);
    LabelSentence = new QLabel(this);
    LabelSentence->setObjectName(QStringLiteral("LabelSentence"));
    LabelSentence->setWordWrap(true);
    pColumn->addWidget(LabelSentence);
    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSummary->setWordWrap(true);
    pColumn->addWidget(LabelSummary);
    PanelPlan = new TPlanPanel(this);
    pColumn->addWidget(PanelPlan);

    GridTopics =
        MakeGrid(this, "GridTopics", QStringLiteral("Progressi per argomento"),
                 {QStringLiteral("Argomento"), QStringLiteral("Affermazioni"), QStringLiteral("Viste"),
                  QStringLiteral("Padroneggiate"), QStringLiteral("Deboli"), QStringLiteral("Da ripassare oggi"),
                  QStringLiteral("Probabilit\u00E0"), QStringLiteral("Padroneggiate (barra)")});
    // These exceptions have to follow MakeGrid, which sets a single mode for the whole header. The
    // topic's name takes the spare width and the bar keeps BARWIDTH.
    GridTopics->horizontalHeader()->setSectionResizeMode(COLTOPIC, QHeaderView::Stretch);
    GridTopics->horizontalHeader()->setSectionResizeMode(COLBAR, QHeaderView::Fixed);
    GridTopics->setColumnWidth(COLBAR, BARWIDTH);
    // The view does not take ownership of a delegate, so the table is made its parent and deletes
    // it.
    GridTopics->setItemDelegateForColumn(COLBAR, new TShareDelegate(GridTopics));
    // Spare height is shared 3 to 2 between this table and the exams' row below.
    pColumn->addWidget(GridTopics, 3);

    LabelExams = new QLabel(QStringLiteral("Esami di oggi sostenuti (al massimo 3 errori per superarlo):"), this);
    LabelExams->setObjectName(QStringLiteral("LabelExams"));
    pColumn->addWidget(LabelExams);
    GridExams = MakeGrid(this, "GridExams", QStringLiteral("Esami di oggi sostenuti"),
                         {QStringLiteral("Data"), QStringLiteral("Errori"), QStringLiteral("Esito")});
    GridExams->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    LabelExams->setBuddy(GridExams);
    auto* pExams = new QHBoxLayout;
    pExams->addWidget(GridExams, 2);
    auto* pPlot = new QCustomPlot(this);
    pPlot->setObjectName(QStringLiteral("ChartExams"));
    pPlot->setAccessibleName(QStringLiteral("Grafico degli errori negli esami di oggi"));
    pPlot->setAntialiasedElements(QCP::aePlottables);
    pPlot->setMinimumSize(320, 200);
    pPlot->setFocusPolicy(Qt::NoFocus); // the table beside it says the same to the keyboard
    // The legend in a row of its own under the plot, where it hides no exam.
    pPlot->legend->setVisible(true);
    // take() releases the legend from the inset layout without deleting it, so that it can be
    // placed in row 1, under the axis rectangle in row 0.
    pPlot->axisRect()->insetLayout()->take(pPlot->legend);
    pPlot->plotLayout()->addElement(1, 0, pPlot->legend);
    // The factor has to be above zero. Beside the plot's default of 1 this one is so small that
    // the legend's row gets little more than the height it needs.
    pPlot->plotLayout()->setRowStretchFactor(1, 0.001);
    // Fills along the row first, so the two entries stand side by side.
    pPlot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    pPlot->legend->setBorderPen(Qt::NoPen);
    // The member is a plain QWidget pointer, which keeps QCustomPlot out of the header; ShowChart
    // casts it back and relies on this assignment.
    ChartExams = pPlot;
    pExams->addWidget(pPlot, 3);
    pColumn->addLayout(pExams, 2);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    ButtonClose = new QPushButton(QStringLiteral("&Chiudi"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAccessibleName(QStringLiteral("Chiudi"));
    ButtonClose->setDefault(true);
    pButtons->addWidget(ButtonClose);
    pColumn->addLayout(pButtons);
    // Each call puts its second widget right after its first, so the pairs form one chain and must
    // keep this order. The plan panel's own fields are named one by one to place them between the
    // label and the tables.
    setTabOrder(LabelChance, PanelPlan->EditExamDate);
    setTabOrder(PanelPlan->EditExamDate, PanelPlan->SpinTarget);
    setTabOrder(PanelPlan->SpinTarget, PanelPlan->ButtonToday);
    setTabOrder(PanelPlan->ButtonToday, GridTopics);
    setTabOrder(GridTopics, GridExams);
    setTabOrder(GridExams, ButtonClose);
    // Hides and does not destroy: the menu commands hold a pointer to this window and show it
    // again.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { hide(); });
}

// Main's Quiz menu must exist by now. The window is a child of Main and is returned without
// passing ownership. The commands keep pStudy as a plain pointer, so a recorder that is given must
// live as long as they can be triggered; null is allowed and means no history.
TFormProgress* TFormProgress::Attach(TFormMain& Main, TStudyRecorder* pStudy)
{
    auto* pForm = new TFormProgress(&Main);
    pForm->hide();
    // The exams sat: review, drill, removal, the statements most often wrong.
    TExamArchive::Attach(*pForm, Main, pStudy);
    QAction* pAction = Main.Quiz->addAction(QStringLiteral("&Progressi\u2026"));
    pAction->setObjectName(QStringLiteral("QuizProgress"));
    pAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(pAction, &QAction::triggered, pForm,
            [pForm, pStudy]
            {
                RunGuarded(
                    [pForm, pStudy]
                    {
                        // DataBanker and the history are looked up when the command runs, so a
                        // bank loaded after Attach is the one shown. With no bank open the command
                        // does nothing.
                        if (DataBanker)
                            pForm->Open(pStudy ? pStudy->History() : nullptr, *DataBanker);
                    });
            });
    // Today's plan: a review of its statements, out of this window's way.
    TFormMain* pMain = &Main;
    // The menu command for today's plan calls this same function, so it has to be set before that
    // command can run.
    pForm->PanelPlan->OnStart = [pForm, pMain](const TVecInt& Positions)
    {
        RunGuarded(
            [&]
            {
                pForm->hide();
                pMain->StartPlannedReview(Positions);
            });
    };
    QAction* pToday = Main.Quiz->addAction(QStringLiteral("Piano di &oggi"));
    pToday->setObjectName(QStringLiteral("QuizTodaysPlan"));
    pToday->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(pToday, &QAction::triggered, pForm,
            [pForm, pStudy]
            {
                RunGuarded(
                    [pForm, pStudy]
                    {
                        if (!DataBanker)
                            return;
                        // Open comes first because it refreshes PanelPlan, whose statements are
                        // read next. If there are some, OnStart hides the window again and starts
                        // the review; otherwise the window stays open with the focus on the exam
                        // date.
                        pForm->Open(pStudy ? pStudy->History() : nullptr, *DataBanker);
                        // Without an exam date there is no plan yet: the date is asked for first.
                        if (pForm->PanelPlan->TodaysStatements().empty())
                            pForm->PanelPlan->EditExamDate->setFocus(Qt::OtherFocusReason);
                        else
                            pForm->PanelPlan->OnStart(pForm->PanelPlan->TodaysStatements());
                    });
            });
    return pForm;
}

// Converts the topic names to UTF-8 in the bank's own order and builds the estimate's view of the
// questions. Each call does the whole work again, so the window goes through CachedReadyBankOf.
TReadyBank TFormProgress::ReadyBankOf(const TDataBanker& Bank)
{
    std::vector<std::string> topics;
    for (const std::u16string& name : Bank.TopicNames())
        topics.push_back(TBankStatements::Utf8(name));
    return TReadyBank::FromQuestions(Bank.GetQuestions(), std::move(topics));
}

// Keeps a single bank together with a key describing where it came from, and rebuilds when the key
// differs. The reference points at a static that a later call for another bank overwrites, so
// callers should use it at once and not store it. The statics have no lock: calls must not overlap
// across threads.
const TReadyBank& TFormProgress::CachedReadyBankOf(const TDataBanker& Bank)
{
    struct TKey
    {
        std::filesystem::path File;
        const void* pRecords = nullptr;
        std::size_t nRecords = 0;
        std::uintmax_t nFileSize = 0;
        std::filesystem::file_time_type Written{};
        bool operator==(const TKey&) const = default;
    };
    static TKey s_Key;
    static TReadyBank s_Bank;
    TKey key;
    key.File = Bank.FileName();
    // The questions, not the records: a bank of the second format keeps no records.
    key.pRecords = Bank.GetQuestions().data();
    key.nRecords = Bank.GetQuestions().size();
    // With an error code these calls do not throw. On failure they return fixed values, the
    // largest size and the earliest time, so a file that has gone missing still gives a key that
    // can be compared.
    std::error_code error;
    key.nFileSize = std::filesystem::file_size(key.File, error);
    key.Written = std::filesystem::last_write_time(key.File, error);
    // A bank without a file name is rebuilt at every call, since nothing in the file system can
    // tell whether it changed.
    if (!(key == s_Key) || key.File.empty())
    {
        // The bank is stored before its key: if the build throws, the old key still describes the
        // old bank, and the next call tries again.
        s_Bank = ReadyBankOf(Bank);
        s_Key = key;
    }
    return s_Bank;
}

// A null history counts as an empty digest, so a review can be composed before any answer is
// recorded. The selection is made for the present moment, so the same call may choose differently
// later.
TVecInt TFormProgress::ComposeReview(TStudyHistory* pHistory, const TDataBanker& Bank, int nCount)
{
    const TReadyBank& bank = CachedReadyBankOf(Bank);
    const TRecallModel model(bank, pHistory ? pHistory->Digest() : TStudyDigest());
    return ReviewSelection(bank, model, TStudyHistory::NowMs(), nCount);
}

// Gathers everything before the window appears, so it never comes up with the figures of the last
// opening. Also works while the window is already open: the contents are replaced and it comes to
// the front.
void TFormProgress::Open(TStudyHistory* pHistory, const TDataBanker& Bank)
{
    const TReadyBank& bank = CachedReadyBankOf(Bank);
    const int64_t nNow = TStudyHistory::NowMs();
    // The local clock's distance from UTC in milliseconds: two hours ahead is 7200 seconds, hence
    // 7200000.
    const int64_t nOffset = static_cast<int64_t>(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    const TProgressReport report =
        MakeProgressReport(bank, pHistory ? pHistory->Digest() : TStudyDigest(), nNow, nOffset);
    ShowReport(report);
    PanelPlan->Refresh(pHistory, bank);
    show();
    raise();
    activateWindow();
    // Comes after the window is shown and active, so that a screen reader starts with the chance
    // of passing.
    LabelChance->setFocus(Qt::OtherFocusReason);
}

// Writes one report into every part of the window. The parts are replaced, not added to, so it can
// be called again with a new report.
void TFormProgress::ShowReport(const TProgressReport& Report)
{
    // Pass is empty when there is no estimate, and a fixed text takes its place. That text is
    // passed with its length, so it need not end in a null character.
    if (Report.Pass)
        LabelChance->setText(
            QStringLiteral("Probabilit\u00E0 di superare l'esame di oggi: %1 % (tra %2 e %3 %)")
                .arg(Percent(Report.Pass->fPass), Percent(Report.Pass->fLow), Percent(Report.Pass->fHigh)));
    else
        LabelChance->setText(
            QString::fromUtf8(TOOFEWANSWERSTEXT.data(), static_cast<qsizetype>(TOOFEWANSWERSTEXT.size())));
    LabelChance->setAccessibleName(LabelChance->text());
    // The average is formatted with a point whatever the system's language, then given the Italian
    // comma: 2.5 is shown as 2,5.
    QString sentence =
        Report.Pass
            ? QString::fromStdString(PassSentence(Report)) +
                  QStringLiteral(" In media faresti %1 errori su 30.")
                      .arg(QString::number(Report.fExpectedErrors, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')))
            : QStringLiteral("Finora %1 risposte su questo database.").arg(Report.nAnswers);
    const std::string backtest = BacktestSentence(Report);
    if (!backtest.empty())
        sentence += QLatin1Char(' ') + QString::fromStdString(backtest);
    LabelSentence->setText(sentence);
    // Each arg() fills the lowest marker still open, so the calls must stay in the order of the
    // numbers in the text.
    QString summary = QStringLiteral("Affermazioni: %1, viste: %2 (padroneggiate: %3, deboli: %4). "
                                     "Da ripassare oggi: %5")
                          .arg(Report.nStatements)
                          .arg(Report.nSeen)
                          .arg(Report.nMastered)
                          .arg(Report.nWeak)
                          .arg(Report.nDue);
    // The full stop is left to the next addition, so this clause can be put in or left out: 12 due
    // and 5 overdue read "Da ripassare oggi: 12, e altre 5 arretrate. Giorni di studio: 4."
    if (Report.nOverdue > 0)
        summary += QStringLiteral(", e altre %1 arretrate").arg(Report.nOverdue);
    summary += QStringLiteral(". Giorni di studio: %1.").arg(Report.nDaysStudied);
    LabelSummary->setText(summary);

    FillGrid(GridTopics, [&] { FillTopics(Report); });
    // Brings the current cell back to the first row after a refill, so the keyboard starts at the
    // top; an empty table has no cell to choose.
    if (GridTopics->rowCount() > 0)
        GridTopics->setCurrentCell(0, COLTOPIC);
    FillGrid(GridExams, [&] { FillExams(Report); });
    if (GridExams->rowCount() > 0)
        GridExams->setCurrentCell(0, 0);
    ShowChart(Report.Exams);
}

void TFormProgress::FillTopics(const TProgressReport& Report)
{
    GridTopics->setRowCount(static_cast<int>(Report.Topics.size()));
    for (int r = 0; r < static_cast<int>(Report.Topics.size()); ++r)
    {
        const TTopicProgress& topic = Report.Topics[static_cast<std::size_t>(r)];
        // A topic without statements counts as 0, which avoids dividing by zero. The cast keeps
        // the fraction: 12 mastered of 48 give 0.25, where whole numbers would give 0.
        const double fShare = topic.nStatements > 0 ? static_cast<double>(topic.nMastered) / topic.nStatements : 0.0;
        // The eight texts must follow the order of TColumn, since SetRow places them by position
        // alone.
        SetRow(GridTopics, r,
               {QString::fromStdString(topic.Name), QString::number(topic.nStatements), QString::number(topic.nSeen),
                QString::number(topic.nMastered), QString::number(topic.nWeak), QString::number(topic.nDue),
                Percent(topic.fChance) + QStringLiteral(" %"), Percent(fShare) + QStringLiteral(" % padroneggiate")});
        // Has to follow SetRow, which creates the item. The delegate draws from this unrounded
        // share, while the cell's text carries the rounded one.
        GridTopics->item(r, COLBAR)->setData(SHAREROLE, fShare);
    }
}

void TFormProgress::FillExams(const TProgressReport& Report)
{
    GridExams->setRowCount(static_cast<int>(Report.Exams.size()));
    // The newest first: the last exams are what the candidate looks for.
    for (int r = 0; r < static_cast<int>(Report.Exams.size()); ++r)
    {
        // Reads the list from its end: with 5 exams row 0 shows index 4 and row 4 shows index 0.
        // The row number stays below the size, so the unsigned subtraction cannot wrap.
        const TExamOutcome& exam = Report.Exams[Report.Exams.size() - 1 - static_cast<std::size_t>(r)];
        SetRow(GridExams, r,
               {QDateTime::fromMSecsSinceEpoch(exam.nWhenMs).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                QString::number(exam.nErrors),
                exam.bPassed ? QStringLiteral("superato") : QStringLiteral("non superato")});
    }
}

// Rebuilds both curves and both axes from Exams, which must run from the oldest to the newest: the
// first and last entries set the time range, and the curves are handed over as already sorted. An
// empty list is allowed and shows today with the limit alone.
void TFormProgress::ShowChart(const std::vector<TExamOutcome>& Exams)
{
    auto* pPlot = static_cast<QCustomPlot*>(ChartExams);
    // Removes the old curves with their legend entries; without it each new report would add two
    // more.
    pPlot->clearGraphs();
    pPlot->setFont(font());
    // Time in seconds since the epoch, as QCustomPlot's date axis counts it.
    QVector<double> when, errors;
    // Starts one above the limit, so the line is in view even when there are no exams or few
    // errors.
    int nMost = TQuizRules::TODAYSEXAMMAXERRORS + 1;
    for (const TExamOutcome& exam : Exams)
    {
        when.push_back(static_cast<double>(exam.nWhenMs) / 1000.0);
        errors.push_back(exam.nErrors);
        nMost = std::max(nMost, exam.nErrors);
    }
    // From the start of the first exam's day to the end of the last one's, on the local clock.
    const int64_t nDayMs = 86400000;
    // Asks the calendar for the start of the local day instead of rounding down to a multiple of
    // nDayMs, which would give midnight in UTC.
    auto dayStart = [](int64_t nMs)
    { return QDateTime::fromMSecsSinceEpoch(nMs).toLocalTime().date().startOfDay().toMSecsSinceEpoch(); };
    const int64_t nNow = TStudyHistory::NowMs();
    const int64_t nFirst = dayStart(Exams.empty() ? nNow : Exams.front().nWhenMs);
    // Adds a calendar day, not 24 hours, so the range ends at the next local midnight even on a
    // day of 23 or 25 hours.
    const int64_t nLast = QDateTime::fromMSecsSinceEpoch(dayStart(Exams.empty() ? nNow : Exams.back().nWhenMs))
                              .addDays(1)
                              .toMSecsSinceEpoch();

    // Added before the errors, so it is drawn beneath them and comes first in the legend. Two
    // points, one at each end of the range, are enough for a level line.
    QCPGraph* pLimit = pPlot->addGraph();
    pLimit->setName(QStringLiteral("Limite: 3 errori"));
    pLimit->setPen(QPen(QColor(clRed), 2, Qt::DashLine));
    pLimit->setData({nFirst / 1000.0, nLast / 1000.0},
                    {double(TQuizRules::TODAYSEXAMMAXERRORS), double(TQuizRules::TODAYSEXAMMAXERRORS)}, true);
    QCPGraph* pErrors = pPlot->addGraph();
    pErrors->setName(QStringLiteral("Errori"));
    pErrors->setPen(QPen(QColor(clBlue), 2));
    pErrors->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
    pErrors->setData(when, errors, true);

    // Half a day is added so that the division rounds: three days with a clock change may last 71
    // hours, and 71 + 12 over 24 gives 3, where plain division would give 2.
    const int64_t nDays = (nLast - nFirst + nDayMs / 2) / nDayMs;
    if (nDays <= 10)
    {
        // Each day named once, under its middle.
        auto ticker = QSharedPointer<QCPAxisTickerText>::create();
        // Stops before nLast, which already belongs to the day after the last exam and so gets no
        // label. Each tick stands twelve hours after its day's start.
        for (QDateTime day = QDateTime::fromMSecsSinceEpoch(nFirst); day.toMSecsSinceEpoch() < nLast;
             day = day.addDays(1))
            ticker->addTick((day.toMSecsSinceEpoch() + nDayMs / 2) / 1000.0, day.toString(QStringLiteral("dd/MM")));
        pPlot->xAxis->setTicker(ticker);
    }
    else
    {
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        ticker->setDateTimeFormat(QStringLiteral("dd/MM"));
        ticker->setDateTimeSpec(Qt::LocalTime);
        ticker->setTickCount(6); // more than two days apart over this span: no day twice
        pPlot->xAxis->setTicker(ticker);
    }
    pPlot->xAxis->setRange(nFirst / 1000.0, nLast / 1000.0);
    pPlot->xAxis->setTickLabelFont(font());
    // Ticks fall on whole numbers, as there are no half errors; over a tall range the step may
    // grow to a multiple of 1.
    auto counts = QSharedPointer<QCPAxisTickerFixed>::create();
    counts->setTickStep(1.0);
    counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    pPlot->yAxis->setTicker(counts);
    // Leaves one free unit above the highest point: with a limit of 3 the axis ends at 5 or more,
    // and an exam with 9 errors takes it to 10.
    pPlot->yAxis->setRange(0, nMost + 1);
    pPlot->yAxis->setLabel(QStringLiteral("Errori"));
    pPlot->yAxis->setLabelFont(font());
    pPlot->yAxis->setTickLabelFont(font());
    pPlot->legend->setFont(font());
    // The changes above reach the screen when the plot is drawn anew.
    pPlot->replot();
}
