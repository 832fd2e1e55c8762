// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

/// Text in the ANSI code page, Windows-1252: one byte per character.
using AnsiString = std::string;

/// Converts UTF-16 text to Windows-1252. Each character the code page lacks (a surrogate
/// pair counts as one character) becomes cDefault, '?' unless told. Embedded NULs are kept.
AnsiString Utf16ToAnsi(std::u16string_view Text, char cDefault = '?');

/// Converts Windows-1252 text back to UTF-16 (bytes the code page leaves undefined map to
/// the code point of the same value, as Windows does).
std::u16string AnsiToUtf16(std::string_view Text);

/// Converts Windows-1252 text to UTF-8, for showing it in the interface or on a terminal.
std::string AnsiToUtf8(std::string_view Text);

/// Converts UTF-8 to Windows-1252 ('?' for what the code page lacks or for broken UTF-8).
AnsiString Utf8ToAnsi(std::string_view Text);

/// The lower-case form of one Windows-1252 character under the Unicode case rules
/// (so 'À' gives 'à', 'Œ' gives 'œ', 'Š' gives 'š'); characters without one map to themselves.
unsigned char AnsiLowerChar(unsigned char c);

/// Lower-cases Windows-1252 text character by character; the length never changes.
AnsiString AnsiLowerCase(std::string_view Text);

/// Lower-cases in place.
void AnsiLowerCaseInPlace(std::string& Text);

/// True when both texts are equal without regard to letter case.
bool AnsiSameText(std::string_view First, std::string_view Second);

/// True when every character of Text has a place in Windows-1252, so that Utf16ToAnsi loses nothing.
bool IsAnsiRepresentable(std::u16string_view Text);

/// Lower-cases UTF-16 text unit by unit under the Unicode case rules (characters outside the
/// basic plane are kept as they are); the length never changes.
std::u16string Utf16LowerCase(std::u16string_view Text);
