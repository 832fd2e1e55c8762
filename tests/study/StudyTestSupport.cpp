// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StudyTestSupport.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

// Builds quizzes with predictable content and gives tests a direct way to files and SQLite
// databases. MakeQuiz derives each answer from its index and takes its fingerprint from
// TestFingerprint, so the same arguments give the same quiz. FileBytes and WriteBytes handle whole
// files in binary mode. RawSql and RawInt each open their own connection through OpenRaw and close
// it before they return or throw, so none is left open between calls.
TRecordKey::TFingerprint TestFingerprint(int n)
{
    auto pRecord = std::make_unique<TDBRecord>();
    *pRecord = TDBRecord{};
    const std::string digits = std::to_string(n);
    const std::u16string text = u"Affermazione " + std::u16string(digits.begin(), digits.end());
    // copy() adds no terminator; the zero after the text comes from the record having been cleared
    // above.
    text.copy(pRecord->wszQuestion, text.size());
    return TRecordKey::Fingerprint(*pRecord);
}

TTestQuiz MakeQuiz(const std::string& Key, int nSize, int64_t nStartMs)
{
    TTestQuiz out;
    out.Quiz.Key = Key;
    out.Quiz.BankFile = "/banche/vero-falso.db";
    out.Quiz.BankTitle = "vero-falso";
    out.Quiz.nStartMs = nStartMs;
    // The end falls on the last answer: with nSize 3 the answers come 1000, 2000 and 3000 ms after
    // the start, and the quiz ends at 3000.
    out.Quiz.nEndMs = nStartMs + nSize * 1000;
    out.Quiz.Mode = TStudyMode::Esame;
    out.Quiz.nSize = nSize;
    out.Quiz.nMinutes = 20;
    for (int i = 0; i < nSize; ++i)
    {
        TStudyAnswer answer;
        answer.nWhenMs = nStartMs + (i + 1) * 1000;
        answer.Fingerprint = TestFingerprint(i);
        answer.nNumber = i + 1;
        answer.Topic = i % 2 ? "Segnali di pericolo" : "Precedenza all'incrocio";
        // One bit per answer: 1 for even indices, 2 for odd ones.
        answer.nTicks = static_cast<uint8_t>(1 << (i % 2));
        // Indices 2, 5, 8, 11 and so on are wrong, so a quiz of 11 has three errors and passes,
        // while one of 12 has four and fails.
        answer.bRight = i % 3 != 2;
        answer.bGuessed = i % 5 == 4;
        // Indices 3, 7, 11 and so on keep the nSeconds of a new TStudyAnswer.
        if (i % 4 != 3)
            answer.nSeconds = 3 + i;
        answer.Mode = TStudyMode::Esame;
        out.Quiz.nErrors += answer.bRight ? 0 : 1;
        out.Answers.push_back(answer);
    }
    out.Quiz.bPassed = out.Quiz.nErrors <= 3;
    return out;
}

std::string FileBytes(const std::filesystem::path& Path)
{
    // A folder also gives an empty string, so the result alone does not tell a missing file from
    // an empty one.
    if (!std::filesystem::is_regular_file(Path))
        return {};
    std::ifstream file(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes)
{
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // Flushing here brings out errors still hidden in the stream's buffer; the destructor would
    // swallow them. A failed open is caught here too.
    if (!file.flush())
        throw std::runtime_error("cannot write " + Path.string());
}

namespace
{

sqlite3* OpenRaw(const std::filesystem::path& Path)
{
    sqlite3* pDb = nullptr;
    // SQLite takes its names in UTF-8 on every system.
    const std::u8string name = Path.u8string();
    if (sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &pDb) != SQLITE_OK)
    {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        sqlite3_close(pDb);
        throw std::runtime_error("cannot open " + Path.string());
    }
    return pDb;
}

} // namespace

void RawSql(const std::filesystem::path& Path, const std::string& Sql)
{
    sqlite3* pDb = OpenRaw(Path);
    char* szError = nullptr;
    const int nCode = sqlite3_exec(pDb, Sql.c_str(), nullptr, nullptr, &szError);
    // The message belongs to SQLite, so it is copied before being freed; it stays null when there
    // is no error.
    const std::string error = szError ? szError : "";
    sqlite3_free(szError);
    sqlite3_close(pDb);
    if (nCode != SQLITE_OK)
        throw std::runtime_error("SQL failed: " + error);
}

int64_t RawInt(const std::filesystem::path& Path, const std::string& Sql)
{
    sqlite3* pDb = OpenRaw(Path);
    sqlite3_stmt* pStmt = nullptr;
    // Stays -1 when the SQL does not compile or gives no row, which looks the same as a stored -1.
    int64_t n = -1;
    if (sqlite3_prepare_v2(pDb, Sql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK && sqlite3_step(pStmt) == SQLITE_ROW)
        n = sqlite3_column_int64(pStmt, 0);
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(pStmt);
    sqlite3_close(pDb);
    return n;
}
