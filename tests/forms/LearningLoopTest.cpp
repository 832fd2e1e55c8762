// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TFormTopicResults.h"
#include "platform/gui/Colors.h"
#include "support/DbFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Three named topics; the quiz order mixes them, and two questions carry topics the bank does not name.
const int TOPICS[] = {3, 1, 2, 9, 1, 2, 3, 1, 0, 2, 1, 2};

TFixtureDb ThreeTopicBank()
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenze", u"Sorpasso \u20AC"};
    for (int i = 0; i < static_cast<int>(std::size(TOPICS)); ++i)
        db.Questions.push_back(MakeQuestion(1 + i, TOPICS[i]));
    return db;
}

class LearningLoop : public ::testing::Test
{
protected:
    TMainWindowTest t;
    TFormMain& m = *t.pMain;
    TFormTopicResults& w = *m.FormTopicResults;

    void SetUp() override { m.show(); }

    // All topics in file order, Count questions.
    void ComposeSequential(int nCount)
    {
        DlgSetup->ComboBoxTopicId->setCurrentIndex(1);
        DlgSetup->EditQuizCount->setText(QString::number(nCount));
        m.NewQuiz->trigger();
    }

    std::vector<int> ItemIds() const { return QuizItemIds(m); }

    // Answers item i right (answer 1) or wrong (answer 2), as its card would record it.
    void Answer(int nItem, bool bRight)
    {
        TXDBRecord* p = m.m_pSelRecords[nItem];
        p->bAnswered = true;
        p->bAnswers[0] = bRight;
        p->bAnswers[1] = !bRight;
    }

    // Ticks answer 2 (wrong) on card i as a click would.
    void TickWrong(int i) { QTest::mouseClick(m.m_pPagedRecords[i]->CheckBox2, Qt::LeftButton); }

    std::vector<QString> Row(int nRow) const
    {
        std::vector<QString> cells;
        for (int nCol = 0; nCol < TFormTopicResults::COLBAR; ++nCol)
            cells.push_back(w.GridResults->item(nRow, nCol)->text());
        return cells;
    }

    QColor BarColor(int nRow) const
    {
        return w.GridResults->item(nRow, TFormTopicResults::COLBAR)
            ->data(TFormTopicResults::BARCOLORROLE)
            .value<QColor>();
    }
};

} // namespace

TEST_F(LearningLoop, ResultsByTopicGiveARowPerTopicInBankOrderBarsInTheResultColoursAndTheWholeQuiz)
{
    t.Open(ThreeTopicBank());
    DlgSetup->EditQuizThreshold->setText(QStringLiteral("25"));
    ComposeSequential(12);
    // Right: topic 1 three of four (75 %, exactly the pass mark), topic 2 two of four, topic 3 one of two,
    // the unnamed topics 9 and 0 one of two. Items 11 and 6 stay unanswered.
    for (int i : {1, 4, 7, 2, 5, 0, 3})
        Answer(i, true);
    for (int i : {10, 9, 8})
        Answer(i, false);
    EXPECT_FALSE(m.QuizTopicResults->isEnabled());
    m.QuizShowResults->trigger();
    ASSERT_TRUE(m.QuizTopicResults->isEnabled());
    m.QuizTopicResults->trigger();
    ASSERT_TRUE(w.isVisible());

    const std::vector<std::vector<QString>> expected = {
        {QStringLiteral("Segnali di pericolo"), "4", "3", "1", "75 %"},
        {QStringLiteral("Precedenze"), "4", "2", "2", "50 %"},
        {QString::fromUtf8("Sorpasso \u20AC"), "2", "1", "1", "50 %"},
        {QStringLiteral("Senza argomento"), "2", "1", "1", "50 %"},
        {QStringLiteral("Tutto il quiz"), "12", "7", "5", "58 %"},
    };
    ASSERT_EQ(w.GridResults->rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < static_cast<int>(expected.size()); ++r)
        EXPECT_EQ(Row(r), expected[r]) << r;
    const QRgb colours[] = {clBlue, clRed, clRed, clRed, clRed};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(BarColor(r), QColor(colours[r])) << r;
    EXPECT_EQ(m.LabelInfo->text(),
              QStringLiteral("Risultato: 5 errori, 7 risposte esatte su 12 domande [ 58 % ]. Test NON SUPERATO."));
    EXPECT_EQ(w.LabelSummary->text(), m.LabelInfo->text());

    // The bars are drawn: filled in their colour as far as the share right, cream beyond it.
    QApplication::processEvents();
    const QImage shot = w.GridResults->viewport()->grab().toImage();
    for (int r : {0, 1})
    {
        const QRect cell = w.GridResults->visualItemRect(w.GridResults->item(r, TFormTopicResults::COLBAR));
        const int y = cell.center().y();
        const double dpr = shot.devicePixelRatio();
        auto pixel = [&](int x)
        { return QColor(shot.pixel(static_cast<int>(x * dpr), static_cast<int>(y * dpr))).name(); };
        EXPECT_EQ(pixel(cell.left() + 8), QColor(colours[r]).name()) << r;
        EXPECT_EQ(pixel(cell.left() + cell.width() * 7 / 10), QColor(r == 0 ? clBlue : clCream).name()) << r;
        EXPECT_EQ(pixel(cell.right() - 8), QColor(clCream).name()) << r;
    }

    // Read aloud: each cell says its row, the table and the window the whole result.
    EXPECT_EQ(w.GridResults->item(1, TFormTopicResults::COLBAR)->data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Precedenze: 4 domande, 2 esatte, 2 errori, 50 % esatte, oltre la soglia"));
    EXPECT_EQ(w.GridResults->accessibleDescription(), m.LabelInfo->text());
    QAccessibleInterface* pGrid = QAccessible::queryAccessibleInterface(w.GridResults);
    ASSERT_TRUE(pGrid && pGrid->tableInterface());
    QAccessibleInterface* pCell = pGrid->tableInterface()->cellAt(4, TFormTopicResults::COLBAR);
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(pCell->text(QAccessible::Name), QStringLiteral("Test NON SUPERATO"));
    EXPECT_EQ(pCell->text(QAccessible::Description),
              QStringLiteral("Tutto il quiz: 12 domande, 7 esatte, 5 errori, 58 % esatte, Test NON SUPERATO"));

    // Copied as text, with Ctrl+C as with the button.
    const QString text = QString::fromUtf8("Argomento\tDomande\tEsatte\tErrori\t% esatte\tEsito\n"
                                           "Segnali di pericolo\t4\t3\t1\t75 %\tentro la soglia\n"
                                           "Precedenze\t4\t2\t2\t50 %\toltre la soglia\n"
                                           "Sorpasso \u20AC\t2\t1\t1\t50 %\toltre la soglia\n"
                                           "Senza argomento\t2\t1\t1\t50 %\toltre la soglia\n"
                                           "Tutto il quiz\t12\t7\t5\t58 %\tTest NON SUPERATO\n");
    EXPECT_EQ(w.ResultsText(), text);
    QGuiApplication::clipboard()->clear();
    QApplication::setActiveWindow(&w);
    w.GridResults->setFocus();
    QTest::keyClick(w.GridResults, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    QGuiApplication::clipboard()->clear();
    w.ButtonCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // Tab walks the table, then the buttons.
    QTest::keyClick(w.GridResults, Qt::Key_Tab);
    EXPECT_TRUE(w.ButtonCopy->hasFocus());
    QTest::keyClick(w.ButtonCopy, Qt::Key_Tab);
    EXPECT_TRUE(w.ButtonOk->hasFocus());
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST_F(LearningLoop, TheWindowFollowsTheQuizAndTheCommandsWaitForSomethingToShow)
{
    t.Open(ThreeTopicBank());
    EXPECT_FALSE(m.QuizTopicResults->isEnabled());
    EXPECT_FALSE(m.QuizDrillErrors->isEnabled());

    // All right: results to show, no error to drill. The threshold decides the rows as it decides the line.
    DlgSetup->EditQuizThreshold->setText(QStringLiteral("0"));
    ComposeSequential(12);
    for (int i = 0; i < 12; ++i)
        Answer(i, true);
    m.QuizShowResults->trigger();
    EXPECT_TRUE(m.QuizTopicResults->isEnabled());
    EXPECT_FALSE(m.QuizDrillErrors->isEnabled());
    m.QuizTopicResults->trigger();
    ASSERT_EQ(w.GridResults->rowCount(), 5);
    EXPECT_EQ(BarColor(4), QColor(clBlue));

    // Showing the results again after one more wrong answer recounts the open window.
    Answer(0, false);
    m.QuizShowResults->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Row(4)[3], QStringLiteral("1"));
    EXPECT_EQ(BarColor(0), QColor(clBlue));
    EXPECT_EQ(BarColor(2), QColor(clRed)); // topic 3 holds item 0

    // A new quiz closes and empties it; with nothing shown the command is off.
    m.NewQuiz->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.GridResults->rowCount(), 0);
    EXPECT_TRUE(w.ResultsText().endsWith(QStringLiteral("Esito\n")));
    EXPECT_FALSE(m.QuizTopicResults->isEnabled());
    m.QuizTopicResults->trigger();
    EXPECT_FALSE(w.isVisible());

    // A new database too.
    m.QuizShowResults->trigger();
    m.QuizTopicResults->trigger();
    ASSERT_TRUE(w.isVisible());
    t.Open(ThreeTopicBank(), QStringLiteral("altro.db"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.GridResults->rowCount(), 0);
    EXPECT_FALSE(m.QuizTopicResults->isEnabled());
    EXPECT_FALSE(m.QuizDrillErrors->isEnabled());

    // Drilling an empty list, however reached, says so and keeps the quiz.
    const std::vector<int> before = ItemIds();
    t.Boxes.Boxes.clear();
    m.DrillErrors();
    EXPECT_EQ(t.Boxes.Texts(), std::vector<QString>{QStringLiteral("Errore :  La lista degli errori e` vuota")});
    EXPECT_EQ(ItemIds(), before);
}

TEST_F(LearningLoop, DrillingComposesTheErrorListInOrderAsAnIndexFileWouldAndDrillsAgain)
{
    TFixtureDb db;
    db.Topics = {u"A", u"B"};
    for (int i = 0; i < 30; ++i)
        db.Questions.push_back(MakeQuestion(1 + i, 1 + i % 2));
    db.Questions[25].nId = 7; // two records share number 7: both come back, as from an index file
    t.Open(db);
    ComposeSequential(10);
    DlgSetup->CheckBoxCorrectInstantly->setChecked(true);
    TickWrong(8); // ids 9, 3, 7 in click order
    TickWrong(2);
    TickWrong(6);
    ASSERT_EQ(m.m_ErrorList, (TVecInt{9, 3, 7}));
    ASSERT_TRUE(m.QuizDrillErrors->isEnabled()); // during the quiz, before any result

    // The drill is the index-file composition of the same list.
    const QString path = t.PathOf(QStringLiteral("errori.txt"));
    t.Files.Names.push_back(path);
    m.FileSaveErrorList->trigger();
    const int nSelector = DlgSetup->ComboBoxTopicId->currentIndex();
    QApplication::setActiveWindow(&m);
    QTest::keyClick(&m, Qt::Key_E, Qt::ControlModifier);
    std::vector<const TDBRecord*> drilled;
    for (const TXDBRecord* p : m.m_pSelRecords)
        drilled.push_back(p->pDBRecord);
    EXPECT_EQ(ItemIds(), (std::vector<int>{9, 3, 7, 7}));
    EXPECT_EQ(m.m_nRecords, 4);
    EXPECT_EQ(m.m_pPagedRecords[0]->LabelOrgId->text(), QStringLiteral("9"));
    EXPECT_TRUE(m.m_ErrorList.empty());
    EXPECT_FALSE(m.QuizDrillErrors->isEnabled());
    EXPECT_TRUE(m.Timer->isActive());
    // Settings untouched, nothing asked, nothing written.
    EXPECT_EQ(DlgSetup->ComboBoxTopicId->currentIndex(), nSelector);
    EXPECT_EQ(DlgSetup->EditQuizCount->text(), QStringLiteral("10"));
    EXPECT_FALSE(DlgSetup->CheckBoxIndexFromFile->isChecked());
    EXPECT_TRUE(DlgSetup->EditIndexFile->text().isEmpty());
    EXPECT_EQ(t.Files.Requests.size(), 2u); // the open and the save above
    EXPECT_TRUE(t.Boxes.Boxes.empty());

    DlgSetup->CheckBoxCorrectInstantly->setChecked(false);
    DlgSetup->EditIndexFile->setText(path);
    DlgSetup->CheckBoxIndexFromFile->setChecked(true);
    m.NewQuiz->trigger();
    std::vector<const TDBRecord*> fromFile;
    for (const TXDBRecord* p : m.m_pSelRecords)
        fromFile.push_back(p->pDBRecord);
    EXPECT_EQ(fromFile, drilled);

    // The drilled quiz scores as any other and keeps its own list, which drills again.
    Answer(1, true); // 3 right; 9 and both 7s wrong or unanswered
    Answer(0, false);
    m.QuizShowResults->trigger();
    EXPECT_EQ(m.LabelInfo->text(),
              QStringLiteral("Risultato: 3 errori, 1 risposte esatte su 4 domande [ 25 % ]. Test NON SUPERATO."));
    EXPECT_EQ(m.m_ErrorList, (TVecInt{9, 7}));
    m.QuizDrillErrors->trigger();
    EXPECT_EQ(ItemIds(), (std::vector<int>{9, 7, 7}));
    EXPECT_FALSE(m.m_bResultsShown);
    EXPECT_TRUE(m.m_pPagedRecords[0]->CheckBox1->isEnabled());

    // The next new quiz follows the settings again.
    DlgSetup->CheckBoxIndexFromFile->setChecked(false);
    m.NewQuiz->trigger();
    EXPECT_EQ(m.m_pSelRecords.size(), 10u);
}
