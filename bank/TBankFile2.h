// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TQuestion.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The second format of the question database: a signature, a version and sized sections of
/// chapters, figures and statements. Texts have any length, each figure is stored once and shared
/// by the statements that show it, and a statement has room for an official number, an
/// explanation and a translation. The first format stays as it is (TDbFileReader, TDbFileWriter);
/// only this unit knows the bytes of the second. man/brivo-dbtool.1 describes them.
namespace TBankFile2
{

/// The file's first 16 bytes.
inline constexpr char MAGIC[] = "BRIVOLA BANK\r\n\x1A\n";
inline constexpr std::size_t MAGICSIZE = 16;
static_assert(sizeof(MAGIC) - 1 == MAGICSIZE);
/// The version this build writes and the newest it reads.
inline constexpr uint32_t VERSION = 2;
/// Figures are kept up to this size; larger ones are shrunk by the import.
inline constexpr int MAXFIGUREWIDTH = 400;
inline constexpr int MAXFIGUREHEIGHT = 300;
/// The most bytes a figure's JPEG holds.
inline constexpr std::size_t MAXFIGUREBYTES = 65536;

/// What a bank of the second format holds, as the writer takes it.
struct TContent
{
    struct TChapter
    {
        std::u16string Name;
        std::vector<std::u16string> Groups; // group k+1 is Groups[k]
    };
    struct TFigure
    {
        std::string Jpeg;
        int32_t nWidth = 0, nHeight = 0;
    };
    struct TStatement
    {
        int32_t nId = 0;
        int32_t nTopicId = 0; // the chapter, 1-based
        int32_t nGroupId = 0; // 1-based within the chapter, 0 none
        std::u16string Question;
        std::array<std::u16string, DBANSWERS> Answers;
        std::array<uint8_t, DBANSWERS> bCorrect{};
        int32_t nFigure = -1; // index into Figures, -1 none
        std::u16string OfficialNumber, Explanation;
        std::u16string TranslationLanguage, TranslationQuestion, TranslationExplanation;
        std::array<uint8_t, 16> Identity{};
    };
    std::vector<TChapter> Chapters;
    std::vector<TFigure> Figures;
    std::vector<TStatement> Statements;
    /// Where the explanations come from and their licence, as their source asks to be credited;
    /// empty: nothing to credit (the file then has no such section).
    std::u16string Credit;
};

/// True when Bytes (the file's start, at least MAGICSIZE bytes of it) are a bank of the second format.
bool HasMagic(std::string_view Bytes);

/// The file's bytes for Content.
std::string Bytes(const TContent& Content);
/// Writes Content to FileName atomically. Throws EWriteError.
void Write(const std::filesystem::path& FileName, const TContent& Content);

/// A bank of the second format read from its bytes, as views into them: the bytes must outlive it.
struct TView
{
    uint32_t nVersion = 0;
    struct TChapter
    {
        std::u16string_view Name;
        std::vector<std::u16string_view> Groups;
    };
    std::vector<TChapter> Chapters;
    struct TFigure
    {
        std::string_view Jpeg;
        int32_t nWidth = 0, nHeight = 0;
    };
    std::vector<TFigure> Figures;
    TVecQuestions Questions;
    std::u16string_view Credit;
};

/// Why a file of the second format cannot be read, in Italian.
class EBankFormatError : public std::exception
{
public:
    explicit EBankFormatError(std::string Message) : m_Message(std::move(Message)) {}
    const char* what() const noexcept override { return m_Message.c_str(); }
    /// True when the file is of a later version than this build reads.
    bool bNewer = false;

private:
    std::string m_Message;
};

/// Reads Bytes (which must start with MAGIC and stay alive as long as the view). Throws
/// EBankFormatError, its message in Italian, for a later version ("versione più recente") or a
/// damaged file; never reads outside Bytes. Bytes must be aligned to 4, as a heap block is.
TView Read(std::string_view Bytes);

} // namespace TBankFile2
