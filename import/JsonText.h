// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

/// The UTF-16 text as a quoted JSON string in UTF-8. Control characters and unpaired surrogates
/// are written as \uXXXX escapes, so every unit survives a parse and nothing raw reaches a terminal.
std::string JsonQuote(std::u16string_view Text);

/// The same for ASCII or UTF-8 text that we produce ourselves (file names, keys).
std::string JsonQuoteUtf8(std::string_view Text);
