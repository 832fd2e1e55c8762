// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"
#include "bank/TQuizRules.h"
#include "forms/TAnswerClickedEvent.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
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

    // Ticks today's exam in the settings and starts a new quiz.
    void StartExam(const QString& Minutes = QStringLiteral("20"))
    {
        DlgSetup->CheckBoxTodaysExam->setChecked(true);
        DlgSetup->EditExamMinutes->setText(Minutes);
        m.NewQuiz->trigger();
    }

    // Moves the exam's start back by nSeconds and lets the timer tick once.
    void Pass(double nSeconds)
    {
        m.m_StartTime -= nSeconds / 86400.0;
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
            m.QuizShowResults->trigger();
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

    // A new quiz without the box counts up again, and never times out.
    DlgSetup->CheckBoxTodaysExam->setChecked(false);
    m.NewQuiz->trigger();
    ASSERT_EQ(m.m_pSelRecords.size(), 20u);
    Pass(41 * 60);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 41 : 00"));
    EXPECT_FALSE(m.m_bResultsShown);

    // A drill of an exam's errors is an ordinary quiz too.
    StartExam();
    m.QuizShowResults->trigger();
    m.QuizDrillErrors->trigger();
    ASSERT_EQ(m.m_pSelRecords.size(), 30u);
    Pass(21 * 60);
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 21 : 00"));

    // A database that fails to open stops it, and nothing is scored later.
    StartExam();
    t.Files.Names.push_back(t.PathOf(QStringLiteral("nessuno.db")));
    m.FileOpenDatabase->trigger();
    EXPECT_FALSE(m.Timer->isActive());
    EXPECT_EQ(m.m_nExamSeconds, 0);
    EXPECT_FALSE(DlgSetup->IsTodaysExam()); // the new database starts with the settings reset

    // A database that opens starts an ordinary quiz.
    t.Open(StatementBank(40), QStringLiteral("altra.db"));
    EXPECT_EQ(m.m_pSelRecords.size(), 20u);
    EXPECT_EQ(m.m_nExamSeconds, 0);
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

    // Tab reaches the box after every control above it, then the minutes, then the reading block below.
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
    EXPECT_EQ(next(dlg.EditExamMinutes), dlg.ComboBoxSpeechRate);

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
