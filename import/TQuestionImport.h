// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TImportSource.h"
#include "bank/TQuizRules.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The texts of the cards an import makes of true/false statements: the quiz rules' true/false
/// answers, and the question of a group of statements.
inline constexpr const char16_t* IMPORTTRUE = TQuizRules::TRUEANSWER;
inline constexpr const char16_t* IMPORTFALSE = TQuizRules::FALSEANSWER;
inline constexpr char16_t IMPORTGROUPQUESTION[] = u"Quali affermazioni sono vere?";

/// How the official list's statements become records.
enum class TImportLayout
{
    Statements, // one record per statement: answers "Vero" and "Falso"
    Groups      // up to three statements of one group and figure per record, each true one flagged
};

struct TImportOptions
{
    std::filesystem::path Source; // the official list (JSON) or a sheet (CSV/TSV), told by its content
    std::filesystem::path Output;
    std::optional<TImportLayout> Layout;              // default: Statements
    std::optional<std::filesystem::path> NumbersFrom; // an earlier bank whose numbers are kept
    std::optional<std::filesystem::path> Withdrawn;   // receives the earlier numbers no longer used
    std::optional<std::filesystem::path> Topics;      // "slug<TAB>topic name" lines over the built-in table
    bool bSkipMissingPictures = false;
};

struct TImportSummary
{
    std::size_t nStatements = 0, nChapters = 0, nRecords = 0, nTopics = 0, nPictures = 0, nFigures = 0;
    bool bNumbersFrom = false;
    std::size_t nKept = 0, nNew = 0, nWithdrawn = 0;
    bool bQuestions = false;   // a sheet of questions with answers, not of statements
    bool bWindows1252 = false; // a sheet that was not UTF-8, read as Windows-1252
    /// Statements imported without their picture, and why, when missing pictures are skipped.
    std::vector<std::string> Skipped;

    /// "imported N statements in C chapters: R records, T topics, P pictures (F figures)"; "N questions"
    /// for a sheet of questions; ", read as Windows-1252" after it for such a sheet.
    std::string SummaryLine() const;
};

/// Reports progress (steps done of a total that may grow once); false cancels the import.
using TImportProgressFunction = std::function<bool(std::size_t nDone, std::size_t nTotal)>;

/// Turns the official list or a sheet into a question bank. The whole import is checked before
/// the bank is written, and the bank is written atomically: an error or a cancel leaves no file
/// and an older one as it was.
class TQuestionImport
{
public:
    /// Runs the import. Returns nullopt when Progress cancelled it. Throws Exception, its message
    /// naming the file and the place, on any fault of the input or while writing.
    static std::optional<TImportSummary> Run(const TImportOptions& Options,
                                             const TImportProgressFunction& Progress = {});

    /// Reads a source into its entries, telling the official list from a sheet by the content.
    static TImportSource ReadSource(const std::filesystem::path& FileName);

    /// True when A and B name one file, existing or to be created, also through links.
    static bool SameFile(const std::filesystem::path& A, const std::filesystem::path& B);
};
