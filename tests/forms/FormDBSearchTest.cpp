// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"

#include "bank/TDataBanker.h"
#include "forms/TFormDBSearch.h"
#include "support/DbFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Checks the keyword search window against a small bank whose questions hold the keyword in
// different places. The fixture writes that bank to a temporary folder, loads it and points the
// global DataBanker at it for the length of one test. Search then sets keyword and mode and
// presses the button, and the report pane and status text are read back, either as whole text or,
// through ReportedIds, as question numbers. Tests of the keyboard, of dragging and of resizing
// call ShowForm first. Q builds a question from just the answers and flags that matter.
TFixtureQuestion Q(int32_t nId, std::u16string Question, std::vector<std::u16string> Answers,
                   std::vector<uint8_t> Correct)
{
    TFixtureQuestion q;
    q.nId = nId;
    q.Question = std::move(Question);
    // Slots without a text keep their default. The index is not compared with the size of
    // q.Answers, so a caller must not pass more texts than a question has answers.
    for (std::size_t j = 0; j < Answers.size(); ++j)
        q.Answers[j] = std::move(Answers[j]);
    // Flags left out count as wrong: question 107 passes {1} and gets 1 followed by zeros.
    for (std::size_t j = 0; j < DBANSWERS; ++j)
        q.bCorrect[j] = j < Correct.size() ? Correct[j] : 0;
    return q;
}

// Combo box indexes of the three modes.
constexpr int QUESTIONS = 0;
constexpr int ANSWERS = 1;
constexpr int BOTH = 2;

// The form is built with the fixture, before SetUp installs the bank. The search therefore has to
// look up DataBanker when it runs, not when the window is created.
class FormDBSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFixtureDb db;
        db.Topics = {u"Segnali"};
        // The records differ in where the keyword stands: 101 in the question, 102 in an answer
        // and in capitals, 103 in both, 104 only in answers d and e, 105 in an answer with an
        // empty one after it. 106 is there for accented letters and 107 for an empty question.
        db.Questions = {
            Q(101, u"Che cosa indica il segnale brivola?", {u"Pericolo", u"Divieto", u"Obbligo"}, {1, 0, 0}),
            Q(102, u"Domanda senza la parola", {u"La BRIVOLA è gialla", u"No", u"Forse"}, {0, 1, 0}),
            Q(103, u"Brivola in domanda", {u"E brivola anche in risposta", u"Due", u"Tre"}, {0, 0, 1}),
            Q(104, u"Solo le ultime due", {u"Uno", u"Due", u"Tre", u"brivola in d", u"brivola in e"}, {1, 0, 0, 0, 1}),
            Q(105, u"Terza risposta vuota", {u"Prima", u"Seconda brivola", u"", u"Quarta", u"Quinta"}, {0, 1, 0, 1, 0}),
            Q(106, u"Perché no?", {u"PERCHÉ SÌ", u"Mai", u"Così"}, {1, 0, 0}),
            Q(107, u"", {u"risposta xyz"}, {1}),
        };
        ASSERT_TRUE(m_Bank.Load(db.Write(m_Dir / "search.db")));
        // The earlier pointer is kept so that TearDown can put it back; otherwise the global would
        // go on pointing at m_Bank after the fixture is destroyed.
        m_pPreviousBank = DataBanker;
        DataBanker = &m_Bank;
    }

    void TearDown() override { DataBanker = m_pPreviousBank; }

    /// Runs a search as the candidate does: keyword, mode, Cerca.
    QString Search(const QString& Keyword, int nModeIndex)
    {
        m_pForm->EditKeyword->setText(Keyword);
        m_pForm->ComboBoxSearch->setCurrentIndex(nModeIndex);
        m_pForm->ButtonSearch->click();
        return Report();
    }

    QString Report() const { return m_pForm->RichEdit->toPlainText(); }
    QString Status() const { return m_pForm->StatusPanel->text(); }

    /// The question numbers of the report, in order.
    std::vector<int> ReportedIds() const
    {
        std::vector<int> ids;
        // With the multiline option ^ and $ match at each line of the report, so a number is taken
        // only from a line that consists of the heading and nothing else.
        static const QRegularExpression line(QStringLiteral("^Domanda: (\\d+)$"), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(Report()); it.hasNext();)
            ids.push_back(it.next().captured(1).toInt());
        return ids;
    }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test carries on.
    void ShowForm()
    {
        m_pForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pForm.get()));
    }

    TMessageBoxRecorder m_Boxes; // any box shown by accident is recorded, never left waiting for a person
    TTempDir m_Dir;
    TDataBanker m_Bank;
    TDataBanker* m_pPreviousBank = nullptr;
    // Declared last, so the form is destroyed first, while the bank and the folder still exist.
    std::unique_ptr<TFormDBSearch> m_pForm = std::make_unique<TFormDBSearch>(nullptr);
};

} // namespace

TEST_F(FormDBSearchTest, StartsWithTheDefaultKeywordAndTheThreeModesCarryingTheirValues)
{
    EXPECT_EQ(m_pForm->windowTitle(),
              QStringLiteral("Brivola :  Ricerca nel Database i records contenenti la Parola Chiave specificata"));
    EXPECT_EQ(m_pForm->EditKeyword->text(), QStringLiteral("brivola"));
    EXPECT_EQ(m_pForm->size(), QSize(800, 600));
    EXPECT_EQ(m_pForm->minimumSize(), QSize(640, 380));
    QComboBox* pModes = m_pForm->ComboBoxSearch;
    ASSERT_EQ(pModes->count(), 3);
    EXPECT_EQ(pModes->currentIndex(), 0);
    EXPECT_FALSE(pModes->isEditable());
    EXPECT_EQ(pModes->itemText(0), QStringLiteral("Ricerca solo nelle domande la parola chiave specificata"));
    EXPECT_EQ(pModes->itemText(1), QStringLiteral("Ricerca solo nelle risposte la parola chiave specificata"));
    EXPECT_EQ(pModes->itemText(2),
              QStringLiteral("Ricerca sia nelle domande che nelle risposte la parola chiave specificata"));
    // The stored values are one higher than the indexes: the entry at index 0 carries 1. The
    // constants above are indexes and must not be used as these values.
    EXPECT_EQ(pModes->itemData(0).toInt(), 1);
    EXPECT_EQ(pModes->itemData(1).toInt(), 2);
    EXPECT_EQ(pModes->itemData(2).toInt(), 3);
    EXPECT_TRUE(m_pForm->RichEdit->isReadOnly());
    EXPECT_EQ(m_pForm->RichEdit->font().pointSize(), 12);
    EXPECT_TRUE(Report().isEmpty());
    EXPECT_TRUE(Status().isEmpty());
}

TEST_F(FormDBSearchTest, BothModesListQuestionHitsFirstThenAnswerOnlyHitsInBankOrder)
{
    // 103 matches in its question and in an answer: listed once, among the question hits. 104 holds
    // the keyword only in its fourth and fifth answers, which are never searched. 105 has no third
    // answer: no "c" line, and d and e keep their letters.
    const QString expected = QStringLiteral("\n"
                                            "Domanda: 101\n"
                                            "Che cosa indica il segnale brivola?\n"
                                            "*a) Pericolo\n"
                                            " b) Divieto\n"
                                            " c) Obbligo\n"
                                            "\n"
                                            "Domanda: 103\n"
                                            "Brivola in domanda\n"
                                            " a) E brivola anche in risposta\n"
                                            " b) Due\n"
                                            "*c) Tre\n"
                                            "\n"
                                            "Domanda: 102\n"
                                            "Domanda senza la parola\n"
                                            " a) La BRIVOLA è gialla\n"
                                            "*b) No\n"
                                            " c) Forse\n"
                                            "\n"
                                            "Domanda: 105\n"
                                            "Terza risposta vuota\n"
                                            " a) Prima\n"
                                            "*b) Seconda brivola\n"
                                            "*d) Quarta\n"
                                            " e) Quinta");
    // Comparing the whole text fixes order, marks and blank lines at once. The question hits 101
    // and 103 come first, then 102 and 105, found by their answers; 103 would qualify again there
    // but is not repeated.
    EXPECT_EQ(Search(QStringLiteral("brivola"), BOTH), expected);
    EXPECT_EQ(Status(), QStringLiteral("Trovati: 4 record(s)"));
    // Four blank lines, one before each record, plus 5 + 5 + 5 + 6 lines of records make 25
    // blocks. A line break after the last answer would make it 26.
    EXPECT_EQ(m_pForm->RichEdit->document()->blockCount(), 25);
}

TEST_F(FormDBSearchTest, EachModeSearchesOnlyItsTexts)
{
    struct TCase
    {
        QString Keyword;
        int nModeIndex;
        std::vector<int> Ids;
    };
    // Ids are given in report order, which is why BOTH expects 103 before 102. The blanks pick out
    // positions: in 101 the keyword follows a blank but is followed by a question mark, while 103
    // opens with it, so " brivola" finds the first and "brivola " the second. An empty keyword
    // finds nothing, although an empty string is contained in any text.
    const std::vector<TCase> cases = {
        {QStringLiteral("brivola"), QUESTIONS, {101, 103}},
        {QStringLiteral("brivola"), ANSWERS, {102, 103, 105}},
        {QStringLiteral("brivola"), BOTH, {101, 103, 102, 105}},
        // Inside a longer word.
        {QStringLiteral("RIVOL"), BOTH, {101, 103, 102, 105}},
        // Blanks typed around the keyword must occur too.
        {QStringLiteral(" brivola"), QUESTIONS, {101}},
        {QStringLiteral("brivola "), QUESTIONS, {103}},
        {QStringLiteral(" brivola "), ANSWERS, {102, 103}},
        // Case does not matter, also for the accented letters of the code page.
        {QStringLiteral("perché"), QUESTIONS, {106}},
        {QStringLiteral("PERCHÉ"), QUESTIONS, {106}},
        {QStringLiteral("perché sì"), ANSWERS, {106}},
        {QStringLiteral("così"), BOTH, {106}},
        {QStringLiteral("perche"), BOTH, {}},
        // The fourth and fifth answers are never searched.
        {QStringLiteral("in e"), BOTH, {}},
        {QStringLiteral("quinta"), ANSWERS, {}},
        {QStringLiteral(""), QUESTIONS, {}},
        {QStringLiteral(""), ANSWERS, {}},
        {QStringLiteral(""), BOTH, {}},
    };
    for (const TCase& c : cases)
    {
        // Adding one prints the value the combo box entry carries instead of its index, so BOTH is
        // reported as mode 3.
        SCOPED_TRACE(c.Keyword.toStdString() + " in mode " + std::to_string(c.nModeIndex + 1));
        Search(c.Keyword, c.nModeIndex);
        EXPECT_EQ(ReportedIds(), c.Ids);
        // The count is shown for a search without hits too, as 0 records, while the report stays
        // empty.
        EXPECT_EQ(Status(), QStringLiteral("Trovati: %1 record(s)").arg(c.Ids.size()));
        if (c.Ids.empty())
        {
            EXPECT_TRUE(Report().isEmpty()) << Report().toStdString();
        }
    }
}

TEST_F(FormDBSearchTest, FoundRecordsListTheirLastTwoAnswersAndAnEmptyQuestion)
{
    // The hit is in the question, yet the whole record is listed: answers d and e appear although
    // a search never looks into them.
    EXPECT_EQ(Search(QStringLiteral("ultime"), QUESTIONS), QStringLiteral("\n"
                                                                          "Domanda: 104\n"
                                                                          "Solo le ultime due\n"
                                                                          "*a) Uno\n"
                                                                          " b) Due\n"
                                                                          " c) Tre\n"
                                                                          " d) brivola in d\n"
                                                                          "*e) brivola in e"));
    // An empty question still takes up its line, whereas the empty answers b to e get none.
    EXPECT_EQ(Search(QStringLiteral("xyz"), ANSWERS), QStringLiteral("\n"
                                                                     "Domanda: 107\n"
                                                                     "\n"
                                                                     "*a) risposta xyz"));
    EXPECT_EQ(Status(), QStringLiteral("Trovati: 1 record(s)"));
}

TEST_F(FormDBSearchTest, EachSearchReplacesThePreviousReport)
{
    Search(QStringLiteral("brivola"), BOTH);
    EXPECT_EQ(ReportedIds(), (std::vector<int>{101, 103, 102, 105}));
    // A search without hits must also clear the pane; otherwise the four earlier records would
    // pass for its result.
    Search(QStringLiteral("nessuna traccia"), BOTH);
    EXPECT_TRUE(Report().isEmpty());
    EXPECT_EQ(Status(), QStringLiteral("Trovati: 0 record(s)"));
}

TEST_F(FormDBSearchTest, EnterInTheKeywordFieldSearchesAndLeavesTheWindowOpen)
{
    ShowForm();
    // The spies show how the search was started. A dialog may hand Enter to one of its push
    // buttons, and here neither button may be clicked.
    QSignalSpy closeClicks(m_pForm->ButtonOk, &QPushButton::clicked);
    QSignalSpy searchClicks(m_pForm->ButtonSearch, &QPushButton::clicked);
    // The close button had the focus before: it must not become the button Enter presses.
    m_pForm->ButtonOk->setFocus();
    m_pForm->EditKeyword->setFocus();
    m_pForm->EditKeyword->clear();
    m_pForm->ComboBoxSearch->setCurrentIndex(BOTH);
    QTest::keyClicks(m_pForm->EditKeyword, QStringLiteral("PERCH"));
    // The accented letter is sent as a key event carrying its own text. It stays lower case after
    // capitals, so the keyword PERCHé also checks that case is ignored within a word.
    QTest::sendKeyEvent(QTest::Click, m_pForm->EditKeyword, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
    ASSERT_EQ(m_pForm->EditKeyword->text(), QStringLiteral("PERCHé"));
    QTest::keyClick(m_pForm->EditKeyword, Qt::Key_Return);
    EXPECT_EQ(ReportedIds(), (std::vector<int>{106}));
    EXPECT_EQ(Status(), QStringLiteral("Trovati: 1 record(s)"));

    m_pForm->EditKeyword->setText(QStringLiteral("brivola"));
    // Enter on the keypad is a different key code from Return, so it is tried separately.
    QTest::keyClick(m_pForm->EditKeyword, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ReportedIds(), (std::vector<int>{101, 103, 102, 105}));

    EXPECT_TRUE(m_pForm->isVisible());
    // A dialog that has not been accepted reports Rejected, so this shows that Enter did not close
    // it with Accepted.
    EXPECT_EQ(m_pForm->result(), QDialog::Rejected);
    EXPECT_EQ(closeClicks.count(), 0);
    EXPECT_EQ(searchClicks.count(), 0);
    EXPECT_EQ(m_pForm->EditKeyword->text(), QStringLiteral("brivola"));
}

TEST_F(FormDBSearchTest, CloseEndsTheModalShowingAndReopeningShowsTheLastSearchUnchanged)
{
    struct TSeen
    {
        QString Keyword, Report, Status;
        int nMode = 0;
    };
    std::vector<TSeen> seen;
    bool bSearch = true;
    // The hook plays the user each time ShowModal runs: it searches on the first showing only,
    // notes what the window holds, and closes it with the button. Its return value is what
    // ShowModal hands back.
    SetModalHook(
        [&](QDialog& Dialog)
        {
            if (bSearch)
                Search(QStringLiteral("brivola"), ANSWERS);
            seen.push_back({m_pForm->EditKeyword->text(), Report(), Status(), m_pForm->ComboBoxSearch->currentIndex()});
            QTest::mouseClick(m_pForm->ButtonOk, Qt::LeftButton);
            EXPECT_FALSE(Dialog.isVisible());
            return Dialog.result();
        });
    EXPECT_EQ(ShowModal(*m_pForm), QDialog::Accepted);
    bSearch = false;
    EXPECT_EQ(ShowModal(*m_pForm), QDialog::Accepted);
    // The hook refers to local variables of this test, so it has to be removed before they go out
    // of scope.
    SetModalHook({});

    // A fatal check, because the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Status, QStringLiteral("Trovati: 3 record(s)"));
    EXPECT_FALSE(seen[0].Report.isEmpty());
    EXPECT_EQ(seen[1].Keyword, seen[0].Keyword);
    EXPECT_EQ(seen[1].Report, seen[0].Report);
    EXPECT_EQ(seen[1].Status, seen[0].Status);
    EXPECT_EQ(seen[1].nMode, ANSWERS);
}

TEST_F(FormDBSearchTest, TheReportCannotBeSelected)
{
    Search(QStringLiteral("brivola"), BOTH);
    QTextEdit* pReport = m_pForm->RichEdit;

    struct TCase
    {
        int nAnchor, nPosition, nExpected;
    };
    // A selection collapses to its lower end, whichever way it was made: from 5 to 20 the cursor
    // lands on 5, and from 40 back to 12 it lands on 12. Selecting everything therefore leaves it
    // at 0.
    for (const TCase& c : {TCase{5, 20, 5}, TCase{40, 12, 12}})
    {
        QTextCursor cursor = pReport->textCursor();
        cursor.setPosition(c.nAnchor);
        cursor.setPosition(c.nPosition, QTextCursor::KeepAnchor);
        pReport->setTextCursor(cursor);
        EXPECT_FALSE(pReport->textCursor().hasSelection());
        EXPECT_EQ(pReport->textCursor().position(), c.nExpected);
    }
    pReport->selectAll();
    EXPECT_FALSE(pReport->textCursor().hasSelection());
    EXPECT_EQ(pReport->textCursor().position(), 0);
}

TEST_F(FormDBSearchTest, DraggingOverTheReportSelectsNothing)
{
    ShowForm();
    Search(QStringLiteral("brivola"), BOTH);

    // The same drag over an ordinary read-only pane does select: the drag itself is real.
    QTextEdit control;
    // Font, size and text are copied from the report so that the same mouse coordinates fall on
    // the same characters in both panes.
    control.setReadOnly(true);
    control.setFont(m_pForm->RichEdit->font());
    control.resize(m_pForm->RichEdit->size());
    control.setPlainText(Report());
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));

    for (QTextEdit* pPane : {&control, m_pForm->RichEdit})
    {
        QWidget* pViewport = pPane->viewport();
        const QPoint from(10, 30);
        const QPoint to(200, 120);
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, from);
        // The move is split into five steps, from (48, 48) to (200, 120), so that the pane sees a
        // drag and not a single jump.
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(pViewport, from + (to - from) * i / 5);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, to);
    }
    // If the ordinary pane selected nothing, the check on the report would pass without proving
    // anything, so the test stops here.
    ASSERT_TRUE(control.textCursor().hasSelection()) << "the drag selected nothing even where it may";
    EXPECT_FALSE(m_pForm->RichEdit->textCursor().hasSelection());

    // A double click would select a word.
    QTest::mouseDClick(m_pForm->RichEdit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_FALSE(m_pForm->RichEdit->textCursor().hasSelection());
}

TEST_F(FormDBSearchTest, TheCloseButtonStaysCentredAsTheWindowIsResized)
{
    ShowForm();
    QPushButton* pOk = m_pForm->ButtonOk;
    EXPECT_EQ(pOk->geometry(), QRect((800 - 75) / 2, 12, 75, 25));
    // The widths include odd remainders, where integer division rounds down: 1001 gives (1001 -
    // 75) / 2 = 463. The request for 300 is held at the minimum of 640 and gives 282.
    for (const QSize size : {QSize(1001, 700), QSize(641, 400), QSize(300, 200), QSize(900, 600)})
    {
        m_pForm->resize(size);
        const int nWidth = std::max(size.width(), 640); // never narrower than the minimum
        // The window system may apply a new size later, so the width is awaited before positions
        // are read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_pForm->width() == nWidth; }));
        EXPECT_EQ(pOk->x(), (nWidth - 75) / 2) << "width " << nWidth;
        EXPECT_EQ(pOk->y(), 12);
        // Centred in its panel, which spans the whole window.
        EXPECT_EQ(m_pForm->PanelBottom->width(), nWidth);
    }
}

TEST_F(FormDBSearchTest, AKeywordOutsideTheCodePageIsNotTurnedIntoAQuestionMark)
{
    // Question 101 and 106 hold '?'; only 108 holds the Cyrillic word.
    TFixtureDb db;
    db.Questions = {Q(101, u"Che cosa indica il segnale brivola?", {u"Pericolo"}, {1}),
                    Q(106, u"Perch\u00E9 no?", {u"S\u00EC"}, {1}),
                    Q(108, u"Il cartello \u0416ELTO", {u"\u0436eltyj"}, {1})};
    // The new bank is loaded into the object DataBanker already points at, so the existing form
    // searches the new questions.
    ASSERT_TRUE(m_Bank.Load(db.Write(m_Dir / "cyr.db")));
    // The lower-case letter has to find the capital in question 108, so case is ignored beyond the
    // accented Latin letters too. The next search does the reverse, through an answer.
    Search(QString::fromUtf8("\u0436elto"), QUESTIONS);
    EXPECT_EQ(ReportedIds(), std::vector<int>{108});
    Search(QString::fromUtf8("\u0416ELTYJ"), BOTH);
    EXPECT_EQ(ReportedIds(), std::vector<int>{108});
    EXPECT_EQ(Status(), QStringLiteral("Trovati: 1 record(s)"));
    // Question 108 has no question mark and must be missing here. It would turn up if its Cyrillic
    // letter had been replaced by one.
    Search(QStringLiteral("?"), QUESTIONS); // a typed question mark is a question mark
    EXPECT_EQ(ReportedIds(), (std::vector<int>{101, 106}));
}
