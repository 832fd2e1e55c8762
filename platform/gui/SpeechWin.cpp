// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's engine on Windows, where espeak-ng is not built: nothing is read aloud, and the
// reader says so once, as on a Linux machine without the voice.
#include "Speech.h"

namespace
{

class TNoVoice : public TSpeechEngine
{
public:
    bool Speak(const QString& /*Text*/) override { return false; }
    void Stop() override {}
    bool IsSpeaking() const override { return false; }
    void SetRate(TSpeechRate /*Rate*/) override {}
    QString Unavailable() const override
    {
        return QStringLiteral("Non posso leggere ad alta voce: questa versione per Windows non ha una voce.");
    }
};

TSpeechEngine* s_pInstalled = nullptr;

} // namespace

TSpeechEngine& Speech()
{
    if (s_pInstalled != nullptr)
        return *s_pInstalled;
    static TNoVoice s_BuiltIn;
    return s_BuiltIn;
}

void SetSpeechEngine(TSpeechEngine* pEngine)
{
    s_pInstalled = pEngine;
}
