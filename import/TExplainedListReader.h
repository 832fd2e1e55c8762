// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TImportSource.h"

#include <QString>

#include <string_view>

/// Reads the explained list: a JSON array of figure groups {"id", "topic", "image" (optional),
/// "statements": [{"number", "italian_text", "answer": "VERO"|"FALSO", "english_translation",
/// "explanation", "explanation_it"}]}. Other keys are ignored. Each group's topic is a chapter,
/// by its name; each statement keeps its official number, its Italian explanation and the English
/// translation of the statement and of its explanation.
class TExplainedListReader
{
public:
    /// Reads Bytes (the whole file, UTF-8, a BOM allowed) into Source, whose FileName and Folder
    /// are set. Throws Exception naming the place of the first fault.
    static void Read(std::string_view Bytes, TImportSource& Source);

    /// Text with every link "[words](target)" replaced by its words: a link to another figure
    /// ("notes:FOLDER/FILE") or anywhere else is never shown raw, and nothing it names is opened.
    static QString PlainLinks(const QString& Text);
};
