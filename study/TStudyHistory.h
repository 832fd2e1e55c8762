// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TRecordKey.h"
#include "platform/core/Exceptions.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

/// How a quiz was composed.
enum class TStudyMode
{
    Esame,       // today's exam
    Simulazione, // exam simulation
    Argomento,   // topic practice
    Errori,      // drill of the errors
    Indice,      // an index file
    Ripasso      // review
};

/// The mode's name in the history and in its CSV: "esame", "simulazione" ...
std::string_view StudyModeName(TStudyMode Mode);
/// The mode named Name exactly; nothing for any other text.
std::optional<TStudyMode> StudyModeFromName(std::string_view Name);

/// One scored answer.
struct TStudyAnswer
{
    int64_t nWhenMs = 0; // UTC, milliseconds since 1970
    TRecordKey::TFingerprint Fingerprint{};
    int32_t nNumber = 0;           // the statement's number in the bank answered in
    std::string Topic;             // its topic's name there (UTF-8), empty when unknown
    std::optional<uint8_t> nTicks; // bit k: answer k+1 ticked; nothing when unknown (merged)
    bool bRight = false;           // a blank answer is wrong
    bool bGuessed = false;
    std::optional<int32_t> nSeconds; // time spent on it, where known
    TStudyMode Mode = TStudyMode::Esame;
};

/// One quiz. Key tells it apart from every other quiz, in this history and in those it is
/// merged with; the other fields describe it as far as it is known.
struct TStudyQuiz
{
    std::string Key;
    std::string BankFile;  // UTF-8
    std::string BankTitle; // UTF-8
    int64_t nStartMs = 0;
    std::optional<int64_t> nEndMs; // nothing until it is scored
    TStudyMode Mode = TStudyMode::Esame;
    int32_t nSize = 0;
    int32_t nErrors = 0;
    std::optional<bool> bPassed;     // only where a pass rule applies
    std::optional<int32_t> nMinutes; // the minutes of a timed exam
    bool bTimedOut = false;
};

/// One answer with the key of its quiz, as exported and merged.
struct TStudyLine
{
    TStudyAnswer Answer;
    std::string QuizKey;
};

/// One answer as the estimate of readiness reads it: small, so that a long history reads fast.
struct TStudyAnswerRow
{
    int64_t nWhenMs = 0;
    int32_t nStatement = 0; // into TStudyDigest::Statements
    int32_t nQuiz = -1;     // into TStudyDigest::Quizzes; -1 when unknown
    bool bRight = false;
    bool bGuessed = false;
};

/// The whole history as the estimate reads it: the statements answered, the quizzes, and every
/// answer in the order recorded (not necessarily by time).
struct TStudyDigest
{
    std::vector<TRecordKey::TFingerprint> Statements;
    std::vector<TStudyQuiz> Quizzes;
    std::vector<TStudyAnswerRow> Answers;

    /// The same from answers and quizzes as exported; an answer whose quiz is not among
    /// Quizzes has none.
    static TStudyDigest FromLines(const std::vector<TStudyLine>& Lines, const std::vector<TStudyQuiz>& Quizzes);
};

/// Why a history cannot be used.
enum class TStudyProblem
{
    ReadOnly, // the file or its folder cannot be written
    Full,     // no room left on the disk
    Damaged,  // a history of ours that SQLite finds damaged
    Foreign,  // not a history of Brivola
    Newer,    // written by a later Brivola, in a schema this one does not know
    Other     // anything else the system reports
};

/// A history that cannot be used; the message says why, in Italian, naming the file.
class EStudyError : public Exception
{
public:
    EStudyError(TStudyProblem Problem, const std::string& Message) : Exception(Message), m_Problem(Problem) {}
    TStudyProblem Problem() const { return m_Problem; }

private:
    TStudyProblem m_Problem;
};

/// The candidate's study history: every scored answer and every quiz, in one SQLite file (WAL
/// journal, so a killed process loses at most the batch it was writing). Several processes may
/// record into one file at once; each waits for the other's transaction. A file that cannot be
/// used is reported and left exactly as it is.
class TStudyHistory
{
public:
    /// The schema this build writes (PRAGMA user_version).
    static constexpr int SCHEMA_VERSION = 2;
    /// "Brvs" in PRAGMA application_id, which tells our files from other SQLite files.
    static constexpr int32_t APPLICATION_ID = 0x42727673;

    /// Opens the history at Path, creating it (and its folder) when it does not exist, and
    /// brings an older schema up to date. Throws EStudyError when the file cannot be used.
    explicit TStudyHistory(const std::filesystem::path& Path);
    ~TStudyHistory();
    TStudyHistory(const TStudyHistory&) = delete;
    TStudyHistory& operator=(const TStudyHistory&) = delete;

    /// Records Answers of Quiz in one transaction: the quiz is added, or its description
    /// updated when its Key is known already, and each answer added unless the same
    /// statement was answered at the same time in the same quiz. Throws EStudyError; then
    /// nothing of the batch is kept.
    void Record(const TStudyQuiz& Quiz, const std::vector<TStudyAnswer>& Answers);

    /// Merges Lines (answers grouped into quizzes by QuizKey) in one transaction: answers
    /// already present are skipped; a quiz not yet known is described by its lines. Returns
    /// how many answers were added. Throws EStudyError; then nothing is written.
    std::size_t Merge(const std::vector<TStudyLine>& Lines, const std::string& BankFile, const std::string& BankTitle);

    /// Every answer, oldest first (ties in the order recorded).
    std::vector<TStudyLine> Lines();
    /// Every quiz, oldest first.
    std::vector<TStudyQuiz> Quizzes();
    /// Every statement, quiz and answer, read lean: no texts, no join, no sort.
    TStudyDigest Digest();
    /// How many answers the history holds.
    int64_t AnswerCount();

    /// Forgets every answer and quiz. The daily copies beside the file are kept.
    void Clear();

    /// Once a UTC day: copies the history, through SQLite's online backup, to a dated file
    /// beside it (studio-2026-12-17.sqlite) and keeps the newest 7 such copies. Returns the copy
    /// written, nothing when today's exists. Throws EStudyError, Damaged when the history fails
    /// SQLite's check (a damaged history would push the good copies out).
    std::optional<std::filesystem::path> BackUpIfDue(int64_t nNowMs);

    const std::filesystem::path& Path() const { return m_Path; }

    /// The history file of this user: on Linux $XDG_DATA_HOME/brivola/studio.sqlite
    /// (~/.local/share/brivola/ when unset), on Windows the roaming application data folder.
    /// Empty when the system names no such folder.
    static std::filesystem::path DefaultPath();

    /// Moves a damaged history at Path aside, beside it, under a name with the UTC date
    /// (studio-danneggiato-2026-12-17.sqlite), with its journal files, and returns the new name.
    /// Only ever on the candidate's request. Throws EStudyError.
    static std::filesystem::path SetAside(const std::filesystem::path& Path, int64_t nNowMs);

    /// The UTC date of nMs as YYYY-MM-DD.
    static std::string UtcDate(int64_t nMs);
    /// Milliseconds since 1970, UTC, now.
    static int64_t NowMs();

private:
    class TStatement;
    void Execute(const char* szSql);
    [[noreturn]] void Fail(int nCode, const char* szWhat);
    void Open();
    /// Runs Work inside BEGIN IMMEDIATE ... COMMIT; anything thrown rolls all of it back.
    template <typename W> auto Transaction(W&& Work);
    void Upgrade(int nFrom);
    int64_t QuizId(const TStudyQuiz& Quiz, bool bUpdate);
    int64_t StatementId(const TRecordKey::TFingerprint& Fingerprint);
    std::optional<int64_t> TopicId(const std::string& Topic);
    bool AddAnswer(int64_t nQuiz, const TStudyAnswer& Answer);

    std::filesystem::path m_Path;
    sqlite3* m_pDb = nullptr;
    std::vector<std::unique_ptr<TStatement>> m_Statements;
};
