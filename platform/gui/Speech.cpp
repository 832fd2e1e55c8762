// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Speech.h"

#include "BuiltInSpeech.h"

#include <memory>

namespace
{

TSpeechEngine* s_pInstalled = nullptr;

} // namespace

TSpeechEngine& Speech()
{
    if (s_pInstalled != nullptr)
        return *s_pInstalled;
    // Made only when something is first read: a session that never reads starts no voice.
    static const std::unique_ptr<TSpeechEngine> s_pBuiltIn = MakeBuiltInSpeech();
    return *s_pBuiltIn;
}

QString MissingVoiceData(bool bBesideProgram)
{
    return bBesideProgram ? QStringLiteral("Non posso leggere ad alta voce: mancano i dati della voce italiana "
                                           "(la cartella espeak-ng-data accanto al programma).")
                          : QStringLiteral("Non posso leggere ad alta voce: mancano i dati della voce italiana "
                                           "(il pacchetto espeak-ng-data).");
}

void SetSpeechEngine(TSpeechEngine* pEngine)
{
    s_pInstalled = pEngine;
}
