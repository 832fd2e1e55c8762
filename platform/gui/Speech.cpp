// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Speech.h"

#include "EspeakSpeech.h"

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
    static const std::unique_ptr<TEspeakSpeech> s_pBuiltIn = std::make_unique<TEspeakSpeech>();
    return *s_pBuiltIn;
}

void SetSpeechEngine(TSpeechEngine* pEngine)
{
    s_pInstalled = pEngine;
}
