// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/gui/Speech.h"

#include <QString>
#include <vector>

/// A speech engine that records what it is asked to say and plays nothing: a text lasts until the
/// test calls Finish. Installed as the program's engine while it lives.
class TRecordingSpeech : public TSpeechEngine
{
public:
    TRecordingSpeech();
    ~TRecordingSpeech() override;
    TRecordingSpeech(const TRecordingSpeech&) = delete;
    TRecordingSpeech& operator=(const TRecordingSpeech&) = delete;

    bool Speak(const QString& Text) override;
    void Stop() override;
    bool IsSpeaking() const override { return m_bSpeaking; }
    void SetRate(TSpeechRate Rate) override { m_Rate = Rate; }
    QString Unavailable() const override { return Reason; }

    /// Ends the text being spoken, as its last sample would, and says so as the voice does.
    void Finish()
    {
        const bool bWasSpeaking = m_bSpeaking;
        m_bSpeaking = false;
        if (bWasSpeaking)
            Q_EMIT Finished();
    }

    std::vector<QString> Spoken;    // every text, in order
    std::vector<TSpeechRate> Rates; // the rate each was spoken at
    int nStops = 0;                 // Stop calls while a text was being spoken
    QString Reason;                 // set: the engine cannot read, and says this

private:
    bool m_bSpeaking = false;
    TSpeechRate m_Rate = TSpeechRate::Normal;
};
