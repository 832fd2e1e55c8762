// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The question card's texts: a statement of any length shown whole, within the card's own size and
// place, and every text of the card readable against its background in every state of the card.
#include "bank/commdefs.h"
#include "forms/TFormDBRecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace
{

// One long run of Italian-like words made from our own syllables, the same at every run; a
// statement of length n is its first n characters, so that a longer one always holds a shorter one.
std::u16string ItalianLikeWords(std::size_t nLength)
{
    static const char16_t* const SYLLABLES[] = {u"ca",  u"ve",  u"ri",  u"lo",  u"tu",  u"sta", u"men",
                                                u"gno", u"per", u"chi", u"zio", u"de",  u"là",  u"sù",
                                                u"bre", u"fal", u"to",  u"ne",  u"ghe", u"sco", u"è"};
    constexpr std::size_t COUNT = sizeof(SYLLABLES) / sizeof(SYLLABLES[0]);
    std::u16string text;
    unsigned nSeed = 12345;
    auto next = [&nSeed](unsigned nBound)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 16) % nBound;
    };
    while (text.size() < nLength)
    {
        if (!text.empty())
            text += next(9) == 0 ? u", " : u" ";
        const unsigned nSyllables = 1 + next(5);
        for (unsigned i = 0; i < nSyllables; ++i)
            text += SYLLABLES[next(COUNT)];
    }
    return text.substr(0, nLength);
}

// A record in memory and its quiz item; the card only points at them.
struct TCardItem
{
    std::unique_ptr<TDBRecord> pRecord = std::make_unique<TDBRecord>();
    TXDBRecord Item;

    TCardItem(const std::u16string& Question, std::initializer_list<std::u16string> Answers)
    {
        pRecord->nId = 4321;
        pRecord->nTopicId = 1;
        std::copy(Question.begin(), Question.end(), pRecord->wszQuestion);
        int k = 0;
        for (const std::u16string& answer : Answers)
            std::copy(answer.begin(), answer.end(), pRecord->wszAnswer[k++]);
        pRecord->bCorrect[0] = 1;
        Item.pDBRecord = pRecord.get();
        Item.nNumber = 7;
    }
};

// Where the card stands, and what reaches it when the card passes a key on.
class TPanel : public QWidget
{
public:
    std::vector<int> Keys;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        if (pEvent->key() != Qt::Key_Shift)
            Keys.push_back(pEvent->key());
    }
};

const QRect CARDPLACE(0, 0, 850, 270);

QString Trace(const QTextEdit* pMemo, std::size_t nLength)
{
    return pMemo->objectName() + QStringLiteral(" at %1 characters").arg(nLength);
}

// The box shows its text whole, or the text scrolls and its bar reaches the end; nothing sticks out sideways.
void ExpectWholeOrScrolling(const QTextEdit* pMemo, std::size_t nLength)
{
    SCOPED_TRACE(Trace(pMemo, nLength).toStdString());
    const qreal rText = pMemo->document()->size().height();
    const int nShown = pMemo->viewport()->height();
    const QScrollBar* pBar = pMemo->verticalScrollBar();
    EXPECT_LE(pMemo->document()->idealWidth(), pMemo->viewport()->width() + 0.5);
    if (pBar->isVisible())
    {
        EXPECT_TRUE(pBar->isEnabled());
        EXPECT_GT(pBar->maximum(), 0);
        EXPECT_GE(pBar->maximum() + nShown, rText - 0.5);
    }
    else
        EXPECT_LE(rText, nShown + 0.5);
    // Small type is a step down, never a squint.
    EXPECT_GE(pMemo->font().pointSize(), 8);
}

class CardText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Panel.resize(900, 300);
        m_pCard = new TFormDBRecord(&m_Panel);
        m_pCard->setGeometry(CARDPLACE);
        m_pCard->show();
        m_Panel.show();
    }

    TFormDBRecord& Card() { return *m_pCard; }

    // The text boxes and answer boxes stay inside the card, none over another, each answer box
    // beside its text; the boxes keep their left edge and width.
    void ExpectCardInShape(std::size_t nLength)
    {
        SCOPED_TRACE(nLength);
        EXPECT_EQ(Card().geometry(), CARDPLACE);
        const QTextEdit* memos[] = {Card().MemoQuestion, Card().MemoAnswer1, Card().MemoAnswer2, Card().MemoAnswer3};
        const QCheckBox* boxes[] = {Card().CheckBox1, Card().CheckBox2, Card().CheckBox3};
        std::vector<QRect> taken;
        for (int k = 0; k < 4; ++k)
        {
            if (memos[k]->isHidden())
                continue;
            const QRect place = memos[k]->geometry();
            EXPECT_EQ(place.left(), 97);
            EXPECT_EQ(place.width(), 520);
            taken.push_back(place);
            if (k > 0)
            {
                const QRect box = boxes[k - 1]->geometry();
                EXPECT_FALSE(boxes[k - 1]->isHidden());
                EXPECT_TRUE(place.top() <= box.center().y() && box.center().y() <= place.bottom())
                    << memos[k]->objectName().toStdString();
                taken.push_back(box);
            }
        }
        for (std::size_t i = 0; i < taken.size(); ++i)
        {
            EXPECT_TRUE(Card().rect().contains(taken[i]));
            for (std::size_t j = i + 1; j < taken.size(); ++j)
                EXPECT_FALSE(taken[i].intersects(taken[j])) << i << " over " << j;
        }
    }

    TPanel m_Panel;
    TFormDBRecord* m_pCard = nullptr;
};

// Every length up to the field's 1,024 characters: as a true/false statement, as the three
// statements of a groups card, and as the question of a card with three answers.
TEST_F(CardText, EveryLengthShowsWhole)
{
    const std::u16string words = ItalianLikeWords(DBTEXTLENGTH);
    enum class TLayout
    {
        TrueFalse,
        Groups,
        Question
    };
    for (TLayout layout : {TLayout::TrueFalse, TLayout::Groups, TLayout::Question})
    {
        SCOPED_TRACE(static_cast<int>(layout));
        QTextEdit* pLong = layout == TLayout::Groups ? Card().MemoAnswer1 : Card().MemoQuestion;
        int nLastSize = 99;
        bool bScrolled = false;
        for (std::size_t n = 1; n <= static_cast<std::size_t>(DBTEXTLENGTH); ++n)
        {
            const std::u16string text = words.substr(0, n);
            // Each of a group's three statements: the whole text, its start, its end.
            TCardItem item =
                layout == TLayout::TrueFalse ? TCardItem(text, {u"Vero", u"Falso"})
                : layout == TLayout::Groups
                    ? TCardItem(u"Quali affermazioni sono vere?", {text, text.substr(0, n / 2 + 1), text.substr(n / 2)})
                    : TCardItem(text, {u"sì", u"no", u"forse"});
            Card().ClearRecord();
            Card().SetRecord(&item.Item);
            ExpectCardInShape(n);
            EXPECT_EQ(pLong->toPlainText().toStdU16String(), text);
            for (const QTextEdit* pMemo :
                 {Card().MemoQuestion, Card().MemoAnswer1, Card().MemoAnswer2, Card().MemoAnswer3})
                if (!pMemo->isHidden())
                    ExpectWholeOrScrolling(pMemo, n);
            // A longer text never takes larger type, nor stops scrolling once it scrolled.
            const int nSize = pLong->font().pointSize();
            const bool bScrolls = pLong->verticalScrollBar()->isVisible();
            EXPECT_LE(nSize, nLastSize) << n;
            EXPECT_TRUE(bScrolls || !bScrolled) << n;
            nLastSize = nSize;
            bScrolled = bScrolls;
            // A statement that fits stays as it always was; a true/false one takes the room of the
            // empty third slot before its type gets smaller.
            if (n <= 100)
            {
                EXPECT_EQ(pLong->font().pointSize(), 10) << n;
                EXPECT_EQ(pLong->height(), 62) << n;
            }
            if (layout == TLayout::TrueFalse && nSize < 10)
            {
                EXPECT_GT(pLong->height(), 62 * 2) << n;
            }
            // Screen readers still get the whole text.
            const QString whole = QString::fromStdU16String(text);
            if (layout == TLayout::Groups)
                EXPECT_TRUE(Card().AccessibleAnswers().contains(whole)) << n;
            else
                EXPECT_TRUE(Card().AccessibleName().endsWith(whole)) << n;
            if (::testing::Test::HasFailure())
                return;
        }
        // The field's longest statement at least does not fit whole: the case is really tried.
        EXPECT_TRUE(bScrolled || nLastSize < 10);
    }
}

// A text that scrolls is read on by keys too: Shift+Down and Shift+Up on the card move it, and
// reach both ends; with nothing to scroll those keys go on to the window as before.
TEST_F(CardText, LongTextScrollsByKeys)
{
    TCardItem longItem(ItalianLikeWords(DBTEXTLENGTH), {u"sì", u"no", u"forse"});
    TCardItem shortItem(u"Il segnale vale solo di notte", {u"Vero", u"Falso"});
    // Cards are bound out of sight too, and shown afterwards.
    for (TCardItem* pItem : {&longItem, &shortItem, &longItem})
    {
        Card().hide();
        Card().ClearRecord();
        Card().SetRecord(&pItem->Item);
        Card().show();
        EXPECT_EQ(Card().MemoQuestion->verticalScrollBar()->isVisible(), pItem == &longItem);
        ExpectWholeOrScrolling(Card().MemoQuestion, pItem->Item.pDBRecord->wszQuestion[1000] ? 1024 : 29);
    }
    const QScrollBar* pBar = Card().MemoQuestion->verticalScrollBar();
    ASSERT_TRUE(pBar->isVisible());
    ASSERT_EQ(pBar->value(), 0);
    int nPresses = 0;
    while (pBar->value() < pBar->maximum() && nPresses < 50)
    {
        const int nBefore = pBar->value();
        QTest::keyClick(&Card(), Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_GT(pBar->value(), nBefore);
        ++nPresses;
    }
    EXPECT_EQ(pBar->value(), pBar->maximum());
    EXPECT_LE(nPresses, 10);
    for (int i = 0; i < nPresses; ++i)
        QTest::keyClick(&Card(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(pBar->value(), 0);
    EXPECT_TRUE(m_Panel.Keys.empty());
    // Bound again, the text starts from its top.
    QTest::keyClick(&Card(), Qt::Key_Down, Qt::ShiftModifier);
    Card().ClearRecord();
    Card().SetRecord(&longItem.Item);
    EXPECT_EQ(pBar->value(), 0);

    Card().ClearRecord();
    Card().SetRecord(&shortItem.Item);
    QTest::keyClick(&Card(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(m_Panel.Keys, std::vector<int>{Qt::Key_Down});
}

// WCAG's contrast ratio, computed here from the colours themselves.
double Contrast(const QColor& A, const QColor& B)
{
    auto luminance = [](const QColor& C)
    {
        auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(C.redF()) + 0.7152 * linear(C.greenF()) + 0.0722 * linear(C.blueF());
    };
    const double a = luminance(A), b = luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The systems' colours a card meets: the platform's own, a light desktop whose texts are dark grey
// rather than black, and a dark desktop.
QPalette Desktop(int nKind)
{
    QPalette pal = QApplication::palette();
    if (nKind == 1)
    {
        pal.setColor(QPalette::Window, QColor(0xf6, 0xf5, 0xf4));
        pal.setColor(QPalette::Button, QColor(0xf6, 0xf5, 0xf4));
        pal.setColor(QPalette::WindowText, QColor(0x2e, 0x34, 0x36));
        pal.setColor(QPalette::ButtonText, QColor(0x2e, 0x34, 0x36));
        pal.setColor(QPalette::Text, QColor(0x2e, 0x34, 0x36));
        pal.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xff));
        pal.setColor(QPalette::ToolTipText, QColor(0x2e, 0x34, 0x36));
        pal.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    }
    else if (nKind == 2)
    {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
            pal.setColor(role, QColor(0x35, 0x35, 0x35));
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::ToolTipBase})
            pal.setColor(role, QColor(0x2a, 0x2a, 0x2a));
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            pal.setColor(role, QColor(0xee, 0xee, 0xee));
        pal.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    }
    return pal;
}

// The colour most drawn in the rows of the card's top edge that differs from its background: the frame.
QColor FrameColor(const QImage& Shown, const QColor& Background, int nRows)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < nRows; ++y)
        for (int x = 10; x < 300; ++x)
            if (QColor(Shown.pixel(x, y)) != Background)
                ++counts[Shown.pixel(x, y) | 0xff000000u];
    if (counts.empty())
        return Background;
    return QColor(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// Every text of the card against what it stands on, in every state of the card, on every desktop;
// the focus and reading frames against the card.
TEST(CardColours, EveryTextReadsInEveryState)
{
    const QPalette original = QApplication::palette();
    for (int nDesktop = 0; nDesktop < 3; ++nDesktop)
    {
        SCOPED_TRACE(nDesktop);
        QApplication::setPalette(Desktop(nDesktop));
        TPanel panel;
        panel.resize(900, 300);
        auto* pCard = new TFormDBRecord(&panel);
        pCard->setGeometry(CARDPLACE);
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

        enum class TState
        {
            Empty,
            Unanswered,
            Answered,
            Right,
            Wrong,
            NotAnsweredScored
        };
        const TCardItem item(u"Il segnale raffigurato vale anche per i ciclisti", {u"sempre", u"mai", u"di notte"});
        for (TState state : {TState::Empty, TState::Unanswered, TState::Answered, TState::Right, TState::Wrong,
                             TState::NotAnsweredScored})
            for (int nShow = 0; nShow < 3; ++nShow) // plain, focused, being read
            {
                SCOPED_TRACE(static_cast<int>(state) * 10 + nShow);
                TXDBRecord bound = item.Item;
                bound.bAnswered = state == TState::Answered || state == TState::Right || state == TState::Wrong;
                bound.bAnswers[0] = state == TState::Right || state == TState::Answered;
                bound.bAnswers[1] = state == TState::Wrong;
                pCard->ClearRecord();
                if (state != TState::Empty)
                    pCard->SetRecord(&bound);
                if (state == TState::Right || state == TState::Wrong || state == TState::NotAnsweredScored)
                {
                    pCard->EnableAnswers(false);
                    pCard->MarkResult();
                }
                pCard->SetReading(nShow == 2);
                if (nShow == 1)
                    pCard->setFocus();
                else
                    panel.setFocus();
                ASSERT_EQ(pCard->hasFocus(), nShow == 1);

                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                {
                    const QColor card = pCard->palette().color(group, QPalette::Window);
                    for (const QLabel* pLabel : {pCard->LabelId, pCard->LabelOrgId, pCard->LabelVerdict})
                    {
                        if (!pLabel->isVisible())
                            continue;
                        EXPECT_GE(Contrast(pLabel->palette().color(group, pLabel->foregroundRole()), card), 4.5)
                            << pLabel->objectName().toStdString() << " on " << card.name().toStdString();
                    }
                    for (const QTextEdit* pMemo :
                         {pCard->MemoQuestion, pCard->MemoAnswer1, pCard->MemoAnswer2, pCard->MemoAnswer3})
                    {
                        const QColor text = pMemo->palette().color(group, QPalette::Text);
                        const QColor base = pMemo->palette().color(group, QPalette::Base);
                        EXPECT_GE(Contrast(text, base), 4.5)
                            << pMemo->objectName().toStdString() << " " << text.name().toStdString() << " on "
                            << base.name().toStdString();
                    }
                }
                // The frames as drawn: a mark beside the text needs 3:1.
                if (nShow > 0)
                {
                    const QImage shown = pCard->grab().toImage();
                    const QColor card = pCard->palette().color(QPalette::Active, QPalette::Window);
                    const QColor frame = FrameColor(shown, card, nShow == 1 ? 3 : 6);
                    EXPECT_GE(Contrast(frame, card), 3.0)
                        << frame.name().toStdString() << " on " << card.name().toStdString();
                }
            }
        delete pCard;
    }
    QApplication::setPalette(original);
}

} // namespace
