// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TAnswerClickedEvent.h"

#include "TFormMain.h"
#include "bank/commdefs.h"

#include <QCoreApplication>

// Carries a card and its record to FormMain as a Qt event whose type number comes from
// WM_ANSWERCLICKED.
TAnswerClickedEvent::TAnswerClickedEvent(TFormDBRecord* pCard_, TXDBRecord* pItem_)
    : QEvent(EventType()), pCard(pCard_), pItem(pItem_)
{
}

QEvent::Type TAnswerClickedEvent::EventType()
{
    static_assert(WM_ANSWERCLICKED > QEvent::User && WM_ANSWERCLICKED < QEvent::MaxUser);
    return static_cast<QEvent::Type>(WM_ANSWERCLICKED);
}

void TAnswerClickedEvent::Send(TFormDBRecord* pCard, TXDBRecord* pItem)
{
    // A stack object is enough: sendEvent returns after the handling and never takes ownership.
    TAnswerClickedEvent message(pCard, pItem);
    QCoreApplication::sendEvent(FormMain, &message);
}
