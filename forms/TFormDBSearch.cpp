// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormDBSearch.h"

#include "TFormUtils.h"
#include "bank/TDataBanker.h"
#include "bank/Utils.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/core/Assert.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"
#include "platform/text/TextConversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

TFormDBSearch* FormDBSearch = nullptr;

const TagSMChoice TFormDBSearch::SMChoices[3] = {
    {1, "Ricerca solo nelle domande la parola chiave specificata"},
    {2, "Ricerca solo nelle risposte la parola chiave specificata"},
    {3, "Ricerca sia nelle domande che nelle risposte la parola chiave specificata"},
};

namespace
{

constexpr int MODEQUESTIONS = 1;
constexpr int MODEANSWERS = 2;
constexpr int BUTTONOKTOP = 12;
// Records are copied for the report a slice at a time, so that a keyword found in a whole large
// bank never holds a copy of every record at once.
constexpr std::size_t COPYSLICE = 256;

QLabel* MakeLabel(QWidget* pParent, const QString& Text, const char* szName, const QString& AccessibleName, int nLeft,
                  int nTop)
{
    auto* pLabel = new QLabel(Text, pParent);
    pLabel->setObjectName(QString::fromLatin1(szName));
    pLabel->setAccessibleName(AccessibleName);
    pLabel->move(nLeft, nTop);
    pLabel->adjustSize();
    return pLabel;
}

// The report's paragraphs for one record: an empty one, the number, the question and each
// non-empty answer with its own letter, marked "*" when correct.
void AppendRecordReport(const TQuestion& Record, bool bExplanation, QStringList& Lines)
{
    static const char szLetters[DBANSWERS + 1] = "abcde";
    Lines.append(QString());
    // The official number beside the bank's own, where the bank has one.
    const QString official = TFormUtils::ViewText(Record.OfficialNumber);
    Lines.append(QString::asprintf("Domanda: %i", static_cast<int>(Record.nId)) +
                 (official.isEmpty() ? QString() : QStringLiteral(" (n. ufficiale %1)").arg(official)));
    Lines.append(TFormUtils::ViewText(Record.Question));
    for (int j = 0; j < DBANSWERS; ++j)
    {
        const QString answer = TFormUtils::ViewText(Record.Answers[j]);
        if (answer.isEmpty())
            continue;
        Lines.append((Record.bCorrect[j] ? QStringLiteral("*") : QStringLiteral(" ")) + QLatin1Char(szLetters[j]) +
                     QStringLiteral(") ") + answer);
    }
    if (bExplanation && !Record.Explanation.empty())
        Lines.append(QStringLiteral("Perch\u00E9: ") + TFormUtils::ViewText(Record.Explanation));
}

} // namespace

TFormDBSearch::TFormDBSearch(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("FormDBSearch"));
    setAccessibleName(QStringLiteral("Ricerca nel database"));
    setFont(AppFont(11));
    setAutoFillBackground(true);
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, clBtnFace());
    setPalette(formPalette);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);

    PanelTop = TFormUtils::MakePanel(this, QStringLiteral("PanelTop"),
                                     QStringLiteral("Parola chiave e modo di ricerca"), true);
    PanelTop->setFixedHeight(64);
    Label1 = MakeLabel(PanelTop, QStringLiteral("Parola chiave :"), "Label1", QStringLiteral("Parola chiave"), 15, 25);
    EditKeyword =
        TFormUtils::Place(new QLineEdit(PanelTop), "EditKeyword", QStringLiteral("Parola chiave"), 88, 22, 100, 21);
    ButtonSearch = TFormUtils::Place(new QPushButton(QStringLiteral("&Cerca"), PanelTop), "ButtonSearch",
                                     QStringLiteral("Cerca"), 194, 20, 75, 25);
    Label2 = MakeLabel(PanelTop, QStringLiteral("Cerca in :"), "Label2", QStringLiteral("Cerca in"), 299, 25);
    ComboBoxSearch = TFormUtils::Place(new QComboBox(PanelTop), "ComboBoxSearch", QStringLiteral("Modo di ricerca"),
                                       351, 22, 380, 21);
    ComboBoxSearch->setEditable(false);
    CheckBoxExplanations =
        TFormUtils::Place(new QCheckBox(QStringLiteral("Cerca anche nelle &spiegazioni"), PanelTop),
                          "CheckBoxExplanations", QStringLiteral("Cerca anche nelle spiegazioni"), 351, 44, 380, 18);

    // The report is set off from the window's edges by a 16-pixel border.
    PanelClient =
        TFormUtils::MakePanel(this, QStringLiteral("PanelClient"), QStringLiteral("Risultato della ricerca"), true);
    auto* pClientLayout = new QVBoxLayout(PanelClient);
    pClientLayout->setContentsMargins(16, 16, 16, 16);
    RichEdit = new QTextEdit(PanelClient);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setAccessibleName(QStringLiteral("Domande trovate"));
    RichEdit->setReadOnly(true);
    RichEdit->setAcceptRichText(false);
    RichEdit->setUndoRedoEnabled(false);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    pClientLayout->addWidget(RichEdit);

    PanelBottom = TFormUtils::MakePanel(this, QStringLiteral("PanelBottom"), QStringLiteral("Chiusura"), true);
    PanelBottom->setFixedHeight(48);
    ButtonOk = TFormUtils::Place(new QPushButton(QStringLiteral("&Chiudi"), PanelBottom), "ButtonOk",
                                 QStringLiteral("Chiudi"), (784 - 75) / 2, BUTTONOKTOP, 75, 25);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAccessibleName(QStringLiteral("Barra di stato"));
    StatusBar->setFixedHeight(19);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // Read by its count; what it is goes into the description.
    StatusPanel->setAccessibleDescription(QStringLiteral("Record trovati"));
    StatusPanel->setFixedWidth(256);
    StatusBar->addWidget(StatusPanel);

    pLayout->addWidget(PanelTop);
    pLayout->addWidget(PanelClient, 1);
    pLayout->addWidget(PanelBottom);
    pLayout->addWidget(StatusBar);

    // No default button: Enter in the keyword field searches and must neither close the window nor
    // press a button that happens to have been focused last.
    for (QPushButton* pButton : {ButtonSearch, ButtonOk})
    {
        pButton->setAutoDefault(false);
        pButton->setDefault(false);
    }
    setTabOrder(EditKeyword, ButtonSearch);
    setTabOrder(ButtonSearch, ComboBoxSearch);
    setTabOrder(ComboBoxSearch, CheckBoxExplanations);
    setTabOrder(CheckBoxExplanations, RichEdit);
    setTabOrder(RichEdit, ButtonOk);
    EditKeyword->setFocus();

    EditKeyword->installEventFilter(this);
    connect(ButtonSearch, &QPushButton::clicked, this, [this] { RunGuarded([this] { ButtonSearchClick(); }); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(RichEdit, &QTextEdit::selectionChanged, this, [this] { RichEditSelectionChange(); });

    FormCreate();
}

void TFormDBSearch::FormCreate()
{
    setWindowTitle(QStringLiteral("Brivola :  Ricerca nel Database i records contenenti la Parola Chiave specificata"));
    setSizeGripEnabled(false); // the status bar carries the grip
    StatusBar->setSizeGripEnabled(true);
    setMinimumSize(640, 380);
    resize(800, 600);
    TFormUtils::CenterOnScreen(this);

    EditKeyword->setText(QStringLiteral("brivola"));
    RichEdit->setFont(AppFontPt(12));

    ComboBoxSearch->clear();
    for (const TagSMChoice& choice : SMChoices)
        ComboBoxSearch->addItem(QString::fromUtf8(choice.szDescription), choice.nMode);
    ComboBoxSearch->setCurrentIndex(0);
    // A hidden window gets its resize event only when first shown; the button is placed now already.
    FormCanResize(width());
}

void TFormDBSearch::SearchKeyword()
{
    BRIVO_ASSERT(DataBanker);
    // Exactly as typed: blanks around the keyword are part of what must occur.
    const QString typed = EditKeyword->text();
    const std::u16string keyword16 = ToUtf16(typed);
    const int nMode = ComboBoxSearch->currentData().toInt();

    // A keyword the code page can hold is matched in the code page. One it cannot hold would turn
    // into '?' there and match every question mark, so it is matched on the texts as stored.
    const bool bAnsi = IsAnsiRepresentable(keyword16);
    const AnsiString keyword = bAnsi ? Utf16ToAnsi(keyword16) : AnsiString();
    TVecInt questionHits;
    TVecInt answerHits;
    if ((nMode & MODEQUESTIONS) && bAnsi)
        DataBanker->FindInQuestions(keyword, questionHits, false);
    else if (nMode & MODEQUESTIONS)
        DataBanker->FindInQuestionsUtf16(keyword16, questionHits);
    if ((nMode & MODEANSWERS) && bAnsi)
        DataBanker->FindInAnswers(keyword, answerHits, false);
    else if (nMode & MODEANSWERS)
        DataBanker->FindInAnswersUtf16(keyword16, answerHits);
    TVecInt found;
    TUtils::Merge(questionHits, answerHits, found);
    // Explanations are matched on their texts as stored, letter case aside; their hits follow the others.
    const bool bExplanations = CheckBoxExplanations->isChecked();
    if (bExplanations && !typed.isEmpty())
    {
        TVecInt explanationHits;
        for (int nPos = 0; nPos < DataBanker->GetRecordCount(); ++nPos)
            if (TFormUtils::ViewText(DataBanker->GetQuestion(nPos).Explanation).contains(typed, Qt::CaseInsensitive))
                explanationHits.push_back(nPos);
        TVecInt merged;
        TUtils::Merge(found, explanationHits, merged);
        found = std::move(merged);
    }

    // The whole report goes into the pane at once: appending paragraph by paragraph would lay the
    // text out again for each one and stall on a large result.
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(found.size()) * 6);
    // The questions are read in place: their texts, whatever their length, are copied only into the report.
    for (const int nPos : found)
        AppendRecordReport(DataBanker->GetQuestion(nPos), bExplanations, lines);
    RichEdit->setPlainText(lines.join(QLatin1Char('\n')));
    StatusPanel->setText(QString::asprintf("Trovati: %d record(s)", static_cast<int>(found.size())));
}

void TFormDBSearch::ButtonSearchClick()
{
    SearchKeyword();
}

void TFormDBSearch::ButtonOkClick()
{
    accept();
}

void TFormDBSearch::EditKeywordKeyDown(QKeyEvent* pEvent)
{
    if (TFormUtils::IsEnterKey(pEvent))
        SearchKeyword();
}

void TFormDBSearch::FormCanResize(int nNewWidth)
{
    BRIVO_ASSERT(ButtonOk);
    // Centred for the size the window takes, so that the button always stands in the middle.
    ButtonOk->move((nNewWidth - ButtonOk->width()) / 2, BUTTONOKTOP);
}

void TFormDBSearch::RichEditSelectionChange()
{
    QTextCursor cursor = RichEdit->textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.setPosition(cursor.selectionStart());
    RichEdit->setTextCursor(cursor);
}

bool TFormDBSearch::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == EditKeyword && pEvent->type() == QEvent::KeyPress)
    {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (TFormUtils::IsEnterKey(pKey))
        {
            RunGuarded([this, pKey] { EditKeywordKeyDown(pKey); });
            // Taken here: passed on, the dialog would treat Enter as pressing its default button.
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TFormDBSearch::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    FormCanResize(pEvent->size().width());
}
