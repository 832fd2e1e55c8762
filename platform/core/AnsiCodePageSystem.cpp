// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The code page and the case rules from glibc: iconv and the UTF-8 C locale.
#include "AnsiCodePageSystem.h"

#include <clocale>
#include <cwctype>
#include <iconv.h>
#include <locale.h>

namespace
{

// The UTF-8 C locale, for Unicode case rules; null where the system has none.
locale_t Utf8Locale()
{
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

// Only used where the system has no UTF-8 locale: the Unicode rule for the letters
// that Windows-1252 holds.
char32_t FallbackLower(char32_t cp)
{
    if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        return cp + 0x20;
    switch (cp)
    {
    case 0x152: return 0x153;
    case 0x160: return 0x161;
    case 0x17D: return 0x17E;
    case 0x178: return 0xFF;
    default: return cp;
    }
}

} // namespace

std::array<char16_t, 256> SystemCodePage1252()
{
    std::array<char16_t, 256> table{};
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    for (int b = 0; b < 256; ++b)
    {
        char16_t cp = static_cast<char16_t>(b);
        if (cd != reinterpret_cast<iconv_t>(-1))
        {
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* pIn = &in;
            char* pOut = reinterpret_cast<char*>(out);
            size_t nIn = 1, nOut = sizeof out;
            if (iconv(cd, &pIn, &nIn, &pOut, &nOut) != static_cast<size_t>(-1) && nOut == 2)
                cp = static_cast<char16_t>(out[0] | (out[1] << 8));
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        table[b] = cp;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return table;
}

char32_t SystemLowerCase(char32_t cp)
{
    const locale_t loc = Utf8Locale();
    return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc)) : FallbackLower(cp);
}
