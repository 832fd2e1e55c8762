// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/AnsiCodePage.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, MapsTheWindowsRangeAndReplacesWhatTheCodePageLacks)
{
    struct
    {
        std::u16string utf16;
        std::string ansi;
    } cases[] = {
        {u"abc", "abc"},
        {u"\u20AC", "\x80"},           // euro sign
        {u"\u0152\u0153", "\x8C\x9C"}, // OE ligature
        {u"\u0160\u0161", "\x8A\x9A"}, // S caron
        {u"\u2019\u2026", "\x92\x85"}, // right quote, ellipsis
        {u"\u00E0\u00C8\u00FF", "\xE0\xC8\xFF"},
        {u"\u0100", "?"},       // A macron: not in the code page
        {u"\u0416x", "?x"},     // Cyrillic
        {u"\U0001F600!", "?!"}, // a surrogate pair is one character
        {u"\xD800", "?"},       // lone surrogate
        {u"\u0080", "?"},       // a C1 control that 1252 replaces with the euro sign
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Utf16ToAnsi(c.utf16), c.ansi);
    }
    EXPECT_EQ(AnsiToUtf16("\x80\x8C\xE0"), u"\u20AC\u0152\u00E0");
    EXPECT_EQ(AnsiToUtf8("\x80 \xE8"), "\xE2\x82\xAC \xC3\xA8");
    EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC \xC3\xA8 \xD0\x96 \xFF"), "\x80 \xE8 ? ?");
}

TEST(AnsiCodePage, LowerCasesAccentedLettersAndLigaturesOfTheCodePage)
{
    EXPECT_EQ(AnsiLowerCase("ABC xyz"), "abc xyz");
    EXPECT_EQ(AnsiLowerCase("\xC0\xC8\xD9\xDE"), "\xE0\xE8\xF9\xFE"); // À È Ù Þ
    EXPECT_EQ(AnsiLowerCase("\x8C\x8A\x8E\x9F"), "\x9C\x9A\x9E\xFF"); // Œ Š Ž Ÿ
    EXPECT_EQ(AnsiLowerCase("\xD7\xDF\x80"), "\xD7\xDF\x80");         // × ß € have no other case
    EXPECT_TRUE(AnsiSameText("SEGNALE \xC8", "segnale \xE8"));
    EXPECT_TRUE(AnsiSameText("\x8C", "\x9C"));
    EXPECT_FALSE(AnsiSameText("segnale", "segnali"));
    EXPECT_FALSE(AnsiSameText("abc", "abcd"));
}
