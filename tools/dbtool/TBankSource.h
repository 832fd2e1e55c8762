// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TBankImage.h"
#include "bank/TBankFile2.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QJsonObject;
class QJsonValue;

/// The editable source of a question bank: a JSON file (bank.json) with the pictures beside it.
/// Reading validates everything the file format limits and reports the first fault with its place.
class TBankSource
{
public:
    /// Reads Source, a JSON file or a folder holding bank.json, into a database image. Throws
    /// Exception with a message "FILE: PLACE: WHAT" on the first fault.
    static TBankImage Read(const std::filesystem::path& Source);

    /// Builds the database Output from Source as Read would, a record at a time: the memory it
    /// takes does not grow with the bank. Output is written atomically (see TAtomicFile); on any
    /// fault it is left as it was. Throws as Read does, and EWriteError for the output.
    static void Build(const std::filesystem::path& Source, const std::filesystem::path& Output);

private:
    using TRecordSink = std::function<void(const TDBRecord&)>;

    explicit TBankSource(const std::filesystem::path& JsonFile);

    /// Reads the source in two passes: the first checks the whole text and reads all but the
    /// questions into Header, a new database's (NewDbHeader), then Begin is called; the second
    /// gives each question to Add.
    void Parse(TDBHeader& Header, const std::function<void()>& Begin, const TRecordSink& Add);
    void ReadRaw(const QJsonObject& Raw, TDBHeader& Header);
    void ReadTopics(const QJsonValue& Topics, TDBHeader& Header);
    void ReadQuestion(const QJsonValue& Value, std::size_t nIndex, TDBRecord& Record);
    void ReadQuestionRaw(const QJsonObject& Raw, const std::string& Where, bool bHasPicture, TDBRecord& Record);

    [[noreturn]] void Fail(const std::string& Where, const std::string& What) const;
    void RequireKnownKeys(const QJsonObject& Object, const std::string& Where,
                          std::initializer_list<const char*> Keys) const;
    int32_t ToInt32(const QJsonValue& Value, const std::string& Where, const std::string& Label) const;
    uint8_t ToByte(const QJsonValue& Value, const std::string& Where, const std::string& Label) const;
    std::u16string ToText(const QJsonValue& Value, const std::string& Where, const std::string& Label,
                          std::size_t nMaxUnits) const;
    std::vector<uint8_t> ReadPicture(const QJsonValue& Value, const std::string& Where, const std::string& Label,
                                     bool bMustDecode, std::size_t nMaxBytes = DBMAXIMAGESIZE) const;

    /// True when the topics, or a question, hold what only the second format can: more than 16
    /// topics, topics with groups, texts past a field, the second format's own fields, a larger picture.
    bool TopicsNeedFormat2(const QJsonValue& Topics) const;
    bool QuestionNeedsFormat2(const QJsonValue& Question) const;
    /// The second pass for the second format: every question into m_Content.
    void ParseFormat2(class TJsonReader& Json, const QJsonValue& Topics, const QJsonValue& Questions,
                      int64_t nQuestions);
    void ReadQuestion2(const QJsonValue& Value, std::size_t nIndex, std::map<std::string, int32_t>& FigureOf);

    std::filesystem::path m_JsonFile;
    std::filesystem::path m_Folder;
    std::size_t m_nTopicNames = 0;
    bool m_bFormat2 = false;
    TBankFile2::TContent m_Content; // the second format's bank, filled by ParseFormat2
};
