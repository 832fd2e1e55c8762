// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in voice on a machine that lacks its voice data or any audio device.
#include "platform/gui/EspeakSpeech.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// A driver name that no SDL knows: no audio at all.
class TNoAudio : public ::testing::Environment
{
public:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "brivo-no-such-driver", 1); }
};
[[maybe_unused]] auto* const s_pNoAudio = ::testing::AddGlobalTestEnvironment(new TNoAudio);

} // namespace

TEST(SpeechUnavailable, WithoutVoiceDataNothingIsReadAndTheReasonIsGiven)
{
    // A data folder that exists but holds nothing, as after the voice data was removed.
    std::string folder = (std::filesystem::temp_directory_path() / "brivo-voice-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    TEspeakSpeech engine(folder);
    engine.Stop(); // before anything was read
    for (int nTry = 0; nTry < 2; ++nTry)
    {
        EXPECT_FALSE(engine.Speak(QStringLiteral("Il semaforo è rosso.")));
        EXPECT_FALSE(engine.IsSpeaking());
        EXPECT_FALSE(TEspeakProbe(engine).Synthesize(QStringLiteral("Il semaforo è rosso.")).has_value());
        EXPECT_TRUE(engine.Unavailable().contains(QStringLiteral("mancano i dati della voce italiana")))
            << engine.Unavailable().toStdString();
    }
    engine.Stop();
    std::filesystem::remove(folder);
}

TEST(SpeechUnavailable, WithoutAnAudioDeviceTheVoiceStillSynthesisesButNothingIsPlayed)
{
    TEspeakSpeech engine;
    engine.SetRate(TSpeechRate::Fast);
    EXPECT_FALSE(engine.Speak(QStringLiteral("Il semaforo è rosso.")));
    EXPECT_FALSE(engine.IsSpeaking());
    EXPECT_EQ(engine.Unavailable(), QStringLiteral("Non posso leggere ad alta voce: non trovo un dispositivo audio."));
    TEspeakProbe probe(engine);
    const auto samples = probe.Synthesize(QStringLiteral("Il semaforo è rosso."));
    ASSERT_TRUE(samples.has_value());
    EXPECT_FALSE(samples->empty());
    EXPECT_EQ(probe.SamplesPlayed(), 0u);
    engine.Stop();
}
