// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TReadiness.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// A candidate of the class: the profile's name and its history's file.
struct TClassMember
{
    std::string Name; // UTF-8
    std::filesystem::path History;
};

/// One candidate's line of the class report.
struct TStudentRow
{
    std::string Name;   // UTF-8
    std::string Fault;  // why the history could not be read (Italian); empty when it was
    bool bUsed = false; // the profile has a history: it has been used at least once
    int64_t nAnswers = 0;
    int nExams = 0;
    int nPassed = 0;
    std::optional<TExamOutcome> LastExam;
    std::optional<TPassChance> Pass; // nothing below TProgressReport::MINANSWERS answers
    std::vector<int> Weakest;        // groups of the bank, the weakest first, at most WEAKEST
};

/// The class on one bank: a line per candidate and the topics the class as a whole is weakest on.
struct TClassReport
{
    /// How many weakest topics each line, and the class, names.
    static constexpr std::size_t WEAKEST = 3;

    int64_t nAtMs = 0;
    std::vector<std::string> Topics; // the report's topic names, by group (UTF-8)
    std::vector<TStudentRow> Rows;   // in the order of the members
    std::vector<int> Weakest;        // groups, the weakest first
};

/// The candidates of a computer: the history MainHistory first, under MainName, when it exists,
/// then every profile kept beside it (TProfiles) in the order of their names, also one never used.
std::vector<TClassMember> ClassMembers(const std::filesystem::path& MainHistory, const std::string& MainName);

/// The class report on Bank at nAtMs. Each history is only read; one that does not exist is a
/// profile never used, one that cannot be read is a line that says why, and neither stops the rest.
/// A candidate's weakest topics are those of the lowest mean chance among the topics they have
/// answered on; the class's, the lowest mean of those chances over the candidates who answered there.
TClassReport MakeClassReport(const TReadyBank& Bank, const std::vector<TClassMember>& Members, int64_t nAtMs);
