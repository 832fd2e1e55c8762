// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/TQuestion.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// Reports everything a reader of a database file would meet: the signature, the header's counts
/// against the records present, the topics and every record's oddities.
class TBankChecker
{
public:
    /// Exit statuses of a check.
    enum TResult
    {
        CHECK_CLEAN = 0,
        CHECK_WARNINGS = 1,
        CHECK_REJECTED = 2,
    };

    /// Checks FileName, writes the report to Out (errors that stop the check to Err) and returns
    /// the result. Never reads beyond the file or allocates from the header's counts.
    static TResult Check(const std::filesystem::path& FileName, std::ostream& Out, std::ostream& Err);

private:
    enum TWarningKind
    {
        W_HEADER,
        W_RECORDCOUNT,
        W_TAIL,
        W_TOPICCOUNT,
        W_TOPICNAME,
        W_EMPTYTOPIC,
        W_TOPICID,
        W_QUESTION,
        W_ANSWERS,
        W_FLAGS,
        W_NOCORRECT,
        W_HIDDENCORRECT,
        W_PICTURESIZE,
        W_PICTUREDATA,
        W_DUPLICATEID,
        W_CORRECTPOSITION,
        W_KINDS
    };

    /// What the questions add up to, for the report.
    struct TQuestionTally
    {
        explicit TQuestionTally(int nTopics) : TopicCounts(static_cast<std::size_t>(nTopics) + 1, 0) {}
        std::vector<int64_t> TopicCounts;
        std::map<int32_t, std::vector<int64_t>> PositionsById;
        int64_t nPictures = 0, nNoTopic = 0, nAnswerable = 0;
        std::array<int64_t, 3> CorrectAt{};
        std::set<const char*> Decoded;
    };

    explicit TBankChecker(std::ostream& Out);
    TResult Run(const std::filesystem::path& FileName);
    TResult RunFormat2(const std::filesystem::path& FileName, uint64_t nSize);
    void CheckQuestion(int64_t i, const TQuestion& r, int nTopics, TQuestionTally& Tally);
    void FinishQuestions(TQuestionTally& Tally);
    TResult Finish(const std::vector<std::u16string_view>& Names, TQuestionTally& Tally);
    void Warn(TWarningKind Kind, const std::string& Text);
    void PrintWarnings();

    std::ostream& m_Out;
    // The first lines of each kind are kept for the report; the rest are only counted, so a
    // damaged file of a million records gives a readable report.
    std::array<std::vector<std::string>, W_KINDS> m_Warnings;
    std::array<int64_t, W_KINDS> m_nWarnings{};
};
