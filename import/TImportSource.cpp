// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportSource.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"

#include <cstdio>

namespace
{

// The length of the UTF-8 sequence at Text[i], 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view Text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(Text[i]);
    std::size_t n = c < 0x80                 ? 1
                    : c >= 0xC2 && c <= 0xDF ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || i + n > Text.size())
        return 0;
    std::u16string unused;
    return Utf8ToUtf16(Text.substr(i, n), unused) ? n : 0;
}

std::string Hex(const char* szFormat, unsigned n)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, szFormat, n);
    return sz;
}

// Appends the character at Text[i], escaped where a terminal would act on it; returns its length.
std::size_t AppendEscaped(std::string& Out, std::string_view Text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(Text[i]);
    const std::size_t n = Utf8Length(Text, i);
    if (n == 0)
        Out += Hex("\\x%02X", c);
    else if (c == '\n')
        Out += "\\n";
    else if (c == '\r')
        Out += "\\r";
    else if (c == '\t')
        Out += "\\t";
    else if (c < 0x20 || c == 0x7F)
        Out += Hex("\\x%02X", c);
    else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(Text[i + 1]) < 0xA0)
        Out += Hex("\\u%04X", static_cast<unsigned char>(Text[i + 1])); // C1 controls
    else
        Out.append(Text.substr(i, n));
    return n == 0 ? 1 : n;
}

} // namespace

std::string EscapedText(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size();)
        i += AppendEscaped(out, Text, i);
    return out;
}

std::string QuotedInput(std::string_view Text)
{
    std::string out = "\"";
    std::size_t nChars = 0, i = 0;
    for (; i < Text.size() && nChars < QUOTEDINPUTCHARS; ++nChars)
        i += AppendEscaped(out, Text, i);
    if (i < Text.size())
        out += "\u2026";
    return out + "\"";
}

void TImportSource::Fail(const std::string& Place, const std::string& What) const
{
    throw Exception(EscapedText(PathText(FileName) + ": " + (Place.empty() ? "" : Place + ": ") + What));
}

bool Utf8ToUtf16(std::string_view Text, std::u16string& Out)
{
    Out.clear();
    Out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size();)
    {
        const auto c = static_cast<unsigned char>(Text[i]);
        char32_t cp = 0;
        std::size_t n = 0;
        if (c < 0x80)
            cp = c, n = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            cp = c & 0x1F, n = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            cp = c & 0x0F, n = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            cp = c & 0x07, n = 4;
        else
            return false;
        if (i + n > Text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
        {
            const auto t = static_cast<unsigned char>(Text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            Out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            Out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
            Out.push_back(static_cast<char16_t>(cp));
        i += n;
    }
    return true;
}

void CheckFieldText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                    std::u16string_view Text)
{
    if (Text.size() > static_cast<std::size_t>(DBTEXTLENGTH))
        Source.Fail(Place, Label + ": testo più lungo di " + std::to_string(DBTEXTLENGTH) + " unità UTF-16 (" +
                               std::to_string(Text.size()) + ")");
    // The file ends a text at its first NUL: whatever followed would be lost.
    if (Text.find(u'\0') != std::u16string_view::npos)
        Source.Fail(Place, Label + ": il testo contiene un carattere NUL");
}
