// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers are told while a quiz is taken: the accessibility events that the windows send.
// Qt sends them only while an assistive technology listens, so this runs on a real X server with the
// accessibility bus up (tests/install/atspi-session.sh), where Qt's AT-SPI bridge is on.
#include "FormsTestSupport.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TFormTopicResults.h"
#include "support/DbFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace
{

struct TToldEvent
{
    QAccessible::Event Type;
    QPointer<QObject> pObject;
    QString Text; // the name or description as the event left it
    bool bWindowShown = false;
};

std::vector<TToldEvent>* g_pTold = nullptr;

void RecordEvent(QAccessibleEvent* pEvent)
{
    if (g_pTold == nullptr)
        return;
    TToldEvent told{pEvent->type(), pEvent->object(), QString(), false};
    if (QAccessibleInterface* pInterface = pEvent->accessibleInterface())
    {
        // What a screen reader reads then: the new name or description, or, on the focus, both.
        if (pEvent->type() == QAccessible::NameChanged)
            told.Text = pInterface->text(QAccessible::Name);
        else if (pEvent->type() == QAccessible::DescriptionChanged)
            told.Text = pInterface->text(QAccessible::Description);
        else if (pEvent->type() == QAccessible::Focus)
            told.Text = pInterface->text(QAccessible::Name) + QStringLiteral(" | ") +
                        pInterface->text(QAccessible::Description);
    }
    if (auto* pWidget = qobject_cast<QWidget*>(pEvent->object()))
        told.bWindowShown = pWidget->window()->isVisible();
    g_pTold->push_back(told);
}

/// Records every accessibility event sent while it lives, in place of the bridge.
class TEventRecorder
{
public:
    TEventRecorder()
    {
        g_pTold = &Told;
        m_Previous = QAccessible::installUpdateHandler(&RecordEvent);
    }
    ~TEventRecorder()
    {
        QAccessible::installUpdateHandler(m_Previous);
        g_pTold = nullptr;
    }
    TEventRecorder(const TEventRecorder&) = delete;
    TEventRecorder& operator=(const TEventRecorder&) = delete;

    std::vector<TToldEvent> Of(QAccessible::Event Type) const
    {
        std::vector<TToldEvent> found;
        for (const TToldEvent& e : Told)
            if (e.Type == Type)
                found.push_back(e);
        return found;
    }

    std::vector<TToldEvent> Told;

private:
    QAccessible::UpdateHandler m_Previous = nullptr;
};

// nId = 1 + position, one topic; answer 1 correct.
TFixtureDb Bank(int nQuestions)
{
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    for (int i = 0; i < nQuestions; ++i)
        db.Questions.push_back(MakeQuestion(1 + i, 1));
    return db;
}

class AccessibleEvents : public ::testing::Test
{
protected:
    TMainWindowTest t;
    TFormMain& m = *t.pMain;

    void SetUp() override
    {
        // The bridge turns on once it has reached the accessibility bus.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
            << "run through tests/install/atspi-session.sh";
        m.resize(m.width(), 940); // two cards whole, the third cut off
        m.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
        // Without a window manager the window takes the input focus when asked.
        m.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
        t.Open(Bank(30));
        DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // in file order
        m.NewQuiz->trigger();
        ASSERT_EQ(m.CardsOnScreen(), 2);
    }

    TFormDBRecord* Card(int i) const { return m.m_pPagedRecords[i]; }

    void Press(int nKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QWidget* pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : &m;
        QTest::keyClick(pTarget, static_cast<Qt::Key>(nKey), Modifiers);
    }
};

} // namespace

TEST_F(AccessibleEvents, ATickIsToldByTheFocusedCard)
{
    Card(0)->setFocus();
    TEventRecorder recorder;
    Press(Qt::Key_2);
    ASSERT_TRUE(Card(0)->CheckBox2->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), Card(0));
    // Screen readers voice the object that takes the focus: the box with its new state, then the card
    // again, with each answer's state.
    const auto focus = recorder.Of(QAccessible::Focus);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].pObject, Card(0)->CheckBox2);
    EXPECT_EQ(focus[1].pObject, Card(0));
    EXPECT_TRUE(focus[1].Text.endsWith(QStringLiteral(" | Risposta 1: Risposta 1.1, non spuntata. Risposta 2: Risposta "
                                                      "1.2, spuntata. Risposta 3: Risposta 1.3, non spuntata.")))
        << focus[1].Text.toStdString();
    // The description's change is told as well, for clients that read it.
    bool bDescribed = false;
    for (const TToldEvent& e : recorder.Of(QAccessible::DescriptionChanged))
        bDescribed = bDescribed || (e.pObject == Card(0) && e.Text.contains(QStringLiteral("1.2, spuntata")));
    EXPECT_TRUE(bDescribed);

    // Down: the card keeps the focus and is read anew with the next question.
    recorder.Told.clear();
    Press(Qt::Key_Down);
    const auto moved = recorder.Of(QAccessible::Focus);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back().pObject, Card(0));
    EXPECT_TRUE(moved.back().Text.startsWith(QStringLiteral("Domanda 2 di 20: Domanda 2 |")))
        << moved.back().Text.toStdString();
}

TEST_F(AccessibleEvents, ScoringIsAnnouncedAndFocusStaysInTheShownWindow)
{
    Card(1)->setFocus();
    Press(Qt::Key_1); // right
    {
        TEventRecorder recorder;
        Press(Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(m.m_bResultsShown);
        // The hidden results-by-topic window is filled but takes no focus.
        for (const TToldEvent& e : recorder.Of(QAccessible::Focus))
            EXPECT_TRUE(e.bWindowShown) << (e.pObject ? e.pObject->objectName().toStdString() : "(gone)");
        // The focus steps onto the result line and back: the focused card is read with the result line
        // first, then its own verdict; its name changes once.
        const auto focus = recorder.Of(QAccessible::Focus);
        ASSERT_EQ(focus.size(), 2u);
        EXPECT_EQ(focus[0].pObject, m.LabelInfo);
        EXPECT_EQ(focus[1].pObject, Card(1));
        EXPECT_TRUE(focus[1].Text.startsWith(m.LabelInfo->text() +
                                             QStringLiteral(" Domanda 2 di 20, risposta giusta: Domanda 2 |")))
            << focus[1].Text.toStdString();
        EXPECT_TRUE(m.LabelInfo->text().startsWith(QStringLiteral("Risultato: 19 errori, 1 risposte esatte su 20")));
        std::vector<QString> names;
        for (const TToldEvent& e : recorder.Of(QAccessible::NameChanged))
            if (e.pObject == Card(1))
                names.push_back(e.Text);
        EXPECT_EQ(names.size(), 1u);
        EXPECT_EQ(QApplication::focusWidget(), Card(1));
    }

    // Opened and closed, the window leaves no cell that claims the focus beside the card.
    m.QuizTopicResults->trigger();
    ASSERT_TRUE(m.FormTopicResults->isVisible());
    m.FormTopicResults->ButtonOkClick();
    QAccessibleInterface* pTable = QAccessible::queryAccessibleInterface(m.FormTopicResults->GridResults);
    ASSERT_NE(pTable->tableInterface(), nullptr);
    for (int nRow = 0; nRow < pTable->tableInterface()->rowCount(); ++nRow)
        EXPECT_FALSE(pTable->tableInterface()->cellAt(nRow, 0)->state().focused) << nRow;

    // Scored again with no card focused: the first card on screen takes the focus and says it.
    m.activateWindow();
    m.SpeedButtonResults->setFocus();
    TEventRecorder recorder;
    m.ShowResults();
    for (const TToldEvent& e : recorder.Of(QAccessible::Focus))
        EXPECT_TRUE(e.bWindowShown) << (e.pObject ? e.pObject->objectName().toStdString() : "(gone)");
    EXPECT_EQ(QApplication::focusWidget(), Card(0));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(Card(0))
                    ->text(QAccessible::Name)
                    .startsWith(m.LabelInfo->text() + QStringLiteral(" Domanda 1 di 20, senza risposta:")));
}

TEST_F(AccessibleEvents, PagingTellsOnlyOfWhatChangesOnScreen)
{
    Card(0)->setFocus();
    TEventRecorder recorder;
    Press(Qt::Key_Down);
    ASSERT_EQ(m.m_nFirstIndex, 1);
    // Each text that changes is told once: a card's position and number, its question and three answers
    // (each with its caret, moved to the new end), its three boxes and, only where the card shows, its
    // own name and answers; the scroll bar; and the focus's step onto the focused card's question and
    // back. Before, every card was blanked and written again: 361 events.
    int nShowing = 0;
    for (int i = 0; i < DBRECORDSPERPAGE; ++i)
        nShowing += Card(i)->IsShowing() ? 1 : 0;
    ASSERT_EQ(nShowing, 3); // two whole and one cut off
    EXPECT_LE(recorder.Told.size(),
              static_cast<std::size_t>(nShowing * 15 + (DBRECORDSPERPAGE - nShowing) * 13 + 1 + 2));
    for (const TToldEvent& e : recorder.Told)
    {
        auto* pCard = qobject_cast<TFormDBRecord*>(e.pObject.data());
        if (pCard && (e.Type == QAccessible::NameChanged || e.Type == QAccessible::DescriptionChanged))
        {
            EXPECT_TRUE(pCard->IsShowing()) << pCard->objectName().toStdString();
        }
    }

    // A move that changes nothing tells nothing.
    Press(Qt::Key_Home);
    recorder.Told.clear();
    Press(Qt::Key_Up);
    EXPECT_EQ(m.m_nFirstIndex, 0);
    EXPECT_TRUE(recorder.Told.empty()) << recorder.Told.size();
}

// True/false statements leave the third slot empty on every card: moving from one to the next
// neither shows nor hides any part of a card.
TEST_F(AccessibleEvents, PagingTrueFalseCardsShowsAndHidesNothing)
{
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    for (int i = 0; i < 30; ++i)
    {
        TFixtureQuestion q = MakeQuestion(1 + i, 1);
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        q.Answers[2].clear();
        db.Questions.push_back(q);
    }
    t.Open(db);
    m.NewQuiz->trigger();
    Card(0)->setFocus();
    TEventRecorder recorder;
    Press(Qt::Key_Down);
    ASSERT_EQ(m.m_nFirstIndex, 1);
    for (const TToldEvent& e : recorder.Told)
        EXPECT_TRUE(e.Type != QAccessible::ObjectShow && e.Type != QAccessible::ObjectHide)
            << (e.pObject ? e.pObject->objectName().toStdString() : std::string("?"));
}
