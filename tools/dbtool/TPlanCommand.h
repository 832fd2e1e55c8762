// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

/// brivo-dbtool plan: today's statements and the forecast to the exam day, from the study history.
namespace TPlanCommand
{

struct TOptions
{
    std::filesystem::path Bank;
    std::filesystem::path Studio;
    int64_t nExamMs = 0;
    int64_t nAtMs = 0;
    std::optional<int> nCount; // answers a day; the plan's own amount when not given
    double fTarget = 0.9;
    bool bJson = false;
};

/// Writes the plan on Options.Bank from the history at Options.Studio to Out: today's statements
/// (numbers) and the chances of passing today and on the exam day, for people or as one JSON
/// object. Throws Exception when the bank cannot be read or the history does not exist or cannot
/// be used; the history is only read.
void Run(const TOptions& Options, std::ostream& Out);

/// The start of the local calendar day of nAtMs.
int64_t LocalDayStart(int64_t nAtMs);

} // namespace TPlanCommand
