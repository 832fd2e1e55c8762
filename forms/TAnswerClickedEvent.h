// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QEvent>

class TFormDBRecord;
class TFormMain;
struct TXDBRecord;

/// The main window, which receives every card's answer event; set once, by whoever creates it.
extern TFormMain* FormMain;

/// The window message a card sends, synchronously, after an answer-box click.
/// Kept apart from the main window's header so that a card needs nothing of the window that holds it.
class TAnswerClickedEvent : public QEvent
{
public:
    TAnswerClickedEvent(TFormDBRecord* pCard, TXDBRecord* pItem);
    static QEvent::Type EventType();
    /// Sends the event to FormMain and returns when the main window has handled it.
    static void Send(TFormDBRecord* pCard, TXDBRecord* pItem);

    TFormDBRecord* pCard;
    TXDBRecord* pItem;
};
