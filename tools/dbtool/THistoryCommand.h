// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

/// brivo-dbtool history: the study history as a sheet, out and in.
namespace THistoryCommand
{

/// The history used when none is named: the user's own. Throws Exception when the system names
/// no folder for it.
std::filesystem::path DefaultStudio();

/// The name the window gives the history in the data folder itself: the one kept in its settings,
/// else "Principale".
std::string MainProfileName();

/// The school's name set in the window ("Autoscuola", one for the computer); empty when none is.
std::string SchoolName();

/// The history of the profile Name among those kept beside the history MainStudio: MainStudio
/// itself under MainProfileName, else the profile's own (which exists only once it was used).
/// Throws Exception naming the profiles there when none is called Name.
std::filesystem::path ProfileHistory(const std::filesystem::path& MainStudio, const std::string& Name);

/// Writes every answer of the history at Studio to Out (atomically), Profile in the profilo column,
/// and says how many on Report. A profile's history that does not exist yet is a profile never
/// used: an empty sheet, said so. Throws Exception: a history named by path that does not exist,
/// one that cannot be used, a file that cannot be written.
void Export(const std::filesystem::path& Out, const std::filesystem::path& Studio, const std::string& Profile,
            bool bProfile, std::ostream& Report);

/// Merges the sheet Log, read against Bank, into the history at Studio (created when missing), in
/// one transaction, and says how many answers were added and how many were there already. Throws
/// Exception naming the sheet's line at its first fault; then nothing is written. With
/// pOnlyProfile only the lines whose profilo column names it are merged.
void Import(const std::filesystem::path& Log, const std::filesystem::path& Bank, const std::filesystem::path& Studio,
            const std::string* pOnlyProfile, std::ostream& Report);

} // namespace THistoryCommand
