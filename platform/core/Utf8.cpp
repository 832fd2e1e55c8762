// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

// Converts text between UTF-8, code points and UTF-16. Utf8ToUtf16 walks its input, taking one
// code point at a time from DecodeUtf8 and handing it to AppendUtf16. A length of 0 is the failure
// signal all along that path, from the lead byte's check up to the false that the caller sees. The
// two Append functions add to what Out already holds and leave the checking of Code to their
// caller.
std::size_t Utf8SequenceLength(unsigned char Lead)
{
    return Lead < 0x80                    ? 1
           : Lead >= 0xC2 && Lead <= 0xDF ? 2
           : Lead >= 0xE0 && Lead <= 0xEF ? 3
           : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                          : 0;
}

std::size_t DecodeUtf8(std::string_view Text, char32_t& Code)
{
    if (Text.empty())
        return 0;
    const auto c = static_cast<unsigned char>(Text[0]);
    const std::size_t n = Utf8SequenceLength(c);
    // Also keeps the loop below from reading past the end of a sequence cut short.
    if (n == 0 || n > Text.size())
        return 0;
    // Strips the length marker from the lead byte; each later byte adds six bits. 0xC3 0xA8 gives
    // 3, then (3 << 6) | 0x28 = U+00E8.
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k)
    {
        const auto t = static_cast<unsigned char>(Text[k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    // Code is written only on success. Two-byte overlong forms need no test above, as
    // Utf8SequenceLength refuses 0xC0 and 0xC1.
    Code = cp;
    return n;
}

void AppendUtf16(std::u16string& Out, char32_t Code)
{
    if (Code >= 0x10000)
    {
        // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give 0xD83D, the lower
        // ten 0xDE00.
        Out.push_back(static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10)));
        Out.push_back(static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF)));
    }
    else
        Out.push_back(static_cast<char16_t>(Code));
}

bool Utf8ToUtf16(std::string_view Text, std::u16string& Out)
{
    Out.clear();
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    Out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size();)
    {
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(Text.substr(i), cp);
        if (n == 0)
            return false;
        AppendUtf16(Out, cp);
        i += n;
    }
    return true;
}

// The limits are tested in rising order, so the shortest form is chosen, the only one DecodeUtf8
// accepts.
void AppendUtf8(std::string& Out, char32_t Code)
{
    if (Code < 0x80)
        Out += static_cast<char>(Code);
    else if (Code < 0x800)
    {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
    else if (Code < 0x10000)
    {
        // U+20AC becomes 0xE2 0x82 0xAC.
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
    else
    {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}
