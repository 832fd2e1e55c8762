// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A quiz taken by keyboard alone, read through Qt's accessibility interface, and the helps for a
// new candidate: the guide, the start hint, the dialogs' folders, readable texts and pictures.
#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormDBSearch.h"
#include "forms/TFormHelp.h"
#include "forms/TFormMain.h"
#include "forms/TPictureZoom.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Fonts.h"
#include "support/DbFixture.h"
#include "support/JpegWriter.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

// nId = 1 + position, one topic; answer 1 correct. Questions with a picture carry a real JPEG.
TFixtureDb Bank(int nQuestions, std::initializer_list<int> Pictures = {})
{
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    for (int i = 0; i < nQuestions; ++i)
        db.Questions.push_back(MakeQuestion(1 + i, 1));
    std::vector<uint8_t> pixels(64 * 48 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i % 3 == 0) ? (i / 3 % 64) * 4 : (i % 3 == 1 ? 200 : 30));
    const std::vector<uint8_t> jpeg = EncodeJpeg(pixels, 64, 48, 3);
    for (int i : Pictures)
    {
        db.Questions[i].bHasImage = 1;
        db.Questions[i].Image = jpeg;
        db.Questions[i].nImageSize = static_cast<int32_t>(jpeg.size());
    }
    return db;
}

QString AccessibleText(QObject* pObject, QAccessible::Text Kind = QAccessible::Name)
{
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pObject);
    return pInterface ? pInterface->text(Kind) : QStringLiteral("<no interface>");
}

// Darkest-pixel count of a widget's picture: how much ink it shows.
int DarkPixels(const QImage& Image, int nThreshold)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += qGray(Image.pixel(x, y)) < nThreshold ? 1 : 0;
    return n;
}

class AccessibleQuiz : public ::testing::Test
{
protected:
    TMainWindowTest t;
    TFormMain& m = *t.pMain;

    void SetUp() override
    {
        // The designed height shows two cards whole and the third cut off.
        m.resize(m.width(), 940);
        m.show();
        QApplication::setActiveWindow(&m);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    }

    TFormDBRecord* Card(int i) const { return m.m_pPagedRecords[i]; }

    // A key as the keyboard sends it: to whatever holds the focus.
    void Press(int nKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QWidget* pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : &m;
        QTest::keyClick(pTarget, static_cast<Qt::Key>(nKey), Modifiers);
    }

    // The focus is on a bound card that the candidate sees whole; returns the item on it.
    int FocusedItemOnScreen()
    {
        auto* pCard = qobject_cast<TFormDBRecord*>(QApplication::focusWidget());
        const QString name = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        EXPECT_NE(pCard, nullptr) << "focus on " << name.toStdString();
        if (pCard == nullptr)
            return -1;
        EXPECT_TRUE(pCard->IsOnScreen()) << name.toStdString();
        EXPECT_NE(pCard->Record(), nullptr);
        return pCard->Record() ? pCard->Record()->nNumber - 1 : -1;
    }

    std::vector<std::array<bool, 3>> Answers() const
    {
        std::vector<std::array<bool, 3>> answers;
        for (const TXDBRecord* p : m.m_pSelRecords)
            answers.push_back(
                {p->bAnswered && p->bAnswers[0], p->bAnswered && p->bAnswers[1], p->bAnswered && p->bAnswers[2]});
        return answers;
    }
};

} // namespace

TEST_F(AccessibleQuiz, AWholeQuizByKeyboardKeepsTheFocusOnACardOnScreen)
{
    const QString path = t.PathOf(QStringLiteral("bank.db"));
    Bank(20).Write(path.toStdString());
    t.Files.Names.push_back(path);
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(m.m_pSelRecords.size(), 20u);
    ASSERT_EQ(m.CardsOnScreen(), 2);
    EXPECT_EQ(FocusedItemOnScreen(), 0); // the quiz starts on its first question

    // Each step: a key, the item the focus should then be on, the first item shown.
    struct
    {
        int nKey;
        Qt::KeyboardModifiers Modifiers;
        int nFocusItem;
        int nFirstIndex;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 1, 0},        // to the second card
        {Qt::Key_2, Qt::NoModifier, 1, 0},          // answers it
        {Qt::Key_Tab, Qt::NoModifier, 2, 1},        // past the last card on screen: the quiz moves up by one
        {Qt::Key_1, Qt::NoModifier, 2, 1},          //
        {Qt::Key_Backtab, Qt::ShiftModifier, 1, 1}, // back to the first card on screen
        {Qt::Key_Backtab, Qt::ShiftModifier, 0, 0}, // and before it: the quiz moves down by one
        {Qt::Key_PageDown, Qt::NoModifier, 2, 2},   // the focused item left the screen: the first card
        {Qt::Key_3, Qt::NoModifier, 2, 2},          //
        {Qt::Key_Down, Qt::NoModifier, 3, 3},       // by one item
        {Qt::Key_Tab, Qt::NoModifier, 4, 3},        //
        {Qt::Key_Down, Qt::NoModifier, 4, 4},       // the focused item stays on screen and keeps the focus
        {Qt::Key_Up, Qt::NoModifier, 4, 3},         //
        {Qt::Key_End, Qt::NoModifier, 19, 18},      // the last item, at the foot of the screen
        {Qt::Key_Tab, Qt::NoModifier, -1, 18},      // past the end of the quiz the focus leaves the cards
    };
    int nStep = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(nStep++);
        const auto before = Answers();
        const int nFocusBefore = FocusedItemOnScreen();
        Press(step.nKey, step.Modifiers);
        EXPECT_EQ(m.m_nFirstIndex, step.nFirstIndex);
        if (step.nFocusItem < 0)
        {
            EXPECT_EQ(qobject_cast<TFormDBRecord*>(QApplication::focusWidget()), nullptr);
            continue;
        }
        EXPECT_EQ(FocusedItemOnScreen(), step.nFocusItem);
        // Only a number key changes an answer, and only that of the focused item.
        const auto after = Answers();
        const bool bAnswerKey = step.nKey >= Qt::Key_1 && step.nKey <= Qt::Key_3;
        for (size_t i = 0; i < after.size(); ++i)
        {
            if (static_cast<int>(i) != nFocusBefore || !bAnswerKey)
            {
                EXPECT_EQ(after[i], before[i]) << "item " << i;
            }
        }
    }
    const auto answers = Answers();
    EXPECT_TRUE(answers[1][1] && answers[2][0] && answers[2][2]);

    // Home goes back to the first item; the automatic step keeps the focus on a card on screen.
    Card(1)->setFocus();
    Press(Qt::Key_Home);
    EXPECT_EQ(m.m_nFirstIndex, 0);
    EXPECT_EQ(FocusedItemOnScreen(), 0);
    DlgSetup->CheckBoxAutoScroll->setChecked(true);
    Press(Qt::Key_Tab);
    Press(Qt::Key_1);
    EXPECT_EQ(m.m_nFirstIndex, 1);
    EXPECT_EQ(FocusedItemOnScreen(), 1); // the answered item, now on the first card

    // The wheel and the scroll bar move the quiz and the focus stays on a card.
    QWheelEvent wheel(QPointF(5, 5), Card(0)->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Card(0), &wheel);
    EXPECT_EQ(m.m_nFirstIndex, 2);
    FocusedItemOnScreen();
    m.ScrollBar->setSliderPosition(9);
    m.ScrollBar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(FocusedItemOnScreen(), 9);

    // Scoring by key; the boxes then refuse every key.
    Press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(m.m_bResultsShown);
    EXPECT_TRUE(m.LabelInfo->text().startsWith(QStringLiteral("Risultato:")));
    const auto scored = Answers();
    Press(Qt::Key_1);
    EXPECT_EQ(Answers(), scored);

    // A new quiz brings the focus to its first question without passing it over the buttons.
    std::vector<QString> focused;
    const auto connection = QObject::connect(
        qApp, &QApplication::focusChanged,
        [&](QWidget*, QWidget* pNow) { focused.push_back(pNow ? pNow->objectName() : QStringLiteral("(none)")); });
    Press(Qt::Key_N, Qt::ControlModifier);
    QObject::disconnect(connection);
    EXPECT_EQ(FocusedItemOnScreen(), 0);
    for (const QString& name : focused)
        EXPECT_FALSE(name.startsWith(QStringLiteral("SpeedButton"))) << name.toStdString();
}

TEST_F(AccessibleQuiz, NoKeyChangesAnItemWhoseCardIsNotOnScreen)
{
    t.Open(Bank(20));
    ASSERT_EQ(m.CardsOnScreen(), 2);
    // A card below the edge can take the focus only by force: Tab never lands there.
    for (int i = 0; i < 6; ++i)
    {
        Press(Qt::Key_Tab);
        FocusedItemOnScreen();
    }
    EXPECT_EQ(Card(2)->focusPolicy(), Qt::NoFocus);
    Card(2)->setFocus();
    const auto before = Answers();
    for (int nKey : {Qt::Key_1, Qt::Key_2, Qt::Key_3})
        Press(nKey);
    EXPECT_EQ(Answers(), before);
    // A click on the part that shows gives it no focus either.
    Card(0)->setFocus();
    QTest::mouseClick(Card(2), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_TRUE(Card(0)->hasFocus());

    // A lower window cuts the second card off: its focus moves to the first.
    Card(1)->setFocus();
    m.resize(m.width(), 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.CardsOnScreen(), 1);
    EXPECT_TRUE(Card(0)->hasFocus());
}

TEST_F(AccessibleQuiz, EveryCommandHasAKeyThatRunsItFromACard)
{
    t.Open(Bank(20));
    SetModalHook([](QDialog&) { return 0; });
    t.Boxes.Answers = {TMsgResult::No};
    QAction* commands[] = {m.FileOpenDatabase, m.FileSaveErrorList, m.FileExit,    m.SettingsSetup,
                           m.NewQuiz,          m.QuizShowResults,   m.ToolsSearch, m.HelpGuide};
    for (QAction* pAction : commands)
    {
        SCOPED_TRACE(pAction->objectName().toStdString());
        ASSERT_FALSE(pAction->shortcut().isEmpty()); // shown in the menu beside the caption
        Card(0)->setFocus();
        QSignalSpy triggered(pAction, &QAction::triggered);
        QTest::keySequence(QApplication::focusWidget(), pAction->shortcut());
        EXPECT_EQ(triggered.count(), 1);
    }
    SetModalHook({});
    // The standard keys where the platform has them.
    EXPECT_EQ(m.FileOpenDatabase->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(m.FileExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(m.ToolsSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(m.HelpGuide->shortcut(), QKeySequence(Qt::Key_F1));
    // Exit went through its confirmation.
    EXPECT_EQ(t.Boxes.Boxes.back().Text, QStringLiteral("          Confirm Exit?"));
    // The guide comes before the about box.
    const QList<QAction*> help = m.Help->actions();
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help[0], m.HelpGuide);
    EXPECT_EQ(help[1], m.HelpAbout);
}

TEST_F(AccessibleQuiz, ScreenReadersReadTheLiveTexts)
{
    TFixtureDb db = Bank(20, {6});
    db.Questions[6].Question = u"Che cosa indica il segnale?";
    db.Questions[6].Answers[0] = u"Pericolo";
    db.Questions[6].Answers[1] = u"Divieto";
    t.Open(db);
    DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // in file order
    m.NewQuiz->trigger();
    m.ScrollBarScroll(6);

    TFormDBRecord* pCard = Card(0);
    EXPECT_EQ(AccessibleText(pCard), QStringLiteral("Domanda 7 di 20, con figura: Che cosa indica il segnale?"));
    EXPECT_TRUE(AccessibleText(pCard, QAccessible::Help).contains(QStringLiteral("Tasti 1, 2 e 3")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pCard)->role(), QAccessible::Grouping);
    EXPECT_EQ(AccessibleText(Card(1)), QStringLiteral("Domanda 8 di 20: Domanda 8"));
    QAccessibleInterface* pBox = QAccessible::queryAccessibleInterface(pCard->CheckBox2);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->role(), QAccessible::CheckBox);
    EXPECT_EQ(pBox->text(QAccessible::Name), QStringLiteral("Risposta 2: Divieto")); // nothing said of right or wrong
    EXPECT_FALSE(pBox->state().checked);
    // The card's description holds every answer with its state, so the focused card is heard whole.
    EXPECT_EQ(AccessibleText(pCard, QAccessible::Description),
              QStringLiteral("Risposta 1: Pericolo, non spuntata. Risposta 2: Divieto, non spuntata. "
                             "Risposta 3: Risposta 7.3, non spuntata."));
    pCard->setFocus();
    Press(Qt::Key_2);
    EXPECT_TRUE(pBox->state().checked);
    EXPECT_TRUE(AccessibleText(pCard, QAccessible::Description).contains(QStringLiteral("Divieto, spuntata.")));
    // The whole question, also where the box shows only its start.
    QAccessibleInterface* pMemo = QAccessible::queryAccessibleInterface(pCard->MemoQuestion);
    ASSERT_NE(pMemo->textInterface(), nullptr);
    EXPECT_EQ(pMemo->textInterface()->text(0, pMemo->textInterface()->characterCount()),
              QStringLiteral("Che cosa indica il segnale?"));
    EXPECT_EQ(AccessibleText(pCard->LabelId), QStringLiteral("  Q 007"));

    // The info line reads as the clock, then as the result.
    m.UpdateClock();
    EXPECT_EQ(AccessibleText(m.LabelInfo), m.LabelInfo->text());
    EXPECT_TRUE(AccessibleText(m.LabelInfo).contains(QStringLiteral(" : ")));
    EXPECT_FALSE(AccessibleText(m.LabelInfo, QAccessible::Description).isEmpty());
    m.QuizShowResults->trigger();
    EXPECT_TRUE(AccessibleText(m.LabelInfo).startsWith(QStringLiteral("Risultato: 20 errori")));

    // After scoring the focused card says the result, then whether its answer was right; so does each box.
    EXPECT_EQ(AccessibleText(pCard), m.LabelInfo->text() + QStringLiteral(" Domanda 7 di 20, con figura, risposta "
                                                                          "sbagliata: Che cosa indica il segnale?"));
    EXPECT_EQ(AccessibleText(pCard->CheckBox1), QStringLiteral("Risposta 1, esatta: Pericolo"));
    EXPECT_EQ(AccessibleText(pCard->CheckBox2), QStringLiteral("Risposta 2, errata: Divieto"));
    EXPECT_TRUE(AccessibleText(Card(1)).startsWith(QStringLiteral("Domanda 8 di 20, senza risposta:")));

    // The search count reads as its count.
    FormDBSearch->EditKeyword->setText(QStringLiteral("Domanda 1"));
    FormDBSearch->SearchKeyword();
    EXPECT_EQ(AccessibleText(FormDBSearch->StatusPanel), QStringLiteral("Trovati: 11 record(s)"));
}

TEST_F(AccessibleQuiz, OnlyWhatIsOnScreenIsExposed)
{
    t.Open(Bank(20, {0}));
    DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // in file order: the picture on the first card
    m.NewQuiz->trigger();
    ASSERT_EQ(m.CardsOnScreen(), 2);
    auto children = [](QWidget* pCard)
    {
        std::vector<QObject*> objects;
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pCard);
        for (int i = 0; i < pInterface->childCount(); ++i)
            objects.push_back(pInterface->child(i)->object());
        return objects;
    };
    // Two cards whole and the top of the third show; the seven below the edge are bound but hidden from
    // screen readers, children and all.
    for (int i = 0; i < DBRECORDSPERPAGE; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(Card(i)->Record(), nullptr);
        const QAccessible::State state = QAccessible::queryAccessibleInterface(Card(i))->state();
        const bool bShowing = i < 3;
        EXPECT_EQ(state.invisible, !bShowing);
        EXPECT_EQ(state.offscreen, !bShowing);
        EXPECT_EQ(children(Card(i)).empty(), !bShowing);
    }
    // A picture object only where there is a picture.
    const auto first = children(Card(0));
    EXPECT_NE(std::find(first.begin(), first.end(), Card(0)->Image), first.end());
    const auto second = children(Card(1));
    EXPECT_EQ(std::find(second.begin(), second.end(), Card(1)->Image), second.end());
    EXPECT_NE(std::find(second.begin(), second.end(), Card(1)->CheckBox1), second.end());
    // Paged on, the picture leaves the first card and the card keeps no picture object.
    m.ScrollDown();
    const auto paged = children(Card(0));
    EXPECT_EQ(std::find(paged.begin(), paged.end(), Card(0)->Image), paged.end());
    // A taller window brings the third card whole into view.
    m.resize(m.width(), 940 + 294); // one card step taller
    QCoreApplication::processEvents();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(Card(3))->state().invisible);
}

TEST_F(AccessibleQuiz, ClickingAnAnswersTextTicksItsBox)
{
    t.Open(Bank(20));
    TFormDBRecord* pCard = Card(0);
    auto click = [](QTextEdit* pMemo)
    { QTest::mouseClick(pMemo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20)); };
    click(pCard->MemoAnswer2);
    EXPECT_TRUE(pCard->CheckBox2->isChecked());
    EXPECT_TRUE(pCard->Record()->bAnswered && pCard->Record()->bAnswers[1]);
    EXPECT_TRUE(pCard->hasFocus());
    click(pCard->MemoAnswer2); // as a box's caption: a second click unticks
    EXPECT_FALSE(pCard->CheckBox2->isChecked());
    EXPECT_FALSE(pCard->Record()->bAnswers[1]);
    // The question's text selects the card and ticks nothing.
    Card(1)->setFocus();
    click(pCard->MemoQuestion);
    EXPECT_TRUE(pCard->hasFocus());
    EXPECT_FALSE(pCard->CheckBox1->isChecked() || pCard->CheckBox2->isChecked() || pCard->CheckBox3->isChecked());
    // Pressed on one answer and released on another: no click.
    QTest::mousePress(pCard->MemoAnswer1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    QTest::mouseRelease(pCard->MemoAnswer3->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    EXPECT_FALSE(pCard->CheckBox1->isChecked() || pCard->CheckBox3->isChecked());
    // Once scored the boxes refuse the text's clicks as they refuse their own.
    click(pCard->MemoAnswer1);
    ASSERT_TRUE(pCard->CheckBox1->isChecked());
    m.QuizShowResults->trigger();
    click(pCard->MemoAnswer1);
    EXPECT_TRUE(pCard->CheckBox1->isChecked());
}

TEST_F(AccessibleQuiz, ScoredCardsSayTheResultInWords)
{
    t.Open(Bank(20));
    DlgSetup->ComboBoxTopicId->setCurrentIndex(1);
    m.NewQuiz->trigger();
    auto places = [](QWidget* pCard)
    {
        std::vector<QRect> rects;
        for (QWidget* pChild : pCard->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            rects.push_back(pChild->geometry());
        return rects;
    };
    const auto before = places(Card(0));
    EXPECT_FALSE(Card(0)->LabelVerdict->isVisible());
    Card(0)->setFocus();
    Press(Qt::Key_1); // right
    Press(Qt::Key_Tab);
    Press(Qt::Key_2); // wrong
    m.QuizShowResults->trigger();

    const struct
    {
        int nCard;
        QString Mark;
        QColor Background; // the colours stay as they were
    } cases[] = {
        {0, QStringLiteral("\u2713 Esatta"), QColor(clMoneyGreen)},
        {1, QStringLiteral("\u2717 Errata"), QColor(clRed)},
        {2, QStringLiteral("\u2014 Senza risposta"), QColor(clGray)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCard);
        QLabel* pMark = Card(c.nCard)->LabelVerdict;
        EXPECT_EQ(AccessibleText(pMark), c.Mark);
        EXPECT_EQ(Card(c.nCard)->Verdict(), c.Mark);
        EXPECT_TRUE(pMark->isVisible());
        EXPECT_TRUE(pMark->font().bold());
        EXPECT_EQ(Card(c.nCard)->BackgroundColor(), c.Background);
        // Whole inside its place (no word wider, no line below it), clear of the number above and the
        // boxes beside it.
        QTextDocument laid;
        laid.setDefaultFont(pMark->font());
        laid.setDocumentMargin(0);
        laid.setHtml(pMark->text());
        laid.setTextWidth(pMark->contentsRect().width());
        EXPECT_LE(laid.idealWidth(), pMark->contentsRect().width());
        EXPECT_LE(laid.size().height(), pMark->contentsRect().height());
        for (QWidget* pOther :
             {static_cast<QWidget*>(Card(c.nCard)->LabelOrgId), static_cast<QWidget*>(Card(c.nCard)->CheckBox1),
              static_cast<QWidget*>(Card(c.nCard)->MemoAnswer1)})
            EXPECT_FALSE(pMark->geometry().intersects(pOther->geometry())) << pOther->objectName().toStdString();
    }
    // Nothing else on the card moved.
    auto after = places(Card(0));
    std::erase(after, Card(0)->LabelVerdict->geometry());
    auto unmoved = before;
    std::erase(unmoved, Card(0)->LabelVerdict->geometry());
    EXPECT_EQ(after, unmoved);
    // A new quiz takes the marks away.
    m.NewQuiz->trigger();
    EXPECT_FALSE(Card(0)->LabelVerdict->isVisible());
    EXPECT_TRUE(Card(0)->Verdict().isEmpty());
}

TEST_F(AccessibleQuiz, TextsStayReadable)
{
    TFixtureDb db = Bank(12);
    std::u16string longQuestion;
    for (int i = 0; i < 80; ++i) // far more than three lines in any font
        longQuestion += u"parola" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" ";
    db.Questions[0].Question = longQuestion;
    t.Open(db);
    DlgSetup->ComboBoxTopicId->setCurrentIndex(1);
    m.NewQuiz->trigger();

    // A text longer than its box scrolls, and the keys that scroll it on the focused card leave the
    // quiz where it is; the question below it fits its box.
    auto* pLong = Card(0)->MemoQuestion;
    const QString whole = QString::fromStdU16String(longQuestion);
    EXPECT_EQ(pLong->toPlainText().toStdString(), whole.toStdString());
    ASSERT_TRUE(pLong->verticalScrollBar()->isVisible());
    EXPECT_FALSE(Card(1)->MemoQuestion->verticalScrollBar()->isVisible());
    Card(0)->setFocus();
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_GT(pLong->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Card(0)->Record()->nNumber, 1);
    EXPECT_TRUE(Card(0)->hasFocus());

    // Ticks of disabled boxes, on the red card after scoring, as dark as those of enabled ones.
    Press(Qt::Key_2);
    ASSERT_TRUE(Card(0)->CheckBox2->isChecked());
    const int nEnabledInk = DarkPixels(Card(0)->CheckBox2->grab().toImage(), 60);
    m.QuizShowResults->trigger();
    ASSERT_FALSE(Card(0)->CheckBox2->isEnabled());
    const int nDisabledInk = DarkPixels(Card(0)->CheckBox2->grab().toImage(), 60);
    EXPECT_GT(nEnabledInk, 0);
    EXPECT_GE(nDisabledInk, nEnabledInk * 9 / 10);

    // Bold texts draw clearly bolder than regular ones, on a scaled screen too.
    for (qreal ratio : {1.0, 2.0})
    {
        int ink[2] = {};
        for (bool bBold : {false, true})
        {
            QImage image(QSize(300, 40) * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(AppFontPt(10, bBold));
            painter.setPen(Qt::black);
            painter.drawText(4, 28, QStringLiteral("Q 007 Risposta esatta"));
            painter.end();
            ink[bBold] = DarkPixels(image, 128);
        }
        EXPECT_GT(ink[1] * 100, ink[0] * 135) << "scale " << ratio;
    }
}

TEST_F(AccessibleQuiz, PictureZoomsFromTheKeyboardCentredAndSmooth)
{
    t.Open(Bank(12, {0}));
    DlgSetup->ComboBoxTopicId->setCurrentIndex(1);
    m.NewQuiz->trigger();
    ASSERT_TRUE(Card(0)->HasPicture());
    EXPECT_FALSE(Card(1)->HasPicture());

    Card(1)->setFocus();
    Press(TFormDBRecord::ZOOMKEY); // no picture, nothing to show
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    auto zoom = [&] { return Card(0)->findChild<TPictureZoom*>(); };
    auto gone = [&]
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return zoom() == nullptr;
    };
    Card(0)->setFocus();
    Press(TFormDBRecord::ZOOMKEY);
    ASSERT_NE(zoom(), nullptr);
    const QPixmap picture = zoom()->pixmap();
    EXPECT_GT(picture.width(), 64); // enlarged
    EXPECT_LE((zoom()->geometry().center() - m.frameGeometry().center()).manhattanLength(), 2);
    // Smooth: the enlarged picture blends neighbouring pixels instead of repeating them in blocks.
    const QImage image = picture.toImage();
    int nBlends = 0;
    for (int x = 1; x < image.width(); ++x)
        nBlends += image.pixel(x, image.height() / 2) != image.pixel(x - 1, image.height() / 2) ? 1 : 0;
    EXPECT_GT(nBlends, image.width() / 3);
    QTest::keyClick(zoom(), static_cast<Qt::Key>(TFormDBRecord::ZOOMKEY)); // the same key closes it
    EXPECT_TRUE(gone());

    // The card's context menu offers it too; Esc and a click close it.
    QTimer::singleShot(0,
                       [&]
                       {
                           QMenu* pMenu = Card(0)->findChild<QMenu*>(QStringLiteral("CardMenu"));
                           ASSERT_NE(pMenu, nullptr);
                           QAction* pZoom = pMenu->findChild<QAction*>(QStringLiteral("CardZoom"));
                           ASSERT_NE(pZoom, nullptr);
                           EXPECT_TRUE(pZoom->isEnabled());
                           pZoom->trigger();
                           pMenu->close();
                       });
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), Card(0)->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(Card(0), &menuKey);
    ASSERT_NE(zoom(), nullptr);
    QTest::keyClick(zoom(), Qt::Key_Escape);
    EXPECT_TRUE(gone());
    QTest::keyClick(Card(0), static_cast<Qt::Key>(TFormDBRecord::ZOOMKEY));
    ASSERT_NE(zoom(), nullptr);
    QTest::mouseClick(zoom(), Qt::LeftButton);
    EXPECT_TRUE(gone());
}

TEST_F(AccessibleQuiz, HelpIsAtHand)
{
    // Without a database the start screen says what to do and where the sample bank is, and the
    // keyboard starts on the open button.
    EXPECT_EQ(QApplication::focusWidget(), m.SpeedButtonOpenDB);
    EXPECT_TRUE(m.LabelHint->isVisible());
    EXPECT_TRUE(m.LabelHint->text().contains(QStringLiteral("Ctrl+O")));
    // The sample bank is named where the program finds it, and only there.
    const QString sample = TFormMain::SampleFolder();
    EXPECT_EQ(m.LabelHint->text().contains(QStringLiteral("sample.db")), !sample.isEmpty());
    EXPECT_TRUE(m.LabelHint->text().contains(QDir::toNativeSeparators(sample)));
    EXPECT_EQ(AccessibleText(m.LabelHint), m.LabelHint->text());
    t.Open(Bank(12));
    EXPECT_FALSE(m.LabelHint->isVisible());
    TFixtureDb bad = Bank(3);
    bad.Signature = u"Some other file";
    t.Open(bad, QStringLiteral("bad.db"));
    EXPECT_TRUE(m.LabelHint->isVisible());

    // The guide, from the program's resources, covers what a new candidate needs.
    Press(Qt::Key_F1);
    TFormHelp* pHelp = m.findChild<TFormHelp*>();
    ASSERT_NE(pHelp, nullptr);
    EXPECT_TRUE(pHelp->isVisible());
    const QString guide = pHelp->Browser->toPlainText();
    for (const char* szTopic : {"Fare un quiz", "Le impostazioni", "simulazione d'esame", "lista degli errori",
                                "file degli indici", "I tasti"})
        EXPECT_TRUE(guide.contains(QString::fromUtf8(szTopic), Qt::CaseInsensitive)) << szTopic;
    // Its keys are those of the menus.
    for (const QAction* pAction : {m.FileOpenDatabase, m.SettingsSetup, m.QuizShowResults, m.HelpGuide})
        EXPECT_TRUE(guide.contains(pAction->shortcut().toString(QKeySequence::NativeText)))
            << pAction->objectName().toStdString();
    EXPECT_FALSE(guide.contains(QLatin1Char('{')));
}

TEST_F(AccessibleQuiz, SaveAndIndexDialogsStartInTheFolderLastUsedElseHome)
{
    // Opened as from the command line: no dialog has chosen a folder yet.
    const QString bank = t.PathOf(QStringLiteral("bank.db"));
    Bank(12).Write(bank.toStdString());
    ASSERT_TRUE(m.OpenDatabaseFile(std::filesystem::path(QFile::encodeName(bank).toStdString())));
    m.QuizShowResults->trigger();
    t.Files.Names.push_back(std::nullopt);
    m.FileSaveErrorList->trigger(); // cancelled: remembers nothing
    EXPECT_EQ(t.Files.Requests.back().InitialDir, QDir::homePath());
    DlgSetup->SpeedButtonFileOpenClick();
    EXPECT_EQ(t.Files.Requests.back().InitialDir, QDir::homePath());

    const QString saved = t.PathOf(QStringLiteral("lista/errori.txt"));
    ASSERT_TRUE(QDir().mkpath(t.PathOf(QStringLiteral("lista"))));
    t.Files.Names.push_back(saved);
    m.FileSaveErrorList->trigger();
    DlgSetup->SpeedButtonFileOpenClick();
    EXPECT_EQ(t.Files.Requests.back().InitialDir, t.PathOf(QStringLiteral("lista")));
    // The database dialog keeps its own folder.
    EXPECT_NE(m.OpenDBDialog.InitialDir, t.PathOf(QStringLiteral("lista")));
}
