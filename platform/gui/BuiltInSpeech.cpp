// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// On Linux the voice data is the system's (the espeak-ng-data package).
#include "BuiltInSpeech.h"

#include "EspeakSpeech.h"

std::unique_ptr<TSpeechEngine> MakeBuiltInSpeech()
{
    return std::make_unique<TEspeakSpeech>();
}
