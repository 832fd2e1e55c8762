// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JsonText.h"

#include "platform/core/Utf8.h"

#include <cstdint>
#include <cstdio>

namespace
{

void AppendEscape(std::string& Out, unsigned nUnit)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", nUnit);
    Out += buf;
}

// Escapes for the characters JSON does not allow raw; DEL and the C1 controls are escaped too
// because a terminal would act on them.
bool AppendSimple(std::string& Out, uint32_t nCode)
{
    switch (nCode)
    {
    case '"': Out += "\\\""; return true;
    case '\\': Out += "\\\\"; return true;
    case '\n': Out += "\\n"; return true;
    case '\t': Out += "\\t"; return true;
    case '\r': Out += "\\r"; return true;
    default: break;
    }
    if (nCode < 0x20 || (nCode >= 0x7F && nCode < 0xA0))
    {
        AppendEscape(Out, nCode);
        return true;
    }
    return false;
}

} // namespace

std::string JsonQuote(std::u16string_view Text)
{
    std::string out = "\"";
    for (size_t i = 0; i < Text.size(); ++i)
    {
        const uint32_t u = Text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000)
        {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (Text[i + 1] - 0xDC00));
            ++i;
        }
        else if (u >= 0xD800 && u < 0xE000)
            AppendEscape(out, u);
        else if (!AppendSimple(out, u))
            AppendUtf8(out, u);
    }
    return out + "\"";
}

std::string JsonQuoteUtf8(std::string_view Text)
{
    std::string out = "\"";
    // Bytes from 0x80 on are parts of UTF-8 sequences, kept as they are.
    for (char c : Text)
        if (static_cast<unsigned char>(c) >= 0x80 || !AppendSimple(out, static_cast<unsigned char>(c)))
            out += c;
    return out + "\"";
}
