// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStatementKey.h"

#include "platform/text/TextConversions.h"

#include <QString>

#include <cstring>

namespace TStatementKey
{

namespace
{

// Reduces a question to a key that ignores differences of spacing and quote style, and hashes such
// a key into a fingerprint. TextKey builds the key from Normalized texts and the correct flags;
// NewIdentity adds a figure hash and a repeat number. Any change to the character sets or the byte
// layout changes the keys and the fingerprints made from them.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u00A0' || c == u'\u2007' || c == u'\u202F' ||
           c == u'\u200B' || (c >= u'\u2000' && c <= u'\u200A') || c == u'\u3000' || c == u'\u000B' || c == u'\u000C' ||
           c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

char16_t Straight(char16_t c)
{
    switch (c)
    {
    case u'\u2018':
    case u'\u2019':
    case u'\u201A':
    case u'\u201B':
    case u'\u2032':
    case u'\u02BC':
    case u'\u00B4':
    case u'`': return u'\'';
    case u'\u201C':
    case u'\u201D':
    case u'\u201E':
    case u'\u201F':
    case u'\u2033':
    case u'\u00AB':
    case u'\u00BB': return u'"';
    default: return c;
    }
}

bool ClosesOrApostrophe(char16_t c)
{
    return c == u',' || c == u'.' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' || c == u']' ||
           c == u'\'';
}

bool OpensOrApostrophe(char16_t c)
{
    return c == u'(' || c == u'[' || c == u'\'';
}

} // namespace

std::u16string Normalized(std::u16string_view Text)
{
    // Composed first, so that a letter plus combining accent equals the single accented letter.
    const std::u16string nfc = ToUtf16(FromUtf16(Text).normalized(QString::NormalizationForm_C));
    std::u16string out;
    out.reserve(nfc.size());
    bool bBlank = false;
    for (const char16_t c0 : nfc)
    {
        if (IsBlank(c0))
        {
            bBlank = true;
            continue;
        }
        const char16_t c = Straight(c0);
        // A run of blanks becomes one space, and none at either end, after an opening mark or
        // before a closing one: "l ’ acqua ( x )" gives "l'acqua (x)".
        if (bBlank && !out.empty() && !ClosesOrApostrophe(c) && !OpensOrApostrophe(out.back()))
            out += u' ';
        bBlank = false;
        out += c;
    }
    return out;
}

std::string TextKey(const TQuestion& Question)
{
    std::u16string key = Normalized(Question.Question);
    // The terminators keep "ab", "c" apart from "a", "bc".
    key += u'\0';
    for (const std::u16string_view answer : Question.Answers)
        key.append(Normalized(answer)).push_back(u'\0');
    for (const uint8_t b : Question.bCorrect)
        key += static_cast<char16_t>(b != 0 ? u'1' : u'0');
    return std::string(reinterpret_cast<const char*>(key.data()), key.size() * sizeof(char16_t));
}

TRecordKey::TFingerprint NewIdentity(const std::string& TextKey, uint64_t nFigureHash, std::size_t nRepeat)
{
    std::string bytes = "brivola statement 2";
    bytes += '\0';
    bytes += TextKey;
    // Shifting writes the low byte first on every platform.
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>(nFigureHash >> (8 * i));
    bytes += std::to_string(nRepeat);
    const auto digest = TRecordKey::Sha256(bytes);
    TRecordKey::TFingerprint out{};
    // Keeps only the leading bytes of the digest, as many as the fingerprint holds.
    std::memcpy(out.data(), digest.data(), out.size());
    return out;
}

} // namespace TStatementKey
