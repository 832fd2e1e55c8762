// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TExplainOptions
{
    std::filesystem::path Bank;                  // the bank to explain, of either format
    std::filesystem::path Source;                // the explained list (JSON) or a sheet with explanations
    std::filesystem::path Output;                // the explained bank, always of the second format
    std::optional<std::filesystem::path> Report; // receives the statements not found or not certain
    std::optional<std::string> Credit;           // the source's name and licence; else the sheet's, else the bank's
};

struct TExplainSummary
{
    std::size_t nStatements = 0; // of the bank
    std::size_t nSource = 0;     // statements of the source
    std::size_t nExplained = 0;  // statements of the bank that got something
    std::size_t nNotFound = 0, nNotCertain = 0;
    /// One line per statement of the source not found or not certain: where it stands, why, its text.
    std::vector<std::string> Unmatched;

    /// "explained E of N statements; of S in the source, F not found, U not certain"
    std::string SummaryLine() const;
};

/// Adds to each statement of a bank that a source holds its official number, its explanation and
/// its translation. A statement is found by its text (NFC, blanks folded, typographic and straight
/// quotes alike) and its answers; where one text stands beside several figures in the bank, the
/// other statements of the same group in the source tell which figure is meant, and a statement
/// they cannot tell apart is not certain and gets nothing. Nothing else of the bank changes: its
/// numbers, texts, chapters, figures and what the study history knows each statement by.
class TBankExplainer
{
public:
    /// Runs it and writes Output atomically (the report first). Throws Exception, in Italian,
    /// naming the file and the place: a bank or a source that cannot be read, an output that is
    /// one of the inputs (also through a link), a failed write, which leaves Output as it was.
    static TExplainSummary Run(const TExplainOptions& Options);

    /// A statement's text as the search compares it (TStatementKey::Normalized).
    static std::u16string MatchText(std::u16string_view Text);
};
