// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TStudyHistory.h"

#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

/// The history as a sheet: UTF-8, ";" between fields, a header line, one answer a line. The
/// columns, in any order: quando (ISO 8601 with zone), numero, impronta, esatta (1/0),
/// indovinata (1/0, optional), modo, quiz (text grouping lines into one quiz), secondi
/// (optional), spunte (optional: 1, 2, 4 ... added for the first, second, third ... answer
/// ticked), and of the line's quiz minuti (optional: the minutes of a timed exam) and scaduto
/// (1/0, optional: its time ran out); profilo (whose answers they are: written on export, read
/// only when asked). Other columns are ignored.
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

/// The longest line (a record, with the line ends inside its quotes) a sheet may hold: a line of
/// every column is some 150 bytes.
inline constexpr std::size_t MAXLINEBYTES = 16384;
/// The most fields a line may hold.
inline constexpr std::size_t MAXFIELDS = 256;
/// The longest quiz key.
inline constexpr std::size_t MAXQUIZKEYBYTES = 256;
/// The largest sheet read: a million answers are some 100 MB.
inline constexpr uint64_t MAXSHEETBYTES = uint64_t(1) << 30;

/// Reads Text. A line's statement is its fingerprint where the column holds one (found in Bank
/// or not), else its number in Bank. Lines end with LF, CR LF or CR. Throws ECsvError at the
/// first fault; a field it quotes is bounded and its control characters escaped. With
/// pOnlyProfile only the lines whose profilo is that name are read (a sheet without the column is
/// a fault); without it the column is ignored.
std::vector<TStudyLine> Read(std::string_view Text, const TStatementLookup& Bank,
                             const std::string* pOnlyProfile = nullptr);

/// Reads the sheet at Path as Read does, a piece at a time, so that only the lines read and one
/// record are held. Throws ECsvError naming the file; system errors in Italian where bItalian,
/// else in the system's English.
std::vector<TStudyLine> ReadFile(const std::filesystem::path& Path, const TStatementLookup& Bank, bool bItalian,
                                 const std::string* pOnlyProfile = nullptr);

/// nMs (UTC milliseconds since 1970) as 2026-12-17T21:59:59.123Z.
std::string IsoTime(int64_t nMs);
/// An ISO 8601 date and time with a zone (Z, +01:00, +0100), seconds and fractions optional, as
/// UTC milliseconds; nothing for any other text.
std::optional<int64_t> ParseIsoTime(std::string_view Text);

} // namespace TStudyCsv
