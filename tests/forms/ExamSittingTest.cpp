// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Today's exam sat as the real one: nothing shows its answers before it is handed in, nothing
// throws it away without asking, it starts when the candidate starts it, a blank reads as a
// blank, and the words on screen read right.

#include "FormsTestSupport.h"
#include "bank/TQuizDraft.h"
#include "forms/TDlgSetup.h"
#include "forms/TExamStrip.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormDBSearch.h"
#include "forms/TFormHelp.h"
#include "forms/TFormMain.h"
#include "forms/TQuizPrinter.h"
#include "forms/TStudyRecorder.h"
#include "platform/gui/Clock.h"
#include "support/DbFixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// A true/false statement of our own.
TFixtureQuestion Statement(int32_t nId, int32_t nTopicId, bool bTrue)
{
    TFixtureQuestion q;
    q.nId = nId;
    q.nTopicId = nTopicId;
    // The digits are plain ASCII, so copying them char by char into a UTF-16 string is a valid
    // conversion. The number makes each statement's text differ from the next.
    const std::string n = std::to_string(nId);
    q.Question = u"Il segnale numero " + std::u16string(n.begin(), n.end()) + u" vale anche di notte";
    q.Answers[0] = u"Vero";
    q.Answers[1] = u"Falso";
    // Exactly one of the two flags is set. The tests read only bCorrect[0] and take the other box
    // to be right when it is 0, so a statement with both or neither set would mislead them.
    q.bCorrect[0] = bTrue ? 1 : 0;
    q.bCorrect[1] = bTrue ? 0 : 1;
    return q;
}

TFixtureDb StatementBank(int nStatements)
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze", u"Sorpasso", u"Sicurezza"};
    // Ids start at 1 and topics go round from 1 to 4. Truth alternates with i, so it is tied to
    // the topic: i = 0 gives id 1, topic 1, true, and i = 5 gives id 6, topic 2, false. A bank of
    // 40 has 20 true and 20 false, enough for the 30 an exam draws.
    for (int i = 0; i < nStatements; ++i)
        db.Questions.push_back(Statement(1 + i, 1 + i % 4, i % 2 == 0));
    return db;
}

// Three-answer questions over eight topics.
TFixtureDb QuestionBank()
{
    TFixtureDb db;
    db.Topics = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"};
    // Five questions fall to each topic: i = 1 goes to topic 2, i = 7 to topic 8 and i = 8 back to
    // topic 1.
    for (int i = 1; i <= 40; ++i)
        db.Questions.push_back(MakeQuestion(i, 1 + i % 8));
    return db;
}

// Holds one main window per test and the helpers that sit an exam in it by way of the strip and
// the cards. The helpers take an item's position in the quiz, counted from 0, and do not check its
// range.
class ExamSitting : public ::testing::Test
{
protected:
    TMainWindowTest t;
    // Must stay declared after t, since members are initialised in declaration order and this
    // reads t.pMain.
    TFormMain& m = *t.pMain;

    void SetUp() override { m.show(); }
    // Runs even when an ASSERT ends the test early, so time moved on with PassTimeForTest does not
    // leak into the next test.
    void TearDown() override { ResetClocksForTest(); }

    // Call it with a bank open and no exam under way, since a running one would raise the question
    // about abandoning it. A failed ASSERT here leaves only this helper; the calling test goes on.
    void StartExam()
    {
        DlgSetup->CheckBoxTodaysExam->setChecked(true);
        m.NewQuiz->trigger();
        ASSERT_EQ(m.m_pSelRecords.size(), 30u);
        ASSERT_TRUE(m.Timer->isActive());
    }
    // Ticks box nBox (1 or 2) of item i as a person would, on the card that shows it.
    void Tick(int i, int nBox)
    {
        // Only some of the items have a card at a time, so the strip is clicked first to bring
        // item i up. The card is then found by comparing record pointers; if none shows the item,
        // nothing is ticked and no error is raised.
        m.ExamStrip->Box(i)->click();
        for (TFormDBRecord* pCard : m.m_pPagedRecords)
            if (pCard->Record() == m.m_pSelRecords[i])
                QTest::mouseClick(nBox == 1 ? pCard->CheckBox1 : pCard->CheckBox2, Qt::LeftButton);
    }
    // Ticks item i right or wrong.
    void Answer(int i, bool bRight)
    {
        // Box 1 is Vero and box 2 Falso. For a false statement to be answered right, false == true
        // fails and box 2 is ticked; to be answered wrong, false == false holds and box 1 is
        // ticked.
        const bool bTrue = m.m_pSelRecords[i]->pDBRecord->bCorrect[0] != 0;
        Tick(i, bTrue == bRight ? 1 : 2);
    }
    // Gives null when item i is not on the cards now shown, so bring it up first, as Tick does,
    // and check the result.
    TFormDBRecord* CardOf(int i)
    {
        for (TFormDBRecord* pCard : m.m_pPagedRecords)
            if (pCard->Record() == m.m_pSelRecords[i])
                return pCard;
        return nullptr;
    }
};

// The radio captions the print dialog offers now.
std::vector<QString> PrintOffers(TFormMain& m)
{
    // Stays empty if no dialog opens. A check that something is not offered therefore proves
    // little unless another caption is checked to be there.
    std::vector<QString> offers;
    SetModalHook(
        [&](QDialog& Dialog)
        {
            // The ampersand marks the keyboard shortcut in a caption; without it the text can be
            // compared as it reads on screen.
            for (QRadioButton* pRadio : Dialog.findChildren<QRadioButton*>())
                offers.push_back(pRadio->text().remove(QLatin1Char('&')));
            return QDialog::Rejected;
        });
    m.Printer->AskChoice();
    // The hook holds a reference to the local list, so it has to be taken off before the function
    // returns.
    SetModalHook({});
    return offers;
}

bool Offers(const std::vector<QString>& Offers, const QString& Text)
{
    // The whole caption must match. This matters because the captions with and without the key
    // share their beginning.
    return std::find(Offers.begin(), Offers.end(), Text) != Offers.end();
}

const QString ABANDON = QStringLiteral("Abbandonare l'esame in corso? Le risposte date andranno perse.");

} // namespace

TEST(ExamKey, NeitherThePrintsNorTheSearchShowTheAnswersBeforeHandingIn)
{
    // With a history kept, the progress report is on offer too, so that the print dialog opens.
    TTempDir dir;
    // Declared after the folder and before the window, so that destruction runs the other way: the
    // window goes first, then the recorder it points to, then the folder with the database file.
    TStudyRecorder study(dir / "studio.sqlite");
    TMainWindowTest t(&study);
    study.Open();
    TFormMain& m = *t.pMain;
    m.show();
    t.Open(StatementBank(40));
    DlgSetup->CheckBoxTodaysExam->setChecked(true);
    m.NewQuiz->trigger();
    ASSERT_TRUE(m.Timer->isActive());
    const std::vector<QString> during = PrintOffers(m);
    EXPECT_FALSE(Offers(during, QStringLiteral("La scheda da compilare, con la chiave")));
    EXPECT_TRUE(Offers(during, QStringLiteral("La scheda da compilare, senza la chiave")));
    // Looks past the captions: the document behind each choice is built and its sections
    // inspected, so a key placed under a harmless caption would be found too.
    for (TQuizPrinter::TChoice choice : m.Printer->Choices())
        for (const TPrintSection& section : m.Printer->Document(choice).Sections)
            EXPECT_NE(section.Kind, TPrintKind::Key) << "a key section during the exam";
    // The same condition as above, now fatal: if the key is on offer the test stops before it
    // triggers the search.
    ASSERT_FALSE(Offers(during, QStringLiteral("La scheda da compilare, con la chiave"))) << "the search is not tried";
    // The search lists each answer with its mark: not while the exam runs.
    bool bSearchShown = false;
    const auto search = [&]
    {
        SetModalHook(
            [&](QDialog& Dialog)
            {
                // Only the search form counts, recognised by its address; another dialog leaves
                // the flag alone. Once true it stays true, so the check during the exam has to
                // come before the one after it.
                bSearchShown = bSearchShown || &Dialog == FormDBSearch;
                return QDialog::Rejected;
            });
        m.ToolsSearch->trigger();
        SetModalHook({});
    };
    search();
    EXPECT_FALSE(bSearchShown);

    // The reply has to be set before the trigger, because the box is answered while the trigger is
    // still running.
    t.Boxes.Answers = {TMsgResult::Yes};
    m.QuizShowResults->trigger(); // handed in
    ASSERT_TRUE(m.m_bResultsShown);
    const std::vector<QString> after = PrintOffers(m);
    EXPECT_TRUE(Offers(after, QStringLiteral("La scheda da compilare, con la chiave")));
    EXPECT_TRUE(Offers(after, QStringLiteral("Il quiz corretto, con le risposte date e quelle giuste")));
    search();
    EXPECT_TRUE(bSearchShown);
}

TEST_F(ExamSitting, ANewQuizABankOrLeavingAsksBeforeThrowingTheExamAway)
{
    t.Open(StatementBank(40));
    // A practice quiz goes at once.
    m.NewQuiz->trigger();
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    StartExam();
    Answer(0, true);
    const std::vector<int> exam = QuizItemIds(m);
    // Taken before the loop, so that the check after it can tell whether opening a bank went on to
    // the file dialog in spite of the No.
    const std::size_t nFileDialogs = t.Files.Requests.size();
    // No, the default, keeps the exam as it was, whichever way the candidate asked.
    for (const std::function<void()>& ask :
         std::vector<std::function<void()>>{[&] { m.NewQuiz->trigger(); }, [&] { m.SpeedButtonNewQuiz->click(); },
                                            [&] { m.FileOpenDatabase->trigger(); }, [&] { m.FileExit->trigger(); },
                                            [&] { m.close(); }})
    {
        // Emptied on each round, with no reply set, so that the box falls to its default and the
        // comparison sees this round's box alone.
        t.Boxes.Boxes.clear();
        ask();
        // Comparing the whole list checks the wording and also that exactly one box came up:
        // closing by way of the menu must not ask twice.
        ASSERT_EQ(t.Boxes.Texts(), std::vector<QString>{ABANDON});
        EXPECT_TRUE(t.Boxes.Boxes[0].bDefaultNo);
        EXPECT_EQ(QuizItemIds(m), exam);
        EXPECT_TRUE(m.Timer->isActive());
        EXPECT_TRUE(m.m_pSelRecords[0]->bAnswered);
    }
    EXPECT_EQ(t.Files.Requests.size(), nFileDialogs) << "no open dialog after No";
    EXPECT_TRUE(m.isVisible());
    // Yes: a new exam.
    t.Boxes.Answers = {TMsgResult::Yes};
    m.NewQuiz->trigger();
    // Item 0 was answered in the exam before, so finding it unanswered shows that a fresh quiz has
    // taken its place.
    EXPECT_FALSE(m.m_pSelRecords[0]->bAnswered);
    // Once handed in, nothing is asked.
    t.Boxes.Answers = {TMsgResult::Yes};
    m.QuizShowResults->trigger();
    t.Boxes.Boxes.clear();
    m.NewQuiz->trigger();
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

// Opening a bank with today's exam set: the cards wait behind "Inizia l'esame", with the clock
// still; Enter starts it with its whole time.
TEST_F(ExamSitting, OpenedWithTodaysExamTheCardsWaitForTheCandidate)
{
    // Sets the exam from the callback that loading the bank runs, so that the mode is chosen as
    // part of the opening and not by a later click on new quiz.
    m.OnBankLoaded = [](const std::filesystem::path&) { DlgSetup->CheckBoxTodaysExam->setChecked(true); };
    // The window has to be active, or there would be no focus widget to send the Enter key to
    // further down.
    ASSERT_TRUE(t.ShowActive());
    t.Open(StatementBank(40));
    auto* pStart = m.findChild<QPushButton*>(QStringLiteral("ButtonStartExam"));
    ASSERT_NE(pStart, nullptr);
    EXPECT_TRUE(pStart->isVisible());
    EXPECT_EQ(pStart->text(), QStringLiteral("Inizia l'esame"));
    auto* pRules = m.findChild<QLabel*>(QStringLiteral("LabelExamRules"));
    ASSERT_NE(pRules, nullptr);
    for (const char* szWord : {"30", "20 minuti", "3 errori"})
        EXPECT_TRUE(pRules->text().contains(QString::fromUtf8(szWord))) << pRules->text().toStdString();
    EXPECT_FALSE(m.Timer->isActive());
    for (TFormDBRecord* pCard : m.m_pPagedRecords)
        EXPECT_FALSE(pCard->isVisible());
    // These five minutes must not count: the clock is still expected to read 20 minutes once the
    // exam starts.
    PassTimeForTest(5 * 60 * 1000); // the candidate sits down
    // Sent to whatever has the focus and not to the button by name, so the test also fails if the
    // focus is not where Enter starts the exam.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(pStart->isVisible());
    EXPECT_TRUE(m.Timer->isActive());
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 20 : 00"));
    EXPECT_TRUE(m.m_pPagedRecords[0]->isVisible());
    EXPECT_TRUE(m.m_pPagedRecords[0]->CheckBox1->isEnabled());
    EXPECT_EQ(m.m_pSelRecords.size(), 30u);
}

// Time runs out on a blank, a guess and a wrong answer: each is told apart in the strip, on the
// card and to a screen reader, and the blank is recorded as one.
TEST_F(ExamSitting, ABlankIsShownAndRecordedApartFromAWrongAnswer)
{
    TTempDir dir;
    TStudyRecorder study(dir / "studio.sqlite");
    // A second window, because the one in the fixture has no recorder. TearDown still puts the
    // clocks back afterwards.
    TMainWindowTest w(&study);
    study.Open();
    TFormMain& main = *w.pMain;
    main.show();
    w.Open(StatementBank(40));
    DlgSetup->CheckBoxTodaysExam->setChecked(true);
    main.NewQuiz->trigger();
    ASSERT_EQ(main.m_pSelRecords.size(), 30u);
    // Starts at 1 so that item 0 stays blank. The answers are written straight into the records,
    // with no clicks on the cards.
    for (int i = 1; i < 30; ++i)
    {
        TXDBRecord* p = main.m_pSelRecords[i];
        const bool bTrue = p->pDBRecord->bCorrect[0] != 0;
        p->bAnswered = true;
        // For a true statement, item 3 gives true != false, so Vero is ticked and right; item 2
        // gives true != true, so Falso is ticked and wrong.
        p->bAnswers[0] = bTrue != (i == 2); // item 2 wrong
        p->bAnswers[1] = !p->bAnswers[0];
        p->bGuessed = i == 1; // item 1 a guess
    }
    // One second beyond the 20 minutes, which are 1200 seconds. The timer handler is then called
    // by hand, and the results must appear without a click on hand in.
    PassTimeForTest(1201 * 1000);
    main.TimerTimer();
    ASSERT_TRUE(main.m_bResultsShown);
    QToolButton* pBlank = main.ExamStrip->Box(0);
    QToolButton* pWrong = main.ExamStrip->Box(2);
    EXPECT_NE(pBlank->text(), pWrong->text());
    // The strip counts from 1, so the box at position 2 carries the number 3.
    EXPECT_EQ(pWrong->text(), QStringLiteral("3\u2717"));
    EXPECT_NE(pBlank->styleSheet(), pWrong->styleSheet());
    EXPECT_TRUE(pBlank->accessibleDescription().startsWith(QStringLiteral("senza risposta")));
    EXPECT_TRUE(pWrong->accessibleDescription().startsWith(QStringLiteral("sbagliata")));
    // Items 1 and 3 are both right, and only item 1 is a guess. Turning the 4 into a 2 takes away
    // the difference in number, so what still differs has to be the guess mark.
    EXPECT_NE(main.ExamStrip->Box(1)->text(),
              main.ExamStrip->Box(3)->text().replace(QLatin1Char('4'), QLatin1Char('2')))
        << "the guess is marked";
    EXPECT_TRUE(main.ExamStrip->Box(1)->accessibleDescription().contains(QStringLiteral("tirata a indovinare")));
    TFormDBRecord* pCard = main.m_pPagedRecords[0];
    // Makes sure the first card shows the blank item; otherwise the checks on its verdict would
    // speak of another one.
    ASSERT_EQ(pCard->Record(), main.m_pSelRecords[0]);
    EXPECT_TRUE(pCard->LabelVerdict->text().contains(QStringLiteral("senza risposta"), Qt::CaseInsensitive));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(pCard)
                    ->text(QAccessible::Name)
                    .contains(QStringLiteral("senza risposta")));

    // Opens the database file anew, so the counts come from what was written and not from what the
    // recorder holds in memory.
    TStudyHistory history(dir / "studio.sqlite");
    int nBlank = 0, nWrong = 0;
    for (const TStudyLine& line : history.Lines())
    {
        nBlank += line.Answer.bBlank ? 1 : 0;
        nWrong += line.Answer.bRight ? 0 : 1;
        EXPECT_FALSE(line.Answer.bBlank && line.Answer.bRight);
    }
    EXPECT_EQ(nBlank, 1);
    // The blank item 0 and the wrong item 2. Blanks are a subset of the errors, so the two counts
    // overlap.
    EXPECT_EQ(nWrong, 2) << "a blank is still an error";
}

// Each verdict, with a guess or not, fits the card's verdict box whole.
TEST_F(ExamSitting, TheVerdictAndTheGuessAreNeverCutAndTheToggleShowsItsState)
{
    t.Open(StatementBank(40));
    m.NewQuiz->trigger();
    TFormDBRecord* pCard = m.m_pPagedRecords[0];
    TXDBRecord* pItem = m.m_pSelRecords[0];
    struct
    {
        bool bAnswered, bRight, bGuessed;
    } cases[] = {{true, true, true}, {true, false, true}, {false, false, true}, {true, true, false}};
    for (const auto& c : cases)
    {
        m.NewQuiz->trigger();
        // Read again after every new quiz, since the records are chosen afresh; the card in first
        // place is reused throughout.
        pItem = m.m_pSelRecords[0];
        const bool bTrue = pItem->pDBRecord->bCorrect[0] != 0;
        pItem->bAnswered = c.bAnswered;
        // With bAnswered false both boxes stay empty, whatever bRight says. For a false statement
        // answered right, box 0 gets false == true, so it is clear, and box 1 is ticked.
        pItem->bAnswers[0] = c.bAnswered && bTrue == c.bRight;
        pItem->bAnswers[1] = c.bAnswered && bTrue != c.bRight;
        pItem->bGuessed = c.bGuessed;
        m.QuizShowResults->trigger();
        QLabel* pVerdict = pCard->LabelVerdict;
        // Lays the verdict out again with the label's own font and width. A word too long to wrap
        // shows up as too great an ideal width, too many lines as too great a height.
        QTextDocument doc;
        doc.setDefaultFont(pVerdict->font());
        // A text document has a margin of its own by default, which would be added to the size and
        // make a fitting text seem too large.
        doc.setDocumentMargin(0);
        doc.setHtml(pVerdict->text());
        doc.setTextWidth(pVerdict->contentsRect().width());
        EXPECT_LE(doc.idealWidth(), pVerdict->contentsRect().width()) << pVerdict->text().toStdString();
        EXPECT_LE(doc.size().height(), pVerdict->contentsRect().height()) << pVerdict->text().toStdString();
        if (c.bGuessed)
        {
            EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("indovinata")));
        }
    }
    // The toggle says what it means, whole, and pressed looks plainly unlike released.
    m.NewQuiz->trigger();
    QToolButton* pGuess = pCard->ButtonGuess;
    const QString caption = pGuess->text();
    // simplified() turns a line break into a space, so the caption may stand on two lines.
    EXPECT_TRUE(caption.simplified() == QStringLiteral("Tirata a indovinare")) << caption.toStdString();
    // The rectangle is far larger than the button, so the measure is what the caption needs and
    // not what it is given. The 4 and 2 pixels taken off below leave room around the text.
    const QRect need = pGuess->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignCenter, caption);
    EXPECT_LE(need.width(), pGuess->width() - 4);
    EXPECT_LE(need.height(), pGuess->height() - 2);
    // Averages over all pixels, from 0 for black to 1 for white. A change of 0.3 needs the
    // button's fill to change; a thin border or the text alone would hardly move it.
    const auto meanLightness = [](const QImage& Image)
    {
        double f = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                f += QColor(Image.pixel(x, y)).lightnessF();
        return f / (Image.width() * Image.height());
    };
    const double fReleased = meanLightness(pGuess->grab().toImage());
    pGuess->setChecked(true);
    const double fPressed = meanLightness(pGuess->grab().toImage());
    EXPECT_GT(std::abs(fReleased - fPressed), 0.3);
}

TEST_F(ExamSitting, TheStripMarksAGuessBeforeScoringToo)
{
    t.Open(StatementBank(40));
    StartExam();
    Answer(0, true);
    Answer(1, true);
    // Answer(1, true) came last, so item 1 is still on a card.
    TFormDBRecord* pCard = CardOf(1);
    ASSERT_NE(pCard, nullptr);
    pCard->ButtonGuess->click();
    EXPECT_TRUE(m.m_pSelRecords[1]->bGuessed);
    EXPECT_NE(m.ExamStrip->Box(1)->text(), QStringLiteral("2"));
    // Item 0 is answered as well but not guessed, so the extra mark on item 1 comes from the guess
    // and not from being answered.
    EXPECT_EQ(m.ExamStrip->Box(0)->text(), QStringLiteral("1"));
    EXPECT_TRUE(m.ExamStrip->Box(1)->accessibleDescription().contains(QStringLiteral("tirata a indovinare")));
}

TEST(ExamSettings, TheExamsNameFollowsItsMinutesAndDsaSetsBothTogether)
{
    TMainWindowTest t;
    TDlgSetup& d = *DlgSetup;
    d.CheckBoxTodaysExam->setChecked(true);
    d.EditExamMinutes->setText(QStringLiteral("40"));
    EXPECT_TRUE(d.CheckBoxTodaysExam->accessibleName().contains(QStringLiteral("40 minuti")))
        << d.CheckBoxTodaysExam->accessibleName().toStdString();
    d.EditExamMinutes->setText(QStringLiteral("20"));
    EXPECT_TRUE(d.CheckBoxTodaysExam->accessibleName().contains(QStringLiteral("20 minuti")));

    auto* pDsa = d.findChild<QCheckBox*>(QStringLiteral("CheckBoxDsa"));
    ASSERT_NE(pDsa, nullptr);
    EXPECT_EQ(pDsa->text().remove(QLatin1Char('&')), QStringLiteral("Candidato con DSA"));
    // Cleared first, so that finding it ticked below can only be the work of the DSA box.
    d.CheckBoxReadOnArrival->setChecked(false);
    pDsa->setChecked(true);
    EXPECT_EQ(d.EditExamMinutes->text(), QStringLiteral("40"));
    EXPECT_TRUE(d.CheckBoxReadOnArrival->isChecked());
    // Each stays changeable.
    d.CheckBoxReadOnArrival->setChecked(false);
    EXPECT_FALSE(d.CheckBoxReadOnArrival->isChecked());
    d.EditExamMinutes->setText(QStringLiteral("30"));
    EXPECT_EQ(d.GetExamMinutes(), 30);
    // Ticking a box that is already ticked signals no change, so it has to be cleared before it
    // can set the minutes and the reading again.
    pDsa->setChecked(false);
    pDsa->setChecked(true);
    EXPECT_EQ(d.GetExamMinutes(), 40);
    EXPECT_TRUE(d.CheckBoxReadOnArrival->isChecked());
}

TEST(ExamSettings, SimulationSaysWhatItDrawsAndATrueFalseBankPointsToTodaysExam)
{
    TMainWindowTest t;
    EXPECT_TRUE(
        DlgSetup->CheckBoxExamSimulation->text().contains(QStringLiteral("20 domande dagli argomenti 1\u20137")))
        << DlgSetup->CheckBoxExamSimulation->text().toStdString();
    // Whole, inside the dialog.
    const QRect box = DlgSetup->CheckBoxExamSimulation->geometry();
    EXPECT_LE(box.right(), DlgSetup->Bevel1->geometry().right());
    // The size hint is the room the caption asks for; a narrower box would cut it.
    EXPECT_GE(box.width(), DlgSetup->CheckBoxExamSimulation->sizeHint().width());
    t.Open(StatementBank(40));
    auto* pHint = DlgSetup->findChild<QLabel*>(QStringLiteral("LabelMinistryExam"));
    ASSERT_NE(pHint, nullptr);
    // isHidden() looks at the label's own state. isVisible() would be false for any label while
    // the dialog around it is closed.
    EXPECT_FALSE(pHint->isHidden());
    EXPECT_TRUE(pHint->text().contains(QStringLiteral("Esame di oggi")));
    EXPECT_LE(pHint->sizeHint().width(), pHint->width()) << "the hint reads whole";
    EXPECT_LE(pHint->geometry().right(), DlgSetup->Bevel1->geometry().right());
    t.Open(QuestionBank());
    EXPECT_TRUE(pHint->isHidden());
}

// Each way of composing that sets the topic aside gives it back when left.
TEST(ExamSettings, LeavingAModeGivesBackTheTopicChosenBefore)
{
    TMainWindowTest t;
    t.Open(QuestionBank());
    TDlgSetup& d = *DlgSetup;
    for (QCheckBox* pMode : {d.CheckBoxReview, d.CheckBoxTodaysExam, d.CheckBoxExamSimulation})
    {
        // The topic is found by the id stored with the entry, not by its place in the list, and
        // chosen anew for each mode, so that one mode's failure does not spoil the next.
        d.ComboBoxTopicId->setCurrentIndex(d.ComboBoxTopicId->findData(3));
        pMode->setChecked(true);
        pMode->setChecked(false);
        EXPECT_EQ(d.GetTopicSelector(), 3) << pMode->objectName().toStdString();
        EXPECT_TRUE(d.ComboBoxTopicId->isEnabled());
    }
}

TEST_F(ExamSitting, SavingTheErrorListSaysWhereInTheStatusLine)
{
    t.Open(QuestionBank());
    // Opening the bank has already set up a quiz; handed in with nothing answered, it fills the
    // error list with its blanks.
    m.QuizShowResults->trigger();
    ASSERT_FALSE(m.m_ErrorList.empty());
    t.Boxes.Boxes.clear();
    // Queued before the trigger as the name the save dialog will give back.
    t.Files.Names.push_back(t.PathOf(QStringLiteral("errori.txt")));
    m.FileSaveErrorList->trigger();
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    auto* pNotice = m.findChild<QLabel*>(QStringLiteral("StatusNotice"));
    ASSERT_NE(pNotice, nullptr);
    EXPECT_TRUE(pNotice->text().contains(t.PathOf(QStringLiteral("errori.txt")))) << pNotice->text().toStdString();
}

TEST_F(ExamSitting, TheGuideSpeaksOfTheBanksKindOfQuestion)
{
    // Gives the guide's text up to the settings heading. If the heading were not found, left(-1)
    // would give the whole text, and the checks would cover all the pages.
    const auto guide = [&]
    {
        m.HelpGuide->trigger();
        TFormHelp* pHelp = m.findChild<TFormHelp*>();
        EXPECT_NE(pHelp, nullptr);
        const QString text = pHelp ? pHelp->Browser->toPlainText() : QString();
        if (pHelp)
            pHelp->hide();
        // The first pages: up to the settings.
        return text.left(text.indexOf(QStringLiteral("Le impostazioni")));
    };
    t.Open(StatementBank(40));
    const QString trueFalse = guide();
    EXPECT_FALSE(trueFalse.contains(QStringLiteral("tre risposte")));
    EXPECT_TRUE(trueFalse.contains(QStringLiteral("Vero"))) << trueFalse.toStdString();
    t.Open(QuestionBank());
    EXPECT_TRUE(guide().contains(QStringLiteral("tre risposte")));
}

// The exam under way is written at most once a second; handed in or thrown away, it leaves no draft.
TEST(ExamDraft, WrittenAtMostOnceASecondAndGoneWhenFinishedOrThrownAway)
{
    TTempDir dir;
    TStudyRecorder study(dir / "studio.sqlite");
    TMainWindowTest t(&study);
    study.Open();
    TFormMain& m = *t.pMain;
    m.show();
    t.Open(StatementBank(40));
    // Counts the answered items in the draft on record. It gives -1 when there is none or it
    // cannot be decoded, which keeps "no draft" apart from a draft with 0 answers.
    const auto answered = [&]
    {
        const std::optional<TStudyDraft> draft = study.History()->Draft();
        const std::optional<TQuizDraft> read = draft ? TQuizDraft::Decode(draft->Body) : std::nullopt;
        int n = -1;
        if (read)
        {
            n = 0;
            for (const TQuizDraft::TItem& item : read->Items)
                n += item.bAnswered ? 1 : 0;
        }
        return n;
    };
    // Ticks Vero whether or not it is right, since only the number of answers matters here.
    const auto tick = [&](int i)
    {
        m.ExamStrip->Box(i)->click();
        QTest::mouseClick(m.FocusedCard()->CheckBox1, Qt::LeftButton);
    };
    // Both rounds go the same way up to two answers and differ only in how the exam ends.
    for (bool bHandIn : {true, false})
    {
        DlgSetup->CheckBoxTodaysExam->setChecked(true);
        t.Boxes.Answers = {TMsgResult::Yes};
        m.NewQuiz->trigger();
        EXPECT_EQ(answered(), -1) << "no draft before an answer";
        tick(0);
        // The first answer is written at once; the limit of a second holds back only those that
        // follow it.
        EXPECT_EQ(answered(), 1);
        tick(1);
        EXPECT_EQ(answered(), 1) << "a second write within the second";
        PassTimeForTest(1000);
        // The second answer was held back, not lost: once the second has passed, the timer handler
        // writes it with no further click.
        m.TimerTimer();
        EXPECT_EQ(answered(), 2);
        t.Boxes.Answers = {TMsgResult::Yes};
        if (bHandIn)
            m.QuizShowResults->trigger();
        else
            m.NewQuiz->trigger(); // thrown away, asked first
        // After throwing the exam away a new one is already running, but with nothing answered it
        // has no draft yet.
        EXPECT_EQ(answered(), -1) << (bHandIn ? "handed in" : "thrown away");
    }
    // This test does not use the fixture, so it has to put the clocks back itself.
    ResetClocksForTest();
}
