// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own voice through the real espeak-ng and SDL's dummy audio driver, which plays in
// real time without hardware. The Windows build runs it beside brivo.exe, with the data it carries.
#include "platform/gui/EspeakSpeech.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace
{

class TDummyAudio : public ::testing::Environment
{
public:
    void SetUp() override { qputenv("SDL_AUDIODRIVER", "dummy"); }
};
[[maybe_unused]] auto* const s_pDummyAudio = ::testing::AddGlobalTestEnvironment(new TDummyAudio);

const QString SHORTTEXT = QStringLiteral("Il semaforo è rosso.");
const QString LONGTEXT = QStringLiteral(
    "Il semaforo è rosso: chi guida si ferma prima della linea di arresto, attende il verde e poi riparte "
    "con prudenza, dando la precedenza ai pedoni che stanno ancora attraversando la strada.");

double Rms(const std::vector<std::int16_t>& Samples)
{
    double sum = 0;
    for (const std::int16_t s : Samples)
        sum += static_cast<double>(s) * s;
    return Samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(Samples.size()));
}

// espeak-ng's output for one text varies by a few milliseconds from one synthesis to the next.
void ExpectAboutAsLong(std::uint64_t nPlayed, std::size_t nSynthesised)
{
    EXPECT_GT(nPlayed, nSynthesised * 97 / 100);
    EXPECT_LT(nPlayed, nSynthesised * 103 / 100);
}

bool WaitFor(const std::function<bool()>& Done, std::chrono::milliseconds Limit)
{
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The program's engine, as Speech() makes it on this system; one for the whole program, as
// espeak-ng keeps its state in globals.
TEspeakSpeech& Engine()
{
    auto* pEngine = dynamic_cast<TEspeakSpeech*>(&Speech());
    if (pEngine == nullptr)
    {
        std::fprintf(stderr, "the built-in engine is not the espeak voice: %s\n",
                     Speech().Unavailable().toUtf8().constData());
        std::abort();
    }
    return *pEngine;
}

// Counts the engine's Finished signals, which come from the audio thread.
struct TFinishedCounter
{
    std::atomic<int> nCount{0};
    QMetaObject::Connection Connection;

    TFinishedCounter()
    {
        Connection = QObject::connect(&Engine(), &TSpeechEngine::Finished, [this] { ++nCount; });
    }
    ~TFinishedCounter() { QObject::disconnect(Connection); }
};

} // namespace

TEST(EspeakSpeech, AnItalianSentenceGivesSoundThatGrowsWithTheTextAndTheSlowness)
{
    TEspeakSpeech& engine = Engine();
    TEspeakProbe probe(engine);
    engine.SetRate(TSpeechRate::Normal);
    const auto shortSamples = probe.Synthesize(SHORTTEXT);
    const auto longSamples = probe.Synthesize(LONGTEXT);
    ASSERT_TRUE(shortSamples && longSamples) << engine.Unavailable().toStdString();
    ASSERT_GT(probe.SampleRate(), 8000);
    // Speech, not silence: a loud enough signal lasting about as long as the words take.
    for (const auto* pSamples : {&*shortSamples, &*longSamples})
    {
        EXPECT_GT(Rms(*pSamples), 500.0);
        EXPECT_GT(std::ranges::max(*pSamples), 4000);
    }
    const double shortSeconds = static_cast<double>(shortSamples->size()) / probe.SampleRate();
    EXPECT_GT(shortSeconds, 0.6);
    EXPECT_LT(shortSeconds, 5.0);
    EXPECT_GT(longSamples->size(), 4 * shortSamples->size());

    std::vector<std::size_t> lengths;
    for (const TSpeechRate rate : {TSpeechRate::Slow, TSpeechRate::Normal, TSpeechRate::Fast})
    {
        engine.SetRate(rate);
        lengths.push_back(probe.Synthesize(LONGTEXT)->size());
    }
    engine.SetRate(TSpeechRate::Normal);
    EXPECT_GT(lengths[0], lengths[1] * 11 / 10);
    EXPECT_GT(lengths[1], lengths[2] * 11 / 10);
}

TEST(EspeakSpeech, ASpokenTextPlaysWholeAndThenEndsAndSaysSo)
{
    TEspeakSpeech& engine = Engine();
    TEspeakProbe probe(engine);
    TFinishedCounter finished;
    const std::size_t nExpected = probe.Synthesize(SHORTTEXT)->size();
    const std::uint64_t nBefore = probe.SamplesPlayed();
    ASSERT_TRUE(engine.Speak(SHORTTEXT)) << engine.Unavailable().toStdString();
    EXPECT_TRUE(engine.IsSpeaking());
    ASSERT_TRUE(WaitFor([&] { return finished.nCount > 0; }, std::chrono::seconds(20)));
    // Told only once the whole text has reached the device, and nothing twice.
    EXPECT_FALSE(engine.IsSpeaking());
    ExpectAboutAsLong(probe.SamplesPlayed() - nBefore, nExpected);
    EXPECT_TRUE(engine.Unavailable().isEmpty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(finished.nCount, 1);
}

TEST(EspeakSpeech, StopEndsTheOutputAtOnceAndNoEndIsSaid)
{
    TEspeakSpeech& engine = Engine();
    TEspeakProbe probe(engine);
    TFinishedCounter finished;
    ASSERT_TRUE(engine.Speak(LONGTEXT));
    ASSERT_TRUE(WaitFor([&] { return probe.FirstSampleTime().has_value(); }, std::chrono::seconds(10)));
    // Still playing: without the stop the device would go on taking samples.
    const std::uint64_t nPlaying = probe.SamplesPlayed();
    ASSERT_TRUE(WaitFor([&] { return probe.SamplesPlayed() > nPlaying; }, std::chrono::seconds(5)));

    engine.Stop();
    EXPECT_FALSE(engine.IsSpeaking());
    const std::uint64_t nAtStop = probe.SamplesPlayed();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Not one sample more after the stop: what still sounds is what the device already held.
    EXPECT_EQ(probe.SamplesPlayed(), nAtStop);
    EXPECT_FALSE(engine.IsSpeaking());
    EXPECT_LE(probe.DeviceBufferMs(), 100);
    EXPECT_EQ(finished.nCount, 0);

    // A new text after a stop plays from its own start.
    ASSERT_TRUE(engine.Speak(SHORTTEXT));
    const std::size_t nExpected = probe.Synthesize(SHORTTEXT)->size();
    ASSERT_TRUE(WaitFor([&] { return !engine.IsSpeaking(); }, std::chrono::seconds(20)));
    ExpectAboutAsLong(probe.SamplesPlayed() - nAtStop, nExpected);
}

TEST(EspeakSpeech, ANewTextReplacesTheOneBeingRead)
{
    TEspeakSpeech& engine = Engine();
    TEspeakProbe probe(engine);
    const std::size_t nShort = probe.Synthesize(SHORTTEXT)->size();
    const std::uint64_t nBefore = probe.SamplesPlayed();
    ASSERT_TRUE(engine.Speak(LONGTEXT));
    ASSERT_TRUE(engine.Speak(SHORTTEXT));
    ASSERT_TRUE(WaitFor([&] { return !engine.IsSpeaking(); }, std::chrono::seconds(20)));
    // The long text gave way before much of it was heard; the short one played whole.
    EXPECT_GT(probe.SamplesPlayed() - nBefore, nShort * 97 / 100);
    EXPECT_LT(probe.SamplesPlayed() - nBefore, nShort + static_cast<std::size_t>(probe.SampleRate()) / 2);
}

TEST(EspeakSpeech, TheFirstPieceReachesTheDeviceBeforeTheWholeTextIsSynthesised)
{
    TEspeakSpeech& engine = Engine();
    TEspeakProbe probe(engine);
    engine.SetRate(TSpeechRate::Normal);
    // Long enough that its synthesis takes several of the device's buffers.
    const QString text = QStringList(6, LONGTEXT).join(QLatin1Char(' '));
    using TClock = std::chrono::steady_clock;
    const TClock::time_point synthesisStart = TClock::now();
    ASSERT_TRUE(probe.Synthesize(text).has_value());
    const double fWholeMs = std::chrono::duration<double, std::milli>(TClock::now() - synthesisStart).count();

    const TClock::time_point speakStart = TClock::now();
    ASSERT_TRUE(engine.Speak(text));
    ASSERT_TRUE(WaitFor([&] { return probe.FirstSampleTime().has_value(); }, std::chrono::seconds(10)));
    const double fFirstMs = std::chrono::duration<double, std::milli>(*probe.FirstSampleTime() - speakStart).count();
    engine.Stop();
    // The voice streams: the text's first piece plays while the rest is still being made.
    EXPECT_LT(fFirstMs, fWholeMs) << "the first sample waited for the whole text";
    std::printf("Speak to the first sample on the device: %.1f ms (the whole text synthesised: %.1f ms)\n", fFirstMs,
                fWholeMs);
    RecordProperty("FirstSampleMs", std::to_string(fFirstMs));
}
