// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/core/QuotedText.h"

#include "bank/commdefs.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// One question read from an import source: a statement of the official list, or a sheet's row.
struct TImportEntry
{
    std::size_t nChapter = 0; // index into TImportSource::Chapters
    std::size_t nGroup = 0;   // the official list's group, counted across the file; 0 for a sheet
    std::u16string Question;
    /// A statement to judge true or false (official list, sheet without answer columns): only
    /// bTrue counts. Otherwise Answers and bCorrect hold a sheet's answers.
    bool bStatement = true;
    bool bTrue = false;
    std::array<std::u16string, DBANSWERS> Answers;
    std::array<bool, DBANSWERS> bCorrect{};
    /// The figure's path relative to the source's folder, as the source writes it; empty: none.
    std::string Figure;
    /// The number the source gives itself (a sheet's "numero" column).
    std::optional<int32_t> nNumber;
    /// Where the entry stands, for messages: "capitolo \"x\", gruppo \"y\", affermazione 3", "riga 7".
    std::string Place;
};

/// Everything an import reads from its source before anything is converted or numbered.
struct TImportSource
{
    bool bOfficialList = false;
    bool bWindows1252 = false; // a sheet whose bytes were not UTF-8, read as Windows-1252
    std::filesystem::path FileName;
    std::filesystem::path Folder; // figures are named relative to it
    /// Chapters in order of first appearance: the official list's slugs, a sheet's "argomento" values (UTF-8).
    std::vector<std::string> Chapters;
    /// The official list's groups, in order across the file: TImportEntry::nGroup names one (UTF-8).
    std::vector<std::string> Groups;
    std::vector<TImportEntry> Entries;

    /// Throws Exception "FILE: PLACE: WHAT".
    [[noreturn]] void Fail(const std::string& Place, const std::string& What) const;
};

/// Checks a text for a statement: no NUL, which no reader of a text expects; Fail otherwise. The
/// bank keeps texts of any length.
void CheckFieldText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                    std::u16string_view Text);
