// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

/// brivo-dbtool progress: how ready the candidate is on a bank, from the study history.
namespace TProgressCommand
{

/// Writes the progress report on Bank at nAtMs, from the history at Studio, to Out: a table
/// for people, or with bJson one JSON object. pProfile names the profile whose history Studio is:
/// one not used yet has no history, and its report says so with no answers. Throws Exception when
/// the bank cannot be read, or a history named by path does not exist, or the history cannot be
/// used; the history is only read.
/// f with nDecimals decimals, a point between, as the reports and their JSON write figures.
std::string Fixed(double f, int nDecimals);

void Run(const std::filesystem::path& Bank, const std::filesystem::path& Studio, const std::string* pProfile,
         int64_t nAtMs, bool bJson, std::ostream& Out);

} // namespace TProgressCommand
