// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBankStatements.h"

#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "bank/TDbFileReader.h"
#include "platform/core/PathText.h"
#include "platform/core/Utf8.h"

#include <memory>

// Turns a question database into one list of statements that can be searched by number or by
// content fingerprint. The constructor reads the whole bank in either of two file formats, and
// both branches fill the same list plus two maps that hold positions in it. The lookups then go
// through those maps and touch no file.
TBankStatements::TBankStatements(const std::filesystem::path& Bank)
{
    TDbFileReader reader(Bank);
    // The reader opens the file before its format is known, so its raw header bytes can be tested
    // for the other format first. The signature check further down applies only to files that fail
    // this test.
    if (TBankFile2::HasMagic(std::string_view(reinterpret_cast<const char*>(&reader.Header()), reader.HeaderBytes())))
    {
        TDataBanker banker;
        banker.Load(Bank);
        const std::vector<std::u16string>& topics = banker.TopicNames();
        for (const TQuestion& question : banker.GetQuestions())
        {
            TStudyCsv::TStatementInfo info;
            info.Fingerprint = TRecordKey::Identity(question);
            info.nNumber = question.nId;
            if (question.nTopicId >= 1 && question.nTopicId <= static_cast<int>(topics.size()))
                info.Topic = Utf8(topics[static_cast<std::size_t>(question.nTopicId - 1)]);
            // The size before push_back is the position this statement is about to take, so both
            // maps must be filled first.
            m_ByNumber.try_emplace(info.nNumber, m_Statements.size());
            m_ByFingerprint.try_emplace(info.Fingerprint, m_Statements.size());
            m_Statements.push_back(std::move(info));
        }
        return;
    }
    if (!reader.SignatureAccepted())
        throw Exception(PathText(Bank) + ": non è un database di domande di Brivola");
    auto pRecord = std::make_unique<TDBRecord>();
    for (int64_t i = 0; i < reader.LoadedRecords(); ++i)
    {
        reader.ReadRecord(i, *pRecord);
        TStudyCsv::TStatementInfo info;
        info.Fingerprint = TRecordKey::Fingerprint(*pRecord);
        info.nNumber = pRecord->nId;
        info.Topic = TopicName(reader.Header(), reader.LoadedTopics(), pRecord->nTopicId);
        // The first record of a number or a content answers for it, as a search would find it.
        m_ByNumber.try_emplace(info.nNumber, m_Statements.size());
        m_ByFingerprint.try_emplace(info.Fingerprint, m_Statements.size());
        m_Statements.push_back(std::move(info));
    }
}

const TStudyCsv::TStatementInfo* TBankStatements::ByNumber(int32_t nNumber) const
{
    const auto it = m_ByNumber.find(nNumber);
    // Points into m_Statements, which only the constructor fills, so the pointer lasts as long as
    // this object is neither changed nor destroyed.
    return it == m_ByNumber.end() ? nullptr : &m_Statements[it->second];
}

const TStudyCsv::TStatementInfo* TBankStatements::ByFingerprint(const TRecordKey::TFingerprint& Fingerprint) const
{
    const auto it = m_ByFingerprint.find(Fingerprint);
    return it == m_ByFingerprint.end() ? nullptr : &m_Statements[it->second];
}

std::string TBankStatements::Title(const std::filesystem::path& Bank)
{
    return PathText(Bank.stem());
}

std::string TBankStatements::TopicName(const TDBHeader& Header, int nTopics, int32_t nTopicId)
{
    // Topic ids count from 1: id 3 reads entry 2, while 0 yields an empty name.
    if (nTopicId < 1 || nTopicId > nTopics)
        return {};
    return Utf8(DBFieldText(Header.wszTopicNames[nTopicId - 1]));
}

std::string TBankStatements::Utf8(std::u16string_view Text)
{
    std::string out;
    for (std::size_t i = 0; i < Text.size(); ++i)
    {
        char32_t c = Text[i];
        // A valid pair becomes one code point, and ++i consumes its second half: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate ending the text fails the bounds
        // test and falls to the next branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}
