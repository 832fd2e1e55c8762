// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// What a TJsonReader refuses beyond JSON itself, and the language it says it in.
struct TJsonOptions
{
    /// Numbers must be integer literals: 1e2 and 1.0 are refused, where every number is a whole one.
    bool bIntegersOnly = true;
    /// Messages in Italian, for what the windows show; otherwise in English, brivo-dbtool's language.
    bool bItalian = false;
};

/// The one JSON reader, strict: beyond RFC 8259 it refuses what would otherwise be lost or guessed
/// silently: a key given twice in one object, control characters written raw in a text, invalid
/// UTF-8 and, where the options say so, numbers other than integer literals. It keeps the order of
/// keys for a caller that walks an object with NextMember, and reads a file in pieces, so that a
/// source of any size costs memory for one value at a time. Every fault throws Exception naming
/// the place where it begins: "FILE: invalid JSON at offset N (line L, column C): WHAT", or in
/// Italian "FILE: JSON non valido alla riga L, colonna C: WHAT".
class TJsonReader
{
public:
    /// Reads File from its current place; FileName names it in messages.
    TJsonReader(std::FILE* pFile, std::string FileName, TJsonOptions Options = {});
    /// Reads Bytes, which must outlive the reader.
    TJsonReader(std::string_view Bytes, std::string FileName, TJsonOptions Options = {});

    /// Starts again from the beginning, for a second pass.
    void Rewind();

    /// The next value's first character, after white space ('{', '[', '"', ...; -1 at the end).
    int PeekValue();
    /// Enters an object; then NextMember gives each key until it returns false at the closing brace.
    void BeginObject();
    bool NextMember(QString& Key);
    /// As NextMember, but a key given twice is given too, with bRepeated set, for a caller that
    /// refuses it in words of its own.
    bool NextMember(QString& Key, bool& bRepeated);
    /// Enters an array; then NextElement is true before each element and false at the closing bracket.
    void BeginArray();
    bool NextElement();
    /// Reads the next value whole.
    QJsonValue ReadValue();
    /// Reads the next value whole, with every check, and keeps nothing of it.
    void SkipValue();
    /// Requires that only white space is left.
    void End();

    /// Throws the reader's Exception for What at the current place.
    [[noreturn]] void Fail(const std::string& What) const;

private:
    struct TPlace
    {
        uint64_t nOffset = 0;
        int nLine = 1;
        int nColumn = 1;
    };
    struct TLevel
    {
        bool bFirst = true;
        std::set<QString> Keys;
    };

    int Peek();
    int Get();
    void SkipSpace();
    void Expect(char c);
    // Before the next member or element of the innermost level: false, leaving it, at Close.
    bool NextItem(char Close);
    [[noreturn]] void FailAt(const TPlace& Place, const std::string& What) const;
    [[noreturn]] void FailRead(int nErrno) const;
    // The English or the Italian text, as the options ask.
    const char* Say(const char* szEnglish, const char* szItalian) const;
    std::string Printable(int c) const;
    QJsonValue Value(bool bKeep, int nDepth);
    QString String(bool bKeep);
    double Number();
    void Word(const char* szWord);
    void Fill();
    // The key at the reader's place, with bRepeated set when Keys has it already.
    QString Key(std::set<QString>& Keys, bool& bRepeated);
    // The same, refusing a repeated key.
    QString UniqueKey(std::set<QString>& Keys);

    std::FILE* m_pFile = nullptr; // nullptr: the bytes in memory are all there is
    std::string m_FileName;
    TJsonOptions m_Options;
    std::vector<char> m_Buffer;
    std::string_view m_Bytes; // what is being read: the buffer's filled part, or the bytes given
    std::size_t m_nPos = 0;
    bool m_bEnd = false;
    TPlace m_Place;
    std::vector<TLevel> m_Levels;
};
