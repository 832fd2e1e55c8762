// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Input text as a message quotes it: in double quotes, control characters and bytes that are not
/// UTF-8 escaped (\n, \x1B, \u0085), cut after QUOTEDINPUTCHARS characters with "…".
std::string QuotedInput(std::string_view Text);
inline constexpr std::size_t QUOTEDINPUTCHARS = 80;
/// Text with its control characters and bytes that are not UTF-8 escaped, so that printing it on a
/// terminal or in a window shows it whole and changes nothing else (a NUL, an escape sequence).
std::string EscapedText(std::string_view Text);
