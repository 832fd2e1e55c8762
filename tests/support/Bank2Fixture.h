// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes banks of the second format for tests, field by field from the format's description,
// independently of the bank's own writer and reader.

struct TFixture2Statement
{
    int32_t nId = 0, nChapter = 1, nGroup = 0, nFigure = -1;
    std::array<uint8_t, 5> bCorrect{1, 0, 0, 0, 0};
    std::array<uint8_t, 16> Identity{};
    // question, five answers, official number, explanation, translation's language, question, explanation
    std::array<std::u16string, 11> Texts;
};

struct TFixture2Bank
{
    uint32_t nVersion = 2;
    struct TChapter
    {
        std::u16string Name;
        std::vector<std::u16string> Groups;
    };
    std::vector<TChapter> Chapters;
    struct TFigure
    {
        std::string Jpeg;
        int32_t nWidth = 0, nHeight = 0;
    };
    std::vector<TFigure> Figures;
    std::vector<TFixture2Statement> Statements;

    std::string Bytes() const;
};
