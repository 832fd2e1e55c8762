// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class ESystemFileError;

/// The reason given for a file of the wrong kind (a folder, a pipe, a device) where a regular
/// file was wanted, in the tool's English; the windows word it in Italian.
inline constexpr char NOTREGULARFILE[] = "not a regular file";
inline constexpr char NOTREGULARFILEITALIAN[] = "non \u00E8 un file regolare";

/// The system's own (English) text for an error number, as brivo-dbtool reports it.
std::string SystemErrorText(int nErrno);

/// The error number in the user's words: an Italian phrase for the errors a user can meet with
/// files (a full disk, no permission, a read-only disk, a missing file, ...); the system's English
/// text for the rest.
std::string SystemErrorItalian(int nErrno);

/// The Italian reason of a file error, also for a file of the wrong kind.
std::string FileErrorItalian(const ESystemFileError& Error);
