// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TFigureIdentity.h"
#include "bank/TQuestion.h"
#include "bank/TRecordKey.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

/// Numbers that survive an update of the list. A statement of the new edition takes the number and
/// the identity of a statement of the earlier bank when both say the same (their texts compared as
/// TStatementKey normalises them, the same answers right) and show the same figure as a picture
/// (TFigureSignature), so error lists saved from the earlier bank still select it and the study
/// history still follows it. When it cannot be sure (no earlier statement, or two that differ but
/// both look like it) it gives a new number after the earlier bank's largest, and a new identity:
/// a number carried onto another statement would be worse than one lost.
class TImportNumbers
{
public:
    /// Without an earlier bank: statements are numbered 1, 2, 3 ... in order.
    TImportNumbers() = default;
    /// Reads EarlierBank, of either format. Throws Exception when it cannot be read or is not a
    /// question database, or is damaged.
    explicit TImportNumbers(const std::filesystem::path& EarlierBank);

    struct TNumbered
    {
        int32_t nNumber = 0;
        TRecordKey::TFingerprint Identity{};
    };
    /// The number and identity for Question, whose texts are final; pFigure is its figure's
    /// signature, null when it has none. Throws Exception when the numbers run out.
    TNumbered NumberFor(const TQuestion& Question, const TFigureSignature* pFigure);
    /// An identity for a statement that keeps a number of its own (a sheet's "numero" column).
    TRecordKey::TFingerprint NewIdentity(const TQuestion& Question, const TFigureSignature* pFigure);
    /// Earlier numbers that no statement took, in the earlier bank's order, each once.
    std::vector<int32_t> Withdrawn() const;

    std::size_t Kept() const { return m_nKept; }
    std::size_t New() const { return m_nNew; }

private:
    struct TEarlier
    {
        int32_t nNumber = 0;
        TRecordKey::TFingerprint Identity{};
        bool bFigure = false;
        TFigureSignature Figure;
    };
    std::vector<TEarlier> m_Earlier;
    std::map<std::string, std::deque<std::size_t>> m_Free; // text key -> earlier statements not yet taken
    std::vector<bool> m_bTaken;
    std::set<TRecordKey::TFingerprint> m_UsedIdentities;
    std::map<std::pair<std::string, uint64_t>, std::size_t> m_Repeats;
    int64_t m_nNext = 1;
    std::size_t m_nKept = 0, m_nNew = 0;
};
