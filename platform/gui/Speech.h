// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

/// How fast texts are read.
enum class TSpeechRate
{
    Slow,
    Normal,
    Fast
};

/// Reads texts aloud. The windows know only this interface, so that tests can record what would be
/// said and another platform can put its own voices behind it. Every operation is called from the
/// GUI thread and returns at once: an engine synthesises and plays elsewhere.
class TSpeechEngine : public QObject
{
    Q_OBJECT

public:
    ~TSpeechEngine() override = default;

    /// Starts reading Text aloud, in Italian; whatever was being read stops first. Returns false,
    /// with the reason in Unavailable(), when this machine cannot read aloud.
    virtual bool Speak(const QString& Text) = 0;
    /// Stops reading at once. Safe at any time, also when nothing is being read.
    virtual void Stop() = 0;
    /// True from Speak until the last sample of its text has been played, or until Stop.
    virtual bool IsSpeaking() const = 0;
    /// The speed of the texts spoken from now on.
    virtual void SetRate(TSpeechRate Rate) = 0;
    /// Why nothing can be read, in Italian, once Speak has failed; empty otherwise.
    virtual QString Unavailable() const = 0;

Q_SIGNALS:
    /// The text of the last Speak has been played to its end; not after Stop. May come from
    /// another thread: connect queued, and ask IsSpeaking() on arrival, as a newer Speak may have
    /// come in between.
    void Finished();
};

/// The program's engine: the one installed with SetSpeechEngine, else the system's built-in voice,
/// which is made on first use and lives until the program ends.
TSpeechEngine& Speech();

/// Makes pEngine the program's engine (tests install a recording one); nullptr brings back the
/// built-in voice. The caller keeps ownership and uninstalls it before destroying it.
void SetSpeechEngine(TSpeechEngine* pEngine);
