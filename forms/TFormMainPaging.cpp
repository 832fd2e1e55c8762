// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's paging: the ten cards in the scroller, moving the quiz through them, and the
// keyboard focus among them.
#include "TFormMain.h"

#include "TDlgSetup.h"
#include "TExamStrip.h"
#include "TFormDBRecord.h"
#include "TReadingCommands.h"
#include "TStatusNotice.h"
#include "bank/TAnswerSheet.h"
#include "bank/TQuizRules.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/ExceptionGuard.h"

#include <QKeyEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

void TFormMain::CreateCards()
{
    for (int i = 0; i < DBRECORDSPERPAGE; ++i)
    {
        // Keys and wheel turns that a card does not use itself travel up to the main window, which pages.
        auto* pCard = new TFormDBRecord(PanelScroller);
        pCard->setObjectName(QStringLiteral("FormDBRecord%1").arg(i));
        pCard->hide();
        pCard->setGeometry(0, i * CARDSTEP + CARDTOP, CARDWIDTH, CARDHEIGHT);
        pCard->setFixedSize(CARDWIDTH, CARDHEIGHT);
        pCard->SetPictureCache(&m_Pictures);
        m_pPagedRecords.push_back(pCard);
    }
}

void TFormMain::ResetPaging()
{
    m_nFirstIndex = 0;
    ScrollBar->setValue(0);
    ScrollBar->setMinimum(0);
    ScrollBar->setMaximum(0);
}

void TFormMain::ClearCards()
{
    // A card let go of its item has nothing left to read.
    Reading->Stop();
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->ClearRecord();
}

void TFormMain::ShowCards(bool bVisible)
{
    for (TFormDBRecord* pCard : m_pPagedRecords)
        bVisible ? pCard->show() : HideCard(pCard);
}

void TFormMain::HideCard(TFormDBRecord* pCard)
{
    // A hidden card would hand its focus on to the next control in the window, the exit button
    // among them: it lets the focus go instead, and the move that follows places it.
    if (focusWidget() == pCard)
        pCard->clearFocus();
    pCard->hide();
}

void TFormMain::BindPage(int nIndex)
{
    BRIVO_ASSERT(nIndex >= 0);
    BRIVO_ASSERT(HasQuizItems());
    BRIVO_ASSERT(m_pPagedRecords.size() == DBRECORDSPERPAGE);
    BRIVO_ASSERT(DlgSetup);
    QString pictureErrors;
    for (int i = 0; i < TQuizRules::PageItemCount(nIndex, m_nRecords); ++i)
    {
        TFormDBRecord* pCard = m_pPagedRecords[i];
        TXDBRecord* pItem = m_pSelRecords[nIndex + i];
        pCard->SetQuizSize(static_cast<int>(m_pSelRecords.size()));
        try
        {
            pCard->SetRecord(pItem);
        }
        catch (const EInvalidGraphic& e)
        {
            // The card is bound all the same; a broken picture is reported once per quiz.
            if (m_ReportedPictures.insert(pItem->View().Picture.data()).second)
                pictureErrors +=
                    (pictureErrors.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromUtf8(e.what());
        }
        if (m_bResultsShown || (CorrectsInstantly() && pCard->IsAnswered()))
            pCard->MarkResult();
        pCard->setVisible(true);
    }
    // During today's exam no box may stand over the running clock: the notice says it instead.
    if (!pictureErrors.isEmpty() && m_Run.IsTodaysExam())
        StatusNotice->Tell(pictureErrors.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    else if (!pictureErrors.isEmpty())
        ShowException(EInvalidGraphic(pictureErrors.toStdString()));
}

void TFormMain::ShowPage()
{
    // The cards are about to show other questions: what was being read is no longer on them.
    Reading->Stop();
    // A card bound again at once keeps its texts until SetRecord replaces them, so that screen readers
    // hear only of the texts that change.
    const int nBound = TQuizRules::PageItemCount(m_nFirstIndex, m_nRecords);
    for (int i = 0; i < DBRECORDSPERPAGE; ++i)
        i < nBound ? m_pPagedRecords[i]->Unbind() : m_pPagedRecords[i]->ClearRecord();
    // Only the cards left without an item are hidden: a card shown again at once keeps its focus.
    BindPage(m_nFirstIndex);
    for (int i = nBound; i < DBRECORDSPERPAGE; ++i)
        HideCard(m_pPagedRecords[i]);
    ScrollBar->setValue(m_nFirstIndex);
}

void TFormMain::RefreshExamStrip()
{
    if (!m_Run.IsTodaysExam() || !HasQuizItems())
        ExamStrip->hide();
    else
        ExamStrip->Show(TAnswerSheet::States(m_pSelRecords, m_bResultsShown), FocusedItem());
}

bool TFormMain::HasQuizItems() const
{
    // Items exist only while their bank's records do: they are freed before the bank is cleared.
    return !m_pSelRecords.empty();
}

void TFormMain::MoveTo(int nIndex)
{
    MoveTo(nIndex, FocusedItem());
}

void TFormMain::MoveTo(int nIndex, int nFocusItem)
{
    // An empty quiz (nothing selected) has nothing to page: the move is harmless and does nothing.
    if (!HasQuizItems())
        return;
    const TFormDBRecord* pFocusedBefore = FocusedCard();
    const TXDBRecord* pItemBefore = pFocusedBefore ? pFocusedBefore->Record() : nullptr;
    m_nFirstIndex = TQuizRules::ClampFirstIndex(nIndex, m_nRecords);
    ShowPage();
    if (nFocusItem >= 0)
        FocusItem(nFocusItem);
    else
        UpdateCardFocusPolicy();
    // A card that keeps the focus but shows another question is read anew, its question first.
    TFormDBRecord* pFocused = FocusedCard();
    if (pFocused != nullptr && pFocused == pFocusedBefore && pFocused->Record() != pItemBefore)
        pFocused->Retell(pFocused->MemoQuestion);
    // The same card may hold the focus over another statement: no change of focus tells the strip.
    RefreshExamStrip();
    Reading->ReadOnArrival();
}

int TFormMain::CardsOnScreen() const
{
    // A scroller just shown gets its height from a pending layout: settle it first.
    PanelScrollClient->layout()->activate();
    int nCards = 0;
    while (nCards < DBRECORDSPERPAGE && nCards * CARDSTEP + CARDTOP + CARDHEIGHT <= PanelScroller->height())
        ++nCards;
    return nCards;
}

TFormDBRecord* TFormMain::FocusedCard() const
{
    const auto it = std::find(m_pPagedRecords.begin(), m_pPagedRecords.end(), focusWidget());
    return it != m_pPagedRecords.end() && (*it)->Record() != nullptr ? *it : nullptr;
}

int TFormMain::FocusedItem() const
{
    const TFormDBRecord* pCard = FocusedCard();
    if (pCard == nullptr)
        return -1;
    const auto it = std::find(m_pPagedRecords.begin(), m_pPagedRecords.end(), pCard);
    return m_nFirstIndex + static_cast<int>(it - m_pPagedRecords.begin());
}

void TFormMain::UpdateCardFocusPolicy()
{
    const int nOnScreen = CardsOnScreen();
    for (int i = 0; i < static_cast<int>(m_pPagedRecords.size()); ++i)
    {
        TFormDBRecord* pCard = m_pPagedRecords[i];
        pCard->setFocusPolicy(i < nOnScreen && pCard->Record() != nullptr ? Qt::StrongFocus : Qt::NoFocus);
        pCard->UpdateShowing();
    }
}

void TFormMain::FocusItem(int nItem)
{
    UpdateCardFocusPolicy();
    if (m_pPagedRecords.empty()) // a resize while the window is still being built
        return;
    const int nCard = nItem - m_nFirstIndex;
    TFormDBRecord* pTarget = m_pPagedRecords.front();
    if (nCard >= 0 && nCard < static_cast<int>(m_pPagedRecords.size()) &&
        m_pPagedRecords[nCard]->focusPolicy() != Qt::NoFocus)
        pTarget = m_pPagedRecords[nCard];
    if (pTarget->focusPolicy() != Qt::NoFocus)
        pTarget->setFocus(Qt::OtherFocusReason);
}

void TFormMain::ScrollUp()
{
    MoveTo(m_nFirstIndex - TQuizRules::LINESTEP);
}

void TFormMain::ScrollDown()
{
    MoveTo(m_nFirstIndex + TQuizRules::LINESTEP);
}

void TFormMain::PageUp()
{
    MoveTo(m_nFirstIndex - TQuizRules::PAGESTEP);
}

void TFormMain::PageDown()
{
    MoveTo(m_nFirstIndex + TQuizRules::PAGESTEP);
}

void TFormMain::FormMouseWheel(QWheelEvent* pEvent)
{
    pEvent->accept(); // no scrolling of Qt's own
    const int nDelta = pEvent->angleDelta().y();
    if (!HasQuizItems() || nDelta == 0)
        return;
    const bool bCtrl = pEvent->modifiers().testFlag(Qt::ControlModifier);
    if (nDelta < 0)
        bCtrl ? PageDown() : ScrollDown();
    else
        bCtrl ? PageUp() : ScrollUp();
}

void TFormMain::FormKeyDown(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape)
        Reading->Stop();
    if (!HasQuizItems())
        return;
    if (pEvent->key() == Qt::Key_PageUp)
        PageUp();
    else if (pEvent->key() == Qt::Key_PageDown)
        PageDown();
    else if (FocusedCard() != nullptr)
    {
        // On a card the arrows move by one question, Home and End to either end of the quiz.
        switch (pEvent->key())
        {
        case Qt::Key_Up: ScrollUp(); break;
        case Qt::Key_Down: ScrollDown(); break;
        case Qt::Key_Home: MoveTo(0, 0); break;
        case Qt::Key_End:
        {
            const TPageMove move = TQuizRules::EndMove(CardsOnScreen(), m_nRecords);
            MoveTo(move.nFirstIndex, move.nFocusItem);
            break;
        }
        default: break;
        }
    }
}

void TFormMain::ScrollBarScroll(int nScrollPos)
{
    if (!HasQuizItems())
        return;
    MoveTo(nScrollPos);
}

void TFormMain::keyPressEvent(QKeyEvent* pEvent)
{
    RunGuarded([&] { FormKeyDown(pEvent); });
    static constexpr int PAGINGKEYS[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up,
                                         Qt::Key_Down,   Qt::Key_Home,     Qt::Key_End};
    if (std::find(std::begin(PAGINGKEYS), std::end(PAGINGKEYS), pEvent->key()) == std::end(PAGINGKEYS))
        QMainWindow::keyPressEvent(pEvent);
}

void TFormMain::wheelEvent(QWheelEvent* pEvent)
{
    RunGuarded([&] { FormMouseWheel(pEvent); });
}

bool TFormMain::focusNextPrevChild(bool bNext)
{
    // Tab walks the cards on screen and, at the last one, brings the next question up; Shift+Tab
    // the other way. Past either end of the quiz the focus leaves the cards as usual.
    UpdateCardFocusPolicy();
    const int nItem = FocusedItem();
    if (nItem < 0 || !HasQuizItems())
        return QMainWindow::focusNextPrevChild(bNext);
    const std::optional<TPageMove> move = TQuizRules::TabMove(nItem, m_nFirstIndex, CardsOnScreen(), m_nRecords, bNext);
    if (!move)
        return QMainWindow::focusNextPrevChild(bNext);
    // Within the page only the focus moves: the cards keep their state and nothing is redrawn.
    if (move->nFirstIndex == m_nFirstIndex)
    {
        FocusItem(move->nFocusItem);
        Reading->ReadOnArrival();
    }
    else
        MoveTo(move->nFirstIndex, move->nFocusItem);
    return true;
}

void TFormMain::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    // A card that the new height cuts off hands the focus to one still on screen.
    const int nItem = FocusedItem();
    if (nItem >= 0)
        FocusItem(nItem);
    else
        UpdateCardFocusPolicy();
}
