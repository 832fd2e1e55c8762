// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gui/Sound.h"

#include "SoundWait.h"
#include "TWaveBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

// SDL's disk driver writes what the device plays into a file, in real time: the one way to
// hear, in a test, what really went out through SDL.
std::filesystem::path& OutputFile()
{
    static std::filesystem::path s_Path;
    return s_Path;
}

class TDiskAudio : public ::testing::Environment
{
public:
    void SetUp() override
    {
        OutputFile() =
            std::filesystem::temp_directory_path() / ("brivo-sound-test-" + std::to_string(getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", OutputFile().c_str(), 1);
    }
    void TearDown() override
    {
        StopSound();
        std::error_code Error;
        std::filesystem::remove(OutputFile(), Error);
    }
};
[[maybe_unused]] auto* const s_pDiskAudio = ::testing::AddGlobalTestEnvironment(new TDiskAudio);

std::vector<unsigned char> ReadOutput()
{
    std::ifstream In(OutputFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

bool OutputContains(const std::vector<unsigned char>& Output, const unsigned char* pBegin, std::size_t nCount)
{
    return std::search(Output.begin(), Output.end(), pBegin, pBegin + nCount) != Output.end();
}

// Waits, at most a few seconds, until the file holds the given bytes (SDL writes them a
// buffer after the callback has handed them over).
bool WaitForOutput(const unsigned char* pBegin, std::size_t nCount)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < Deadline)
    {
        if (OutputContains(ReadOutput(), pBegin, nCount))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class SoundDisk : public ::testing::Test
{
protected:
    void TearDown() override { StopSound(); }
};

TEST_F(SoundDisk, EverySampleOfTheWaveReachesTheDevice)
{
    struct TCase
    {
        const char* pszName;
        uint16_t nChannels;
        uint32_t nRate;
        uint16_t nBits;
    };
    // The device is reopened whenever the format changes; each format must come out unchanged.
    const TCase Cases[] = {
        {"mono 16-bit 44100", 1, 44100, 16},
        {"stereo 8-bit 22050", 2, 22050, 8},
        {"mono 16-bit 44100 again", 1, 44100, 16},
    };
    uint32_t nSeed = 1;
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.pszName);
        TWaveBuilder Builder;
        Builder.nChannels = Case.nChannels;
        Builder.nSamplesPerSec = Case.nRate;
        Builder.nBitsPerSample = Case.nBits;
        Builder.Samples = TWaveBuilder::NoiseSamples16(Case.nRate / 8, ++nSeed); // a quarter second at most
        const std::vector<unsigned char> File = Builder.Build();

        ASSERT_TRUE(PlaySoundMemory(File.data(), File.size()));
        ASSERT_TRUE(WaitUntilSilent());
        EXPECT_TRUE(WaitForOutput(Builder.Samples.data(), Builder.Samples.size()))
            << "the samples did not come out of the device in one piece";
    }
}

TEST_F(SoundDisk, StoppingEndsTheStream)
{
    TWaveBuilder Builder;
    Builder.Samples = TWaveBuilder::NoiseSamples16(44100 * 4, 99);
    const std::vector<unsigned char> File = Builder.Build();
    const unsigned char* pSamples = Builder.Samples.data();
    const std::size_t nBytes = Builder.Samples.size();

    ASSERT_TRUE(PlaySoundMemory(File.data(), File.size()));
    ASSERT_TRUE(WaitForOutput(pSamples, 4096)) << "the sound never started";
    StopSound();
    EXPECT_FALSE(IsSoundPlaying());
    // The device goes on writing silence for a while; the last second of the wave never comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<unsigned char> Output = ReadOutput();
    EXPECT_FALSE(OutputContains(Output, pSamples + nBytes - 88200, 4096));
    EXPECT_FALSE(OutputContains(Output, pSamples + nBytes - 4096, 4096));
}

TEST_F(SoundDisk, AReplacedSoundGivesWayToTheNewOne)
{
    TWaveBuilder Long;
    Long.Samples = TWaveBuilder::NoiseSamples16(44100 * 4, 123);
    const std::vector<unsigned char> LongFile = Long.Build();
    TWaveBuilder Short;
    Short.Samples = TWaveBuilder::NoiseSamples16(11025, 456);
    const std::vector<unsigned char> ShortFile = Short.Build();

    ASSERT_TRUE(PlaySoundMemory(LongFile.data(), LongFile.size()));
    ASSERT_TRUE(WaitForOutput(Long.Samples.data(), 4096));
    ASSERT_TRUE(PlaySoundMemory(ShortFile.data(), ShortFile.size()));
    ASSERT_TRUE(WaitUntilSilent());
    ASSERT_TRUE(WaitForOutput(Short.Samples.data(), Short.Samples.size()));
    EXPECT_FALSE(OutputContains(ReadOutput(), Long.Samples.data() + Long.Samples.size() - 4096, 4096));
}

} // namespace
