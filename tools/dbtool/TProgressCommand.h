// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

/// brivo-dbtool progress: how ready the candidate is on a bank, from the study history.
namespace TProgressCommand
{

/// Writes the progress report on Bank at nAtMs, from the history at Studio, to Out: a table
/// for people, or with bJson one JSON object. Throws Exception when the bank cannot be read or
/// the history does not exist or cannot be used; the history is only read.
void Run(const std::filesystem::path& Bank, const std::filesystem::path& Studio, int64_t nAtMs, bool bJson,
         std::ostream& Out);

} // namespace TProgressCommand
