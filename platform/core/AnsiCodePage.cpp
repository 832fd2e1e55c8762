// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AnsiCodePage.h"

#include "AnsiCodePageSystem.h"

#include <array>
#include <cstdint>

namespace
{

// The code page's mapping is taken from the system's converter once, into tables, so that
// converting a text is a lookup per character.
struct TCodePageTables
{
    std::array<char16_t, 256> ToUnicode{};
    std::array<int16_t, 0x10000> FromUnicode{}; // -1: the code page lacks the character
    std::array<unsigned char, 256> Lower{};

    TCodePageTables()
    {
        // Byte 0 is a valid result, so a missing character needs a value no byte has.
        FromUnicode.fill(-1);
        ToUnicode = SystemCodePage1252();
        for (int b = 0; b < 256; ++b)
            FromUnicode[ToUnicode[b]] = static_cast<int16_t>(b);
        // This needs its own pass, since a lower-case form may sit at a higher byte: 'A' is 0x41
        // and 'a' 0x61, so FromUnicode must be complete first.
        for (int b = 0; b < 256; ++b)
        {
            const char32_t lower = SystemLowerCase(ToUnicode[b]);
            // The range test keeps the index inside the table; a lower-case form without a byte
            // leaves b as it is.
            const int16_t mapped = lower < 0x10000 ? FromUnicode[lower] : -1;
            Lower[b] = mapped >= 0 ? static_cast<unsigned char>(mapped) : static_cast<unsigned char>(b);
        }
    }
};

const TCodePageTables& Tables()
{
    // Built on the first call, and by one thread only even when several arrive together;
    // afterwards it is only read.
    static const TCodePageTables tables;
    return tables;
}

char EncodeOne(const TCodePageTables& t, char32_t cp, char cDefault = '?')
{
    // Utf8ToAnsi can pass code points beyond the basic plane, so the range is tested before the
    // lookup.
    if (cp < 0x10000 && t.FromUnicode[cp] >= 0)
        return static_cast<char>(t.FromUnicode[cp]);
    return cDefault;
}

} // namespace

AnsiString Utf16ToAnsi(std::u16string_view Text, char cDefault)
{
    const TCodePageTables& t = Tables();
    AnsiString out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i)
    {
        char16_t u = Text[i];
        // A high surrogate ending the text, or with no low one after it, falls to the next branch:
        // D83D DE00 gives one cDefault, and so does D83D alone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF)
        {
            ++i; // a character outside the basic plane: never in the code page
            out.push_back(cDefault);
        }
        else if (u >= 0xD800 && u <= 0xDFFF)
            out.push_back(cDefault);
        else
            out.push_back(EncodeOne(t, u, cDefault));
    }
    return out;
}

std::u16string AnsiToUtf16(std::string_view Text)
{
    const TCodePageTables& t = Tables();
    std::u16string out;
    out.reserve(Text.size());
    // The cast matters where char is signed: byte 0x80 would otherwise be a negative index.
    for (char c : Text)
        out.push_back(t.ToUnicode[static_cast<unsigned char>(c)]);
    return out;
}

std::string AnsiToUtf8(std::string_view Text)
{
    const TCodePageTables& t = Tables();
    std::string out;
    out.reserve(Text.size());
    for (char c : Text)
    {
        char32_t cp = t.ToUnicode[static_cast<unsigned char>(c)];
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            // Three bytes are enough, as the table holds single UTF-16 units: 0x80 is U+20AC and
            // becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

AnsiString Utf8ToAnsi(std::string_view Text)
{
    const TCodePageTables& t = Tables();
    AnsiString out;
    out.reserve(Text.size());
    size_t i = 0;
    while (i < Text.size())
    {
        unsigned char c = static_cast<unsigned char>(Text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a character, such as a stray continuation byte.
        int nExtra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (nExtra < 0 || i + nExtra >= Text.size() + (nExtra == 0 ? 1 : 0))
        {
            out.push_back('?');
            ++i;
            continue;
        }
        // Keeps the lead byte's payload: five bits, four or three for one, two or three further
        // bytes.
        char32_t cp = nExtra == 0 ? c : (c & (0x3F >> nExtra));
        bool bValid = true;
        for (int k = 1; k <= nExtra; ++k)
        {
            unsigned char cc = static_cast<unsigned char>(Text[i + k]);
            if ((cc & 0xC0) != 0x80)
            {
                bValid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!bValid)
        {
            out.push_back('?');
            // Only the lead byte is skipped, so what follows is read afresh: C3 41 gives "?A".
            ++i;
            continue;
        }
        out.push_back(EncodeOne(t, cp));
        i += nExtra + 1;
    }
    return out;
}

unsigned char AnsiLowerChar(unsigned char c)
{
    return Tables().Lower[c];
}

AnsiString AnsiLowerCase(std::string_view Text)
{
    AnsiString out(Text);
    AnsiLowerCaseInPlace(out);
    return out;
}

void AnsiLowerCaseInPlace(std::string& Text)
{
    const auto& lower = Tables().Lower;
    for (char& c : Text)
        c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
}

bool AnsiSameText(std::string_view First, std::string_view Second)
{
    // Lower-casing maps byte to byte, so texts of different lengths cannot match.
    if (First.size() != Second.size())
        return false;
    const auto& lower = Tables().Lower;
    for (size_t i = 0; i < First.size(); ++i)
        if (lower[static_cast<unsigned char>(First[i])] != lower[static_cast<unsigned char>(Second[i])])
            return false;
    return true;
}

bool IsAnsiRepresentable(std::u16string_view Text)
{
    const TCodePageTables& t = Tables();
    // Any 16-bit unit is a valid index into FromUnicode; an empty text passes.
    for (char16_t u : Text)
        if (t.FromUnicode[u] < 0)
            return false; // surrogates never have a place either
    return true;
}

std::u16string Utf16LowerCase(std::u16string_view Text)
{
    std::u16string out(Text);
    for (char16_t& u : out)
    {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const char32_t lower = SystemLowerCase(u);
        // A result needing two units would change the length, so the character stays as it was.
        if (lower < 0x10000)
            u = static_cast<char16_t>(lower);
    }
    return out;
}
