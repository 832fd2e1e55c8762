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

/// What a run prints.
struct TSheetsOptions
{
    int nCount = 1;
    uint32_t nSeed = 0;
    std::u16string BankName; // names the bank on the sheets
    std::u16string School;   // the school's name on each sheet's line; empty leaves the line to fill in
    /// Each key carries the explanation of each statement that has one, and the bank's credit on its pages.
    bool bExplanations = false;
};

/// Options.nCount sheets of today's exam drawn from Bank, sheet k (from 1) with the seed nSeed + k - 1,
/// so that one sheet can be printed again alone, each with its answer grid on the first page; then
/// the keys of all, laid out as the grids, as many to a page as fit.
TPrintDocument Sheets(const TDataBanker& Bank, const TSheetsOptions& Options);

/// What a sheet says when the bank holds fewer statements than an exam.
std::u16string SmallBankNotice(int nStatements);

/// Loads the bank at BankFile and writes Sheets as a PDF to Out (atomically); says what it wrote,
/// with the seed, on Report, and when the bank is smaller than an exam. Throws Exception: a bank
/// that cannot be read or holds no statement, a file that cannot be written.
void Run(const std::filesystem::path& BankFile, TSheetsOptions Options, const std::filesystem::path& Out,
         std::ostream& Report);

} // namespace TSheetsCommand
