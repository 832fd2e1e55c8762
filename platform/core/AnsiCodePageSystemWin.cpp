// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The code page and the case rules from Windows' national-language support.
#include "AnsiCodePageSystem.h"

#include <vector>
#include <windows.h>

std::array<char16_t, 256> SystemCodePage1252()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
    {
        const char in = static_cast<char>(b);
        wchar_t out = 0;
        // Strict: an undefined byte fails instead of turning into a replacement character.
        if (::MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1)
            table[b] = static_cast<char16_t>(out);
        else
            table[b] = static_cast<char16_t>(b);
    }
    return table;
}

namespace
{

// The whole basic plane lower-cased in one call, with the invariant locale's rules (the same
// for every user), so that a character costs a lookup.
std::vector<char16_t> LowerTable()
{
    std::vector<wchar_t> chars(0x10000);
    for (std::size_t i = 0; i < chars.size(); ++i)
        chars[i] = static_cast<wchar_t>(i >= 0xD800 && i <= 0xDFFF ? u' ' : i); // no lone surrogates
    chars[0] = L' ';
    std::vector<wchar_t> lower(chars.size());
    const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, chars.data(), static_cast<int>(chars.size()),
                                  lower.data(), static_cast<int>(lower.size()), nullptr, nullptr, 0);
    std::vector<char16_t> table(0x10000);
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const bool bMapped = n == static_cast<int>(chars.size()) && chars[i] == static_cast<wchar_t>(i);
        table[i] = static_cast<char16_t>(bMapped ? lower[i] : static_cast<wchar_t>(i));
    }
    return table;
}

} // namespace

char32_t SystemLowerCase(char32_t cp)
{
    static const std::vector<char16_t> table = LowerTable();
    return cp < table.size() ? table[cp] : cp;
}
