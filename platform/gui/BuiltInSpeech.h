// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Speech.h"

#include <QString>
#include <memory>

/// The system's own voice, which Speech() falls back on; each system has its own definition.
std::unique_ptr<TSpeechEngine> MakeBuiltInSpeech();

/// Why nothing can be read when the Italian voice's data is missing or unusable: the system's
/// package, or the folder that travels with the program.
QString MissingVoiceData(bool bBesideProgram);

/// An engine that reads nothing and gives Reason as the cause: a build, or a copy of the program,
/// that lacks the voice.
class TNoVoice : public TSpeechEngine
{
public:
    explicit TNoVoice(QString Reason) : m_Reason(std::move(Reason)) {}

    bool Speak(const QString& /*Text*/) override { return false; }
    void Stop() override {}
    bool IsSpeaking() const override { return false; }
    void SetRate(TSpeechRate /*Rate*/) override {}
    QString Unavailable() const override { return m_Reason; }

private:
    QString m_Reason;
};
