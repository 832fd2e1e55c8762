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
/// TStatementKey normalises them, the same answers right) and show the same figure, so error lists
/// saved from the earlier bank still select it and the study history still follows it. Figures are
/// paired first, each new one with at most one earlier one: the earlier figure must be the closest
/// picture (TFigureSignature) among those whose statements say what the new one's say, clearly
/// closer than the next, and the new figure the closest to it in turn. When it cannot be sure it
/// gives a new number after the earlier bank's largest, and a new identity: a number carried onto
/// another statement would be worse than one lost.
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
    /// Pairs the new edition's figures with the earlier bank's: Figures[j] is new figure j as a
    /// picture, TextKeys[j] the text keys (TStatementKey::TextKey) of the statements that show it.
    /// Before the first NumberFor.
    void MatchFigures(const std::vector<TFigureSignature>& Figures, const std::vector<std::set<std::string>>& TextKeys);
    /// The number and identity for Question, whose texts are final; nFigure is its new figure's
    /// index as MatchFigures had it, -1 when it has none. Throws Exception when the numbers run out.
    TNumbered NumberFor(const TQuestion& Question, int nFigure, const TFigureSignature* pFigure);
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
        int nFigure = -1; // the earlier figure, -1 none
    };
    struct TEarlierFigure
    {
        TFigureSignature Signature;
        std::set<std::string> TextKeys;
    };
    std::vector<TEarlierFigure> m_EarlierFigures;
    std::vector<int> m_MatchOfNew; // per new figure: the earlier figure it is, -1 none
    std::vector<TEarlier> m_Earlier;
    std::map<std::string, std::deque<std::size_t>> m_Free; // text key -> earlier statements not yet taken
    std::vector<bool> m_bTaken;
    std::set<TRecordKey::TFingerprint> m_UsedIdentities;
    std::map<std::pair<std::string, uint64_t>, std::size_t> m_Repeats;
    int64_t m_nNext = 1;
    std::size_t m_nKept = 0, m_nNew = 0;
};
