// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/commdefs.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

/// Numbers that survive an update of the list: a record whose texts and picture equal a record
/// of the earlier bank takes that record's number, so error lists saved from the earlier bank
/// still select it; any other record takes a number after the earlier bank's largest.
class TImportNumbers
{
public:
    /// Without an earlier bank: records are numbered 1, 2, 3 ... in order.
    TImportNumbers() = default;
    /// Reads EarlierBank. Throws Exception when it cannot be read or is not a question database.
    explicit TImportNumbers(const std::filesystem::path& EarlierBank);

    /// The number for Record, whose texts and picture are final. Throws Exception when the
    /// numbers run out.
    int32_t NumberFor(const TDBRecord& Record);
    /// Earlier numbers that no record took, in the earlier bank's order, each once.
    std::vector<int32_t> Withdrawn() const;

    std::size_t Kept() const { return m_nKept; }
    std::size_t New() const { return m_nNew; }

private:
    std::string KeyOf(const TDBRecord& Record, bool bAddPicture);

    std::map<std::string, std::size_t> m_PictureIds;       // picture bytes -> an id for the keys
    std::map<std::string, std::deque<std::size_t>> m_Free; // key -> earlier records not yet taken
    std::vector<int32_t> m_EarlierNumbers;
    std::vector<bool> m_bTaken;
    int64_t m_nNext = 1;
    std::size_t m_nKept = 0, m_nNew = 0;
};
