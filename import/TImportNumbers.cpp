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
    // Figures shared by many statements are looked at once.
    std::map<const char*, TFigureSignature> signatures;
    int64_t nLargest = 0;
    for (const TQuestion& q : bank.GetQuestions())
    {
        TEarlier earlier;
        earlier.nNumber = q.nId;
        earlier.Identity = TRecordKey::Identity(q);
        if (q.ShowsPicture())
        {
            earlier.bFigure = true;
            auto it = signatures.find(q.Picture.data());
            if (it == signatures.end())
                it = signatures.emplace(q.Picture.data(), TFigureSignature::OfJpeg(q.Picture)).first;
            earlier.Figure = it->second;
        }
        m_Free[TStatementKey::TextKey(q)].push_back(m_Earlier.size());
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

TImportNumbers::TNumbered TImportNumbers::NumberFor(const TQuestion& Question, const TFigureSignature* pFigure)
{
    const auto it = m_Free.find(TStatementKey::TextKey(Question));
    if (it != m_Free.end())
    {
        std::deque<std::size_t>& free = it->second;
        // The earlier statements that say the same and show the same figure (or none, both).
        std::vector<std::deque<std::size_t>::iterator> same;
        for (auto at = free.begin(); at != free.end(); ++at)
        {
            const TEarlier& earlier = m_Earlier[*at];
            if (earlier.bFigure != (pFigure != nullptr))
                continue;
            if (!pFigure || TFigureSignature::Same(earlier.Figure, *pFigure))
                same.push_back(at);
        }
        // Two earlier figures that both look like this one but not like each other: unsure.
        bool bSure = !same.empty();
        if (pFigure)
            for (std::size_t k = 1; k < same.size() && bSure; ++k)
                bSure = TFigureSignature::Same(m_Earlier[*same[0]].Figure, m_Earlier[*same[k]].Figure);
        if (bSure)
        {
            const std::size_t nEarlier = *same.front();
            free.erase(same.front());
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
