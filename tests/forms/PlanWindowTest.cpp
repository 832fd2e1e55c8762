// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The plan to the exam date in Progressi: the date kept per history, the forecast in words, and
// today's plan started from the window and by its key, recorded as a review, then said done.
#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TFormMain.h"
#include "forms/TFormProgress.h"
#include "forms/TPlanPanel.h"
#include "forms/TStudyRecorder.h"
#include "platform/core/PathText.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace
{

constexpr int64_t DAY_MS = 86400000;

// Twelve true/false statements of our own in two topics; "Vero" is right.
TFixtureDb Bank()
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze"};
    for (int i = 1; i <= 12; ++i)
    {
        TFixtureQuestion q = MakeQuestion(i, 1 + i % 2);
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        q.Answers[2].clear();
        db.Questions.push_back(q);
    }
    return db;
}

// Sixty answers over five days of the last week (about four a day over two weeks), each statement five times, every
// third wrong.
void RecordWeek(TStudyHistory& History, const TReadyBank& Bank)
{
    const int64_t nStart = TStudyHistory::NowMs() - 7 * DAY_MS;
    for (int d = 0; d < 5; ++d)
    {
        TStudyQuiz quiz;
        quiz.Key = "giorno " + std::to_string(d);
        quiz.nStartMs = nStart + d * DAY_MS;
        quiz.nEndMs = quiz.nStartMs + 600000;
        quiz.Mode = TStudyMode::Argomento;
        quiz.nSize = 12;
        std::vector<TStudyAnswer> answers;
        for (int p = 0; p < 12; ++p)
        {
            TStudyAnswer answer;
            answer.nWhenMs = quiz.nStartMs + p * 20000;
            answer.Fingerprint = Bank.Statements[static_cast<std::size_t>(p)].Fingerprint;
            answer.nNumber = p + 1;
            answer.bRight = (p + d) % 3 != 0;
            answer.nSeconds = 20;
            answer.Mode = TStudyMode::Argomento;
            answers.push_back(answer);
        }
        History.Record(quiz, answers);
    }
}

class PlanWindowTest : public ::testing::Test
{
protected:
    TTempDir dir;
    std::filesystem::path path = dir / "studio.sqlite";
};

} // namespace

TEST(PlanPanelSettings, AreKeptBesideTheHistoryAndReadBackSafely)
{
    TTempDir dir;
    EXPECT_EQ(TPlanPanel::SettingsPath(dir / "profili" / "p-anna" / "studio.sqlite"),
              dir / "profili" / "p-anna" / "studio-piano.txt");
    const auto file = dir / "studio-piano.txt";
    EXPECT_FALSE(TPlanPanel::ReadSettings(file).ExamDate); // missing: the defaults
    EXPECT_EQ(TPlanPanel::ReadSettings(file).nTargetPercent, 90);
    TPlanPanel::WriteSettings(file, {QDate(2027, 1, 12), 85});
    const TPlanPanel::TPlanSettings back = TPlanPanel::ReadSettings(file);
    ASSERT_TRUE(back.ExamDate);
    EXPECT_EQ(*back.ExamDate, QDate(2027, 1, 12));
    EXPECT_EQ(back.nTargetPercent, 85);
    // A file edited by hand into nonsense gives the defaults for what makes no sense.
    const std::pair<std::string, int> cases[] = {
        {"esame=domani\nobiettivo=120\n", 90}, {"obiettivo=-5", 90}, {"obiettivo=75\nesame=2027-02-30", 75}, {"", 90}};
    for (const auto& [text, nTarget] : cases)
    {
        std::ofstream(file, std::ios::binary) << text;
        EXPECT_FALSE(TPlanPanel::ReadSettings(file).ExamDate) << text;
        EXPECT_EQ(TPlanPanel::ReadSettings(file).nTargetPercent, nTarget) << text;
    }
}

TEST_F(PlanWindowTest, ExamDateGivesTheForecastAndTodaysPlanRunsAsAReview)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    ASSERT_TRUE(t.ShowActive());
    const TReadyBank bank = TFormProgress::ReadyBankOf(*DataBanker);
    RecordWeek(*study.History(), bank);

    QTest::keyClick(&m, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    TFormProgress* pForm = m.FormProgress;
    ASSERT_TRUE(pForm->isVisible());
    TPlanPanel* pPlan = pForm->PanelPlan;
    // No exam booked yet: the date is asked for, and there is no plan.
    EXPECT_EQ(pPlan->EditExamDate->text(), QStringLiteral("nessuna"));
    EXPECT_TRUE(pPlan->LabelForecast->text().startsWith(QStringLiteral("Scegli la data dell'esame")));
    EXPECT_FALSE(pPlan->ButtonToday->isEnabled());

    // An exam in two weeks, and a target of 95 %: the forecast in words, kept beside the history.
    const QDate exam = QDate::currentDate().addDays(14);
    pPlan->SpinTarget->setValue(95);
    pPlan->EditExamDate->setDate(exam);
    const TPlanPanel::TPlanSettings kept = TPlanPanel::ReadSettings(dir / "studio-piano.txt");
    ASSERT_TRUE(kept.ExamDate);
    EXPECT_EQ(*kept.ExamDate, exam);
    EXPECT_EQ(kept.nTargetPercent, 95);
    const QString forecast = pPlan->LabelForecast->text();
    EXPECT_TRUE(forecast.startsWith(QStringLiteral("Esame il %1, tra 14 giorni di studio (oggi compreso). "
                                                   "Probabilit\u00E0 di superarlo oggi: ")
                                        .arg(exam.toString(QStringLiteral("dd/MM/yyyy")))))
        << forecast.toStdString();
    EXPECT_TRUE(forecast.contains(QStringLiteral("al tuo ritmo di 4 risposte al giorno"))) << forecast.toStdString();
    EXPECT_EQ(pPlan->LabelForecast->accessibleName(), forecast);
    const QString perDay = pPlan->LabelPerDay->text();
    EXPECT_TRUE(perDay.startsWith(QStringLiteral("Per arrivare al 95 %: ")) ||
                perDay.startsWith(QStringLiteral("Il 95 % non si raggiunge")) ||
                perDay.startsWith(QStringLiteral("Al 95 % ci arrivi")))
        << perDay.toStdString();
    const TVecInt today = pPlan->TodaysStatements();
    if (today.empty())
        GTEST_SKIP() << "the plan asks nothing today: " << pPlan->LabelToday->text().toStdString();
    EXPECT_TRUE(pPlan->LabelToday->text().startsWith(QStringLiteral("Piano di oggi: %1 domande").arg(today.size())));
    // Twenty seconds an answer, as the history says.
    EXPECT_TRUE(pPlan->LabelToday->text().contains(
        QStringLiteral(" (circa %1 minuti).").arg((static_cast<int>(today.size()) * 20 + 59) / 60)));

    // The button starts today's plan: the window steps aside, the quiz holds its statements in order.
    ASSERT_TRUE(pPlan->ButtonToday->isEnabled());
    QTest::mouseClick(pPlan->ButtonToday, Qt::LeftButton);
    EXPECT_FALSE(pForm->isVisible());
    std::vector<int> expected;
    for (const int p : today)
        expected.push_back(p + 1);
    EXPECT_EQ(QuizItemIds(m), expected);
    m.QuizShowResults->trigger();
    const auto quizzes = TStudyHistory(path).Quizzes();
    ASSERT_EQ(quizzes.size(), 6u);
    EXPECT_EQ(quizzes.back().Mode, TStudyMode::Ripasso);
    EXPECT_EQ(quizzes.back().nSize, static_cast<int32_t>(today.size()));

    // Opened again: the date is still there, and the day's answers count against the plan.
    QTest::keyClick(&m, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pForm->isVisible());
    EXPECT_EQ(pPlan->EditExamDate->date(), exam);
    EXPECT_TRUE(
        pPlan->LabelToday->text().contains(QStringLiteral("Risposte gi\u00E0 date oggi: %1.").arg(today.size())) ||
        pPlan->LabelToday->text().startsWith(QStringLiteral("Il piano di oggi \u00E8 fatto")))
        << pPlan->LabelToday->text().toStdString();
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST_F(PlanWindowTest, TheKeyStartsTodaysPlanAndProgressiSaysItIsDone)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    ASSERT_TRUE(t.ShowActive());
    auto* pAction = m.findChild<QAction*>(QStringLiteral("QuizTodaysPlan"));
    ASSERT_NE(pAction, nullptr);
    EXPECT_TRUE(m.Quiz->actions().contains(pAction));
    // Without an exam date the key opens Progressi on the date.
    QTest::keyClick(&m, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    TFormProgress* pForm = m.FormProgress;
    ASSERT_TRUE(pForm->isVisible());
    EXPECT_TRUE(pForm->PanelPlan->TodaysStatements().empty());
    pForm->hide();

    // With one, and no answers yet: a first plan of every statement (fewer than thirty here).
    TPlanPanel::WriteSettings(dir / "studio-piano.txt", {QDate::currentDate().addDays(10), 90});
    QTest::keyClick(&m, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(pForm->isVisible());
    const std::vector<int> ids = QuizItemIds(m);
    EXPECT_EQ(ids.size(), 12u);
    m.QuizShowResults->trigger();
    ASSERT_EQ(TStudyHistory(path).Quizzes().back().Mode, TStudyMode::Ripasso);
    QTest::keyClick(&m, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pForm->isVisible());
    EXPECT_EQ(pForm->PanelPlan->LabelToday->text(),
              QStringLiteral("Il piano di oggi \u00E8 fatto: 12 risposte date oggi."));
    EXPECT_FALSE(pForm->PanelPlan->ButtonToday->isEnabled());
    EXPECT_TRUE(pForm->PanelPlan->LabelForecast->text().startsWith(QStringLiteral("Rispondi ad almeno 50 domande")));
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}
