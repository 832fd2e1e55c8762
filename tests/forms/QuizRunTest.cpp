// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TPictureZoom.h"
#include "platform/core/AtomicFile.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Colors.h"
#include "support/Bank2Fixture.h"
#include "support/DbFixture.h"
#include "support/FullDisk.h"
#include "support/JpegWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// nId = 1 + position, topics 1..7 in turn, answer 1 correct.
TFixtureDb Bank(int nQuestions, int nTopics = 7)
{
    TFixtureDb db;
    for (int t = 1; t <= nTopics; ++t)
        db.Topics.push_back(u"Argomento " + std::u16string(1, static_cast<char16_t>(u'0' + t)));
    for (int i = 0; i < nQuestions; ++i)
        db.Questions.push_back(MakeQuestion(1 + i, 1 + i % nTopics));
    return db;
}

// Counts the answer messages that reach the main window.
class TAnswerCounter : public QObject
{
public:
    explicit TAnswerCounter(QObject& Target) : m_Target(Target) { m_Target.installEventFilter(this); }
    ~TAnswerCounter() override { m_Target.removeEventFilter(this); }
    int nCount = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == TAnswerClickedEvent::EventType())
            ++nCount;
        return false;
    }

private:
    QObject& m_Target;
};

class QuizRun : public ::testing::Test
{
protected:
    TMainWindowTest t;
    TFormMain& m = *t.pMain;

    void SetUp() override { m.show(); }

    // Chooses the settings and starts a new quiz.
    void Compose(int nSelectorIndex, const QString& Count)
    {
        DlgSetup->ComboBoxTopicId->setCurrentIndex(nSelectorIndex);
        DlgSetup->EditQuizCount->setText(Count);
        m.NewQuiz->trigger();
    }

    std::vector<int> ItemIds() const { return QuizItemIds(m); }

    std::vector<int> Numbers() const
    {
        std::vector<int> n;
        for (const TXDBRecord* p : m.m_pSelRecords)
            n.push_back(p->nNumber);
        return n;
    }

    // The exam simulation's share of each topic (2, 2, 4, 5, 2, 4, 1) in topic order, no question twice.
    void ExpectExamDraw() const
    {
        std::vector<int> topics;
        for (const TXDBRecord* p : m.m_pSelRecords)
            topics.push_back(p->pDBRecord->nTopicId);
        EXPECT_EQ(topics, (std::vector<int>{1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 6, 6, 6, 6, 7}));
        std::vector<int> ids = ItemIds();
        std::sort(ids.begin(), ids.end());
        EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    }

    TFormDBRecord* Card(int i) const { return m.m_pPagedRecords[i]; }

    int VisibleCards() const
    {
        int n = 0;
        for (TFormDBRecord* c : m.m_pPagedRecords)
            n += c->isVisible() ? 1 : 0;
        return n;
    }

    // Ticks box k (1..3) of card i as a click would.
    void Tick(int i, int k)
    {
        QCheckBox* boxes[] = {Card(i)->CheckBox1, Card(i)->CheckBox2, Card(i)->CheckBox3};
        QTest::mouseClick(boxes[k - 1], Qt::LeftButton);
    }

    // Sets an item's answer as the card would have recorded it.
    void Answer(int nItem, bool b1, bool b2 = false, bool b3 = false)
    {
        TXDBRecord* p = m.m_pSelRecords[nItem];
        p->bAnswered = true;
        p->bAnswers[0] = b1;
        p->bAnswers[1] = b2;
        p->bAnswers[2] = b3;
    }

    QColor InfoColor() const { return m.LabelInfo->palette().color(QPalette::WindowText); }
};

} // namespace

TEST_F(QuizRun, SelectorsPickTheirRecordsInTheirOrder)
{
    TFixtureDb db = Bank(30);
    for (int i : {4, 9, 20})
        db.Questions[i].bHasImage = 1, db.Questions[i].Image = TinyJpeg(),
        db.Questions[i].nImageSize = static_cast<int32_t>(db.Questions[i].Image.size());
    t.Open(db);

    Compose(1, QStringLiteral("15")); // all topics, in file order
    std::vector<int> first15(15);
    for (int i = 0; i < 15; ++i)
        first15[i] = i + 1;
    EXPECT_EQ(ItemIds(), first15);
    EXPECT_EQ(Numbers(), first15);

    Compose(3, QStringLiteral("20")); // pictures, in file order
    EXPECT_EQ(ItemIds(), (std::vector<int>{5, 10, 21}));

    Compose(2, QStringLiteral("20")); // pictures at random
    std::vector<int> ids = ItemIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{5, 10, 21}));

    // Topic 7 holds positions 6, 13, 20, 27: ids 7, 14, 21, 28. A count of 20 takes them all.
    const int nTopic7 = DlgSetup->ComboBoxTopicId->findData(7);
    Compose(nTopic7, QStringLiteral("20"));
    ids = ItemIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{7, 14, 21, 28}));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST_F(QuizRun, AFreshOpenOfATwelveRecordBankGivesTwelveQuestions)
{
    t.Open(Bank(12));
    EXPECT_EQ(m.m_pSelRecords.size(), 12u);
    std::vector<int> ids = ItemIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(QuizRun, ExamSimulationTakesItsFixedShareOfEachTopicInTopicOrder)
{
    t.Open(Bank(56)); // eight records per topic
    DlgSetup->CheckBoxExamSimulation->setChecked(true);
    m.NewQuiz->trigger();
    ExpectExamDraw();
}

TEST_F(QuizRun, ExamSimulationOnTheSampleBankGivesTwentyQuestionsFromTheSevenTopics)
{
    // The bundled bank must have enough in every topic for the exam's full share.
    t.Files.Names.push_back(QStringLiteral(BRIVO_SAMPLE_DB));
    m.FileOpenDatabase->trigger();
    ASSERT_GE(DataBanker->GetRecordCount(), 160) << "the sample bank did not open";
    DlgSetup->CheckBoxExamSimulation->setChecked(true);
    m.NewQuiz->trigger();
    ExpectExamDraw();
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST_F(QuizRun, ExamSimulationWithoutTopicsSaysSoAndSelectsNothing)
{
    TFixtureDb db = Bank(12);
    db.nTopics = 0;
    t.Open(db);
    t.Boxes.Boxes.clear();
    DlgSetup->CheckBoxExamSimulation->setEnabled(true);
    DlgSetup->CheckBoxExamSimulation->setChecked(true);
    m.NewQuiz->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 2u);
    EXPECT_EQ(t.Boxes.Boxes[0].Text, QStringLiteral("Exam Simulation fault :  no topics !"));
    EXPECT_EQ(t.Boxes.Boxes[0].Title, QStringLiteral("Error:"));
    EXPECT_EQ(t.Boxes.Boxes[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(t.Boxes.Boxes[1].Text, QStringLiteral("Errore :  La selezione delle domande e` vuota"));
}

TEST_F(QuizRun, IndexFileSelectsTheListedNumbersInFileOrder)
{
    t.Open(Bank(30));
    const QString path = t.PathOf(QStringLiteral("indici.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12\r\n# ripasso\r\n\r\n3\nabc\r7\r\n12\n99999999999999\n-4\n 5 \n");
    f.close();
    DlgSetup->EditIndexFile->setText(path);
    DlgSetup->CheckBoxIndexFromFile->setChecked(true);
    m.NewQuiz->trigger();
    EXPECT_EQ(ItemIds(), (std::vector<int>{12, 3, 7, 12, 5}));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(t.Boxes.Boxes.empty());
}

TEST_F(QuizRun, IndexFileThatCannotServeIsReportedAndLeavesTheQuizAsItWas)
{
    t.Open(Bank(12));
    Compose(1, QStringLiteral("10"));
    const std::vector<int> before = ItemIds();
    m.m_pPagedRecords[0]->CheckBox1->click();
    const QString binary = t.PathOf(QStringLiteral("binario.txt"));
    QFile f(binary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("12\n\0\x01\x02", 6));
    f.close();
    for (const QString& name : {t.PathOf(QStringLiteral("manca.txt")), binary})
    {
        t.Boxes.Boxes.clear();
        DlgSetup->EditIndexFile->setText(name);
        DlgSetup->CheckBoxIndexFromFile->setChecked(true);
        m.NewQuiz->trigger();
        ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(t.Boxes.Boxes[0].Icon, TMsgIcon::Error);
        EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(name)) << t.Boxes.Boxes[0].Text.toStdString();
        // The file is read before anything of the running quiz goes: its items and answers stay.
        EXPECT_EQ(ItemIds(), before);
        EXPECT_TRUE(m.m_pSelRecords[0]->bAnswered);
        EXPECT_TRUE(m.Timer->isActive());
    }
}

TEST_F(QuizRun, IndexFileThatWouldComposeAHugeQuizIsRefusedWithoutBuildingIt)
{
    // Five records share number 1: each line "1" makes five items. 250,000 lines would make
    // 1,250,000, past the bound on a quiz; the file itself is small.
    TFixtureDb db = Bank(12);
    for (int i = 0; i < 5; ++i)
        db.Questions[i].nId = 1;
    t.Open(db);
    Compose(1, QStringLiteral("12")); // a quiz is running, and stays when the file is refused
    const QString path = t.PathOf(QStringLiteral("ripetuto.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("1\n").repeated(250000));
    f.close();
    t.Boxes.Boxes.clear();
    DlgSetup->EditIndexFile->setText(path);
    DlgSetup->CheckBoxIndexFromFile->setChecked(true);
    m.NewQuiz->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(t.Boxes.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(path)) << t.Boxes.Boxes[0].Text.toStdString();
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QStringLiteral("1000000"))) << t.Boxes.Boxes[0].Text.toStdString();
    EXPECT_EQ(m.m_pSelRecords.size(), 12u);

    // Within the bound the same kind of file composes its quiz.
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray("1\n").repeated(3) + "12\n");
    g.close();
    t.Boxes.Boxes.clear();
    m.NewQuiz->trigger();
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    std::vector<int> expected(15, 1); // each of the five records, three times
    expected.push_back(12);
    EXPECT_EQ(ItemIds(), expected);
}

TEST_F(QuizRun, ErrorListOfAMillionQuestionsStaysInOrderWithoutRepeats)
{
    // Results on a quiz this size must not search the list from the start for every wrong item.
    t.Open(Bank(12));
    TVecInt ids(1'000'000);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int>((i * 7919) % ids.size()); // every number once, out of order
    for (int pass = 0; pass < 2; ++pass)
        for (int nId : ids)
            m.AddError(nId);
    ASSERT_EQ(m.m_ErrorList.size(), ids.size());
    EXPECT_TRUE(m.m_ErrorList == ids);
}

TEST_F(QuizRun, AnEmptySelectionLeavesNoCardAndEveryCommandHarmless)
{
    t.Open(Bank(12));
    t.Boxes.Boxes.clear();
    Compose(3, QStringLiteral("20")); // pictures only, and the bank has none
    EXPECT_EQ(t.Boxes.Texts(), std::vector<QString>{QStringLiteral("Errore :  La selezione delle domande e` vuota")});
    EXPECT_TRUE(m.m_pSelRecords.empty());
    EXPECT_EQ(VisibleCards(), 0);
    EXPECT_TRUE(m.Timer->isActive()); // the clock runs also for an empty selection

    m.ScrollDown();
    m.PageDown();
    m.ScrollBarScroll(3);
    QTest::keyClick(&m, Qt::Key_PageDown);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&m, &wheel);
    EXPECT_EQ(VisibleCards(), 0);
    EXPECT_EQ(m.m_nFirstIndex, 0);

    t.Boxes.Boxes.clear();
    m.QuizShowResults->trigger();
    EXPECT_EQ(t.Boxes.Texts(), std::vector<QString>{QStringLiteral("Errore :  La selezione delle domande e` vuota")});
    EXPECT_FALSE(m.m_bResultsShown);
    EXPECT_TRUE(m.Timer->isActive());
}

TEST_F(QuizRun, CardShowsItsItemAndKeepsTicksAcrossPaging)
{
    TFixtureDb db = Bank(12);
    db.Questions[0].Question = u"Il segnale \u00E8 di pericolo \u0416";
    db.Questions[0].Answers[0] = u"Vero";
    t.Open(db);
    Compose(1, QStringLiteral("12"));
    TFormDBRecord* c = Card(0);
    EXPECT_EQ(c->LabelId->text(), QStringLiteral("  Q 001"));
    EXPECT_EQ(c->LabelOrgId->text(), QStringLiteral("1"));
    EXPECT_EQ(c->MemoQuestion->toPlainText(), QString::fromUtf8("Il segnale \u00E8 di pericolo \u0416"));
    EXPECT_EQ(c->MemoAnswer1->toPlainText(), QStringLiteral("Vero"));
    EXPECT_EQ(VisibleCards(), 10);

    // A tick reaches the item and, through the main window, nothing else while correction waits.
    Tick(1, 2);
    TXDBRecord* pSecond = m.m_pSelRecords[1];
    EXPECT_TRUE(pSecond->bAnswered);
    EXPECT_TRUE(pSecond->bAnswers[1]);
    Tick(1, 2); // unticking is an answer too
    EXPECT_TRUE(pSecond->bAnswered);
    EXPECT_FALSE(pSecond->bAnswers[1]);
    Tick(1, 1);

    // Paging away and back rebinds the item with its ticks and sends no answer on the way.
    TAnswerCounter answers(m);
    m.ScrollDown();
    EXPECT_EQ(Card(0)->LabelId->text(), QStringLiteral("  Q 002"));
    EXPECT_TRUE(Card(0)->CheckBox1->isChecked());
    EXPECT_FALSE(Card(1)->CheckBox1->isChecked());
    m.ScrollUp();
    EXPECT_TRUE(Card(1)->CheckBox1->isChecked());
    EXPECT_FALSE(Card(1)->CheckBox2->isChecked());
    EXPECT_EQ(answers.nCount, 0);
    EXPECT_TRUE(m.m_ErrorList.empty());
    EXPECT_TRUE(pSecond->bAnswers[0] && !pSecond->bAnswers[1]);

    // Clearing blanks the card and a click on an empty card changes nothing and sends nothing.
    c->ClearRecord();
    EXPECT_TRUE(c->MemoQuestion->toPlainText().isEmpty());
    EXPECT_TRUE(c->LabelId->text().isEmpty());
    c->CheckBox3->click();
    EXPECT_FALSE(m.m_pSelRecords[0]->bAnswered);
    EXPECT_EQ(answers.nCount, 0);
    Tick(1, 3);
    EXPECT_EQ(answers.nCount, 1); // the counter does see a real answer
}

TEST_F(QuizRun, QuizPositionIsZeroPaddedToThreeDigitsAndShownInFull)
{
    t.Open(Bank(1200, 3));
    Compose(1, QStringLiteral("1200"));
    m.ScrollBarScroll(6);
    EXPECT_EQ(Card(0)->LabelId->text(), QStringLiteral("  Q 007"));
    m.ScrollBarScroll(1190);
    EXPECT_EQ(Card(0)->LabelId->text(), QStringLiteral("  Q 1191"));
}

TEST_F(QuizRun, MarkingColoursCardsAndAnswers)
{
    TFixtureDb db = Bank(12);
    db.Questions[2].bCorrect[0] = 0;
    db.Questions[2].bCorrect[1] = 1;
    db.Questions[2].bCorrect[3] = 1; // a fourth answer can never be ticked on a card
    t.Open(db);
    Compose(1, QStringLiteral("12"));
    Tick(0, 1); // right
    Tick(1, 1); // two boxes, one of them right: wrong
    Tick(1, 2);
    Tick(2, 2); // the only visible right answer, yet the record wants answer 4 as well
    m.QuizShowResults->trigger();

    EXPECT_EQ(Card(0)->BackgroundColor(), QColor(clMoneyGreen));
    EXPECT_EQ(Card(0)->AnswerColor(1), QColor(clMoneyGreen));
    EXPECT_EQ(Card(0)->AnswerColor(2), QColor(clCream));
    EXPECT_EQ(Card(1)->BackgroundColor(), QColor(clRed));
    EXPECT_EQ(Card(1)->AnswerColor(1), QColor(clMoneyGreen));
    EXPECT_EQ(Card(2)->BackgroundColor(), QColor(clRed));
    EXPECT_EQ(Card(2)->AnswerColor(2), QColor(clMoneyGreen));
    EXPECT_EQ(Card(3)->BackgroundColor(), QColor(clGray)); // not answered: grey, no answer shown
    EXPECT_EQ(Card(3)->AnswerColor(1), QColor(clCream));
    EXPECT_FALSE(Card(0)->CheckBox1->isEnabled());

    Card(0)->ClearRecord();
    EXPECT_EQ(Card(0)->BackgroundColor(), clBtnFace());
    EXPECT_EQ(Card(0)->AnswerColor(1), QColor(clCream));

    // A new quiz enables the boxes again and shows no colours.
    m.NewQuiz->trigger();
    EXPECT_TRUE(Card(0)->CheckBox1->isEnabled());
    EXPECT_EQ(Card(0)->BackgroundColor(), clBtnFace());
}

TEST_F(QuizRun, PagingStopsAtBothEndsAndFollowsTheScrollBar)
{
    t.Open(Bank(20));
    Compose(1, QStringLiteral("20"));
    EXPECT_EQ(m.ScrollBar->minimum(), 0);
    EXPECT_EQ(m.ScrollBar->maximum(), 19);

    m.ScrollBarScroll(18);
    m.PageDown();
    EXPECT_EQ(m.m_nFirstIndex, 19);
    m.ScrollDown();
    EXPECT_EQ(m.m_nFirstIndex, 19);
    EXPECT_EQ(Card(0)->LabelId->text(), QStringLiteral("  Q 020"));
    EXPECT_EQ(VisibleCards(), 1);
    EXPECT_EQ(m.ScrollBar->value(), 19);

    m.ScrollBarScroll(1);
    m.PageUp();
    EXPECT_EQ(m.m_nFirstIndex, 0);
    m.ScrollUp();
    EXPECT_EQ(m.m_nFirstIndex, 0);

    // Dragging the thumb to 7 puts the eighth item on the first card.
    m.ScrollBar->setSliderPosition(7);
    m.ScrollBar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(Card(0)->LabelId->text(), QStringLiteral("  Q 008"));

    // Keys and wheel, also over a card.
    QTest::keyClick(&m, Qt::Key_PageDown);
    EXPECT_EQ(m.m_nFirstIndex, 9);
    QTest::keyClick(Card(1), Qt::Key_PageUp);
    EXPECT_EQ(m.m_nFirstIndex, 7);
    auto wheel = [&](QWidget* pTarget, int nDelta, Qt::KeyboardModifiers mods)
    {
        QWheelEvent e(QPointF(5, 5), pTarget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pTarget, &e);
    };
    wheel(&m, -120, Qt::NoModifier);
    EXPECT_EQ(m.m_nFirstIndex, 8);
    wheel(Card(0)->MemoQuestion, -120, Qt::ControlModifier);
    EXPECT_EQ(m.m_nFirstIndex, 10);
    wheel(Card(2), 360, Qt::NoModifier); // one move per event, whatever the delta
    EXPECT_EQ(m.m_nFirstIndex, 9);
}

TEST_F(QuizRun, AQuizOfOneItemStaysOnTheFirstCard)
{
    t.Open(Bank(12));
    Compose(DlgSetup->ComboBoxTopicId->findData(1), QStringLiteral("1"));
    ASSERT_EQ(m.m_pSelRecords.size(), 1u);
    EXPECT_EQ(m.ScrollBar->maximum(), 0);
    const std::function<void()> moves[] = {[&] { m.ScrollDown(); }, [&] { m.PageDown(); }, [&] { m.ScrollUp(); },
                                           [&] { m.PageUp(); }};
    for (const auto& move : moves)
    {
        move();
        EXPECT_EQ(m.m_nFirstIndex, 0);
        EXPECT_EQ(VisibleCards(), 1);
    }
}

TEST_F(QuizRun, AutomaticStepMovesOnFromTheSecondCardOnly)
{
    t.Open(Bank(20));
    Compose(1, QStringLiteral("20"));
    DlgSetup->CheckBoxAutoScroll->setChecked(true);
    Tick(0, 1);
    EXPECT_EQ(m.m_nFirstIndex, 0);
    Tick(1, 1);
    EXPECT_EQ(m.m_nFirstIndex, 1);
    EXPECT_EQ(Card(0)->LabelId->text(), QStringLiteral("  Q 002"));
    EXPECT_TRUE(Card(0)->CheckBox1->isChecked());
}

TEST_F(QuizRun, InstantCorrectionMarksAnsweredCardsAndCollectsWrongClicks)
{
    t.Open(Bank(20));
    Compose(1, QStringLiteral("20"));
    DlgSetup->CheckBoxCorrectInstantly->setChecked(true);
    Tick(2, 2); // wrong: id 3
    EXPECT_EQ(Card(2)->BackgroundColor(), QColor(clRed));
    Tick(0, 3); // wrong: id 1
    Tick(0, 3); // unticked again: still not right
    Tick(0, 1); // now right; the list keeps id 1 until the results rebuild it
    EXPECT_EQ(Card(0)->BackgroundColor(), QColor(clMoneyGreen));
    EXPECT_EQ(m.m_ErrorList, (TVecInt{3, 1}));

    // Paging marks answered items only.
    m.ScrollDown();
    EXPECT_EQ(Card(1)->BackgroundColor(), QColor(clRed)); // item 3
    EXPECT_EQ(Card(0)->BackgroundColor(), clBtnFace());   // item 2, unanswered

    // The list saved before the results follows the clicks.
    const QString before = t.PathOf(QStringLiteral("prima.txt"));
    t.Files.Names.push_back(before);
    m.FileSaveErrorList->trigger();
    QFile f(before);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("3\r\n1\r\n"));

    // After the results it is in quiz order and holds every wrong or unanswered question once.
    m.QuizShowResults->trigger();
    TVecInt expected;
    for (int id = 2; id <= 20; ++id)
        expected.push_back(id);
    EXPECT_EQ(m.m_ErrorList, expected);
    // With the results shown every card bound by a move is coloured.
    m.ScrollDown();
    EXPECT_EQ(Card(0)->BackgroundColor(), QColor(clRed));  // item 3
    EXPECT_EQ(Card(1)->BackgroundColor(), QColor(clGray)); // item 4
}

TEST_F(QuizRun, ResultLineAndPassRule)
{
    struct
    {
        int nTotal;
        int nCorrect;
        const char* szThreshold;
        const char* szLine;
        bool bPassed;
    } cases[] = {
        {20, 17, "15", "Risultato: 3 errori, 17 risposte esatte su 20 domande [ 85 % ]. Test SUPERATO.", true},
        {20, 16, "15", "Risultato: 4 errori, 16 risposte esatte su 20 domande [ 80 % ]. Test NON SUPERATO.", false},
        {13, 11, "15", "Risultato: 2 errori, 11 risposte esatte su 13 domande [ 85 % ]. Test NON SUPERATO.", false},
        {100, 57, "43", "Risultato: 43 errori, 57 risposte esatte su 100 domande [ 57 % ]. Test SUPERATO.", true},
        {20, 0, "15", "Risultato: 20 errori, 0 risposte esatte su 20 domande [  0 % ]. Test NON SUPERATO.", false},
        {20, 20, "0", "Risultato: 0 errori, 20 risposte esatte su 20 domande [100 % ]. Test SUPERATO.", true},
        {20, 20, "-5", "Risultato: 0 errori, 20 risposte esatte su 20 domande [100 % ]. Test NON SUPERATO.", false},
        // 36 decimals, most of them leading zeros: exact still, with no overflow.
        {20, 0, "0.000000000000000000000000000000000001",
         "Risultato: 20 errori, 0 risposte esatte su 20 domande [  0 % ]. Test NON SUPERATO.", false},
        {20, 20, "0.000000000000000000000000000000000001",
         "Risultato: 0 errori, 20 risposte esatte su 20 domande [100 % ]. Test SUPERATO.", true},
    };
    t.Open(Bank(100));
    for (const auto& c : cases)
    {
        DlgSetup->EditQuizThreshold->setText(QString::fromLatin1(c.szThreshold));
        Compose(1, QString::number(c.nTotal));
        ASSERT_EQ(static_cast<int>(m.m_pSelRecords.size()), c.nTotal);
        for (int i = 0; i < c.nCorrect; ++i)
            Answer(i, true);
        m.QuizShowResults->trigger();
        EXPECT_EQ(m.LabelInfo->text(), QString::fromLatin1(c.szLine));
        EXPECT_EQ(InfoColor(), QColor(c.bPassed ? clBlue : clRed)) << c.szLine;
        EXPECT_FALSE(m.Timer->isActive());
    }
    EXPECT_TRUE(t.Boxes.Boxes.empty());

    // 7 of 8 is 87.5 percent, exactly the pass mark of a threshold typed as 12,5 where the comma
    // is the decimal separator: it passes; 12,4 fails.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    for (const char* szThreshold : {"12,5", "12,4"})
    {
        DlgSetup->EditQuizThreshold->setText(QString::fromLatin1(szThreshold));
        Compose(1, QStringLiteral("8"));
        for (int i = 0; i < 7; ++i)
            Answer(i, true);
        m.QuizShowResults->trigger();
        EXPECT_EQ(InfoColor(), QColor(szThreshold[3] == '5' ? clBlue : clRed)) << szThreshold;
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(QuizRun, AThresholdThatIsNoNumberStopsTheScoringAfterTheCardsWereMarked)
{
    t.Open(Bank(12));
    Compose(1, QStringLiteral("12"));
    DlgSetup->EditQuizThreshold->setText(QStringLiteral("abc"));
    m.QuizShowResults->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QStringLiteral("abc")));
    EXPECT_EQ(Card(0)->BackgroundColor(), QColor(clGray));
    EXPECT_EQ(m.m_ErrorList.size(), 12u);
    EXPECT_FALSE(m.m_bResultsShown);
    EXPECT_TRUE(Card(0)->CheckBox1->isEnabled());
    EXPECT_FALSE(m.Timer->isActive());
}

TEST_F(QuizRun, SavedErrorListIsCrLfNumbersAndDrillsTheSameQuestionsAgain)
{
    t.Open(Bank(30));
    const QString path = t.PathOf(QStringLiteral("errori.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("5\n9\n5\n2\n"); // id 5 twice: two items of one record
    f.close();
    DlgSetup->EditIndexFile->setText(path);
    DlgSetup->CheckBoxIndexFromFile->setChecked(true);
    m.NewQuiz->trigger();
    ASSERT_EQ(ItemIds(), (std::vector<int>{5, 9, 5, 2}));
    Answer(1, true); // 9 right; both 5s and 2 wrong or unanswered
    m.QuizShowResults->trigger();
    EXPECT_EQ(m.m_ErrorList, (TVecInt{5, 2}));

    // Saving replaces an existing file whole.
    const QString saved = t.PathOf(QStringLiteral("salvati.txt"));
    QFile old(saved);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("una lista precedente molto piu' lunga\r\n");
    old.close();
    t.Files.Names.push_back(saved);
    m.FileSaveErrorList->trigger();
    QFile written(saved);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("5\r\n2\r\n"));
    EXPECT_TRUE(t.Files.Requests.back().bSave);
    EXPECT_EQ(t.Files.Requests.back().Filter, QStringLiteral("Error List|*.txt"));

    DlgSetup->EditIndexFile->setText(saved);
    m.NewQuiz->trigger();
    EXPECT_EQ(ItemIds(), (std::vector<int>{5, 2}));
}

TEST_F(QuizRun, SavingWhereNoFileCanBeWrittenReportsTheFileError)
{
    t.Open(Bank(12));
    Compose(1, QStringLiteral("12"));
    m.QuizShowResults->trigger();
    t.Files.Names.push_back(t.PathOf(QStringLiteral("manca/errori.txt")));
    m.FileSaveErrorList->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(t.Boxes.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QStringLiteral("errori.txt")));
    EXPECT_EQ(m.m_ErrorList.size(), 12u);
}

// A full disk or a target that is no file: the earlier list (or the pipe) stays as it was and an
// error box names the file and the reason, in Italian.
TEST_F(QuizRun, SavingOnAFullDiskOrOverAPipeKeepsWhatWasThereAndSaysWhy)
{
    t.Open(Bank(12));
    Compose(1, QStringLiteral("12"));
    m.QuizShowResults->trigger();

    TFullDisk disk;
    const std::filesystem::path earlier = disk / "errori.txt";
    WriteFileAtomically(earlier, "4\r\n8\r\n");
    const std::filesystem::path pipe = disk / "tubo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    disk.Fill();
    // Errors a user meets elsewhere, in the same words.
    TTempDir other;
    std::filesystem::create_symlink("giro", other / "giro");

    const struct
    {
        std::filesystem::path Target;
        QString Reason;
    } cases[] = {
        {earlier, QStringLiteral("spazio esaurito sul disco")},
        {pipe, QStringLiteral("non \u00E8 un file regolare")},
        {other / "manca" / "errori.txt", QStringLiteral("il file o la cartella non esiste")},
        {other / std::string(256, 'e'), QStringLiteral("nome del file troppo lungo")},
        {other / "giro", QStringLiteral("troppi collegamenti simbolici (forse un collegamento circolare)")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Target.string());
        const QString name = QString::fromStdString(c.Target.string());
        t.Boxes.Boxes.clear();
        t.Files.Names.push_back(name);
        m.FileSaveErrorList->trigger();
        ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(t.Boxes.Boxes[0].Icon, TMsgIcon::Error);
        EXPECT_EQ(t.Boxes.Boxes[0].Text, QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(name, c.Reason));
    }
    QFile kept(QString::fromStdString(earlier.string()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("4\r\n8\r\n"));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"errori.txt", "tubo"}));
    EXPECT_EQ(m.m_ErrorList.size(), 12u);
}

TEST_F(QuizRun, ClockShowsTheElapsedTimeAndStopsWithTheResults)
{
    t.Open(Bank(12));
    EXPECT_TRUE(m.Timer->isActive());
    EXPECT_EQ(m.Timer->interval(), 1000);
    PassTimeForTest(static_cast<int64_t>((3600 + 2 * 60 + 5.4) * 1000));
    m.TimerTimer();
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("01 : 02 : 05"));
    EXPECT_EQ(InfoColor(), QColor(clBlack));
    PassTimeForTest((25 * 3600 - 2 * 60 + 2) * 1000LL); // whole days are left out
    m.UpdateClock();
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("02 : 00 : 07"));

    ResetClocksForTest();
    m.QuizShowResults->trigger();
    EXPECT_FALSE(m.Timer->isActive());
    m.NewQuiz->trigger();
    EXPECT_TRUE(m.Timer->isActive());
    m.UpdateClock();
    EXPECT_EQ(m.LabelInfo->text(), QStringLiteral("00 : 00 : 00"));
}

TEST_F(QuizRun, BrokenPicturesNeverStopThePage)
{
    TFixtureDb db = Bank(12);
    const std::vector<uint8_t> jpeg = TinyJpeg();
    std::vector<uint8_t> random(3000);
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    struct
    {
        std::vector<uint8_t> bytes;
        int32_t nSize;
    } pictures[] = {
        {random, 3000},
        {std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)),
         static_cast<int32_t>(jpeg.size() / 2)},
        {jpeg, 0},
        {jpeg, 20000},
        {jpeg, -1},
        {jpeg, static_cast<int32_t>(jpeg.size())}, // a good one among them
    };
    for (int i = 0; i < 6; ++i)
    {
        db.Questions[i].bHasImage = 1;
        db.Questions[i].Image = pictures[i].bytes;
        db.Questions[i].nImageSize = pictures[i].nSize;
    }
    t.Open(db);
    t.Boxes.Boxes.clear();
    Compose(1, QStringLiteral("12"));
    EXPECT_EQ(VisibleCards(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Card(i)->LabelOrgId->text(), QString::number(i + 1));
    EXPECT_FALSE(Card(5)->Image->pixmap().isNull());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Card(i)->Image->pixmap().isNull()) << i;
    // One message for the page, naming the three pictures that could not be decoded.
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    for (const char* id : {"Domanda 1:", "Domanda 2:", "Domanda 3:"})
        EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QString::fromLatin1(id))) << t.Boxes.Boxes[0].Text.toStdString();
    // Moving over the same pictures does not repeat the message.
    m.ScrollDown();
    m.ScrollUp();
    EXPECT_EQ(t.Boxes.Boxes.size(), 1u);
}

TEST_F(QuizRun, PagingBackToPicturesAlreadySeenDecodesNothingUntilTheNextQuiz)
{
    TFixtureDb db = Bank(12);
    for (TFixtureQuestion& q : db.Questions)
        SetPicture(q);
    t.Open(db);
    Compose(1, QStringLiteral("12"));
    // A decoded picture is a new pixmap; one shown again from what was kept has the same key.
    auto key = [&](int nCard) { return Card(nCard)->Image->pixmap().cacheKey(); };
    const qint64 nSecond = key(1);
    ASSERT_FALSE(Card(1)->Image->pixmap().isNull());
    EXPECT_EQ(m.m_Pictures.Count(), 10);
    m.ScrollDown();
    EXPECT_EQ(key(0), nSecond) << "the second question's picture, now on the first card";
    EXPECT_EQ(m.m_Pictures.Count(), 11);
    m.ScrollUp();
    EXPECT_EQ(key(1), nSecond);
    EXPECT_EQ(m.m_Pictures.Count(), 11);

    // A new quiz, and a new database, start with nothing kept.
    Compose(1, QStringLiteral("12"));
    EXPECT_NE(key(1), nSecond);
    const qint64 nAgain = key(1);
    t.Open(db, QStringLiteral("again.db"));
    EXPECT_NE(key(1), nAgain);
    EXPECT_EQ(m.m_Pictures.Count(), 10);
}

TEST_F(QuizRun, KeysOneToThreeAnswerTheFocusedCardAsAClickWould)
{
    t.Open(Bank(20));
    Compose(1, QStringLiteral("20"));
    DlgSetup->CheckBoxCorrectInstantly->setChecked(true);
    QApplication::setActiveWindow(&m);
    Card(1)->setFocus();
    QTest::keyClick(Card(1), Qt::Key_2);
    EXPECT_TRUE(Card(1)->CheckBox2->isChecked());
    EXPECT_TRUE(m.m_pSelRecords[1]->bAnswered && m.m_pSelRecords[1]->bAnswers[1]);
    EXPECT_EQ(Card(1)->BackgroundColor(), QColor(clRed)); // marked through the main window
    EXPECT_EQ(m.m_ErrorList, (TVecInt{2}));
    QTest::keyClick(Card(1), Qt::Key_2);
    QTest::keyClick(Card(1), Qt::Key_1);
    EXPECT_EQ(Card(1)->BackgroundColor(), QColor(clMoneyGreen));

    // Tab walks the visible cards top to bottom.
    Card(0)->setFocus();
    ASSERT_TRUE(Card(0)->hasFocus());
    QTest::keyClick(Card(0), Qt::Key_Tab);
    EXPECT_TRUE(Card(1)->hasFocus());

    // With the results shown the boxes are disabled, and the keys too.
    m.QuizShowResults->trigger();
    QTest::keyClick(Card(2), Qt::Key_1);
    EXPECT_FALSE(m.m_pSelRecords[2]->bAnswered);
}

TEST_F(QuizRun, ACardKeepsOnlyWhatItShowsOfALargePicture)
{
    // A few kilobytes of a flat megapixel picture: held whole, ten cards would keep tens of
    // megabytes for what their 200 x 150 areas show.
    TFixtureDb db = Bank(12);
    db.Questions[0].bHasImage = 1;
    db.Questions[0].Image = EncodeJpeg(std::vector<uint8_t>(1024 * 1024, 90), 1024, 1024, 1, 50);
    ASSERT_LE(db.Questions[0].Image.size(), static_cast<std::size_t>(DBMAXIMAGESIZE));
    db.Questions[0].nImageSize = static_cast<int32_t>(db.Questions[0].Image.size());
    t.Open(db);
    Compose(1, QStringLiteral("12"));
    const QPixmap shown = Card(0)->Image->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), Card(0)->Image->width());
    EXPECT_LE(shown.height(), Card(0)->Image->height());
    EXPECT_EQ(shown.size(), Card(0)->Image->size()) << "the picture still fills its area from the top-left corner";
}

// A picture cut short shows the rows its data holds, as other viewers do: no grey box below them
// and no error, on the card and in the zoom.
TEST_F(QuizRun, APictureCutShortShowsTheRowsItHolds)
{
    std::vector<uint8_t> pixels(160 * 120 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i / 480) % 2 ? 10 + i % 40 : 210 + i % 40);
    std::vector<uint8_t> jpeg = EncodeJpeg(pixels, 160, 120, 3, 95);
    jpeg.resize(jpeg.size() / 2);
    TFixtureDb db = Bank(12);
    db.Questions[0].bHasImage = 1;
    db.Questions[0].Image = jpeg;
    db.Questions[0].nImageSize = static_cast<int32_t>(jpeg.size());
    t.Open(db);
    Compose(1, QStringLiteral("12"));
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    const QPixmap shown = Card(0)->Image->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), 160);
    EXPECT_GT(shown.height(), 0);
    EXPECT_LT(shown.height(), 120) << "the rows past the data are shown, grey";

    QTest::mouseClick(Card(0)->Image, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    TPictureZoom* pZoom = Card(0)->findChild<TPictureZoom*>();
    ASSERT_NE(pZoom, nullptr);
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    QTest::keyClick(pZoom, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(QuizRun, AClickOnAPictureShowsItLargerUntilEscape)
{
    TFixtureDb db = Bank(12);
    db.Questions[0].bHasImage = 1;
    db.Questions[0].Image = TinyJpeg();
    db.Questions[0].nImageSize = static_cast<int32_t>(db.Questions[0].Image.size());
    t.Open(db);
    Compose(1, QStringLiteral("12"));
    QTest::mouseClick(Card(0)->Image, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    TPictureZoom* pZoom = Card(0)->findChild<TPictureZoom*>();
    ASSERT_NE(pZoom, nullptr);
    EXPECT_TRUE(pZoom->isVisible());
    EXPECT_GE(pZoom->pixmap().width(), 8);
    EXPECT_FALSE(m.m_pSelRecords[0]->bAnswered);
    QTest::keyClick(pZoom, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Card(0)->findChild<TPictureZoom*>(), nullptr);
}

// A bank of the second format keeps figures larger than the card: the card fits the whole figure
// into its area, the zoom shows every pixel, and two statements that share it share its bytes.
TEST_F(QuizRun, AFigureLargerThanTheCardIsFittedIntoItAndZoomedWhole)
{
    std::vector<uint8_t> pixels(400 * 300 * 3, 255);
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        if ((i / 3) % 400 > 350) // a stripe on the right that a top-left crop would lose
            pixels[i + 1] = pixels[i + 2] = 0;
    const std::vector<uint8_t> jpeg = EncodeJpeg(pixels, 400, 300, 3, 90);
    TFixture2Bank bank;
    bank.Chapters = {{u"Segnali di pericolo", {}}, {u"Distanza di sicurezza", {}}};
    bank.Figures.push_back({std::string(jpeg.begin(), jpeg.end()), 400, 300});
    for (int i = 1; i <= 12; ++i)
    {
        TFixture2Statement s;
        s.nId = i;
        s.nChapter = i % 2 + 1;
        s.nFigure = i <= 2 ? 0 : -1;
        s.Texts = {u"Il segnale raffigurato \u00E8 il numero " + std::u16string(1, static_cast<char16_t>(u'a' + i)),
                   u"Vero", u"Falso"};
        bank.Statements.push_back(s);
    }
    const QString path = t.PathOf(QStringLiteral("bank2.db"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = bank.Bytes();
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    t.Files.Names.push_back(path);
    m.FileOpenDatabase->trigger();
    ASSERT_EQ(DataBanker->FileFormat(), 2);
    Compose(1, QStringLiteral("12"));
    EXPECT_TRUE(t.Boxes.Boxes.empty());
    const QPixmap shown = Card(0)->Image->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(200, 150));
    const QColor right = shown.toImage().pixelColor(190, 75);
    EXPECT_GT(right.red(), 200);
    EXPECT_LT(right.green(), 60) << "the right edge of the figure is on the card";
    EXPECT_EQ(m.m_pSelRecords[0]->View().Picture.data(), m.m_pSelRecords[1]->View().Picture.data());

    QTest::mouseClick(Card(0)->Image, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    TPictureZoom* pZoom = Card(0)->findChild<TPictureZoom*>();
    ASSERT_NE(pZoom, nullptr);
    // The whole figure, at least at its own size, in its own proportions.
    const QSize zoomed = pZoom->pixmap().size();
    EXPECT_GE(zoomed.width(), 400);
    EXPECT_NEAR(zoomed.width() * 3.0 / zoomed.height(), 4.0, 0.05);
    QTest::keyClick(pZoom, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
