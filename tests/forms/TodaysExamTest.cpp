// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"
#include "RecordingSpeech.h"
#include "bank/TQuizRules.h"
#include "forms/TAnswerClickedEvent.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TReadingCommands.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Colors.h"
#include "support/DbFixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

// A true/false statement of our own: true ones are flagged on "Vero", false ones on "Falso".
TFixtureQuestion Statement(int32_t nId, int32_t nTopicId, bool bTrue)
{
    TFixtureQuestion q;
    q.nId = nId;
    q.nTopicId = nTopicId;
    const std::string n = std::to_string(nId);
    q.Question = u"Affermazione " + std::u16string(n.begin(), n.end());
    q.Answers[0] = u"Vero";
    q.Answers[1] = u"Falso";
    q.bCorrect[0] = bTrue ? 1 : 0;
    q.bCorrect[1] = bTrue ? 0 : 1;
    return q;
}

// nStatements statements over four topics, every other one true; numbered from 1.
TFixtureDb StatementBank(int nStatements)
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze", u"Sorpasso", u"Sicurezza"};
    for (int i = 0; i < nStatements; ++i)
        db.Questions.push_back(Statement(1 + i, 1 + i % 4, i % 2 == 0));
    return db;
}

class TodaysExam : public ::testing::Test
{
protected:
    TMainWindowTest t;
    TFormMain& m = *t.pMain;

    void SetUp() override { m.show(); }
    void TearDown() override { ResetClocksForTest(); }

    // Ticks today's exam in the settings and starts a new quiz.
    void StartExam(const QString& Minutes = QStringLiteral("20"))
    {
        DlgSetup->CheckBoxTodaysExam->setChecked(true);
        DlgSetup->EditExamMinutes->setText(Minutes);
        m.NewQuiz->trigger();
    }

    // Lets nSeconds pass and the timer tick once.
    void Pass(double nSeconds)
    {
        PassTimeForTest(std::llround(nSeconds * 1000));
        m.TimerTimer();
    }

    // Answers item i right or wrong as the card would record it.
    void Answer(int i, bool bRight)
    {
        TXDBRecord* p = m.m_pSelRecords[i];
        const bool bTrue = p->pDBRecord->bCorrect[0] != 0;
        p->bAnswered = true;
        p->bAnswers[0] = bTrue == bRight;
        p->bAnswers[1] = bTrue != bRight;
    }

    QColor InfoColor() const { return m.LabelInfo->palette().color(QPalette::WindowText); }
};

} // namespace

TEST_F(TodaysExam, CountsDownAndAtZeroScoresAsTheResultsCommandLockingTheAnswers)
{
    t.Open(StatementBank(40));
    DlgSetup->CheckBoxCorrectInstantly->setChecked(true); // the exam corrects nothing before its end
    StartExam();
    ASSERT_EQ(m.m_pSelRecords.size(), 30u);
    EXPECT_TRUE(m.Timer->isActive());
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 20 : 00"));
    const QFont clockFont = m.LabelInfo->font();
    Pass(1.2);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 19 : 59")); // whole seconds gone
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m.LabelInfo)->text(QAccessible::Name),
              QStringLiteral("Tempo rimasto: 19 minuti e 59 secondi"));

    // A wrong tick on a card: no colour, no error listed, until the end.
    TFormDBRecord* pCard = m.m_pPagedRecords[0];
    const bool bTrue = pCard->Record()->pDBRecord->bCorrect[0] != 0;
    QTest::mouseClick(bTrue ? pCard->CheckBox2 : pCard->CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(pCard->Record()->bAnswered);
    EXPECT_EQ(pCard->BackgroundColor(), clBtnFace());
    EXPECT_TRUE(m.m_ErrorList.empty());
    for (int i = 1; i <= 26; ++i)
        Answer(i, true);
    // Items 27 to 29 stay unanswered: with the wrong one, four errors.

    Pass(1198.1); // 1199.3 seconds gone
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 00 : 01"));
    EXPECT_TRUE(m.Timer->isActive());
    Pass(0.8);
    const QString expected = QStringLiteral("Tempo scaduto. Risultato: 4 errori, 26 risposte esatte su 30 domande "
                                            "[ 87 % ]. Al massimo 3 errori: Test NON SUPERATO.");
    EXPECT_EQ(m.LabelInfo->text(), expected);
    // The line is longer than the ordinary one, and shows whole.
    EXPECT_LE(QFontMetrics(m.LabelInfo->font()).horizontalAdvance(expected), m.LabelInfo->contentsRect().width());
    // What a screen reader reads now is the result, not the countdown's words.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m.LabelInfo)->text(QAccessible::Name), expected);
    EXPECT_EQ(InfoColor(), QColor(clRed));
    EXPECT_FALSE(m.Timer->isActive());
    EXPECT_TRUE(m.m_bResultsShown);
    EXPECT_FALSE(pCard->CheckBox1->isEnabled());
    EXPECT_EQ(pCard->BackgroundColor(), QColor(clRed));
    EXPECT_EQ(m.m_ErrorList.size(), 4u);
    EXPECT_TRUE(m.QuizTopicResults->isEnabled());

    // Scored again by hand, the same answers give the same line.
    m.QuizShowResults->trigger();
    EXPECT_TRUE(m.LabelInfo->text().startsWith(QStringLiteral("Tempo scaduto. Risultato: 4 errori")));
    // The next quiz's clock has its full size again.
    m.NewQuiz->trigger();
    EXPECT_EQ(m.LabelInfo->font(), clockFont);
}

TEST_F(TodaysExam, PassesWithAtMostThreeErrorsUnansweredIncludedWhateverTheThreshold)
{
    struct
    {
        int nWrong;
        int nBlank;
        bool bPassed;
    } cases[] = {{0, 0, true}, {3, 0, true}, {4, 0, false}, {1, 2, true}, {2, 2, false}, {0, 4, false}};
    t.Open(StatementBank(60));
    for (const auto& c : cases)
    {
        // A threshold that passes nothing, or reads as no number: the exam asks neither.
        for (const QString& threshold : {QStringLiteral("0"), QStringLiteral("abc")})
        {
            DlgSetup->EditQuizThreshold->setText(threshold);
            StartExam();
            ASSERT_EQ(m.m_pSelRecords.size(), 30u);
            for (int i = 0; i < 30 - c.nBlank; ++i)
                Answer(i, i >= c.nWrong);
            m.ShowResults();
            const QString line = m.LabelInfo->text();
            const std::string label =
                std::to_string(c.nWrong) + " wrong, " + std::to_string(c.nBlank) + " blank, " + threshold.toStdString();
            EXPECT_TRUE(line.startsWith(QStringLiteral("Risultato: %1 errori,").arg(c.nWrong + c.nBlank))) << label;
            EXPECT_TRUE(line.endsWith(c.bPassed ? QStringLiteral(" Al massimo 3 errori: Test SUPERATO.")
                                                : QStringLiteral(" Al massimo 3 errori: Test NON SUPERATO.")))
                << label << ": " << line.toStdString();
            EXPECT_EQ(InfoColor(), QColor(c.bPassed ? clBlue : clRed)) << label;
            EXPECT_TRUE(t.Boxes.Boxes.empty()) << label;
        }
    }
}

TEST_F(TodaysExam, ANewQuizOrDatabaseStopsTheCountdown)
{
    t.Open(StatementBank(40));
    StartExam(QStringLiteral("40"));
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 40 : 00"));

    // A new quiz without the box counts up again, and never times out. Leaving the exam is asked first.
    DlgSetup->CheckBoxTodaysExam->setChecked(false);
    t.Boxes.Answers = {TMsgResult::Yes};
    m.NewQuiz->trigger();
    ASSERT_EQ(m.m_pSelRecords.size(), 20u);
    Pass(41 * 60);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 41 : 00"));
    EXPECT_FALSE(m.m_bResultsShown);

    // A drill of an exam's errors is an ordinary quiz too.
    StartExam();
    m.ShowResults();
    m.QuizDrillErrors->trigger();
    ASSERT_EQ(m.m_pSelRecords.size(), 30u);
    Pass(21 * 60);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 21 : 00"));

    // A database that fails to open stops it, and nothing is scored later.
    StartExam();
    t.Files.Names.push_back(t.PathOf(QStringLiteral("nessuno.db")));
    t.Boxes.Answers = {TMsgResult::Yes};
    m.FileOpenDatabase->trigger();
    EXPECT_FALSE(m.Timer->isActive());
    EXPECT_EQ(m.m_Run.ExamSeconds(), 0);
    EXPECT_FALSE(DlgSetup->IsTodaysExam()); // the new database starts with the settings reset

    // A database that opens starts an ordinary quiz.
    t.Open(StatementBank(40), QStringLiteral("altra.db"));
    EXPECT_EQ(m.m_pSelRecords.size(), 20u);
    EXPECT_EQ(m.m_Run.ExamSeconds(), 0);
}

TEST(TodaysExamSettings, BelowTheOtherControlsAndExclusiveWithTheOtherTwoWays)
{
    TMessageBoxRecorder boxes;
    TDlgSetup dlg(nullptr);
    dlg.EditIndexFile->setText(QStringLiteral("errori.txt"));
    dlg.CheckBoxExamSimulation->setEnabled(true);

    // Its own frame below the existing one, inside the grown dialog; the minutes wait for the box.
    const QRect above = dlg.Bevel1->geometry();
    const QRect block = dlg.Bevel2->geometry();
    EXPECT_GE(block.top(), above.bottom());
    EXPECT_TRUE(dlg.rect().contains(block));
    for (QWidget* pControl : {static_cast<QWidget*>(dlg.CheckBoxTodaysExam),
                              static_cast<QWidget*>(dlg.LabelExamMinutes), static_cast<QWidget*>(dlg.EditExamMinutes)})
        EXPECT_TRUE(block.contains(pControl->geometry())) << pControl->objectName().toStdString();
    EXPECT_EQ(dlg.CheckBoxTodaysExam->text(),
              QStringLiteral("Esame di oggi (30 affermazioni, 20 minuti, al massimo 3 errori)"));
    EXPECT_EQ(dlg.LabelExamMinutes->text(), QStringLiteral("Minuti a disposizione :"));
    EXPECT_EQ(dlg.EditExamMinutes->text(), QStringLiteral("20"));
    EXPECT_FALSE(dlg.EditExamMinutes->isEnabled());

    // Each way of composing unticks the other two, whichever comes first.
    struct
    {
        QCheckBox* pTick;
        bool bToday, bExam, bIndex;
    } steps[] = {
        {dlg.CheckBoxExamSimulation, false, true, false}, {dlg.CheckBoxTodaysExam, true, false, false},
        {dlg.CheckBoxIndexFromFile, false, false, true},  {dlg.CheckBoxTodaysExam, true, false, false},
        {dlg.CheckBoxExamSimulation, false, true, false},
    };
    for (const auto& s : steps)
    {
        ASSERT_TRUE(s.pTick->isEnabled()) << s.pTick->objectName().toStdString();
        s.pTick->click();
        EXPECT_EQ(dlg.IsTodaysExam(), s.bToday) << s.pTick->objectName().toStdString();
        EXPECT_EQ(dlg.IsExamSimulation(), s.bExam) << s.pTick->objectName().toStdString();
        EXPECT_EQ(dlg.IsIndexFromFile(), s.bIndex) << s.pTick->objectName().toStdString();
        EXPECT_EQ(dlg.EditExamMinutes->isEnabled(), s.bToday);
        EXPECT_EQ(dlg.EditQuizCount->isEnabled(), false); // every one of the three draws its own questions
    }
    dlg.CheckBoxTodaysExam->click();
    EXPECT_FALSE(dlg.CheckBoxCorrectInstantly->isEnabled());
    dlg.CheckBoxTodaysExam->click();
    for (QWidget* pControl : {static_cast<QWidget*>(dlg.EditQuizCount), static_cast<QWidget*>(dlg.ComboBoxTopicId),
                              static_cast<QWidget*>(dlg.CheckBoxCorrectInstantly)})
        EXPECT_TRUE(pControl->isEnabled()) << pControl->objectName().toStdString();

    // Tab reaches the box after every control above it, then the minutes, the review, then the reading
    // block below.
    dlg.CheckBoxTodaysExam->setChecked(true);
    auto next = [&](QWidget* p)
    {
        do
            p = p->nextInFocusChain();
        while (p == &dlg || !(p->focusPolicy() & Qt::TabFocus) || !p->isEnabled());
        return p;
    };
    EXPECT_EQ(next(dlg.CheckBoxExamSimulation), dlg.CheckBoxTodaysExam);
    EXPECT_EQ(next(dlg.CheckBoxTodaysExam), dlg.EditExamMinutes);
    EXPECT_EQ(next(dlg.EditExamMinutes), dlg.CheckBoxDsa);
    EXPECT_EQ(next(dlg.CheckBoxDsa), dlg.CheckBoxReview);
    EXPECT_EQ(next(dlg.CheckBoxReview), dlg.ComboBoxSpeechRate);

    // The minutes are kept to what an exam can last; a text that is no number is said so.
    struct
    {
        const char* szTyped;
        const char* szKept;
        int nMinutes;
    } minutes[] = {{"40", "40", 40}, {"0", "1", 1}, {"-5", "1", 1}, {"5000", "999", 999}};
    for (const auto& c : minutes)
    {
        dlg.EditExamMinutes->setText(QString::fromLatin1(c.szTyped));
        QTest::keyClick(dlg.EditExamMinutes, Qt::Key_Return);
        EXPECT_EQ(dlg.EditExamMinutes->text(), QString::fromLatin1(c.szKept)) << c.szTyped;
        EXPECT_EQ(dlg.GetExamMinutes(), c.nMinutes) << c.szTyped;
    }
    dlg.EditExamMinutes->setText(QStringLiteral("venti"));
    dlg.ButtonOk->click();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Text.contains(QStringLiteral("venti")));
    EXPECT_EQ(dlg.EditExamMinutes->text(), QStringLiteral("venti"));

    dlg.ResetSettings();
    EXPECT_FALSE(dlg.IsTodaysExam());
}

TEST_F(TodaysExam, TrueFalseCardShowsTwoBoxesAndTicksOneOfThem)
{
    TFixtureDb db = StatementBank(2);
    TFixtureQuestion gap = MakeQuestion(3, 1); // three-answer question with its second slot empty
    gap.Answers[1].clear();
    gap.bCorrect[0] = 1;
    gap.bCorrect[2] = 1;
    db.Questions.push_back(gap);
    t.Open(db);
    DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // in file order
    m.NewQuiz->trigger();
    ASSERT_EQ(m.m_pSelRecords.size(), 3u);

    TFormDBRecord* pCard = m.m_pPagedRecords[0];
    EXPECT_FALSE(pCard->CheckBox1->isHidden());
    EXPECT_FALSE(pCard->CheckBox2->isHidden());
    EXPECT_TRUE(pCard->CheckBox3->isHidden());
    EXPECT_TRUE(pCard->MemoAnswer3->isHidden());
    EXPECT_EQ(pCard->size(), QSize(850, 270));

    // 1 ticks Vero, 2 ticks Falso and unticks Vero in one answer; 3 has nothing to tick.
    int nMessages = 0;
    class TCounter : public QObject
    {
    public:
        explicit TCounter(int& nCount) : m_nCount(nCount) {}
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            m_nCount += pEvent->type() == TAnswerClickedEvent::EventType();
            return false;
        }

    private:
        int& m_nCount;
    } counter(nMessages);
    m.installEventFilter(&counter);
    pCard->setFocus();
    QTest::keyClick(pCard, Qt::Key_1);
    EXPECT_TRUE(pCard->CheckBox1->isChecked());
    QTest::keyClick(pCard, Qt::Key_2);
    QTest::keyClick(pCard, Qt::Key_3);
    // Nor does a click where the third answer's text would be.
    QTest::mouseClick(pCard, Qt::LeftButton, {}, pCard->MemoAnswer3->geometry().center());
    m.removeEventFilter(&counter);
    // Screen readers hear the two answers only.
    EXPECT_EQ(pCard->AccessibleAnswers(),
              QStringLiteral("Risposta 1: Vero, non spuntata. Risposta 2: Falso, spuntata."));
    EXPECT_FALSE(pCard->CheckBox1->isChecked());
    EXPECT_TRUE(pCard->CheckBox2->isChecked());
    EXPECT_FALSE(pCard->CheckBox3->isChecked());
    EXPECT_EQ(nMessages, 2);
    const TXDBRecord* pItem = pCard->Record();
    EXPECT_EQ((std::vector<bool>{pItem->bAnswers[0], pItem->bAnswers[1], pItem->bAnswers[2]}),
              (std::vector<bool>{false, true, false}));
    // Unticking leaves none ticked.
    QTest::keyClick(pCard, Qt::Key_2);
    EXPECT_FALSE(pCard->CheckBox1->isChecked() || pCard->CheckBox2->isChecked());

    // The card with a gap hides only that slot, and its boxes stay independent.
    TFormDBRecord* pGap = m.m_pPagedRecords[2];
    EXPECT_FALSE(pGap->CheckBox1->isHidden());
    EXPECT_TRUE(pGap->CheckBox2->isHidden());
    EXPECT_TRUE(pGap->MemoAnswer2->isHidden());
    EXPECT_FALSE(pGap->CheckBox3->isHidden());
    pGap->CheckBox1->click();
    pGap->CheckBox3->click();
    EXPECT_TRUE(pGap->CheckBox1->isChecked() && pGap->CheckBox3->isChecked());
    m.QuizShowResults->trigger();
    EXPECT_EQ(pGap->BackgroundColor(), QColor(clMoneyGreen));

    // Cleared, a card shows every slot again for the next item.
    pGap->ClearRecord();
    EXPECT_FALSE(pGap->CheckBox2->isHidden());
    EXPECT_FALSE(pGap->MemoAnswer2->isHidden());
}

TEST_F(TodaysExam, AMissingVoiceNeitherStopsNorScoresTheExamAndItsClockStartsWithItsCards)
{
    TRecordingSpeech voice;
    voice.Reason = QStringLiteral("Non posso leggere ad alta voce: non trovo un dispositivo audio.");
    t.Open(StatementBank(40));
    // A practice quiz stays open for over a minute; then a one-minute exam, each statement read as it comes.
    Pass(75);
    DlgSetup->CheckBoxReadOnArrival->setChecked(true);
    // Whatever box might open, the timer ticks behind it.
    int nBoxes = 0;
    SetMessageBoxHook(
        [&](const TMessageBoxRequest&)
        {
            ++nBoxes;
            m.TimerTimer();
            return TMsgResult::Ok;
        });
    StartExam(QStringLiteral("1"));
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(nBoxes, 0);
    EXPECT_FALSE(m.m_bResultsShown);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 01 : 00"));
    EXPECT_TRUE(m.m_pPagedRecords[0]->CheckBox1->isEnabled());
    // Said once, where the candidate and a screen reader find it, and the exam runs.
    auto* pNotice = m.findChild<QLabel*>(QStringLiteral("StatusNotice"));
    ASSERT_NE(pNotice, nullptr);
    EXPECT_EQ(pNotice->text(), voice.Reason);
    EXPECT_EQ(pNotice->accessibleName(), voice.Reason);
    Pass(30);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 00 : 30"));
    pNotice->clear();
    m.Reading->QuizReadQuestion->trigger();
    EXPECT_TRUE(pNotice->text().isEmpty());
    Pass(30);
    EXPECT_TRUE(m.LabelInfo->text().startsWith(QStringLiteral("Tempo scaduto.")));
}

TEST_F(TodaysExam, TheClockIsUnmovedWhenTheWallClockIsSetAnHourEitherWay)
{
    t.Open(StatementBank(40));
    // The practice quiz's elapsed clock, then the exam's countdown.
    Pass(5);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 00 : 05"));
    SetWallClockForTest(3600 * 1000);
    Pass(1);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 00 : 06"));
    StartExam();
    for (const int nHours : {1, -1, -1, 1})
    {
        SCOPED_TRACE(nHours);
        // Summer time begins, or ends, or someone sets the clock, ten seconds into the exam.
        Pass(10);
        const QString before = m.LabelInfo->text();
        SetWallClockForTest(nHours * 3600 * 1000);
        m.TimerTimer();
        EXPECT_EQ(m.LabelInfo->text(), before);
        EXPECT_FALSE(m.m_bResultsShown);
    }
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 19 : 20"));
    Pass(1160);
    EXPECT_TRUE(m.LabelInfo->text().startsWith(QStringLiteral("Tempo scaduto.")));
}

TEST_F(TodaysExam, ResultsWithTimeLeftAskBeforeHandingInAndPracticeScoresAtOnce)
{
    t.Open(StatementBank(40));
    StartExam();
    for (int i = 0; i < 27; ++i)
        Answer(i, true);
    // Ctrl+R, or the toolbar's button: No, the default, leaves the exam running.
    for (const std::function<void()>& results :
         std::initializer_list<std::function<void()>>{[&] { m.QuizShowResults->trigger(); },
                                                      [&] { m.SpeedButtonResults->click(); }})
    {
        t.Boxes.Boxes.clear();
        results();
        ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
        const TMessageBoxRequest& box = t.Boxes.Boxes[0];
        EXPECT_EQ(box.Text, QStringLiteral("Consegnare l'esame? 3 affermazioni senza risposta."));
        EXPECT_EQ(box.Buttons, TMsgButtons::YesNo);
        EXPECT_TRUE(box.bDefaultNo);
        EXPECT_FALSE(m.m_bResultsShown);
        EXPECT_TRUE(m.Timer->isActive());
    }
    Answer(27, true);
    Answer(28, true);
    t.Boxes.Boxes.clear();
    t.Boxes.Answers = {TMsgResult::Yes};
    m.QuizShowResults->trigger();
    ASSERT_EQ(t.Boxes.Texts(),
              std::vector<QString>{QStringLiteral("Consegnare l'esame? 1 affermazione senza risposta.")});
    EXPECT_TRUE(m.m_bResultsShown);
    EXPECT_TRUE(m.LabelInfo->text().startsWith(QStringLiteral("Risultato: 1 errori")));
    // Once handed in, or for a practice quiz, the results come at once.
    t.Boxes.Boxes.clear();
    m.QuizShowResults->trigger();
    DlgSetup->CheckBoxTodaysExam->setChecked(false);
    m.NewQuiz->trigger();
    m.QuizShowResults->trigger();
    EXPECT_TRUE(m.m_bResultsShown);
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST_F(TodaysExam, AStripOfNumberedBoxesShowsTheAnswersAndTakesTheCandidateToAStatement)
{
    t.Open(StatementBank(40));
    ASSERT_TRUE(t.ShowActive()); // the keyboard's moves among the boxes need an active window
    auto* pStrip = m.findChild<QWidget*>(QStringLiteral("ExamStrip"));
    ASSERT_NE(pStrip, nullptr);
    EXPECT_FALSE(pStrip->isVisible()); // a practice quiz has none
    StartExam();
    ASSERT_TRUE(pStrip->isVisible());
    std::vector<QToolButton*> boxes;
    for (int i = 1; i <= 30; ++i)
    {
        boxes.push_back(pStrip->findChild<QToolButton*>(QStringLiteral("ExamStripBox%1").arg(i)));
        ASSERT_NE(boxes.back(), nullptr) << i;
        EXPECT_EQ(boxes.back()->text(), QString::number(i));
        EXPECT_TRUE(boxes.back()->isVisible());
    }
    // Every box whole, none over another, all inside the command bar beside its buttons.
    for (int i = 0; i < 30; ++i)
    {
        const QRect r(boxes[i]->mapTo(m.PanelTop, QPoint(0, 0)), boxes[i]->size());
        EXPECT_TRUE(m.PanelTop->rect().contains(r)) << i;
        EXPECT_GE(r.width(), boxes[i]->fontMetrics().horizontalAdvance(QStringLiteral("30\u2717")) + 2);
        EXPECT_FALSE(r.intersects(m.Reading->SpeedButtonRead->geometry()));
        EXPECT_FALSE(r.intersects(QRect(m.Panel1->pos(), m.Panel1->size())));
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(boxes[i]->geometry().intersects(boxes[j]->geometry())) << i << " " << j;
    }
    auto describe = [&](int i)
    { return QAccessible::queryAccessibleInterface(boxes[i])->text(QAccessible::Description); };
    EXPECT_EQ(QAccessible::queryAccessibleInterface(boxes[16])->text(QAccessible::Name),
              QStringLiteral("Affermazione 17"));
    EXPECT_EQ(describe(0), QStringLiteral("senza risposta, quella corrente"));
    EXPECT_EQ(describe(1), QStringLiteral("senza risposta"));

    // A tick on the first card shows in its box, told apart from the unanswered ones.
    QTest::mouseClick(m.m_pPagedRecords[0]->CheckBox1, Qt::LeftButton);
    EXPECT_EQ(describe(0), QStringLiteral("risposta data, quella corrente"));
    const QImage answered = boxes[0]->grab().toImage(), unanswered = boxes[1]->grab().toImage();
    EXPECT_NE(answered.pixelColor(answered.width() / 2, 3), unanswered.pixelColor(unanswered.width() / 2, 3));

    // A click on box 17 brings statement 17 up with the keyboard on it; Enter on box 5 the same.
    QTest::mouseClick(boxes[16], Qt::LeftButton);
    ASSERT_NE(m.FocusedCard(), nullptr);
    EXPECT_EQ(m.FocusedCard()->Record()->nNumber, 17);
    EXPECT_EQ(describe(16), QStringLiteral("senza risposta, quella corrente"));
    EXPECT_EQ(describe(0), QStringLiteral("risposta data"));
    boxes[4]->setFocus();
    QTest::keyClick(boxes[4], Qt::Key_Right);
    EXPECT_TRUE(boxes[5]->hasFocus());
    QTest::keyClick(boxes[5], Qt::Key_Return);
    ASSERT_NE(m.FocusedCard(), nullptr);
    EXPECT_EQ(m.FocusedCard()->Record()->nNumber, 6);

    // Scored: right, wrong and blank by a mark as well as a colour.
    m.ShowResults();
    const bool bFirstRight = m.m_pSelRecords[0]->IsCorrect();
    EXPECT_EQ(boxes[0]->text(), bFirstRight ? QStringLiteral("1\u2713") : QStringLiteral("1\u2717"));
    EXPECT_EQ(boxes[1]->text(), QStringLiteral("2\u2013"));
    EXPECT_TRUE(describe(1).startsWith(QStringLiteral("senza risposta")));
    const QImage blank = boxes[1]->grab().toImage();
    EXPECT_EQ(blank.pixelColor(blank.width() / 2, 3), QColor(clGray));
    if (!bFirstRight)
    {
        const QImage wrong = boxes[0]->grab().toImage();
        EXPECT_EQ(wrong.pixelColor(wrong.width() / 2, 3), QColor(clRed));
    }
    // A new practice quiz takes the strip away.
    DlgSetup->CheckBoxTodaysExam->setChecked(false);
    m.NewQuiz->trigger();
    EXPECT_FALSE(pStrip->isVisible());
}
