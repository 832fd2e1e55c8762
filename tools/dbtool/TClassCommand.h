// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

/// brivo-dbtool classe: every candidate of this computer on one bank, a line each.
namespace TClassCommand
{

/// Writes the class report on Bank at nAtMs over the history MainHistory (named MainName) and
/// every profile kept beside it to Out: a table for people, or with bJson one JSON object. Throws
/// Exception when the bank cannot be read; a history that cannot be read is said on its line.
void Run(const std::filesystem::path& Bank, const std::filesystem::path& MainHistory, const std::string& MainName,
         int64_t nAtMs, bool bJson, std::ostream& Out);

} // namespace TClassCommand
