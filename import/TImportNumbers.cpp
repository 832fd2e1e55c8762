// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportNumbers.h"

#include "TStatementKey.h"
#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "bank/TDbFileReader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"

#include <algorithm>
#include <cmath>
#include <memory>

TImportNumbers::TImportNumbers(const std::filesystem::path& EarlierBank)
{
    const std::string name = PathText(EarlierBank);
    {
        TDbFileReader reader(EarlierBank);
        const bool bFormat2 = TBankFile2::HasMagic(
            std::string_view(reinterpret_cast<const char*>(&reader.Header()), reader.HeaderBytes()));
        if (!bFormat2)
        {
            if (!reader.SignatureAccepted())
                throw Exception(name + ": non è un database di domande di Brivola");
            // A damaged bank would hand a number on to another statement without a word: the
            // numbers of the records it lost or cut would look free. Refused, as check reports it.
            const int64_t nHeader = reader.Header().nRecords;
            if (reader.HeaderBytes() < static_cast<uint64_t>(DBHEADERSIZE))
                throw Exception(name + ": database danneggiato: l'intestazione è incompleta");
            if (reader.TailBytes() != 0)
                throw Exception(name + ": database danneggiato: " + std::to_string(reader.TailBytes()) +
                                " byte dopo l'ultimo record intero, un record tagliato");
            if (nHeader != reader.WholeRecords())
                throw Exception(name + ": database danneggiato: l'intestazione dice " + std::to_string(nHeader) +
                                " record ma il file ne contiene " + std::to_string(reader.WholeRecords()) + " interi");
        }
    }
    TDataBanker bank;
    try
    {
        if (!bank.Load(EarlierBank))
            throw Exception(name + ": non è un database di domande di Brivola");
    }
    catch (const EFileError& e)
    {
        throw Exception(e.Message());
    }
    // A figure is its bytes: shared by many statements in the second format, one per record in the
    // first, where records that hold the same bytes show the same figure.
    std::map<std::string_view, int> figureOf;
    int64_t nLargest = 0;
    for (const TQuestion& q : bank.GetQuestions())
    {
        TEarlier earlier;
        earlier.nNumber = q.nId;
        earlier.Identity = TRecordKey::Identity(q);
        const std::string key = TStatementKey::TextKey(q);
        if (q.ShowsPicture())
        {
            auto it = figureOf.find(q.Picture);
            if (it == figureOf.end())
            {
                it = figureOf.emplace(q.Picture, static_cast<int>(m_EarlierFigures.size())).first;
                m_EarlierFigures.push_back({TFigureSignature::OfJpeg(q.Picture), {}});
            }
            earlier.nFigure = it->second;
            m_EarlierFigures[static_cast<std::size_t>(it->second)].TextKeys.insert(key);
        }
        m_Free[key].push_back(m_Earlier.size());
        m_Earlier.push_back(std::move(earlier));
        nLargest = std::max<int64_t>(nLargest, q.nId);
    }
    m_bTaken.assign(m_Earlier.size(), false);
    m_nNext = nLargest + 1;
}

TRecordKey::TFingerprint TImportNumbers::NewIdentity(const TQuestion& Question, const TFigureSignature* pFigure)
{
    const std::string key = TStatementKey::TextKey(Question);
    const uint64_t nHash = pFigure ? pFigure->nHash : 0;
    std::size_t& nRepeat = m_Repeats[{key, nHash}];
    TRecordKey::TFingerprint identity = TStatementKey::NewIdentity(key, nHash, nRepeat++);
    // Never one the bank already uses, carried or new: the history would take two statements for one.
    while (!m_UsedIdentities.insert(identity).second)
        identity = TStatementKey::NewIdentity(key, nHash, nRepeat++);
    return identity;
}

namespace
{

// The closest and the next closest of Candidates to Figure, by distance; -1 where there is none.
struct TNearest
{
    int nBest = -1;
    double fBest = 0, fNext = -1;
};

// A pairing is sure when the closest is the same figure and clearly closer than any other: the
// next closest at least twice as far.
bool Sure(const TNearest& Nearest)
{
    return Nearest.nBest >= 0 && Nearest.fBest < TFigureSignature::SAMEBELOW &&
           (Nearest.fNext < 0 || Nearest.fNext >= 2 * Nearest.fBest);
}

void Consider(TNearest& Nearest, int nCandidate, double fDistance, bool bSameShape)
{
    // A drawing stretched another way is no candidate at all.
    if (!bSameShape)
        return;
    if (Nearest.nBest < 0 || fDistance < Nearest.fBest)
    {
        if (Nearest.nBest >= 0)
            Nearest.fNext = Nearest.fBest;
        Nearest.nBest = nCandidate;
        Nearest.fBest = fDistance;
    }
    else if (Nearest.fNext < 0 || fDistance < Nearest.fNext)
        Nearest.fNext = fDistance;
}

bool SameShape(const TFigureSignature& A, const TFigureSignature& B)
{
    return A.bBlank || B.bBlank || std::fabs(std::log(A.fAspect / B.fAspect)) <= 0.12;
}

} // namespace

void TImportNumbers::MatchFigures(const std::vector<TFigureSignature>& Figures,
                                  const std::vector<std::set<std::string>>& TextKeys)
{
    m_MatchOfNew.assign(Figures.size(), -1);
    // Candidates: the earlier figures shown by a statement that says what one of the new figure's
    // statements says. Distances are measured once per pair.
    std::map<std::string, std::vector<int>> earlierByKey;
    for (std::size_t e = 0; e < m_EarlierFigures.size(); ++e)
        for (const std::string& key : m_EarlierFigures[e].TextKeys)
            earlierByKey[key].push_back(static_cast<int>(e));
    std::vector<TNearest> nearestOfNew(Figures.size()), nearestOfEarlier(m_EarlierFigures.size());
    for (std::size_t n = 0; n < Figures.size(); ++n)
    {
        std::set<int> candidates;
        for (const std::string& key : TextKeys[n])
            if (const auto it = earlierByKey.find(key); it != earlierByKey.end())
                candidates.insert(it->second.begin(), it->second.end());
        for (const int e : candidates)
        {
            const TFigureSignature& earlier = m_EarlierFigures[static_cast<std::size_t>(e)].Signature;
            const double fDistance = TFigureSignature::Distance(Figures[n], earlier);
            const bool bShape = SameShape(Figures[n], earlier);
            Consider(nearestOfNew[n], e, fDistance, bShape);
            Consider(nearestOfEarlier[static_cast<std::size_t>(e)], static_cast<int>(n), fDistance, bShape);
        }
    }
    // Each way the closest, and sure of it.
    for (std::size_t n = 0; n < Figures.size(); ++n)
    {
        const TNearest& forward = nearestOfNew[n];
        if (!Sure(forward))
            continue;
        const TNearest& back = nearestOfEarlier[static_cast<std::size_t>(forward.nBest)];
        if (Sure(back) && back.nBest == static_cast<int>(n))
            m_MatchOfNew[n] = forward.nBest;
    }
}

TImportNumbers::TNumbered TImportNumbers::NumberFor(const TQuestion& Question, int nFigure,
                                                    const TFigureSignature* pFigure)
{
    const auto it = m_Free.find(TStatementKey::TextKey(Question));
    // The earlier figure this one is; a figure that paired with none matches no earlier statement.
    const int nEarlierFigure = nFigure < 0 ? -1
                                           : (static_cast<std::size_t>(nFigure) < m_MatchOfNew.size()
                                                  ? m_MatchOfNew[static_cast<std::size_t>(nFigure)]
                                                  : -1);
    if (it != m_Free.end() && (nFigure < 0 || nEarlierFigure >= 0))
    {
        std::deque<std::size_t>& free = it->second;
        const auto same = std::find_if(free.begin(), free.end(),
                                       [&](std::size_t e) { return m_Earlier[e].nFigure == nEarlierFigure; });
        if (same != free.end())
        {
            const std::size_t nEarlier = *same;
            free.erase(same);
            m_bTaken[nEarlier] = true;
            ++m_nKept;
            m_UsedIdentities.insert(m_Earlier[nEarlier].Identity);
            return {m_Earlier[nEarlier].nNumber, m_Earlier[nEarlier].Identity};
        }
    }
    if (m_nNext > INT32_MAX)
        throw Exception("numeri esauriti: il database precedente usa già il numero " + std::to_string(INT32_MAX));
    ++m_nNew;
    TNumbered numbered;
    numbered.nNumber = static_cast<int32_t>(m_nNext++);
    numbered.Identity = NewIdentity(Question, pFigure);
    return numbered;
}

std::vector<int32_t> TImportNumbers::Withdrawn() const
{
    std::set<int32_t> taken, listed;
    for (std::size_t i = 0; i < m_Earlier.size(); ++i)
        if (m_bTaken[i])
            taken.insert(m_Earlier[i].nNumber);
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < m_Earlier.size(); ++i)
        if (!m_bTaken[i] && !taken.count(m_Earlier[i].nNumber) && listed.insert(m_Earlier[i].nNumber).second)
            out.push_back(m_Earlier[i].nNumber);
    return out;
}
