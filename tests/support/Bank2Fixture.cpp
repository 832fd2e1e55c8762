// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bank2Fixture.h"

namespace
{

// Builds the bytes of a bank file in memory: signature, version and section count, a table of
// three sections, then the sections themselves. Bytes() fills each section as a separate string
// first, because the table ahead of them needs their sizes. The helpers only append, and write
// numbers with the low byte first.
void U32(std::string& Out, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        Out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// Counts from the start of Out, so a section must begin as an empty string. Each one ends on a
// multiple of four, which keeps the next aligned in the file too.
void Pad(std::string& Out)
{
    while (Out.size() % 4)
        Out += '\0';
}

void Text(std::string& Out, const std::u16string& Text)
{
    // The count is in UTF-16 units, without the padding: "Uno" gives a count of 3, six bytes of
    // text and two zeros, 12 bytes in all.
    U32(Out, static_cast<uint32_t>(Text.size()));
    for (const char16_t c : Text)
    {
        Out += static_cast<char>(c & 0xFF);
        Out += static_cast<char>(c >> 8);
    }
    Pad(Out);
}

} // namespace

std::string TFixture2Bank::Bytes() const
{
    std::string chapters, figures, statements;
    U32(chapters, static_cast<uint32_t>(Chapters.size()));
    for (const TChapter& c : Chapters)
    {
        Text(chapters, c.Name);
        U32(chapters, static_cast<uint32_t>(c.Groups.size()));
        for (const std::u16string& g : c.Groups)
            Text(chapters, g);
    }
    U32(figures, static_cast<uint32_t>(Figures.size()));
    for (const TFigure& f : Figures)
    {
        U32(figures, static_cast<uint32_t>(f.nWidth));
        U32(figures, static_cast<uint32_t>(f.nHeight));
        U32(figures, static_cast<uint32_t>(f.Jpeg.size()));
        figures += f.Jpeg;
        Pad(figures);
    }
    U32(statements, static_cast<uint32_t>(Statements.size()));
    for (const TFixture2Statement& s : Statements)
    {
        // A figure of -1 is written as FFFFFFFF.
        for (const int32_t n : {s.nId, s.nChapter, s.nGroup, s.nFigure})
            U32(statements, static_cast<uint32_t>(n));
        // Four numbers and five flags make 21 bytes; padding brings the identity to offset 24 of
        // the statement.
        statements.append(reinterpret_cast<const char*>(s.bCorrect.data()), 5);
        Pad(statements);
        statements.append(reinterpret_cast<const char*>(s.Identity.data()), 16);
        for (const std::u16string& t : s.Texts)
            Text(statements, t);
    }
    std::string out("BRIVOLA BANK\r\n\x1A\n", 16);
    U32(out, nVersion);
    U32(out, 3);
    // The first section starts at 96: 16 bytes of signature, 8 for version and count, and three
    // table entries of 24.
    uint64_t nOffset = 16 + 8 + 3 * 24;
    const char* tags[] = {"CHAP", "FIGS", "STMT"};
    // Must keep the order of the tags, since both arrays share one index.
    const std::string* sections[] = {&chapters, &figures, &statements};
    for (int i = 0; i < 3; ++i)
    {
        out.append(tags[i], 4);
        U32(out, 0);
        U32(out, static_cast<uint32_t>(nOffset));
        U32(out, static_cast<uint32_t>(nOffset >> 32));
        U32(out, static_cast<uint32_t>(sections[i]->size()));
        U32(out, 0);
        nOffset += sections[i]->size();
    }
    for (const std::string* s : sections)
        out += *s;
    return out;
}
