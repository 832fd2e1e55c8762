// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/TPrintData.h"

#include <cstdint>
#include <filesystem>
#include <ostream>

class TDataBanker;

/// brivo-dbtool sheets: exam sheets on paper for a class, with their keys.
namespace TSheetsCommand
{

/// The most sheets one run prints: a class, or a school's day, not a typo's million.
constexpr int MAXSHEETS = 1000;

/// nCount sheets of today's exam drawn from Bank, sheet k (from 1) with the seed nSeed + k - 1, so
/// that one sheet can be printed again alone; then the key of each, on a page of its own.
/// BankName names the bank in the headings. With bExplanations each key carries the explanation of
/// each statement that has one, and the bank's credit on its pages.
TPrintDocument Sheets(const TDataBanker& Bank, const std::u16string& BankName, int nCount, uint32_t nSeed,
                      bool bExplanations = false);

/// Loads the bank at BankFile and writes Sheets as a PDF to Out (atomically); says what it wrote,
/// with the seed, on Report. Throws Exception: a bank that cannot be read or holds no statement,
/// a file that cannot be written.
void Run(const std::filesystem::path& BankFile, int nCount, uint32_t nSeed, const std::filesystem::path& Out,
         std::ostream& Report, bool bExplanations = false);

} // namespace TSheetsCommand
