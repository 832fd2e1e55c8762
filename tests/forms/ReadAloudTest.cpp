// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the cards aloud, through a recording engine in place of the voice.
#include "FormsTestSupport.h"
#include "RecordingSpeech.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TQuizReader.h"
#include "forms/TReadingCommands.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Drives a real main window with keys, clicks and menu actions and compares what reaches the
// speech engine with the exact Italian sentences expected. Tests built on the fixture start from a
// twelve-question quiz in file order with the first card focused. A text spoken lands in
// Voice.Spoken and lasts until Finish, whose signal lets the reader go on to the next card or end,
// so a test decides when each text is over. The wording of the verdict is checked without a
// window, by calling the text builder directly.
const QString FIRSTTEXT =
    QStringLiteral("Domanda 1. Con il semaforo giallo fisso ci si ferma, se lo si pu\u00F2 fare in sicurezza? "
                   "Risposta 1: Vero, se non \u00E8 pericoloso. Risposta 2: Solo di notte.");

// Twelve questions in file order; the first written out in full, with its third answer slot empty.
TFixtureDb Bank()
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze"};
    // Odd questions get topic value 2 and even ones 1, so question 1 comes first only when the
    // quiz keeps file order; grouping by topic would put question 2 ahead of it.
    for (int i = 1; i <= 12; ++i)
        db.Questions.push_back(MakeQuestion(i, 1 + i % 2));
    TFixtureQuestion& first = db.Questions.front();
    // The three spaces before "in" are deliberate: FIRSTTEXT has a single one there, so the spoken
    // text must close up runs of spaces.
    first.Question = u"Con il semaforo giallo fisso ci si ferma, se lo si pu\u00F2 fare   in sicurezza?";
    // This answer brings its own full stop and the next has none, yet FIRSTTEXT shows one after
    // each: a stop is added only where it is lacking.
    first.Answers[0] = u"Vero, se non \u00E8 pericoloso.";
    first.Answers[1] = u"Solo di notte";
    first.Answers[2] = u"";
    return db;
}

class ReadAloud : public ::testing::Test
{
public:
    // The order of these members matters. Voice is built before the window and destroyed after it,
    // so the recording engine is installed for the window's whole life, and m can be bound only
    // once t exists.
    TRecordingSpeech Voice;
    TMainWindowTest t;
    TFormMain& m = *t.pMain;

    void SetUp() override
    {
        // Key sends to the widget with the focus, which needs an active window. A fatal failure
        // here keeps the test body from running.
        ASSERT_TRUE(t.ShowActive());
        t.Open(Bank());
        DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // all topics, file order
        DlgSetup->EditQuizCount->setText(QStringLiteral("12"));
        m.NewQuiz->trigger();
        // Several tests press Tab to reach a second card, so a window with room for only one would
        // make them meaningless.
        ASSERT_GE(m.CardsOnScreen(), 2);
        ASSERT_EQ(m.FocusedCard(), Card(0));
    }

    // The index is a place on the page, not a question number: after paging, the same card shows
    // another question.
    TFormDBRecord* Card(int i) const { return m.m_pPagedRecords[i]; }
    void Key(int nKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        // The target is looked up at each key press, so a key after Tab goes to the newly focused
        // widget. With no focus at all the window itself gets it.
        QWidget* pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : &m;
        QTest::keyClick(pTarget, static_cast<Qt::Key>(nKey), Modifiers);
    }
    // Ends the text being spoken and lets the reader move on.
    void FinishText()
    {
        // Counted before Finish, since the next text may already be spoken by the time Finish
        // returns. The wait then ends on a new text or on the reader going idle, whichever comes
        // first, and fails after two seconds.
        const size_t nSpoken = Voice.Spoken.size();
        Voice.Finish();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Voice.Spoken.size() > nSpoken || !m.Reading->Reader->IsReading(); }, 2000));
    }
    std::vector<int> MarkedCards() const
    {
        std::vector<int> marked;
        // Looks at all the page's cards, even those below the window's edge, so a mark left behind
        // on any of them shows up.
        for (int i = 0; i < DBRECORDSPERPAGE; ++i)
            if (m.m_pPagedRecords[i]->IsReading())
                marked.push_back(i);
        return marked;
    }
};

} // namespace

TEST_F(ReadAloud, TheFocusedCardIsReadAndStoppedByLEscOrTheButton)
{
    struct TCase
    {
        const char* szName;
        std::function<void(ReadAloud&)> Start, Stop;
    };
    const TCase cases[] = {
        {"L, then L", [](ReadAloud& f) { f.Key(Qt::Key_L); }, [](ReadAloud& f) { f.Key(Qt::Key_L); }},
        {"L, then Esc", [](ReadAloud& f) { f.Key(Qt::Key_L); }, [](ReadAloud& f) { f.Key(Qt::Key_Escape); }},
        {"button, then button", [](ReadAloud& f) { QTest::mouseClick(f.m.Reading->SpeedButtonRead, Qt::LeftButton); },
         [](ReadAloud& f) { QTest::mouseClick(f.m.Reading->SpeedButtonRead, Qt::LeftButton); }},
        {"menu, then Esc", [](ReadAloud& f) { f.m.Reading->QuizReadQuestion->trigger(); },
         [](ReadAloud& f) { f.Key(Qt::Key_Escape); }},
    };
    // Runs on across the cases because Voice.nStops is not reset, unlike Spoken. The engine counts
    // a Stop only while speaking, so each case must add exactly one: 1, 2, 3, 4.
    int nStops = 0;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Voice.Spoken.clear();
        c.Start(*this);
        EXPECT_EQ(Voice.Spoken, std::vector<QString>{FIRSTTEXT});
        EXPECT_TRUE(Voice.IsSpeaking());
        EXPECT_EQ(MarkedCards(), std::vector<int>{0});
        c.Stop(*this);
        EXPECT_EQ(Voice.nStops, ++nStops);
        EXPECT_FALSE(Voice.IsSpeaking());
        EXPECT_FALSE(m.Reading->Reader->IsReading());
        EXPECT_TRUE(MarkedCards().empty());
        EXPECT_EQ(Voice.Spoken.size(), 1u); // stopping says nothing new
        EXPECT_EQ(m.FocusedCard(), Card(0));
    }
}

TEST_F(ReadAloud, TheMarkGoesWhenTheTextEndsAndTheSettingsChooseTheSpeed)
{
    // The engine notes its rate with each text, so the setting has to be chosen before the reading
    // starts.
    DlgSetup->ComboBoxSpeechRate->setCurrentIndex(0);
    Key(Qt::Key_Tab); // the second card
    ASSERT_EQ(m.FocusedCard(), Card(1));
    Key(Qt::Key_L);
    ASSERT_EQ(Voice.Spoken.size(), 1u);
    // The doubled words are right: the first "Domanda 2." is the spoken number, the second the
    // fixture's question text, and the answers repeat in the same way.
    EXPECT_EQ(Voice.Spoken[0],
              QStringLiteral("Domanda 2. Domanda 2. Risposta 1: Risposta 2.1. Risposta 2: Risposta 2.2. "
                             "Risposta 3: Risposta 2.3."));
    EXPECT_EQ(Voice.Rates, std::vector<TSpeechRate>{TSpeechRate::Slow});
    EXPECT_EQ(MarkedCards(), std::vector<int>{1});
    FinishText();
    EXPECT_FALSE(m.Reading->Reader->IsReading());
    EXPECT_TRUE(MarkedCards().empty());
    EXPECT_EQ(Voice.Spoken.size(), 1u);

    // The first text has ended, so this L starts a new reading instead of stopping one, and the
    // changed speed applies without a new quiz.
    DlgSetup->ComboBoxSpeechRate->setCurrentIndex(2);
    Key(Qt::Key_L);
    EXPECT_EQ(Voice.Rates.back(), TSpeechRate::Fast);
}

TEST_F(ReadAloud, ThePageIsReadCardByCardWithTheKeyboardFollowing)
{
    Key(Qt::Key_Tab); // the page starts at its first card wherever the focus is
    const int nOnScreen = m.CardsOnScreen();
    m.Reading->QuizReadPage->trigger();
    for (int i = 0; i < nOnScreen; ++i)
    {
        SCOPED_TRACE(i);
        // Exactly one more text per card: the next card must not be spoken before the current one
        // has finished.
        ASSERT_EQ(Voice.Spoken.size(), static_cast<size_t>(i + 1));
        EXPECT_TRUE(Voice.Spoken[i].startsWith(QStringLiteral("Domanda %1. ").arg(i + 1)));
        EXPECT_EQ(MarkedCards(), std::vector<int>{i});
        EXPECT_EQ(m.FocusedCard(), Card(i));
        FinishText();
    }
    // The cards below the window's edge are not read.
    EXPECT_EQ(Voice.Spoken.size(), static_cast<size_t>(nOnScreen));
    EXPECT_FALSE(m.Reading->Reader->IsReading());
    EXPECT_TRUE(MarkedCards().empty());
    EXPECT_EQ(Voice.Spoken.front(), FIRSTTEXT);
}

TEST_F(ReadAloud, PagingStopsTheReading)
{
    // PageUp comes right after Home, when there is no earlier page to go to, and must still stop
    // the reading.
    for (const int nKey : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageUp})
    {
        SCOPED_TRACE(nKey);
        m.Reading->QuizReadPage->trigger();
        ASSERT_TRUE(m.Reading->Reader->IsReading());
        const size_t nSpoken = Voice.Spoken.size();
        Key(nKey);
        EXPECT_FALSE(Voice.IsSpeaking());
        EXPECT_FALSE(m.Reading->Reader->IsReading());
        EXPECT_TRUE(MarkedCards().empty());
        // Nor does the rest of the page follow.
        Voice.Finish();
        // Finish emits nothing once the engine has been stopped; the pause gives a step still
        // queued in the event loop time to show itself.
        QTest::qWait(100);
        EXPECT_EQ(Voice.Spoken.size(), nSpoken);
    }
}

TEST_F(ReadAloud, AfterScoringACardAlsoSaysItsVerdictAndTheRightAnswers)
{
    Key(Qt::Key_1); // the right answer of the first question
    m.QuizShowResults->trigger();
    Key(Qt::Key_L);
    ASSERT_EQ(Voice.Spoken.size(), 1u);
    EXPECT_EQ(Voice.Spoken[0], FIRSTTEXT + QStringLiteral(" Risposta esatta. La risposta giusta \u00E8 la 1."));
    // Stops the first card's reading, so that the L after Tab starts the second card's. Stopping
    // adds no text, hence two in all.
    Key(Qt::Key_L);
    Key(Qt::Key_Tab);
    Key(Qt::Key_L);
    ASSERT_EQ(Voice.Spoken.size(), 2u);
    EXPECT_TRUE(Voice.Spoken[1].endsWith(QStringLiteral(" Nessuna risposta data. La risposta giusta \u00E8 la 1.")));
}

TEST(ReadAloudText, TheVerdictNamesEveryRightAnswer)
{
    // Zeroed so that the texts copied in below, which bring no terminator, end in a null
    // character.
    TDBRecord record{};
    record.nId = 5;
    const std::u16string question = u"Domanda";
    std::copy(question.begin(), question.end(), record.wszQuestion);
    for (int k = 0; k < 3; ++k)
        record.wszAnswer[k][0] = static_cast<char16_t>(u'A' + k);
    struct TCase
    {
        std::array<uint8_t, 3> Correct;
        bool bAnswered;
        std::array<bool, 3> Ticked;
        const char* szEnd;
    };
    // One right answer takes the singular, two are joined by "e", three by a comma and then "e".
    // The ticks must match the right answers exactly: with 1, 1, 1 and only the first ticked the
    // verdict is wrong, while no ticks on an answered question with none right is correct.
    const TCase cases[] = {
        {{1, 0, 1}, true, {true, false, true}, "Risposta esatta. Le risposte giuste sono la 1 e la 3."},
        {{1, 1, 1}, true, {true, false, false}, "Risposta sbagliata. Le risposte giuste sono la 1, la 2 e la 3."},
        {{0, 0, 0}, true, {false, false, false}, "Risposta esatta. Nessuna delle risposte \u00E8 giusta."},
        {{0, 1, 0}, false, {false, false, false}, "Nessuna risposta data. La risposta giusta \u00E8 la 2."},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szEnd);
        for (int k = 0; k < 3; ++k)
            record.bCorrect[k] = c.Correct[k];
        TXDBRecord item{};
        item.pDBRecord = &record;
        item.nNumber = 3;
        item.bAnswered = c.bAnswered;
        for (int k = 0; k < 3; ++k)
            item.bAnswers[k] = c.Ticked[k];
        EXPECT_EQ(TQuizReader::CardText(item, true),
                  QStringLiteral("Domanda 3. Domanda. Risposta 1: A. Risposta 2: B. Risposta 3: C. ") +
                      QString::fromUtf8(c.szEnd));
        // Without the verdict the text ends at the last answer, with no space after it, even for
        // an answered question.
        EXPECT_EQ(TQuizReader::CardText(item, false),
                  QStringLiteral("Domanda 3. Domanda. Risposta 1: A. Risposta 2: B. Risposta 3: C."));
    }
}

TEST_F(ReadAloud, ReadingOnArrivalReadsEachQuestionTheKeysOrTheStepBring)
{
    DlgSetup->CheckBoxReadOnArrival->setChecked(true);
    m.NewQuiz->trigger(); // a new quiz brings its first question
    ASSERT_EQ(Voice.Spoken.size(), 1u);
    EXPECT_EQ(Voice.Spoken[0], FIRSTTEXT);

    Key(Qt::Key_Tab);  // to the second card
    Key(Qt::Key_Down); // the focus stays on question 2: it is not read again
    Key(Qt::Key_Tab);  // question 3
    Key(Qt::Key_End);  // the last question
    // Four texts: the new quiz, then questions 2, 3 and 12. Down adds none.
    ASSERT_EQ(Voice.Spoken.size(), 4u);
    EXPECT_TRUE(Voice.Spoken[1].startsWith(QStringLiteral("Domanda 2. ")));
    EXPECT_TRUE(Voice.Spoken[2].startsWith(QStringLiteral("Domanda 3. ")));
    EXPECT_TRUE(Voice.Spoken[3].startsWith(QStringLiteral("Domanda 12. ")));
    // Finish is not called in this test, so each arrival takes over from a text still under way; a
    // single mark shows that the earlier card's was removed.
    EXPECT_EQ(MarkedCards().size(), 1u);

    // The automatic step after an answer brings the next question, and the keyboard with it.
    DlgSetup->CheckBoxAutoScroll->setChecked(true);
    Key(Qt::Key_Home);
    Key(Qt::Key_Tab);
    // Home brings back question 1 and Tab question 2, the fifth and sixth texts.
    ASSERT_EQ(Voice.Spoken.size(), 6u);
    Key(Qt::Key_2); // answers question 2, on the second card
    ASSERT_EQ(Voice.Spoken.size(), 7u);
    EXPECT_TRUE(Voice.Spoken[6].startsWith(QStringLiteral("Domanda 3. ")));
    // Asks the focused card for its question number, since the step may have moved the questions
    // to other places on the page.
    EXPECT_EQ(m.FocusedCard()->Record()->nNumber, 3);

    DlgSetup->CheckBoxReadOnArrival->setChecked(false);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Voice.Spoken.size(), 7u);
}

TEST_F(ReadAloud, NothingIsReadWhileTheWindowIsHiddenOrMinimised)
{
    Key(Qt::Key_L);
    ASSERT_TRUE(m.Reading->Reader->IsReading());
    m.showMinimized();
    // The change of window state may be handled later by the event loop, so the stop is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m.Reading->Reader->IsReading(); }, 2000));
    EXPECT_FALSE(Voice.IsSpeaking());
    m.Reading->ReadPage();
    m.showNormal();
    // Hidden after being restored, so this state is tried apart from the minimised one above.
    m.hide();
    m.Reading->ReadQuestion();
    m.Reading->ReadPage();
    EXPECT_EQ(Voice.Spoken.size(), 1u);
    EXPECT_FALSE(m.Reading->Reader->IsReading());
}

TEST_F(ReadAloud, WithoutAVoiceTheCommandsSayOnceWhyAndTheQuizGoesOn)
{
    // Set when the window is already up: the commands must find out at the moment of reading that
    // the engine cannot speak.
    Voice.Reason = QStringLiteral("Non posso leggere ad alta voce: non trovo un dispositivo audio.");
    Key(Qt::Key_L);
    m.Reading->QuizReadPage->trigger();
    Key(Qt::Key_L);
    // Once, in the status bar, and no box stops the quiz.
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    auto* pNotice = m.findChild<QLabel*>(QStringLiteral("StatusNotice"));
    ASSERT_NE(pNotice, nullptr);
    EXPECT_EQ(pNotice->text(), Voice.Reason);
    // Emptied by hand because a repeated notice would have the same text; only a label that stays
    // empty proves it was not said again.
    pNotice->clear();
    Key(Qt::Key_L);
    EXPECT_TRUE(pNotice->text().isEmpty());
    EXPECT_FALSE(m.Reading->Reader->IsReading());
    EXPECT_TRUE(MarkedCards().empty());
    // The quiz is untouched: the keys still answer and page.
    Key(Qt::Key_1);
    EXPECT_TRUE(Card(0)->IsAnswered());
    Key(Qt::Key_PageDown);
    // The first card has gone from question 1 to question 3.
    EXPECT_EQ(Card(0)->Record()->nNumber, 3);
}
