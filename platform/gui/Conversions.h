// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

/// Converts a whole decimal number (optional sign, blanks around it allowed) to int.
/// Throws EConvertError, whose message names the text, for anything else or a value outside int.
int StrToInt(const QString& Text);

/// A decimal number exactly as typed: Mantissa / 10^nScale.
struct TDecimal
{
    int64_t nMantissa = 0;
    int nScale = 0;
};

/// Converts a decimal number written with the system locale's decimal separator (optional sign,
/// blanks around it allowed, no thousands separators) exactly. Throws EConvertError naming the text.
TDecimal StrToDecimal(const QString& Text);

/// StrToDecimal as a floating-point value.
long double StrToFloat(const QString& Text);

/// The value of a decimal as floating point.
long double DecimalToFloat(const TDecimal& Value);

/// A file name as the file system takes it: the bytes of the local 8-bit encoding, as Qt's own file classes use.
std::filesystem::path ToPath(const QString& FileName);

/// A file system path as text for the windows; the inverse of ToPath.
QString FromPath(const std::filesystem::path& Path);

/// The file named by argument nIndex of the command line, after Qt took its own options out of argv,
/// exactly as the system passed it (no character lost to a code page).
std::filesystem::path ArgumentPath(char** argv, int nIndex);
