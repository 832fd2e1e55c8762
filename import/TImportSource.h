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
    /// The statement's official number as the source writes it ("21810"); empty: none.
    std::string Official;
    /// Why the answer is what it is, in Italian; empty: none.
    std::u16string Explanation;
    /// The statement and its explanation in another language, named by TranslationLanguage ("en").
    std::string TranslationLanguage;
    std::u16string TranslationQuestion, TranslationExplanation;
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
    /// Where the explanations come from and under which licence, as the source says it; empty: not said.
    std::string Credit;

    /// Throws Exception "FILE: PLACE: WHAT".
    [[noreturn]] void Fail(const std::string& Place, const std::string& What) const;
};

/// A text longer than this is refused wherever a text may otherwise be of any length (an explanation).
inline constexpr std::size_t MAXLONGTEXTUNITS = 16384;
/// Checks a text that may be longer than a record's field: at most MAXLONGTEXTUNITS and no NUL.
void CheckLongText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                   std::u16string_view Text);

/// Checks a text for a statement: no NUL, which no reader of a text expects; Fail otherwise. The
/// bank keeps texts of any length.
void CheckFieldText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                    std::u16string_view Text);
