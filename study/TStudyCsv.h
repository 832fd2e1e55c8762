// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TStudyHistory.h"

#include <ostream>
#include <string_view>
#include <vector>

/// The history as a sheet: UTF-8, ";" between fields, a header line, one answer a line. The
/// columns, in any order: quando (ISO 8601 with zone), numero, impronta, esatta (1/0),
/// indovinata (1/0, optional), modo, quiz (any text grouping lines into one quiz), secondi
/// (optional), profilo (whose answers they are; written on export, read only when asked). Other
/// columns are ignored.
namespace TStudyCsv
{

/// A statement of the bank the lines are read against.
struct TStatementInfo
{
    TRecordKey::TFingerprint Fingerprint{};
    int32_t nNumber = 0;
    std::string Topic; // UTF-8
};

/// Finds statements of a bank by number or fingerprint.
class TStatementLookup
{
public:
    virtual ~TStatementLookup() = default;
    virtual const TStatementInfo* ByNumber(int32_t nNumber) const = 0;
    virtual const TStatementInfo* ByFingerprint(const TRecordKey::TFingerprint& Fingerprint) const = 0;
};

/// A sheet that cannot be read; the message names the line, in Italian.
class ECsvError : public Exception
{
public:
    using Exception::Exception;
};

/// Writes Lines with every column, in the order of the header; Profile fills the profilo column.
void Write(const std::vector<TStudyLine>& Lines, std::ostream& Out, const std::string& Profile = {});

/// Reads Text. A line's statement is its fingerprint where the column holds one (found in Bank
/// or not), else its number in Bank. With pOnlyProfile only the lines whose profilo is that name
/// are read (a sheet without the column is a fault); without it the column is ignored. Throws
/// ECsvError at the first fault.
std::vector<TStudyLine> Read(std::string_view Text, const TStatementLookup& Bank,
                             const std::string* pOnlyProfile = nullptr);

/// nMs (UTC milliseconds since 1970) as 2026-12-17T21:59:59.123Z.
std::string IsoTime(int64_t nMs);
/// An ISO 8601 date and time with a zone (Z, +01:00, +0100), seconds and fractions optional, as
/// UTC milliseconds; nothing for any other text.
std::optional<int64_t> ParseIsoTime(std::string_view Text);

} // namespace TStudyCsv
