// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/commdefs.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Writes database files for tests, field by field, independently of the bank's reader.

struct TFixtureQuestion
{
    int32_t nId = 0;
    int32_t nTopicId = 1;
    std::u16string Question;
    std::u16string Answers[DBANSWERS];
    uint8_t bCorrect[DBANSWERS] = {1, 0, 0, 0, 0};
    uint8_t bHasImage = 0;
    int32_t nImageSize = 0;
    std::vector<uint8_t> Image; // written into ImageData, at most 16384 bytes
};

struct TFixtureDb
{
    std::u16string Signature =
        u"Brivola question database - 28696-byte records, UTF-16LE texts, JPEG pictures - format 1.";
    std::optional<int32_t> nRecords; // unset: the number of questions
    std::optional<int32_t> nTopics;  // unset: the number of topic names
    std::vector<std::u16string> Topics;
    std::vector<TFixtureQuestion> Questions;

    /// The file's bytes.
    std::string Bytes() const;
    /// Writes the file; returns its path.
    std::filesystem::path Write(const std::filesystem::path& Path) const;
};

/// A question with simple texts: "Domanda N" and "Risposta N.k".
TFixtureQuestion MakeQuestion(int32_t nId, int32_t nTopicId);

/// A temporary folder removed with the object.
class TTempDir
{
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& Name) const { return m_Path / Name; }

private:
    std::filesystem::path m_Path;
};

/// A small valid JPEG (a grey 8x8 picture), for records with a picture.
std::vector<uint8_t> TinyJpeg();

/// Gives Question a picture: the flag, the bytes and their size.
void SetPicture(TFixtureQuestion& Question, std::vector<uint8_t> Jpeg = TinyJpeg());
