// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <ostream>

/// brivo-dbtool history: the study history as a sheet, out and in.
namespace THistoryCommand
{

/// The history used when none is named: the user's own. Throws Exception when the system names
/// no folder for it.
std::filesystem::path DefaultStudio();

/// Writes every answer of the history at Studio to Out (atomically) and says how many on Report.
/// Throws Exception: a history that does not exist or cannot be used, a file that cannot be written.
void Export(const std::filesystem::path& Out, const std::filesystem::path& Studio, std::ostream& Report);

/// Merges the sheet Log, read against Bank, into the history at Studio (created when missing), in
/// one transaction, and says how many answers were added and how many were there already. Throws
/// Exception naming the sheet's line at its first fault; then nothing is written.
void Import(const std::filesystem::path& Log, const std::filesystem::path& Bank, const std::filesystem::path& Studio,
            std::ostream& Report);

} // namespace THistoryCommand
