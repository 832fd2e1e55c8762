// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The exams sat, in Progressi: looked at again, drilled, removed for good, and the statements
// most often wrong.

#include "FormsTestSupport.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormMain.h"
#include "forms/TFormProgress.h"
#include "forms/TFormUtils.h"
#include "forms/TStudyRecorder.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace
{

TFixtureDb StatementBank()
{
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze", u"Sorpasso"};
    for (int i = 1; i <= 40; ++i)
    {
        TFixtureQuestion q;
        q.nId = 100 + i;
        q.nTopicId = 1 + i % 3;
        const std::string n = std::to_string(i);
        q.Question = u"La corsia numero " + std::u16string(n.begin(), n.end()) + u" si percorre a destra";
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        q.bCorrect[0] = i % 2;
        q.bCorrect[1] = 1 - i % 2;
        db.Questions.push_back(q);
    }
    return db;
}

// Runs Click with every modal dialog handed to Inspect, which gives the dialog's result.
void WithDialog(const std::function<void()>& Click, const std::function<int(QDialog&)>& Inspect)
{
    SetModalHook(Inspect);
    Click();
    SetModalHook({});
}

QPushButton* Button(QWidget& Form, const char* szName)
{
    auto* pButton = Form.findChild<QPushButton*>(QString::fromLatin1(szName));
    EXPECT_NE(pButton, nullptr) << szName;
    return pButton;
}

} // namespace

TEST(ExamArchive, APastExamIsReviewedDrilledAndRemovedForGood)
{
    TTempDir dir;
    TStudyRecorder study(dir / "studio.sqlite");
    TMainWindowTest t(&study);
    study.Open();
    TFormMain& m = *t.pMain;
    m.show();
    t.Open(StatementBank());
    DlgSetup->CheckBoxTodaysExam->setChecked(true);

    // A joke exam: every statement "Vero" but the last, left blank.
    m.NewQuiz->trigger();
    ASSERT_EQ(m.m_pSelRecords.size(), 30u);
    std::vector<int> jokeErrors;
    for (int i = 0; i < 30; ++i)
    {
        TXDBRecord* p = m.m_pSelRecords[i];
        p->bAnswered = i < 29;
        p->bAnswers[0] = i < 29;
        if (i == 29 || p->pDBRecord->bCorrect[0] == 0)
            jokeErrors.push_back(p->pDBRecord->nId);
    }
    const TXDBRecord jokeFirst = *m.m_pSelRecords[0];
    t.Boxes.Answers = {TMsgResult::Yes};
    m.QuizShowResults->trigger();
    // A real one, all right.
    m.NewQuiz->trigger();
    for (TXDBRecord* p : m.m_pSelRecords)
    {
        p->bAnswered = true;
        p->bAnswers[0] = p->pDBRecord->bCorrect[0] != 0;
        p->bAnswers[1] = !p->bAnswers[0];
    }
    t.Boxes.Answers = {TMsgResult::Yes};
    m.QuizShowResults->trigger();
    const std::vector<TStudyLine> exported = study.History()->Lines();

    m.findChild<QAction*>(QStringLiteral("QuizProgress"))->trigger();
    TFormProgress& form = *m.FormProgress;
    ASSERT_EQ(form.GridExams->rowCount(), 2);
    form.GridExams->setCurrentCell(1, 0); // the older one, the joke
    EXPECT_EQ(form.GridExams->item(1, 1)->text(), QString::number(jokeErrors.size()));

    // Rivedi: each statement with the answer given and the right one, read only.
    QString review;
    bool bReadOnly = false;
    WithDialog([&] { Button(form, "ButtonReviewExam")->click(); },
               [&](QDialog& Dialog)
               {
                   auto* pBrowser = Dialog.findChild<QTextBrowser*>(QStringLiteral("BrowserExamReview"));
                   EXPECT_NE(pBrowser, nullptr);
                   if (pBrowser)
                   {
                       review = pBrowser->toPlainText();
                       bReadOnly = pBrowser->isReadOnly();
                   }
                   return QDialog::Rejected;
               });
    EXPECT_TRUE(bReadOnly);
    const QString first = TFormUtils::FieldText(jokeFirst.pDBRecord->wszQuestion);
    EXPECT_TRUE(review.contains(QStringLiteral("1. ")) && review.contains(first)) << review.toStdString();
    EXPECT_TRUE(review.contains(QStringLiteral("Risposta data: Vero")));
    EXPECT_TRUE(review.contains(QStringLiteral("Risposta giusta: Falso")));
    EXPECT_TRUE(review.contains(QStringLiteral("30. \u2013 senza risposta")));
    EXPECT_EQ(review.count(QStringLiteral("Risposta giusta:")), 30);

    // Le più sbagliate: the errors, most first, and a quiz of them.
    std::vector<int> listed;
    WithDialog([&] { Button(form, "ButtonMostWrong")->click(); },
               [&](QDialog& Dialog)
               {
                   auto* pGrid = Dialog.findChild<QTableWidget*>(QStringLiteral("GridMostWrong"));
                   EXPECT_NE(pGrid, nullptr);
                   for (int r = 0; pGrid && r < pGrid->rowCount(); ++r)
                   {
                       listed.push_back(pGrid->item(r, 0)->text().toInt());
                       if (r > 0)
                       {
                           EXPECT_LE(pGrid->item(r, 2)->text().toInt(), pGrid->item(r - 1, 2)->text().toInt());
                       }
                   }
                   return QDialog::Accepted;
               });
    EXPECT_EQ(listed.size(), std::min<std::size_t>(jokeErrors.size(), 20));
    EXPECT_EQ(QuizItemIds(m), listed);

    // Ripeti gli errori: a quiz of that exam's errors, in its order.
    m.findChild<QAction*>(QStringLiteral("QuizProgress"))->trigger();
    form.GridExams->setCurrentCell(1, 0);
    Button(form, "ButtonDrillExam")->click();
    EXPECT_EQ(QuizItemIds(m), jokeErrors);
    EXPECT_FALSE(form.isVisible());

    // Elimina: asked first, No keeps it; Yes takes it away, and a merge of a sheet written before
    // does not bring it back.
    m.findChild<QAction*>(QStringLiteral("QuizProgress"))->trigger();
    form.GridExams->setCurrentCell(1, 0);
    t.Boxes.Boxes.clear();
    Button(form, "ButtonRemoveExam")->click();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(t.Boxes.Boxes[0].bDefaultNo);
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.startsWith(QStringLiteral("Eliminare dalla storia dei progressi l'esame del")));
    EXPECT_EQ(form.GridExams->rowCount(), 2);
    t.Boxes.Answers = {TMsgResult::Yes};
    form.GridExams->setCurrentCell(1, 0);
    Button(form, "ButtonRemoveExam")->click();
    EXPECT_EQ(form.GridExams->rowCount(), 1);
    EXPECT_EQ(form.GridExams->item(0, 1)->text(), QStringLiteral("0")) << "the real exam stays";
    EXPECT_EQ(study.History()->Merge(exported, "bank.db", "bank"), 0u);
    std::size_t nExams = 0;
    for (const TStudyQuiz& quiz : study.History()->Quizzes())
        nExams += quiz.Mode == TStudyMode::Esame ? 1 : 0;
    EXPECT_EQ(nExams, 1u);
    form.hide();
}
