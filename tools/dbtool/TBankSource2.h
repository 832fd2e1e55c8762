// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TBankFile2.h"

#include <filesystem>

/// bank.json for a bank of the second format: the first format's source plus what only the second
/// holds. Top level: "topics", "questions", and optionally "groups" (per topic, its groups' names)
/// and "credit" (the explanations' source and licence). Per question, beside "id", "topic",
/// "question", "answers", "correct" and "picture" (a JPEG, any size; questions naming one file
/// share one figure): optionally "group", "official", "explanation", "translation" ({"language",
/// "question", "explanation"}) and "identity" (32 hex digits: what the study history knows it by).
namespace TBankSource2
{

/// True when the source holds a key that only the second format keeps; read in pieces, so that
/// asking costs no memory whatever the source's size.
bool Needed(const std::filesystem::path& JsonFile);

/// Builds Output in the second format from JsonFile. Throws Exception "FILE: PLACE: WHAT" on the
/// first fault of the source, EWriteError for the output, which stays as it was.
void Build(const std::filesystem::path& JsonFile, const std::filesystem::path& Output);

/// Writes Bank (read from a file of the second format) as Folder/bank.json and its figures as
/// Folder/pictures/fNNNN.jpg, so that Build gives back every field.
void Dump(const TBankFile2::TView& Bank, const std::filesystem::path& Folder, const std::filesystem::path& Target);

} // namespace TBankSource2
