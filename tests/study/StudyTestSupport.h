// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "study/TStudyHistory.h"

#include <filesystem>
#include <string>
#include <vector>

// Quizzes and answers of our own making, and the raw bytes of files, for the history's tests.

/// A fingerprint made from a small number, distinct for each.
TRecordKey::TFingerprint TestFingerprint(int n);

/// A scored quiz of nSize answers, answered one second apart from nStartMs, every third wrong.
struct TTestQuiz
{
    TStudyQuiz Quiz;
    std::vector<TStudyAnswer> Answers;
};
TTestQuiz MakeQuiz(const std::string& Key, int nSize, int64_t nStartMs);

/// The file's bytes; empty when it is missing.
std::string FileBytes(const std::filesystem::path& Path);
/// Writes Bytes to Path.
void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes);

/// Runs Sql on the SQLite file at Path (created when missing), outside the history's code.
void RawSql(const std::filesystem::path& Path, const std::string& Sql);
/// The first column of the first row Sql gives, as an integer.
int64_t RawInt(const std::filesystem::path& Path, const std::string& Sql);
