// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 in one place: the one strict decoder (the shortest form only, no surrogates, nothing past
// U+10FFFF), and the encoder.

/// How many bytes the UTF-8 sequence has that Lead begins: 1 to 4, or 0 for a byte that begins
/// none (a continuation byte, 0xC0, 0xC1, 0xF5 to 0xFF).
std::size_t Utf8SequenceLength(unsigned char Lead);

/// Decodes the UTF-8 sequence at the start of Text into Code and returns its length in bytes; 0
/// when the bytes there are not UTF-8 (cut short, an overlong form, a surrogate, past U+10FFFF).
std::size_t DecodeUtf8(std::string_view Text, char32_t& Code);

/// Appends Code as UTF-16: a surrogate pair above U+FFFF, any other value as one unit.
void AppendUtf16(std::u16string& Out, char32_t Code);

/// UTF-8 to UTF-16. False on bytes that are not UTF-8; Out then holds the text before them.
bool Utf8ToUtf16(std::string_view Text, std::u16string& Out);

/// Appends Code, a Unicode scalar value, as UTF-8.
void AppendUtf8(std::string& Out, char32_t Code);
