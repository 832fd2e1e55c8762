// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TQuizReader.h"

#include "TFormDBRecord.h"
#include "TFormUtils.h"
#include "TStatusNotice.h"

#include <QEvent>
#include <QWidget>

namespace
{

// A part ends in a stop, so that the voice pauses between the question and each answer.
QString Sentence(const QString& Text)
{
    static const QString ENDS = QStringLiteral(".?!:;\u2026");
    return Text.isEmpty() || ENDS.contains(Text.back()) ? Text : Text + QLatin1Char('.');
}

} // namespace

TQuizReader::TQuizReader(QWidget* pWindow) : QObject(pWindow), m_pWindow(pWindow)
{
    setObjectName(QStringLiteral("QuizReader"));
    // Hiding or minimising the window stops the reading.
    m_pWindow->installEventFilter(this);
}

TQuizReader::~TQuizReader()
{
    Stop();
}

QString TQuizReader::CardText(const TXDBRecord& Item, bool bScored, const QString& Explanation)
{
    const TQuestion r = Item.View();
    QStringList parts{QStringLiteral("Domanda %1.").arg(Item.nNumber)};
    const QString question = TFormUtils::ViewText(r.Question).simplified();
    if (!question.isEmpty())
        parts << Sentence(question);
    QStringList right;
    for (int k = 0; k < 3; ++k)
    {
        const QString answer = TFormUtils::ViewText(r.Answers[k]).simplified();
        if (answer.isEmpty())
            continue; // no box is shown for an empty slot
        parts << QStringLiteral("Risposta %1:").arg(k + 1) << Sentence(answer);
        if (r.bCorrect[k] != 0)
            right << QString::number(k + 1);
    }
    if (bScored)
    {
        parts << (!Item.bAnswered    ? QStringLiteral("Nessuna risposta data.")
                  : Item.IsCorrect() ? QStringLiteral("Risposta esatta.")
                                     : QStringLiteral("Risposta sbagliata."));
        if (right.isEmpty())
            parts << QStringLiteral("Nessuna delle risposte \u00E8 giusta.");
        else if (right.size() == 1)
            parts << QStringLiteral("La risposta giusta \u00E8 la %1.").arg(right.front());
        else
        {
            const QString last = right.takeLast();
            parts << QStringLiteral("Le risposte giuste sono la %1 e la %2.")
                         .arg(right.join(QStringLiteral(", la ")), last);
        }
        if (!Explanation.isEmpty())
            parts << Sentence(Explanation.simplified());
    }
    return parts.join(QLatin1Char(' '));
}

void TQuizReader::SetNotice(TStatusNotice* pNotice)
{
    m_pNotice = pNotice;
}

void TQuizReader::Read(const std::vector<TFormDBRecord*>& Cards, bool bScored, TSpeechRate Rate)
{
    Stop();
    if (!WindowShown())
        return;
    for (TFormDBRecord* pCard : Cards)
        if (pCard != nullptr && pCard->Record() != nullptr)
            m_Queue.emplace_back(pCard);
    if (m_Queue.empty())
        return;
    m_bScored = bScored;
    m_bReading = true;
    Speech().SetRate(Rate);
    ReadNext();
}

void TQuizReader::ReadNext()
{
    Unmark();
    while (!m_Queue.empty() && (m_Queue.front().isNull() || m_Queue.front()->Record() == nullptr))
        m_Queue.pop_front();
    if (m_Queue.empty())
    {
        Stop();
        return;
    }
    m_pCard = m_Queue.front();
    m_Queue.pop_front();
    // A card corrected at once is read with its verdict too, and with its explanation after it.
    const bool bCorrected = m_bScored || m_pCard->IsMarked();
    if (!Speech().Speak(CardText(*m_pCard->Record(), bCorrected, m_pCard->Notes->SpokenExplanation())))
    {
        const QString reason = Speech().Unavailable();
        Stop();
        // Said once: every later command would only repeat it.
        if (!m_bToldUnavailable)
        {
            m_bToldUnavailable = true;
            if (!m_pNotice.isNull())
                m_pNotice->Tell(reason.isEmpty() ? QStringLiteral("Non posso leggere ad alta voce.") : reason);
        }
        return;
    }
    // Queued: the engine may say so from its audio thread. Tests install engines of their own,
    // so the one connected is the one reading now.
    connect(&Speech(), &TSpeechEngine::Finished, this, &TQuizReader::SpeechFinished,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    m_pCard->SetReading(true);
    // The keyboard follows the voice, so that a key acts on the card being heard.
    if (m_pCard->focusPolicy() != Qt::NoFocus && !m_pCard->hasFocus())
        m_pCard->setFocus(Qt::OtherFocusReason);
}

void TQuizReader::SpeechFinished()
{
    // A text that ended just before a newer one began is not the newer one's end.
    if (m_bReading && !Speech().IsSpeaking())
        ReadNext();
}

bool TQuizReader::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pWindow && m_bReading &&
        (pEvent->type() == QEvent::Hide || (pEvent->type() == QEvent::WindowStateChange && !WindowShown())))
        Stop();
    return QObject::eventFilter(pWatched, pEvent);
}

void TQuizReader::Stop()
{
    m_Queue.clear();
    Unmark();
    // Only an engine that was asked to read is told to stop: one that never read is never made.
    if (m_bReading)
    {
        m_bReading = false;
        Speech().Stop();
    }
}

void TQuizReader::Unmark()
{
    if (!m_pCard.isNull())
        m_pCard->SetReading(false);
    m_pCard = nullptr;
}

bool TQuizReader::IsReading() const
{
    return m_bReading;
}

TFormDBRecord* TQuizReader::Card() const
{
    return m_pCard.data();
}

bool TQuizReader::WindowShown() const
{
    return m_pWindow->isVisible() && !m_pWindow->isMinimized();
}
