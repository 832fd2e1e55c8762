// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TBankFileWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Makes a question bank that reads like a real one: Italian questions of 80 to 200 characters,
/// three answers of 30 to 80, accented letters, a picture of about 6 KB on one record in ten.
/// The same seed always gives the same bank.
class TQuizTextGenerator
{
public:
    explicit TQuizTextGenerator(uint64_t nSeed = 20240611);

    /// The topic names of the banks it makes.
    static std::vector<std::string> Topics();
    /// A word that about one text in 300 holds.
    static constexpr const char* RAREWORD = "ornitorinco";

    /// Records 1..nRecords, ids equal to their number.
    std::vector<TBenchRecord> MakeBank(int nRecords);

private:
    uint64_t NextBits();
    /// 0..nCount-1.
    int Below(int nCount);
    /// One of the words, at random.
    std::string_view Pick(std::span<const std::string_view> Words);
    /// A sentence of nMinChars to nMaxChars characters, the first letter upper-case, that starts with Lead.
    std::string Sentence(const std::string& Lead, int nMinChars, int nMaxChars);
    std::vector<uint8_t> Picture();

    uint64_t m_nState;
};
