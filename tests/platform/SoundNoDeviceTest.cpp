// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gui/Sound.h"

#include "TWaveBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// A machine where SDL finds no audio at all: a driver name that no SDL knows.
class TNoAudio : public ::testing::Environment
{
public:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "brivo-no-such-driver", 1); }
};
[[maybe_unused]] auto* const s_pNoAudio = ::testing::AddGlobalTestEnvironment(new TNoAudio);

TEST(SoundWithoutDevice, PlayingFailsQuietlyAndNothingElseBreaks)
{
    TWaveBuilder Builder;
    Builder.Samples = TWaveBuilder::NoiseSamples16(44100, 1);
    const std::vector<unsigned char> File = Builder.Build();

    StopSound(); // before anything was played
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        EXPECT_FALSE(PlaySoundMemory(File.data(), File.size()));
        EXPECT_FALSE(IsSoundPlaying());
        EXPECT_EQ(PlayingSound(), nullptr);
        StopSound();
    }
}

} // namespace
