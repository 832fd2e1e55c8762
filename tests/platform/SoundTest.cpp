// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gui/Sound.h"

#include "SoundWait.h"
#include "TWaveBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace
{

// SDL's dummy driver plays in real time without hardware, so playing, replacing and stopping
// can be watched on any machine. It must be chosen before the first sound initialises SDL.
class TDummyAudio : public ::testing::Environment
{
public:
    // The last argument makes this replace a driver already set in the environment, so the tests
    // do not depend on the caller's settings.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};
// Registered during static initialisation, so SetUp runs before the first test. GoogleTest owns
// the object, and the pointer is there just to make the call happen.
[[maybe_unused]] auto* const s_pDummyAudio = ::testing::AddGlobalTestEnvironment(new TDummyAudio);

// A wave with the builder's default format and noise from a fixed seed: two calls with the same
// frame count give identical samples.
TWaveBuilder Mono16(std::size_t nFrames)
{
    TWaveBuilder Wave;
    Wave.Samples = TWaveBuilder::NoiseSamples16(nFrames, 7);
    return Wave;
}

class SoundParse : public ::testing::Test
{
};

TEST_F(SoundParse, ReadsFormatAndFindsTheSamples)
{
    struct TCase
    {
        const char* pszName;
        uint16_t nChannels;
        uint32_t nRate;
        uint16_t nBits;
        // Counts bytes, not frames: 400 bytes are 200 frames in mono 16-bit but 100 in stereo
        // 16-bit.
        std::size_t nSampleBytes;
        std::size_t nExpectedBytes; // whole frames only
    };
    const TCase Cases[] = {
        {"mono 16-bit 44100", 1, 44100, 16, 400, 400}, {"stereo 16-bit 48000", 2, 48000, 16, 400, 400},
        {"mono 8-bit 8000", 1, 8000, 8, 301, 301},     {"stereo 8-bit 22050", 2, 22050, 8, 300, 300},
        {"no samples at all", 1, 44100, 16, 0, 0},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.pszName);
        TWaveBuilder Builder;
        Builder.nChannels = Case.nChannels;
        Builder.nSamplesPerSec = Case.nRate;
        Builder.nBitsPerSample = Case.nBits;
        Builder.Samples = TWaveBuilder::NoiseSamples16(Case.nSampleBytes, 3);
        // The noise generator counts 16-bit values and so returns twice as many bytes as asked for
        // here; this cuts them to the exact length, which may be odd, as with 301.
        Builder.Samples.resize(Case.nSampleBytes);
        const std::vector<unsigned char> File = Builder.Build();

        const auto Info = ParseWave(File.data(), File.size());
        // ASSERT rather than EXPECT, since the lines below dereference the result.
        ASSERT_TRUE(Info);
        EXPECT_EQ(Info->nChannels, Case.nChannels);
        EXPECT_EQ(Info->nSamplesPerSec, static_cast<int>(Case.nRate));
        EXPECT_EQ(Info->nBitsPerSample, Case.nBits);
        // Has to hold before std::equal, which trusts the second range to be as long as the first.
        ASSERT_EQ(Info->Samples.size(), Case.nExpectedBytes);
        EXPECT_TRUE(std::equal(Info->Samples.begin(), Info->Samples.end(), Builder.Samples.begin()));
    }
}

TEST_F(SoundParse, FindsChunksInAnyOrderPastOthers)
{
    const std::vector<unsigned char> Samples = TWaveBuilder::NoiseSamples16(50, 11);
    struct TCase
    {
        const char* pszName;
        bool bDataFirst;
        const char* pszExtra;
        // RIFF pads chunks to an even length without counting the pad byte in the size, so after a
        // 13-byte chunk the parser has to step over 14.
        uint32_t nExtraSize;
        // 16 is the plain PCM format block; 18 adds the two-byte cbSize field, which the parser
        // has to step over to reach the data chunk.
        uint32_t nFmtSize;
    };
    const TCase Cases[] = {
        {"odd-sized LIST chunk first, padded", false, "LIST", 13, 16},
        {"empty chunk first", false, "junk", 0, 16},
        {"fmt with cbSize", false, "", 0, 18},
        {"everything at once", false, "LIST", 7, 18},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.pszName);
        TWaveBuilder Builder;
        Builder.Samples = Samples;
        Builder.bDataBeforeFmt = Case.bDataFirst;
        Builder.ExtraChunkId = Case.pszExtra;
        Builder.nExtraChunkSize = Case.nExtraSize;
        Builder.nFmtSize = Case.nFmtSize;
        const std::vector<unsigned char> File = Builder.Build();

        const auto Info = ParseWave(File.data(), File.size());
        ASSERT_TRUE(Info);
        EXPECT_EQ(Info->Samples, Samples);
    }
}

TEST_F(SoundParse, IgnoresBytesBeyondTheRiffSize)
{
    TWaveBuilder Builder = Mono16(20);
    std::vector<unsigned char> File = Builder.Build();
    // Taken before the trailer is added, so it is the length that the RIFF header describes.
    const std::size_t nFileSize = File.size();
    // A second data chunk after the end that the RIFF size states must not be read.
    const unsigned char Trailer[] = {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0x7F};
    // The trailer claims 0x7FFFFFFF bytes, far more than the buffer holds. A parser that went by
    // the buffer's length instead of the RIFF size would run into it.
    File.insert(File.end(), std::begin(Trailer), std::end(Trailer));

    const auto Info = ParseWave(File.data(), File.size());
    ASSERT_TRUE(Info);
    EXPECT_EQ(Info->Samples, Builder.Samples);
    EXPECT_LT(Info->Samples.size(), nFileSize);
}

TEST_F(SoundParse, RejectsDamagedAndUnsupportedWaves)
{
    struct TCase
    {
        const char* pszName;
        // Changes the builder before the file is built, for faults that can be expressed as field
        // values. Null when the case does not need it.
        void (*Damage)(TWaveBuilder&);
        // Changes finished bytes, for faults the builder cannot express. Both hooks may be set,
        // and this one runs second.
        void (*DamageBytes)(std::vector<unsigned char>&);
    };
    // Byte offsets in the plain file: "RIFF" at 0, "WAVE" at 8, "fmt " at 12 with its size at 16,
    // and "data" at 12 + 8 + 16 = 36. The base wave has 200 mono 16-bit frames, thus 400 sample
    // bytes, which is why a data size of 401 is one too many.
    const TCase Cases[] = {
        {"not RIFF", nullptr, [](std::vector<unsigned char>& f) { f[0] = 'X'; }},
        {"not WAVE", nullptr, [](std::vector<unsigned char>& f) { f[8] = 'A'; }},
        {"no fmt chunk", nullptr, [](std::vector<unsigned char>& f) { f[12] = 'F'; }},
        {"no data chunk", nullptr, [](std::vector<unsigned char>& f) { f[36] = 'D'; }},
        {"fmt chunk too short", [](TWaveBuilder& w) { w.nFmtSize = 14; }, nullptr},
        {"float samples", [](TWaveBuilder& w) { w.nFormatTag = 3; }, nullptr},
        {"extensible format", [](TWaveBuilder& w) { w.nFormatTag = 0xFFFE; }, nullptr},
        {"ADPCM", [](TWaveBuilder& w) { w.nFormatTag = 2; }, nullptr},
        {"no channels", [](TWaveBuilder& w) { w.nChannels = 0; }, nullptr},
        {"six channels", [](TWaveBuilder& w) { w.nChannels = 6; }, nullptr},
        {"24-bit", [](TWaveBuilder& w) { w.nBitsPerSample = 24; }, nullptr},
        {"12-bit", [](TWaveBuilder& w) { w.nBitsPerSample = 12; }, nullptr},
        {"rate 0", [](TWaveBuilder& w) { w.nSamplesPerSec = 0; }, nullptr},
        {"absurd rate", [](TWaveBuilder& w) { w.nSamplesPerSec = 0x7FFFFFFF; }, nullptr},
        {"frame size disagrees", [](TWaveBuilder& w) { w.nBlockAlign = 4; }, nullptr},
        {"frame size zero", [](TWaveBuilder& w) { w.nBlockAlign = 0; }, nullptr},
        {"data one byte beyond the buffer", [](TWaveBuilder& w) { w.nDataSizeField = 401; }, nullptr},
        // A wave's samples follow its format, and come in whole frames.
        {"data before fmt", [](TWaveBuilder& w) { w.bDataBeforeFmt = true; }, nullptr},
        {"odd data size", [](TWaveBuilder& w) { w.Samples.resize(7); }, nullptr},
        {"stereo, part of a frame",
         [](TWaveBuilder& w)
         {
             w.nChannels = 2;
             // A stereo 16-bit frame takes four bytes, so ten bytes are two and a half frames.
             w.Samples.resize(10);
         },
         nullptr},
        {"data size 4 GB", [](TWaveBuilder& w) { w.nDataSizeField = 0xFFFFFFFF; }, nullptr},
        {"fmt size beyond the buffer", nullptr,
         [](std::vector<unsigned char>& f)
         {
             // Sizes are little-endian: setting the two low bytes makes the format chunk claim
             // 65535 bytes.
             f[16] = 0xFF;
             f[17] = 0xFF;
         }},
        {"RIFF size cuts the data", [](TWaveBuilder& w) { w.nRiffSizeField = 100; }, nullptr},
        {"unknown chunk's size beyond the buffer",
         [](TWaveBuilder& w)
         {
             // The extra chunk comes first, so its size field is at bytes 16 to 19. Setting byte
             // 18 to 1 adds 65536 to the 5, giving 65541.
             w.ExtraChunkId = "LIST";
             w.nExtraChunkSize = 5;
         },
         [](std::vector<unsigned char>& f) { f[18] = 0x01; }},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.pszName);
        // A fresh wave for each case, so that one fault does not carry over into the next.
        TWaveBuilder Builder = Mono16(200);
        if (Case.Damage)
            Case.Damage(Builder);
        std::vector<unsigned char> File = Builder.Build();
        if (Case.DamageBytes)
            Case.DamageBytes(File);
        EXPECT_FALSE(ParseWave(File.data(), File.size()));
        // The player has to refuse whatever the parser refuses, and report it by its return value.
        EXPECT_FALSE(PlaySoundMemory(File.data(), File.size()));
    }
    // A null pointer is refused even when the size beside it claims 100 bytes.
    EXPECT_FALSE(ParseWave(nullptr, 100));
    EXPECT_FALSE(PlaySoundMemory(nullptr, 0));
}

// Every truncation of a good file, each in a buffer of exactly its own size so that the
// address sanitizer catches any read past the end.
TEST_F(SoundParse, TruncatedFilesAreRejectedWithoutReadingPastTheEnd)
{
    const std::vector<unsigned char> File = Mono16(30).Build();
    // Starts with an empty buffer and stops one byte short of the full file, which would be
    // accepted.
    for (std::size_t nSize = 0; nSize < File.size(); ++nSize)
    {
        SCOPED_TRACE(nSize);
        const auto pCopy = std::make_unique<unsigned char[]>(nSize);
        std::memcpy(pCopy.get(), File.data(), nSize);
        EXPECT_FALSE(ParseWave(pCopy.get(), nSize));
    }
}

// Damaged headers, byte by byte: whatever the parser makes of them, the samples it reports
// lie inside the buffer.
TEST_F(SoundParse, DamagedHeaderBytesNeverPointOutsideTheBuffer)
{
    TWaveBuilder Builder = Mono16(30);
    Builder.ExtraChunkId = "LIST";
    Builder.nExtraChunkSize = 3;
    const std::vector<unsigned char> Good = Builder.Build();
    // The samples come last and take 30 frames of two bytes, 60 in all; what precedes them is
    // header, including the extra LIST chunk.
    const std::size_t nHeader = Good.size() - 60;
    // Small numbers and the edges of the signed and unsigned byte ranges, where size arithmetic is
    // most likely to go wrong.
    const unsigned char Values[] = {0x00, 0x01, 0x02, 0x10, 0x7F, 0x80, 0xFE, 0xFF};
    for (std::size_t nAt = 0; nAt < nHeader; ++nAt)
        for (const unsigned char nValue : Values)
        {
            // Starts again from the good file, so a single byte is changed at a time.
            std::vector<unsigned char> File = Good;
            File[nAt] = nValue;
            const auto pCopy = std::make_unique<unsigned char[]>(File.size());
            std::memcpy(pCopy.get(), File.data(), File.size());
            const auto Info = ParseWave(pCopy.get(), File.size());
            // Refusing a damaged file is a correct answer; the checks below are for files that are
            // still accepted.
            if (!Info)
                continue;
            SCOPED_TRACE(testing::Message() << "byte " << nAt << " = " << int(nValue));
            // With no channels the divisor below would be zero, so this has to stop the test
            // first.
            ASSERT_GT(Info->nChannels, 0);
            // The divisor is the frame size in bytes, 1 * 16 / 8 = 2 for the undamaged format.
            // Accepted samples must come in whole frames, whatever the header now says.
            EXPECT_EQ(Info->Samples.size() % (static_cast<std::size_t>(Info->nChannels) * Info->nBitsPerSample / 8),
                      0u);
        }
}

class SoundPlay : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has left the test early, so a long sound does not play on into the
    // next test.
    void TearDown() override { StopSound(); }
};

TEST_F(SoundPlay, PlaysAsynchronouslyUntilStopped)
{
    // Three seconds, so the sound is still playing when it is checked. A call that waited for the
    // end would also exceed the two-second limit below.
    const std::vector<unsigned char> File = Mono16(44100 * 3).Build();
    const auto Before = std::chrono::steady_clock::now();
    ASSERT_TRUE(PlaySoundMemory(File.data(), File.size()));
    EXPECT_LT(std::chrono::steady_clock::now() - Before, std::chrono::seconds(2)) << "the call must not wait";
    EXPECT_TRUE(IsSoundPlaying());
    // A playing sound is identified by the address of the file data passed in, not by its
    // contents.
    EXPECT_EQ(PlayingSound(), File.data());

    StopSound();
    EXPECT_FALSE(IsSoundPlaying());
    EXPECT_EQ(PlayingSound(), nullptr);
    StopSound(); // stopping twice is harmless
}

TEST_F(SoundPlay, ANewSoundReplacesTheOneStillPlaying)
{
    // First and Second hold identical bytes, so the address from PlayingSound is what tells them
    // apart.
    const std::vector<unsigned char> First = Mono16(44100 * 3).Build();
    const std::vector<unsigned char> Second = Mono16(44100 * 3).Build();
    TWaveBuilder Other;
    Other.nChannels = 2;
    Other.nBitsPerSample = 8;
    Other.nSamplesPerSec = 22050;
    // Stereo 8-bit at 22050 frames a second uses 44100 bytes a second; 66150 values of two bytes
    // are 132300 bytes, again three seconds.
    Other.Samples = TWaveBuilder::NoiseSamples16(22050 * 3, 5);
    const std::vector<unsigned char> OtherFormat = Other.Build();

    ASSERT_TRUE(PlaySoundMemory(First.data(), First.size()));
    ASSERT_TRUE(PlaySoundMemory(Second.data(), Second.size()));
    EXPECT_EQ(PlayingSound(), Second.data());
    // A different format reopens the device; the new sound still replaces the old one.
    ASSERT_TRUE(PlaySoundMemory(OtherFormat.data(), OtherFormat.size()));
    EXPECT_EQ(PlayingSound(), OtherFormat.data());
    // Goes back to the first format, so the change is tried in both directions.
    ASSERT_TRUE(PlaySoundMemory(First.data(), First.size()));
    EXPECT_EQ(PlayingSound(), First.data());
}

TEST_F(SoundPlay, ASoundEndsByItselfAndCanBePlayedAgain)
{
    const std::vector<unsigned char> Short = Mono16(4410).Build(); // 0.1 s
    // The second round shows that a sound which ended by itself, without StopSound, leaves the
    // player ready to start again.
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        ASSERT_TRUE(PlaySoundMemory(Short.data(), Short.size()));
        EXPECT_TRUE(WaitUntilSilent());
        // The address is dropped when the sound runs out, not just when StopSound is called.
        EXPECT_EQ(PlayingSound(), nullptr);
    }
}

TEST_F(SoundPlay, AnUnplayableWaveStopsTheSoundItWasToReplace)
{
    const std::vector<unsigned char> Good = Mono16(44100 * 3).Build();
    TWaveBuilder Damaged = Mono16(100);
    // The header claims 1000 bytes where 100 frames give 200, so the parser refuses the wave.
    Damaged.nDataSizeField = 1000;
    const std::vector<unsigned char> Bad = Damaged.Build();

    ASSERT_TRUE(PlaySoundMemory(Good.data(), Good.size()));
    EXPECT_FALSE(PlaySoundMemory(Bad.data(), Bad.size()));
    // The failed call does not leave the earlier sound running: a request to play ends the current
    // sound even when the new one cannot be played.
    EXPECT_FALSE(IsSoundPlaying());
}

TEST_F(SoundPlay, AnEmptyWavePlaysNothing)
{
    TWaveBuilder Empty;
    const std::vector<unsigned char> File = Empty.Build();
    // A wave without samples is valid, so the call succeeds although nothing plays. A true result
    // therefore does not mean that a sound is playing; IsSoundPlaying tells that.
    EXPECT_TRUE(PlaySoundMemory(File.data(), File.size()));
    EXPECT_FALSE(IsSoundPlaying());
}

} // namespace
