// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportNumbers.h"

#include "bank/TDbFileReader.h"
#include "bank/TRecordKey.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"

#include <memory>
#include <set>

TImportNumbers::TImportNumbers(const std::filesystem::path& EarlierBank)
{
    TDbFileReader reader(EarlierBank);
    const std::string name = PathText(EarlierBank);
    if (!reader.SignatureAccepted())
        throw Exception(name + ": non è un database di domande di Brivola");
    // A damaged bank would hand a number on to another statement without a word: the numbers of the
    // records it lost or cut would look free. Refused, as check reports it.
    const int64_t nHeader = reader.Header().nRecords;
    if (reader.HeaderBytes() < static_cast<uint64_t>(DBHEADERSIZE))
        throw Exception(name + ": database danneggiato: l'intestazione è incompleta");
    if (reader.TailBytes() != 0)
        throw Exception(name + ": database danneggiato: " + std::to_string(reader.TailBytes()) +
                        " byte dopo l'ultimo record intero, un record tagliato");
    if (nHeader != reader.WholeRecords())
        throw Exception(name + ": database danneggiato: l'intestazione dice " + std::to_string(nHeader) +
                        " record ma il file ne contiene " + std::to_string(reader.WholeRecords()) + " interi");
    auto pRecord = std::make_unique<TDBRecord>();
    int64_t nLargest = 0;
    for (int64_t i = 0; i < reader.LoadedRecords(); ++i)
    {
        reader.ReadRecord(i, *pRecord);
        m_Free[KeyOf(*pRecord, true)].push_back(m_EarlierNumbers.size());
        m_EarlierNumbers.push_back(pRecord->nId);
        nLargest = std::max<int64_t>(nLargest, pRecord->nId);
    }
    m_bTaken.assign(m_EarlierNumbers.size(), false);
    m_nNext = nLargest + 1;
}

std::string TImportNumbers::KeyOf(const TDBRecord& Record, bool bAddPicture)
{
    // The statement's texts as the history knows them; then the picture, by an id of its bytes.
    std::string key = TRecordKey::Texts(Record);
    const std::string_view bytes = TRecordKey::Picture(Record);
    if (!bytes.empty())
    {
        std::string picture(bytes);
        auto it = m_PictureIds.find(picture);
        if (it == m_PictureIds.end())
        {
            // A picture the earlier bank does not hold matches nothing there.
            if (!bAddPicture)
                return key + "+new";
            it = m_PictureIds.emplace(std::move(picture), m_PictureIds.size()).first;
        }
        key += "+" + std::to_string(it->second);
    }
    return key;
}

int32_t TImportNumbers::NumberFor(const TDBRecord& Record)
{
    const auto it = m_Free.find(KeyOf(Record, false));
    if (it != m_Free.end() && !it->second.empty())
    {
        const std::size_t nEarlier = it->second.front();
        it->second.pop_front();
        m_bTaken[nEarlier] = true;
        ++m_nKept;
        return m_EarlierNumbers[nEarlier];
    }
    if (m_nNext > INT32_MAX)
        throw Exception("numeri esauriti: il database precedente usa già il numero " + std::to_string(INT32_MAX));
    ++m_nNew;
    return static_cast<int32_t>(m_nNext++);
}

std::vector<int32_t> TImportNumbers::Withdrawn() const
{
    std::set<int32_t> taken, listed;
    for (std::size_t i = 0; i < m_EarlierNumbers.size(); ++i)
        if (m_bTaken[i])
            taken.insert(m_EarlierNumbers[i]);
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < m_EarlierNumbers.size(); ++i)
        if (!m_bTaken[i] && !taken.count(m_EarlierNumbers[i]) && listed.insert(m_EarlierNumbers[i]).second)
            out.push_back(m_EarlierNumbers[i]);
    return out;
}
