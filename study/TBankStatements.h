// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TStudyCsv.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

/// The statements of a question database, by number and by fingerprint, for reading a history
/// sheet against it.
class TBankStatements : public TStudyCsv::TStatementLookup
{
public:
    /// Reads Bank. Throws Exception when it cannot be read or is not a question database.
    explicit TBankStatements(const std::filesystem::path& Bank);

    const TStudyCsv::TStatementInfo* ByNumber(int32_t nNumber) const override;
    const TStudyCsv::TStatementInfo* ByFingerprint(const TRecordKey::TFingerprint& Fingerprint) const override;

    /// The title a quiz on Bank is recorded with: the file's name without its extension.
    static std::string Title(const std::filesystem::path& Bank);

    /// The statement's topic name in a bank whose header is Header (UTF-8), empty for a topic
    /// outside its list.
    static std::string TopicName(const TDBHeader& Header, int nTopics, int32_t nTopicId);
    /// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
    static std::string Utf8(std::u16string_view Text);

private:
    std::vector<TStudyCsv::TStatementInfo> m_Statements;
    std::map<int32_t, std::size_t> m_ByNumber;
    std::map<TRecordKey::TFingerprint, std::size_t> m_ByFingerprint;
};
