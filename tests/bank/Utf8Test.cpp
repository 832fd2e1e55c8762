// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 in one place: the decoder every reader of outside text goes through, and the encoder.
#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

namespace
{

TEST(Utf8, DecodesTheShortestFormsRefusesEveryOtherAndEncodesThemBack)
{
    struct TCase
    {
        std::string_view Bytes;
        std::size_t nLength; // 0: not UTF-8
        char32_t Code;
    };
    // The zero byte needs its length spelled out, as a view made from a plain literal ends at the
    // first zero. The case with text after its character checks that only the first sequence is
    // measured.
    const TCase cases[] = {
        {"A", 1, U'A'},
        {"\x7F", 1, 0x7F},
        {std::string_view("\0", 1), 1, 0},
        {"\xC2\x80", 2, 0x80},
        {"\xC3\xA8 e poi", 2, 0xE8},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x9F\x9A\x97", 4, 0x1F697},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\x80", 0, 0},     // a continuation byte first
        {"\xC0\xA8", 0, 0}, // overlong forms
        {"\xC1\xBF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        {"\xED\xA0\x80", 0, 0}, // surrogates
        {"\xED\xBF\xBF", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xFF", 0, 0},
        {"\xE2\x82", 0, 0},  // cut short
        {"\xE2(\xAC", 0, 0}, // a continuation byte missing
        {"", 0, 0},
    };
    for (const TCase& c : cases)
    {
        char32_t code = 0;
        EXPECT_EQ(DecodeUtf8(c.Bytes, code), c.nLength) << testing::PrintToString(std::string(c.Bytes));
        // A refused sequence has no code to compare or to encode back.
        if (c.nLength == 0)
            continue;
        EXPECT_EQ(code, c.Code);
        std::string encoded;
        AppendUtf8(encoded, c.Code);
        // Cuts off any text after the first character, which the encoder never saw.
        EXPECT_EQ(encoded, c.Bytes.substr(0, c.nLength)) << "the encoder writes the same form";
    }
}

TEST(Utf8, TellsASequencesLengthByItsFirstByte)
{
    // Continuation bytes, C0, C1 and everything from F5 up cannot start a sequence, so they give
    // 0. A length alone does not prove the sequence valid: F4 gives 4, yet the decoder refuses F4
    // 90 80 80.
    const std::pair<unsigned char, std::size_t> cases[] = {{0x00, 1}, {'A', 1},  {0x7F, 1}, {0x80, 0}, {0xBF, 0},
                                                           {0xC0, 0}, {0xC1, 0}, {0xC2, 2}, {0xDF, 2}, {0xE0, 3},
                                                           {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0}};
    for (const auto& [lead, nLength] : cases)
        EXPECT_EQ(Utf8SequenceLength(lead), nLength) << int(lead);
}

TEST(Utf8, TurnsWholeTextsIntoUtf16WithSurrogatePairs)
{
    std::u16string out;
    EXPECT_TRUE(Utf8ToUtf16("Perch\xC3\xA9 \xF0\x9F\x9A\x97!", out));
    // U+1F697 lies above U+FFFF and takes two units: 0xF697 remains after subtracting 0x10000,
    // giving D83D and DE97.
    EXPECT_EQ(out, u"Perch\u00E9 \U0001F697!");
    EXPECT_TRUE(Utf8ToUtf16("", out));
    // Empty input succeeds and clears the text left by the call before.
    EXPECT_EQ(out, u"");
    // One bad sequence fails the whole text, whether a wrong byte follows the lead byte or the
    // text ends there.
    EXPECT_FALSE(Utf8ToUtf16("buono \xC3( cattivo", out));
    EXPECT_FALSE(Utf8ToUtf16("in fondo \xC3", out));
}

} // namespace
