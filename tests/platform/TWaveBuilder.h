// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Writes RIFF WAVE files for the tests, field by field, so that a test can damage any of them.
/// Knows the file format itself; never uses the code under test.
class TWaveBuilder
{
public:
    uint16_t nFormatTag = 1; // PCM
    uint16_t nChannels = 1;
    uint32_t nSamplesPerSec = 44100;
    uint16_t nBitsPerSample = 16;
    int nBlockAlign = -1;   // -1: channels * bits / 8
    uint32_t nFmtSize = 16; // 18 adds a zero cbSize field
    std::vector<unsigned char> Samples;
    int64_t nDataSizeField = -1; // -1: the real size of Samples
    int64_t nRiffSizeField = -1; // -1: the real size of the file less 8
    bool bDataBeforeFmt = false;
    std::string ExtraChunkId; // when set, a chunk of ExtraChunkSize bytes comes first
    uint32_t nExtraChunkSize = 0;

    /// The complete file.
    std::vector<unsigned char> Build() const;

    /// nCount 16-bit samples that are never silence and never repeat a short pattern.
    static std::vector<unsigned char> NoiseSamples16(std::size_t nCount, uint32_t nSeed);
};
