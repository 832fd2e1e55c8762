// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Speech.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The built-in voice: espeak-ng's Italian voice synthesises on a thread of its own, and SDL2 plays
/// the samples on an audio device of its own, beside the one the program's sounds use, so that
/// neither has to reopen the other's device in its own format. The voice data and the device are
/// opened on first use. espeak-ng keeps its state in globals: make one engine at a time.
/// Finished comes from the audio device's thread.
class TEspeakSpeech : public TSpeechEngine
{
public:
    /// DataPath names espeak-ng's data folder (in the ANSI code page on Windows); empty means the
    /// system's.
    explicit TEspeakSpeech(std::string DataPath = {});
    ~TEspeakSpeech() override;
    TEspeakSpeech(const TEspeakSpeech&) = delete;
    TEspeakSpeech& operator=(const TEspeakSpeech&) = delete;

    bool Speak(const QString& Text) override;
    void Stop() override;
    bool IsSpeaking() const override;
    void SetRate(TSpeechRate Rate) override;
    QString Unavailable() const override;

private:
    friend class TEspeakProbe;
    class TImpl;
    std::unique_ptr<TImpl> m_pImpl;
};

/// What the tests and the benchmarks measure of the voice, which the program never needs: kept
/// out of the engine's interface.
class TEspeakProbe
{
public:
    explicit TEspeakProbe(TEspeakSpeech& Engine) : m_Engine(Engine) {}

    /// Synthesises Text at the present rate into memory instead of playing it: mono 16-bit samples
    /// at SampleRate(). nullopt, with the reason in Unavailable(), without the voice data. Waits
    /// for a synthesis that is running to end.
    std::optional<std::vector<std::int16_t>> Synthesize(const QString& Text);
    /// Samples per second of the voice; 0 before the voice has been opened.
    int SampleRate() const;
    /// The samples handed to the audio device since it was opened.
    std::uint64_t SamplesPlayed() const;
    /// When the audio device took the first sample of the text spoken last; nullopt until it has.
    std::optional<std::chrono::steady_clock::time_point> FirstSampleTime() const;
    /// The sound the device has already taken when Stop comes, which still plays, in milliseconds.
    int DeviceBufferMs() const;

private:
    TEspeakSpeech& m_Engine;
};
