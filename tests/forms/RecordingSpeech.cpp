// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingSpeech.h"

// Installs itself as the program's engine and removes itself on destruction. While Reason is set
// Speak refuses and records nothing; Stop counts only when a text is being spoken.
TRecordingSpeech::TRecordingSpeech()
{
    SetSpeechEngine(this);
}

TRecordingSpeech::~TRecordingSpeech()
{
    SetSpeechEngine(nullptr);
}

bool TRecordingSpeech::Speak(const QString& Text)
{
    if (!Reason.isEmpty())
        return false;
    Spoken.push_back(Text);
    Rates.push_back(m_Rate);
    m_bSpeaking = true;
    return true;
}

void TRecordingSpeech::Stop()
{
    if (m_bSpeaking)
        ++nStops;
    m_bSpeaking = false;
}
