// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/commdefs.h"
#include "platform/gui/Speech.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <vector>

class QWidget;
class TFormDBRecord;
class TStatusNotice;

/// Reads question cards aloud through the program's speech engine, one after another. The card
/// being read is marked by its frame and holds the keyboard focus. Nothing is read while the
/// window is hidden or minimised. The engine says when a card's text has been read.
class TQuizReader : public QObject
{
    Q_OBJECT

public:
    /// pWindow is the window whose cards are read.
    explicit TQuizReader(QWidget* pWindow);
    ~TQuizReader() override;

    /// Where the reader says why it cannot read: a notice, never a box, which would stop the quiz.
    void SetNotice(TStatusNotice* pNotice);
    /// Reads Cards in order, each with its verdict and right answers when bScored; whatever was
    /// being read stops first. Cards without an item are skipped. The first time the engine cannot
    /// read, the notice says why; after that the commands do nothing.
    void Read(const std::vector<TFormDBRecord*>& Cards, bool bScored, TSpeechRate Rate);
    /// Stops reading at once and takes the mark off the card.
    void Stop();
    /// True from Read until the last card has been read, or Stop.
    bool IsReading() const;
    /// The card being read, or null.
    TFormDBRecord* Card() const;
    /// What a card says: "Domanda 7." and the question, then "Risposta 1:" and its text for each
    /// answer it shows; once corrected, the verdict and the right answers too, then the
    /// Explanation the card offers ("Perché: ...").
    static QString CardText(const TXDBRecord& Item, bool bScored, const QString& Explanation = QString());

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ReadNext();
    void SpeechFinished();
    bool WindowShown() const;
    void Unmark();

    QWidget* m_pWindow = nullptr;
    std::deque<QPointer<TFormDBRecord>> m_Queue;
    QPointer<TFormDBRecord> m_pCard;
    QPointer<TStatusNotice> m_pNotice;
    bool m_bReading = false;
    bool m_bScored = false;
    bool m_bToldUnavailable = false;
};
