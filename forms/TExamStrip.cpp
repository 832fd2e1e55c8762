// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TExamStrip.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Fonts.h"

#include <QKeyEvent>
#include <QToolButton>

namespace
{

// Shows the items of an exam as two rows of numbered boxes and reports the one chosen through
// ItemChosen. Show is the way in: it adds boxes when there are too few, hides the surplus, and
// calls Restyle for those whose look may have changed. The lists of boxes, states and guesses run
// in parallel, and Restyle records in the last two what it drew, which is what Show compares with
// next time. Choosing a box changes nothing in the strip itself: the current mark moves only with
// a later Show.
constexpr int GAP = 1;

/// A box: Enter and Return choose it as a click does, the arrows walk the strip as they would a
/// grid; every other key goes on to the window, so that paging keeps working from here.
class TStripBox : public QToolButton
{
public:
    // Boxes is the strip's own list, held by reference, so that a box made early also reaches
    // those added after it; nItem is this box's index there.
    TStripBox(QWidget* pParent, std::vector<QToolButton*>& Boxes, int nItem)
        : QToolButton(pParent), m_Boxes(Boxes), m_nItem(nItem)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        const int n = static_cast<int>(m_Boxes.size());
        int nTo = -1;
        switch (pEvent->key())
        {
        case Qt::Key_Return:
        case Qt::Key_Enter: click(); return;
        case Qt::Key_Left: nTo = m_nItem - 1; break;
        case Qt::Key_Right: nTo = m_nItem + 1; break;
        case Qt::Key_Up: nTo = m_nItem - TExamStrip::ROWBOXES; break;
        case Qt::Key_Down: nTo = m_nItem + TExamStrip::ROWBOXES; break;
        default: QToolButton::keyPressEvent(pEvent); return;
        }
        // From item 3, Down goes to 18, while Up gives -12 and leaves the focus where it is.
        // Hidden boxes are left over from a longer exam and are passed over too.
        if (nTo >= 0 && nTo < n && !m_Boxes[nTo]->isHidden())
            m_Boxes[nTo]->setFocus(Qt::TabFocusReason);
        // Accepted even when the focus did not move, so that an arrow at the edge does not go on
        // to the window.
        pEvent->accept();
    }

private:
    std::vector<QToolButton*>& m_Boxes;
    int m_nItem;
};

// Unanswered and Blank read the same in words; only their mark and colour tell them apart.
QString StateWords(TItemState State)
{
    switch (State)
    {
    case TItemState::Unanswered: return QStringLiteral("senza risposta");
    case TItemState::Answered: return QStringLiteral("risposta data");
    case TItemState::Right: return QStringLiteral("esatta");
    case TItemState::Wrong: return QStringLiteral("sbagliata");
    case TItemState::Blank: return QStringLiteral("senza risposta");
    }
    return {};
}

} // namespace

TExamStrip::TExamStrip(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("ExamStrip"));
    setAccessibleName(QStringLiteral("Affermazioni dell'esame"));
    setAccessibleDescription(QStringLiteral("Invio su un numero porta all'affermazione"));
    // 15 boxes of 26 with a gap of 1 make 404 by 53: the gap after the last box is taken off
    // again.
    resize(ROWBOXES * (BOXSIZE + GAP) - GAP, 2 * (BOXSIZE + GAP) - GAP);
    hide();
}

void TExamStrip::Show(const std::vector<TItemState>& States, int nCurrent, const std::vector<bool>& Guesses)
{
    const int n = static_cast<int>(States.size());
    // Boxes are only ever added, so an index stays with its box and the number captured for its
    // click stays right. The strip owns them as their Qt parent; the list merely points to them.
    while (static_cast<int>(m_Boxes.size()) < n)
    {
        const int nItem = static_cast<int>(m_Boxes.size());
        auto* pBox = new TStripBox(this, m_Boxes, nItem);
        pBox->setObjectName(QStringLiteral("ExamStripBox%1").arg(nItem + 1));
        pBox->setAccessibleName(QStringLiteral("Affermazione %1").arg(nItem + 1));
        pBox->setFont(AppFont(11, true));
        // Reached by Tab and by the arrows; a mouse click does not take the focus from where it
        // was.
        pBox->setFocusPolicy(Qt::TabFocus);
        // Item 17 lies in column 2 of the second row, at x 54 and y 27.
        pBox->setGeometry(nItem % ROWBOXES * (BOXSIZE + GAP), nItem / ROWBOXES % 2 * (BOXSIZE + GAP), BOXSIZE, BOXSIZE);
        connect(pBox, &QToolButton::clicked, this, [this, nItem] { emit ItemChosen(nItem); });
        m_Boxes.push_back(pBox);
        m_States.push_back(TItemState::Unanswered);
        m_Guesses.push_back(false);
        // Needed although the state is the starting one: the loop below skips a box whose state
        // has not changed, which would leave a new one without number or style.
        Restyle(nItem, TItemState::Unanswered, false, false);
    }
    // Remembered so that the box losing the mark is redrawn along with the one gaining it, even if
    // neither changed its state.
    const int nOldCurrent = m_nCurrent;
    if (nCurrent >= 0)
        m_nCurrent = nCurrent < n ? nCurrent : -1;
    // Drops a kept mark that no longer fits: with 20 marked before and only 10 states now, the
    // current item becomes -1.
    if (m_nCurrent >= n)
        m_nCurrent = -1;
    for (int i = 0; i < static_cast<int>(m_Boxes.size()); ++i)
    {
        m_Boxes[i]->setVisible(i < n);
        // Guesses may be empty or shorter than States; an item without an entry counts as not
        // guessed.
        const bool bGuessed = i < static_cast<int>(Guesses.size()) && Guesses[i];
        if (i < n && (States[i] != m_States[i] || bGuessed != m_Guesses[i] || i == m_nCurrent || i == nOldCurrent))
            Restyle(i, States[i], i == m_nCurrent, bGuessed);
    }
    show();
}

// Only Yes gives true; every other result of the box leaves the exam open.
bool TExamStrip::ConfirmHandIn(int nUnanswered)
{
    TMessageBoxRequest request;
    request.Title = QStringLiteral("Brivola :");
    request.Text = QStringLiteral("Consegnare l'esame? %1 %2 senza risposta.")
                       .arg(nUnanswered)
                       .arg(nUnanswered == 1 ? QStringLiteral("affermazione") : QStringLiteral("affermazioni"));
    request.Icon = TMsgIcon::Warning;
    request.Buttons = TMsgButtons::YesNo;
    request.bDefaultNo = true;
    return ShowMessageBox(request) == TMsgResult::Yes;
}

// Tests isHidden rather than isVisible, so that a box in use is found even while the strip or its
// window is not on screen.
QToolButton* TExamStrip::Box(int nItem) const
{
    return nItem >= 0 && nItem < static_cast<int>(m_Boxes.size()) && !m_Boxes[nItem]->isHidden() ? m_Boxes[nItem]
                                                                                                 : nullptr;
}

// Records the state first, then builds style, caption and words afresh and sets only those that
// differ, since a new style sheet makes Qt polish the widget again. nItem must be a valid index
// into all three lists.
void TExamStrip::Restyle(int nItem, TItemState State, bool bCurrent, bool bGuessed)
{
    m_States[nItem] = State;
    m_Guesses[nItem] = bGuessed;
    QToolButton* pBox = m_Boxes[nItem];
    // Each state by colour and by mark, so that none is told by colour alone: answered boxes are
    // filled, scored ones carry ✓ or ✗; the current one has a heavy frame. Every text keeps 4.5:1.
    QString background = QStringLiteral("#ffffff"), text = QStringLiteral("#000000");
    QString caption = QString::number(nItem + 1);
    switch (State)
    {
    case TItemState::Unanswered: break;
    case TItemState::Answered:
        background = QStringLiteral("#1f4e99");
        text = QStringLiteral("#ffffff");
        break;
    case TItemState::Right:
        background = QColor(clMoneyGreen).name();
        caption += QStringLiteral("\u2713");
        break;
    case TItemState::Wrong:
        background = QColor(clRed).name();
        caption += QStringLiteral("\u2717");
        break;
    case TItemState::Blank:
        // Grey as the card of a blank, with a dash: no answer, neither right nor wrong.
        background = QColor(clGray).name();
        caption += QStringLiteral("\u2013");
        break;
    }
    // Item 11, right and guessed, reads "12✓?", four characters, and takes the 9 pixel type; "9✓?"
    // has three and stays at 11.
    if (bGuessed)
        caption += QLatin1Char('?');
    // Three marks in one box need a smaller type.
    const int nPixels = caption.size() > 3 ? 9 : 11;
    // The current box: a heavy frame and its number underlined, which a dark fill cannot hide.
    const QString style = QStringLiteral("QToolButton { background: %1; color: %2; border: %3px solid #000000; "
                                         "padding: 0px; text-decoration: %4; font-size: %5px; } "
                                         "QToolButton:focus { border-style: dashed; }")
                              .arg(background, text)
                              .arg(bCurrent ? 3 : 1)
                              .arg(bCurrent ? QStringLiteral("underline") : QStringLiteral("none"))
                              .arg(nPixels);
    if (pBox->styleSheet() != style)
        pBox->setStyleSheet(style);
    if (pBox->text() != caption)
        pBox->setText(caption);
    const QString words = StateWords(State) + (bGuessed ? QStringLiteral(", tirata a indovinare") : QString()) +
                          (bCurrent ? QStringLiteral(", quella corrente") : QString());
    // The tooltip adds only the box's number, which never changes, so comparing the description is
    // enough for both.
    if (pBox->accessibleDescription() != words)
    {
        pBox->setAccessibleDescription(words);
        pBox->setToolTip(QStringLiteral("Affermazione %1: %2").arg(nItem + 1).arg(words));
    }
}
