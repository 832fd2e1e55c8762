// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

/// A strict JSON reader that reads a file in pieces, so that a source of any size costs memory
/// for one value at a time. Beyond RFC 8259 it refuses what would otherwise be lost or guessed
/// silently: a key given twice in one object, control characters written raw in a text, invalid
/// UTF-8, and numbers other than integer literals (a bank's numbers are whole numbers; 1e2 or
/// 1.0 are refused). Every fault throws Exception "FILE: invalid JSON at offset N (line L,
/// column C): WHAT", the place being where the fault begins.
class TJsonReader
{
public:
    /// Reads File from its current place; FileName names it in messages.
    TJsonReader(std::FILE* pFile, std::string FileName);

    /// Starts again from the beginning of the file, for a second pass.
    void Rewind();

    /// The next value's first character, after white space ('{', '[', '"', ...; -1 at the end).
    int PeekValue();
    /// Enters an object; then NextMember gives each key until it returns false at the closing brace.
    void BeginObject();
    bool NextMember(QString& Key);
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
    [[noreturn]] void Unexpected();
    QJsonValue Value(bool bKeep, int nDepth);
    QString String(bool bKeep);
    double Number();
    void Word(const char* szWord);
    void Fill();
    // The key at the reader's place, refused when Keys has it already.
    QString Key(std::set<QString>& Keys);

    std::FILE* m_pFile;
    std::string m_FileName;
    std::vector<char> m_Buffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    bool m_bEnd = false;
    TPlace m_Place;
    std::vector<TLevel> m_Levels;
};
