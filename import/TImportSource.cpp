// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportSource.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/Utf8.h"

#include <cstdio>

namespace
{

// The length of the UTF-8 sequence at Text[i], 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view Text, std::size_t i)
{
    char32_t unused = 0;
    return DecodeUtf8(Text.substr(i), unused);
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

void CheckFieldText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                    std::u16string_view Text)
{
    // A NUL would end the text for whatever reads it as a C string, losing what followed.
    if (Text.find(u'\0') != std::u16string_view::npos)
        Source.Fail(Place, Label + ": il testo contiene un carattere NUL");
}

void CheckLongText(const TImportSource& Source, const std::string& Place, const std::string& Label,
                   std::u16string_view Text)
{
    if (Text.size() > MAXLONGTEXTUNITS)
        Source.Fail(Place, Label + ": testo più lungo di " + std::to_string(MAXLONGTEXTUNITS) + " unità UTF-16 (" +
                               std::to_string(Text.size()) + ")");
    if (Text.find(u'\0') != std::u16string_view::npos)
        Source.Fail(Place, Label + ": il testo contiene un carattere NUL");
}
