// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TWaveBuilder.h"

namespace
{

// Assembles a WAVE file in memory from the builder's fields, numbers going in low byte first. The
// fmt and data chunks grow in buffers of their own and are then joined behind the RIFF header in
// the order asked for. The RIFF size goes in last, once the length is known. Sizes that a test
// sets are written as given, even where they contradict the bytes; a separate generator supplies
// repeatable sample bytes.
void PutU16(std::vector<unsigned char>& Out, uint32_t n)
{
    Out.push_back(static_cast<unsigned char>(n & 0xFF));
    Out.push_back(static_cast<unsigned char>((n >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& Out, uint32_t n)
{
    PutU16(Out, n & 0xFFFF);
    PutU16(Out, n >> 16);
}

// Copies exactly four bytes without looking at the length, so an id must have four characters, as
// "fmt " has with its space.
void PutId(std::vector<unsigned char>& Out, const char* pszId)
{
    Out.insert(Out.end(), pszId, pszId + 4);
}

} // namespace

std::vector<unsigned char> TWaveBuilder::Build() const
{
    std::vector<unsigned char> Fmt;
    PutId(Fmt, "fmt ");
    PutU32(Fmt, nFmtSize);
    PutU16(Fmt, nFormatTag);
    PutU16(Fmt, nChannels);
    PutU32(Fmt, nSamplesPerSec);
    // A forced alignment also changes the byte rate below. By default mono at 16 bits gives 1 * 16
    // / 8 = 2, and 44100 * 2 = 88200 bytes a second.
    const uint32_t nAlign = nBlockAlign >= 0 ? static_cast<uint32_t>(nBlockAlign) : nChannels * nBitsPerSample / 8u;
    PutU32(Fmt, nSamplesPerSec * nAlign);
    PutU16(Fmt, nAlign);
    PutU16(Fmt, nBitsPerSample);
    // The fields above fill 16 bytes. A smaller nFmtSize changes the size field alone: the 16
    // bytes are still there.
    for (uint32_t n = 16; n < nFmtSize; ++n)
        Fmt.push_back(0);

    std::vector<unsigned char> Data;
    PutId(Data, "data");
    PutU32(Data, nDataSizeField >= 0 ? static_cast<uint32_t>(nDataSizeField) : static_cast<uint32_t>(Samples.size()));
    Data.insert(Data.end(), Samples.begin(), Samples.end());

    std::vector<unsigned char> Out;
    PutId(Out, "RIFF");
    PutU32(Out, 0); // patched below
    PutId(Out, "WAVE");
    if (!ExtraChunkId.empty())
    {
        PutId(Out, ExtraChunkId.c_str());
        PutU32(Out, nExtraChunkSize);
        // RIFF chunks start at even offsets: a size of 3 is written as 3 but followed by four
        // bytes.
        Out.insert(Out.end(), nExtraChunkSize + (nExtraChunkSize & 1), 'x');
    }
    const auto& First = bDataBeforeFmt ? Data : Fmt;
    const auto& Second = bDataBeforeFmt ? Fmt : Data;
    Out.insert(Out.end(), First.begin(), First.end());
    // The odd data chunk is padded when fmt follows it; as the last chunk it gets no padding.
    if (bDataBeforeFmt && (Samples.size() & 1))
        Out.push_back(0);
    Out.insert(Out.end(), Second.begin(), Second.end());

    const uint32_t nRiff =
        nRiffSizeField >= 0 ? static_cast<uint32_t>(nRiffSizeField) : static_cast<uint32_t>(Out.size() - 8);
    for (int i = 0; i < 4; ++i)
        Out[4 + i] = static_cast<unsigned char>((nRiff >> (8 * i)) & 0xFF);
    return Out;
}

std::vector<unsigned char> TWaveBuilder::NoiseSamples16(std::size_t nCount, uint32_t nSeed)
{
    std::vector<unsigned char> Out;
    Out.reserve(nCount * 2);
    uint32_t nState = nSeed;
    for (std::size_t i = 0; i < nCount; ++i)
    {
        // Wraps at 32 bits, so one seed gives the same samples each time. The sample is the upper
        // half, since the low bits of such a generator repeat after short periods.
        nState = nState * 1664525u + 1013904223u;
        // Keep away from zero so that no sample can be mistaken for silence.
        uint16_t nSample = static_cast<uint16_t>(nState >> 16);
        // Both ends of the unsigned range are quiet as signed samples: 0x0012 becomes 0x4012,
        // 0xFF80 becomes 0xBF80.
        if (nSample < 0x0100 || nSample > 0xFF00)
            nSample = static_cast<uint16_t>(nSample ^ 0x4000);
        PutU16(Out, nSample);
    }
    return Out;
}
