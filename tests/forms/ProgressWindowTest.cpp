// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Progressi window, by keyboard and by what a screen reader hears, and the review ("Ripasso")
// as a way of composing: exclusive with the others, and composed from the history.
#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormMain.h"
#include "forms/TFormProgress.h"
#include "forms/TPlanPanel.h"
#include "forms/TStudyRecorder.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>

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

TProgressReport Report(int64_t nAnswers)
{
    TProgressReport report;
    report.nAnswers = nAnswers;
    report.nStatements = 12;
    report.nSeen = 7;
    report.nMastered = 3;
    report.nDue = 2;
    report.nDaysStudied = 4;
    report.fExpectedErrors = 2.26;
    // Name, statements, seen, mastered, weak, due, seats, chance, expected errors.
    report.Topics = {{"Segnali", 6, 5, 3, 1, 2, 15, 0.912, 1.1}, {"Precedenze", 6, 2, 0, 0, 0, 15, 0.7, 1.16}};
    report.Exams = {{1797465600000, 5, false}, {1797465600000 + DAY_MS, 2, true}};
    if (nAnswers >= TProgressReport::MINANSWERS)
        report.Pass = TPassChance{0.724, 0.61, 0.806, 2.26, {1.1, 1.16}};
    return report;
}

class ProgressWindowTest : public ::testing::Test
{
protected:
    TTempDir dir;
    std::filesystem::path path = dir / "studio.sqlite";
};

} // namespace

TEST_F(ProgressWindowTest, ShowsTheReportInWordsAScreenReaderCanRead)
{
    TFormProgress form(nullptr);
    form.ShowReport(Report(49));
    EXPECT_EQ(form.LabelChance->text(), QStringLiteral("Rispondi ad almeno 50 domande per una stima"));
    EXPECT_EQ(form.LabelChance->accessibleName(), form.LabelChance->text());

    form.ShowReport(Report(50));
    EXPECT_EQ(form.LabelChance->text(),
              QStringLiteral("Probabilit\u00E0 di superare l'esame di oggi: 72 % (tra 61 e 81 %)"));
    EXPECT_EQ(form.LabelSentence->text(),
              QStringLiteral("Se sostenessi l'esame adesso, lo supereresti circa 72 volte su 100 (tra 61 e 81). "
                             "In media faresti 2,3 errori su 30."));
    EXPECT_TRUE(form.LabelSummary->text().contains(QStringLiteral("Giorni di studio: 4.")));
    EXPECT_TRUE(form.LabelSummary->text().contains(QStringLiteral("Da ripassare oggi: 2. ")))
        << form.LabelSummary->text().toStdString();

    // The past forecasts in words, and the overdue beside today's review.
    TProgressReport withExams = Report(50);
    withExams.Backtest.Forecasts = {{1, 0.5, false}, {2, 0.7, true}, {3, 0.66, true}};
    withExams.nOverdue = 40;
    form.ShowReport(withExams);
    EXPECT_TRUE(form.LabelSentence->text().endsWith(
        QStringLiteral(" Le ultime 3 previsioni: 62 % in media; esami superati: 2 su 3.")))
        << form.LabelSentence->text().toStdString();
    EXPECT_TRUE(form.LabelSummary->text().contains(QStringLiteral("Da ripassare oggi: 2, e altre 40 arretrate.")))
        << form.LabelSummary->text().toStdString();
    form.ShowReport(Report(50));
    ASSERT_EQ(form.GridTopics->rowCount(), 2);
    const QStringList first = {
        QStringLiteral("Segnali"), QStringLiteral("6"), QStringLiteral("5"),    QStringLiteral("3"),
        QStringLiteral("1"),       QStringLiteral("2"), QStringLiteral("91 %"), QStringLiteral("50 % padroneggiate")};
    for (int c = 0; c < TFormProgress::COLUMNS; ++c)
        EXPECT_EQ(form.GridTopics->item(0, c)->text(), first[c]) << c;
    EXPECT_DOUBLE_EQ(form.GridTopics->item(0, TFormProgress::COLBAR)->data(TFormProgress::SHAREROLE).toDouble(), 0.5);
    // The newest exam first.
    ASSERT_EQ(form.GridExams->rowCount(), 2);
    EXPECT_EQ(form.GridExams->item(0, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(form.GridExams->item(0, 2)->text(), QStringLiteral("superato"));
    EXPECT_EQ(form.GridExams->item(1, 2)->text(), QStringLiteral("non superato"));
    for (QWidget* pControl : {static_cast<QWidget*>(form.GridTopics), static_cast<QWidget*>(form.GridExams),
                              static_cast<QWidget*>(form.ButtonClose)})
        EXPECT_FALSE(pControl->accessibleName().isEmpty()) << pControl->objectName().toStdString();
}

// The chart names each day once, whatever the span, and its legend sits outside the plot, where it
// hides no exam.
TEST_F(ProgressWindowTest, ChartNamesEachDayOnceAndHidesNoExam)
{
    TFormProgress form(nullptr);
    form.resize(900, 700);
    form.show();
    auto* pPlot = static_cast<QCustomPlot*>(form.ChartExams);
    const int64_t nNoon = QDateTime(QDate(2026, 12, 18), QTime(12, 0)).toMSecsSinceEpoch();
    const struct
    {
        const char* szCase;
        std::vector<TExamOutcome> Exams;
    } cases[] = {
        {"one exam", {{nNoon, 2, true}}},
        {"three on one day", {{nNoon - 3600000, 5, false}, {nNoon, 3, true}, {nNoon + 3600000, 1, true}}},
        {"over three weeks", {{nNoon - 20 * DAY_MS, 9, false}, {nNoon - 9 * DAY_MS, 4, false}, {nNoon, 0, true}}},
    };
    for (const auto& c : cases)
    {
        form.ShowChart(c.Exams);
        pPlot->replot();
        const QVector<QString> labels = pPlot->xAxis->tickVectorLabels();
        ASSERT_FALSE(labels.isEmpty()) << c.szCase;
        QStringList seen;
        for (const QString& label : labels)
        {
            EXPECT_FALSE(seen.contains(label)) << c.szCase << ": " << label.toStdString();
            seen << label;
        }
        // Every exam inside the plotted span, and the legend beside the plot, not on it.
        for (const TExamOutcome& exam : c.Exams)
            EXPECT_TRUE(pPlot->xAxis->range().contains(exam.nWhenMs / 1000.0)) << c.szCase;
        EXPECT_FALSE(pPlot->legend->outerRect().intersects(pPlot->axisRect()->rect())) << c.szCase;
        EXPECT_TRUE(pPlot->legend->visible());
        // Within a few days each day is named, the exams' own among them.
        if (c.Exams.back().nWhenMs - c.Exams.front().nWhenMs < DAY_MS)
        {
            EXPECT_TRUE(seen.contains(QStringLiteral("18/12"))) << c.szCase;
        }
    }
}

TEST_F(ProgressWindowTest, OpensFromTheQuizMenuByKeyAndIsReadByTab)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    ASSERT_TRUE(t.ShowActive());
    auto* pAction = m.findChild<QAction*>(QStringLiteral("QuizProgress"));
    ASSERT_NE(pAction, nullptr);
    EXPECT_TRUE(m.Quiz->actions().contains(pAction));
    QTest::keyClick(&m, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    TFormProgress* pForm = m.FormProgress;
    ASSERT_TRUE(pForm->isVisible());
    QApplication::setActiveWindow(pForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pForm));
    // No answers yet: the request for more, and every statement unseen.
    EXPECT_EQ(pForm->LabelChance->text(), QStringLiteral("Rispondi ad almeno 50 domande per una stima"));
    ASSERT_EQ(pForm->GridTopics->rowCount(), 2);
    EXPECT_EQ(pForm->GridTopics->item(0, TFormProgress::COLSEEN)->text(), QStringLiteral("0"));
    const std::vector<QWidget*> order = {pForm->LabelChance,
                                         pForm->PanelPlan->EditExamDate,
                                         pForm->PanelPlan->SpinTarget,
                                         pForm->GridTopics,
                                         pForm->GridExams,
                                         pForm->ButtonClose};
    EXPECT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < order.size(); ++i)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(pForm->isVisible());
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST_F(ProgressWindowTest, ReviewIsAWayOfComposingOfItsOwn)
{
    TMainWindowTest t;
    t.Open(Bank());
    TDlgSetup& d = *DlgSetup;
    for (QCheckBox* pOther : {d.CheckBoxTodaysExam, d.CheckBoxExamSimulation, d.CheckBoxIndexFromFile})
    {
        d.EditIndexFile->setText(QStringLiteral("indici.txt"));
        pOther->setChecked(true);
        d.CheckBoxReview->setChecked(true);
        EXPECT_FALSE(pOther->isChecked()) << pOther->objectName().toStdString();
        EXPECT_TRUE(d.IsReview());
        // The count and the threshold count, the topic does not.
        EXPECT_FALSE(d.ComboBoxTopicId->isEnabled());
        EXPECT_TRUE(d.EditQuizCount->isEnabled());
        EXPECT_TRUE(d.EditQuizThreshold->isEnabled());
        EXPECT_TRUE(d.CheckBoxCorrectInstantly->isEnabled());
        pOther->setChecked(true);
        EXPECT_FALSE(d.IsReview()) << pOther->objectName().toStdString();
        pOther->setChecked(false);
        EXPECT_TRUE(d.ComboBoxTopicId->isEnabled());
    }
    d.CheckBoxReview->setChecked(true);
    EXPECT_EQ(TStudyRecorder::ModeOf(d), TStudyMode::Ripasso);
    TSetupValues values = d.Values();
    EXPECT_EQ(values.Mode, TQuizMode::Review);
    d.CheckBoxReview->setChecked(false);
    d.SetValues(values);
    EXPECT_TRUE(d.IsReview());
    EXPECT_FALSE(d.ComboBoxTopicId->isEnabled());
    d.ResetSettings();
    EXPECT_FALSE(d.IsReview());
}

// A candidate who answered four statements a month ago, two of them wrongly, asks for a review
// of ten: the two wrong ones first, then the two right ones (both due), then unseen statements;
// the quiz is recorded as a review.
TEST_F(ProgressWindowTest, ReviewTakesTheDueStatementsFirst)
{
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    t.Open(Bank());
    TFormMain& m = *t.pMain;
    const TReadyBank bank = TFormProgress::ReadyBankOf(*DataBanker);
    ASSERT_EQ(bank.Statements.size(), 12u);
    const int64_t nThen = TStudyHistory::NowMs() - 30 * DAY_MS;
    TStudyQuiz old;
    old.Key = "un mese fa";
    old.nStartMs = nThen;
    old.nEndMs = nThen + 60000;
    old.Mode = TStudyMode::Argomento;
    old.nSize = 4;
    std::vector<TStudyAnswer> answers;
    const int statements[] = {4, 7, 2, 9}; // positions; 7 and 2 wrong
    for (const int p : statements)
    {
        TStudyAnswer answer;
        answer.nWhenMs = nThen + p * 1000;
        answer.Fingerprint = bank.Statements[static_cast<std::size_t>(p)].Fingerprint;
        answer.nNumber = p + 1;
        answer.bRight = p != 7 && p != 2;
        answer.Mode = TStudyMode::Argomento;
        answers.push_back(answer);
    }
    study.History()->Record(old, answers);

    DlgSetup->CheckBoxReview->setChecked(true);
    DlgSetup->EditQuizCount->setText(QStringLiteral("10"));
    m.NewQuiz->trigger();
    const std::vector<int> ids = QuizItemIds(m);
    ASSERT_EQ(ids.size(), 10u);
    // Both topics have six statements and fifteen seats: the lower chance first, the wrong two.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 2), (std::vector<int>{3, 8}));
    // Then the two right ones, in the order of their chance (which differs by what was known
    // of the topic when each was first answered).
    std::vector<int> right(ids.begin() + 2, ids.begin() + 4);
    std::sort(right.begin(), right.end());
    EXPECT_EQ(right, (std::vector<int>{5, 10}));
    for (std::size_t i = 4; i < ids.size(); ++i)
        EXPECT_TRUE(ids[i] != 3 && ids[i] != 8 && ids[i] != 5 && ids[i] != 10) << ids[i];
    m.QuizShowResults->trigger();
    const auto quizzes = TStudyHistory(path).Quizzes();
    ASSERT_EQ(quizzes.size(), 2u);
    EXPECT_EQ(quizzes[1].Mode, TStudyMode::Ripasso);
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}
