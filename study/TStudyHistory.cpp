// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStudyHistory.h"

#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace
{

constexpr std::string_view MODE_NAMES[] = {"esame", "simulazione", "argomento", "errori", "indice", "ripasso"};

constexpr std::size_t BACKUPS_KEPT = 7;
// A merge pauses this long between its pieces, so that a window waiting to record gets its turn.
constexpr int MERGE_PAUSE_MS = 10;

std::string Reason(TStudyProblem Problem)
{
    switch (Problem)
    {
    case TStudyProblem::ReadOnly: return "il file o la sua cartella non si possono scrivere";
    case TStudyProblem::Full: return "il disco è pieno";
    case TStudyProblem::Damaged: return "il file è danneggiato";
    case TStudyProblem::Foreign: return "non è una storia dei progressi di Brivola";
    case TStudyProblem::Newer: return "è stato scritto da una versione più recente di Brivola";
    case TStudyProblem::Busy:
        return "è in uso da un altro programma di Brivola (un'importazione dei progressi?) da troppo tempo";
    case TStudyProblem::Unreadable: return "il file non si può leggere (errore del disco)";
    case TStudyProblem::Other: break;
    }
    return "errore";
}

EStudyError Error(const std::filesystem::path& Path, TStudyProblem Problem, const std::string& Detail = {})
{
    return EStudyError(Problem, PathText(Path) + ": " + (Detail.empty() ? Reason(Problem) : Detail));
}

TStudyProblem ProblemOf(int nCode)
{
    // The shared-memory index beside the file cannot grow when the disk is full.
    if (nCode == SQLITE_IOERR_SHMSIZE || nCode == SQLITE_IOERR_SHMMAP)
        return TStudyProblem::Full;
    if (nCode == SQLITE_IOERR_READ || nCode == SQLITE_IOERR_SHORT_READ)
        return TStudyProblem::Unreadable;
    switch (nCode & 0xff)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return TStudyProblem::Busy;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return TStudyProblem::ReadOnly;
    case SQLITE_FULL: return TStudyProblem::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return TStudyProblem::Damaged;
    default: return TStudyProblem::Other;
    }
}

TStudyProblem ProblemOf(const std::error_code& Error)
{
    if (Error == std::errc::permission_denied || Error == std::errc::read_only_file_system ||
        Error == std::errc::operation_not_permitted)
        return TStudyProblem::ReadOnly;
    if (Error == std::errc::no_space_on_device)
        return TStudyProblem::Full;
    return TStudyProblem::Other;
}

EStudyError SystemError(const std::filesystem::path& Path, const std::error_code& Code)
{
    const TStudyProblem problem = ProblemOf(Code);
    return Error(Path, problem, problem == TStudyProblem::Other ? Code.message() : std::string());
}

// The steps from each schema to the next; a new file takes them all.
constexpr const char* UPGRADES[TStudyHistory::SCHEMA_VERSION] = {
    // 1: the first schema.
    "CREATE TABLE quiz(id INTEGER PRIMARY KEY, tag TEXT NOT NULL UNIQUE, bank_file TEXT NOT NULL,"
    " bank_title TEXT NOT NULL, started INTEGER NOT NULL, ended INTEGER, mode TEXT NOT NULL,"
    " size INTEGER NOT NULL, errors INTEGER NOT NULL, passed INTEGER, minutes INTEGER,"
    " timed_out INTEGER NOT NULL);"
    "CREATE TABLE statement(id INTEGER PRIMARY KEY, fingerprint BLOB NOT NULL UNIQUE);"
    "CREATE TABLE topic(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE answer(id INTEGER PRIMARY KEY, quiz INTEGER NOT NULL REFERENCES quiz(id),"
    " statement INTEGER NOT NULL REFERENCES statement(id), answered INTEGER NOT NULL,"
    " number INTEGER NOT NULL, topic INTEGER REFERENCES topic(id), ticks INTEGER, correct INTEGER NOT NULL,"
    " seconds INTEGER, mode TEXT NOT NULL, UNIQUE(statement, answered, quiz));"
    "CREATE INDEX answer_quiz ON answer(quiz);",
    // 2: answers marked as guesses.
    "ALTER TABLE answer ADD COLUMN guessed INTEGER NOT NULL DEFAULT 0;",
    // 3: blank answers told apart, the quiz under way, and the quizzes the candidate removed.
    "ALTER TABLE answer ADD COLUMN blank INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE draft(id INTEGER PRIMARY KEY CHECK (id = 1), bank_file TEXT NOT NULL, saved INTEGER NOT NULL,"
    " body TEXT NOT NULL);"
    "CREATE TABLE removed_quiz(tag TEXT PRIMARY KEY);",
};

} // namespace

std::string_view StudyModeName(TStudyMode Mode)
{
    return MODE_NAMES[static_cast<int>(Mode)];
}

std::optional<TStudyMode> StudyModeFromName(std::string_view Name)
{
    for (std::size_t i = 0; i < std::size(MODE_NAMES); ++i)
        if (MODE_NAMES[i] == Name)
            return static_cast<TStudyMode>(i);
    return std::nullopt;
}

/// A prepared statement, reset before each use.
class TStudyHistory::TStatement
{
public:
    TStatement(TStudyHistory& History, const char* szSql) : m_History(History)
    {
        const int nCode = sqlite3_prepare_v3(History.m_pDb, szSql, -1, SQLITE_PREPARE_PERSISTENT, &m_pStmt, nullptr);
        if (nCode != SQLITE_OK)
            History.Fail(nCode, "prepare");
    }
    ~TStatement() { sqlite3_finalize(m_pStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    /// Ends the statement's read, so that it holds no snapshot of the file past its transaction.
    void Release() { sqlite3_reset(m_pStmt); }
    TStatement& Reset()
    {
        sqlite3_reset(m_pStmt);
        sqlite3_clear_bindings(m_pStmt);
        m_nBind = 0;
        return *this;
    }
    TStatement& Bind(int64_t n)
    {
        Check(sqlite3_bind_int64(m_pStmt, ++m_nBind, n));
        return *this;
    }
    TStatement& Bind(const std::string& Text)
    {
        Check(sqlite3_bind_text(m_pStmt, ++m_nBind, Text.data(), static_cast<int>(Text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    TStatement& Bind(std::string_view Text) { return Bind(std::string(Text)); }
    TStatement& Bind(const TRecordKey::TFingerprint& Blob)
    {
        Check(sqlite3_bind_blob(m_pStmt, ++m_nBind, Blob.data(), static_cast<int>(Blob.size()), SQLITE_TRANSIENT));
        return *this;
    }
    template <typename T> TStatement& Bind(const std::optional<T>& Value)
    {
        if (Value)
            return Bind(static_cast<int64_t>(*Value));
        Check(sqlite3_bind_null(m_pStmt, ++m_nBind));
        return *this;
    }
    /// Steps once: true while a row is there.
    bool Step()
    {
        const int nCode = sqlite3_step(m_pStmt);
        if (nCode == SQLITE_ROW)
            return true;
        if (nCode != SQLITE_DONE)
            m_History.Fail(nCode, "step");
        return false;
    }
    int64_t Int(int nColumn) const { return sqlite3_column_int64(m_pStmt, nColumn); }
    bool IsNull(int nColumn) const { return sqlite3_column_type(m_pStmt, nColumn) == SQLITE_NULL; }
    template <typename T> std::optional<T> Optional(int nColumn) const
    {
        if (IsNull(nColumn))
            return std::nullopt;
        return static_cast<T>(Int(nColumn));
    }
    std::string Text(int nColumn) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, nColumn));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_pStmt, nColumn))) : std::string();
    }
    TRecordKey::TFingerprint Blob(int nColumn) const
    {
        TRecordKey::TFingerprint out{};
        const void* p = sqlite3_column_blob(m_pStmt, nColumn);
        if (p && sqlite3_column_bytes(m_pStmt, nColumn) == static_cast<int>(out.size()))
            std::memcpy(out.data(), p, out.size());
        return out;
    }

private:
    void Check(int nCode)
    {
        if (nCode != SQLITE_OK)
            m_History.Fail(nCode, "bind");
    }

    TStudyHistory& m_History;
    sqlite3_stmt* m_pStmt = nullptr;
    int m_nBind = 0;
};

namespace
{

// The statements, by index into m_Statements, prepared once on first use.
enum
{
    SQL_QUIZ_UPSERT,
    SQL_QUIZ_INSERT,
    SQL_QUIZ_FIND,
    SQL_STATEMENT_INSERT,
    SQL_STATEMENT_FIND,
    SQL_TOPIC_INSERT,
    SQL_TOPIC_FIND,
    SQL_ANSWER_INSERT,
    SQL_REMOVED_FIND,
    SQL_COUNT
};

constexpr const char* SQL_TEXTS[SQL_COUNT] = {
    "INSERT INTO quiz(tag, bank_file, bank_title, started, ended, mode, size, errors, passed, minutes, timed_out)"
    " VALUES(?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(tag) DO UPDATE SET ended = excluded.ended, size = excluded.size,"
    " errors = excluded.errors, passed = excluded.passed, minutes = excluded.minutes,"
    " timed_out = excluded.timed_out",
    "INSERT INTO quiz(tag, bank_file, bank_title, started, ended, mode, size, errors, passed, minutes, timed_out)"
    " VALUES(?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(tag) DO NOTHING",
    "SELECT id FROM quiz WHERE tag = ?",
    "INSERT INTO statement(fingerprint) VALUES(?) ON CONFLICT DO NOTHING",
    "SELECT id FROM statement WHERE fingerprint = ?",
    "INSERT INTO topic(name) VALUES(?) ON CONFLICT DO NOTHING",
    "SELECT id FROM topic WHERE name = ?",
    "INSERT INTO answer(quiz, statement, answered, number, topic, ticks, correct, seconds, mode, guessed, blank)"
    " VALUES(?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT DO NOTHING",
    "SELECT 1 FROM removed_quiz WHERE tag = ?",
};

// The first nBytes of the file, fewer when it is shorter; nothing when it cannot be read.
std::optional<std::string> Head(const std::filesystem::path& Path, std::size_t nBytes)
{
    TRegularFile file = OpenRegularFile(Path);
    if (file.Fault != TFileFault::None)
        return std::nullopt;
    std::string head(nBytes, '\0');
    head.resize(ReadBytes(file.pFile.get(), head.data(), nBytes));
    if (std::ferror(file.pFile.get()))
        return std::nullopt;
    return head;
}

constexpr char SQLITE_MAGIC[] = "SQLite format 3"; // with its NUL, the file's first 16 bytes

// True when Head is the start of an SQLite file whose application id is ours.
bool IsHistoryHead(const std::string& Head)
{
    if (Head.size() < 72 || std::memcmp(Head.data(), SQLITE_MAGIC, 16) != 0)
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(Head[i])); };
    const uint32_t nId = byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71);
    return nId == static_cast<uint32_t>(TStudyHistory::APPLICATION_ID);
}

// Closes a connection that was only ever read through, never checkpointing it.
struct TJudgeCloser
{
    void operator()(sqlite3* pDb) const { sqlite3_close_v2(pDb); }
};

} // namespace

template <typename W> auto TStudyHistory::Retrying(W&& Work)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nBusyWaitMs);
    for (;;)
    {
        try
        {
            return Work();
        }
        catch (const EStudyError& e)
        {
            // SQLite gives up at once, without its busy handler, where waiting could deadlock:
            // two processes making the same new file, a read snapshot gone stale. Both clear as
            // soon as the other process's transaction ends.
            if (e.Problem() != TStudyProblem::Busy || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

template <typename W> auto TStudyHistory::Transaction(W&& Work)
{
    AwaitCheck();
    if (m_bDamaged)
        throw Error(m_Path, TStudyProblem::Damaged);
    return Retrying([&] { return TransactionOnce(Work); });
}

template <typename W> auto TStudyHistory::TransactionOnce(W& Work)
{
    // A statement left on a row would keep its read open past COMMIT; the next BEGIN IMMEDIATE
    // would then fail as soon as another process had written.
    const auto release = [this]
    {
        for (const auto& pStatement : m_Statements)
            pStatement->Release();
    };
    Execute("BEGIN IMMEDIATE");
    try
    {
        auto result = Work();
        release();
        Execute("COMMIT");
        return result;
    }
    catch (...)
    {
        release();
        if (!sqlite3_get_autocommit(m_pDb))
            sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

TStudyHistory::TStudyHistory(const std::filesystem::path& Path, TStudyAccess Access, int nBusyWaitMs)
    : m_Path(Path), m_nBusyWaitMs(nBusyWaitMs)
{
    try
    {
        Retrying(
            [&]
            {
                m_Statements.clear();
                sqlite3_close_v2(std::exchange(m_pDb, nullptr));
                Open(Access);
                return 0;
            });
    }
    catch (...)
    {
        StopCheck();
        m_Statements.clear();
        sqlite3_close_v2(m_pDb);
        throw;
    }
}

TStudyHistory::~TStudyHistory()
{
    // The check's connection ends first: the last one to close merges the log and removes it.
    StopCheck();
    m_Statements.clear();
    sqlite3_close_v2(m_pDb);
}

void TStudyHistory::Fail(int nCode, const char* szWhat)
{
    const TStudyProblem problem = ProblemOf(nCode);
    // Damage seen once keeps every later write away.
    if (problem == TStudyProblem::Damaged)
        m_bDamaged = true;
    std::string detail;
    if (problem == TStudyProblem::Other)
        detail = std::string("SQLite (") + szWhat + ", " + std::to_string(nCode) +
                 "): " + (m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode));
    throw Error(m_Path, problem, detail);
}

void TStudyHistory::Execute(const char* szSql)
{
    const int nCode = sqlite3_exec(m_pDb, szSql, nullptr, nullptr, nullptr);
    if (nCode != SQLITE_OK)
        Fail(nCode, "exec");
}

int TStudyHistory::OnBusy(void* pHistory, int nCount)
{
    auto& history = *static_cast<TStudyHistory*>(pHistory);
    const auto now = std::chrono::steady_clock::now();
    if (nCount == 0)
        history.m_BusySince = now;
    if (now - history.m_BusySince >= std::chrono::milliseconds(history.m_nBusyWaitMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

namespace
{

// A connection of its own that can only read the file, and never checkpoints it on close.
class TReader
{
public:
    TReader(const std::filesystem::path& Path, int nBusyWaitMs)
    {
        m_nOpen = sqlite3_open_v2(PathText(Path).c_str(), &m_pDb, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_extended_result_codes(m_pDb, 1);
        // Closing the last connection would otherwise merge a log beside the file into it: the
        // log of another program's file, or of a later Brivola's, is not ours to merge.
        sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(m_pDb, nBusyWaitMs);
    }
    ~TReader() { sqlite3_close_v2(m_pDb); }
    sqlite3* Db() const { return m_pDb; }
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    /// Runs Sql, giving each row to Row; SQLITE_OK or the error.
    template <typename R> int Query(const char* szSql, const R& Row)
    {
        if (m_nOpen != SQLITE_OK)
            return m_nOpen;
        sqlite3_stmt* pStmt = nullptr;
        int nCode = sqlite3_prepare_v2(m_pDb, szSql, -1, &pStmt, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> hold(pStmt, sqlite3_finalize);
        if (nCode != SQLITE_OK)
            return nCode;
        while ((nCode = sqlite3_step(pStmt)) == SQLITE_ROW)
            Row(pStmt);
        return nCode == SQLITE_DONE ? SQLITE_OK : nCode;
    }

private:
    sqlite3* m_pDb = nullptr;
    int m_nOpen = SQLITE_OK;
};

} // namespace

// Where a history closed before its check ended stops the check: the check's connection is
// interrupted, under the lock, only while it is open.
struct TStudyCheckStop
{
    std::mutex Lock;
    sqlite3* pDb = nullptr;
    bool bStopped = false;
};

namespace
{

// SQLite's quick check of the file: SQLITE_OK when it finds nothing, SQLITE_CORRUPT when it does,
// else the error that stopped it.
int QuickCheck(const std::filesystem::path& Path, int nBusyWaitMs, std::shared_ptr<TStudyCheckStop> pStop)
{
    TReader reader(Path, nBusyWaitMs);
    {
        const std::lock_guard<std::mutex> hold(pStop->Lock);
        if (pStop->bStopped)
            return SQLITE_INTERRUPT;
        pStop->pDb = reader.Db();
    }
    struct TUnregister
    {
        TStudyCheckStop& Stop;
        ~TUnregister()
        {
            const std::lock_guard<std::mutex> hold(Stop.Lock);
            Stop.pDb = nullptr;
        }
    } unregister{*pStop};
    bool bOk = true;
    const int nCode = reader.Query("PRAGMA quick_check(1)",
                                   [&](sqlite3_stmt* pStmt)
                                   {
                                       const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
                                       bOk = bOk && p && std::strcmp(p, "ok") == 0;
                                   });
    return nCode != SQLITE_OK ? nCode : bOk ? SQLITE_OK : SQLITE_CORRUPT;
}

} // namespace

void TStudyHistory::Throw(int nCode, const char* szWhat) const
{
    if (ProblemOf(nCode) != TStudyProblem::Other)
        throw Error(m_Path, ProblemOf(nCode));
    throw Error(m_Path, TStudyProblem::Other,
                std::string("SQLite (") + szWhat + ", " + std::to_string(nCode) + "): " + sqlite3_errstr(nCode));
}

int TStudyHistory::Judge(bool bCheckNow)
{
    TReader reader(m_Path, m_nBusyWaitMs);
    int64_t nApplication = 0, nVersion = 0, nObjects = 0;
    // One statement, so one snapshot: another process may be creating the file just now.
    if (const int nCode = reader.Query("SELECT (SELECT application_id FROM pragma_application_id),"
                                       " (SELECT user_version FROM pragma_user_version),"
                                       " (SELECT count(*) FROM sqlite_schema)",
                                       [&](sqlite3_stmt* pStmt)
                                       {
                                           nApplication = sqlite3_column_int64(pStmt, 0);
                                           nVersion = sqlite3_column_int64(pStmt, 1);
                                           nObjects = sqlite3_column_int64(pStmt, 2);
                                       });
        nCode != SQLITE_OK)
        Throw(nCode, "open");
    if (nApplication == 0 && nVersion == 0 && nObjects == 0)
        return 0;
    if (nApplication != APPLICATION_ID)
        throw Error(m_Path, TStudyProblem::Foreign);
    if (nVersion > SCHEMA_VERSION)
        throw Error(m_Path, TStudyProblem::Newer);
    // Damage anywhere is found before anything is written: a damaged file written to loses more.
    // Where the history is opened to be written, the check runs meanwhile, and the first write
    // waits for it: opening stays quick also for a history of millions of answers.
    if (bCheckNow)
    {
        if (const int nCode = QuickCheck(m_Path, m_nBusyWaitMs, std::make_shared<TStudyCheckStop>());
            nCode != SQLITE_OK)
            Throw(nCode, "quick_check");
    }
    else
    {
        m_pCheckStop = std::make_shared<TStudyCheckStop>();
        m_Check = std::async(std::launch::async, QuickCheck, m_Path, m_nBusyWaitMs, m_pCheckStop);
    }
    return static_cast<int>(nVersion);
}

void TStudyHistory::StopCheck()
{
    if (!m_Check.valid())
        return;
    {
        const std::lock_guard<std::mutex> hold(m_pCheckStop->Lock);
        m_pCheckStop->bStopped = true;
        if (m_pCheckStop->pDb)
            sqlite3_interrupt(m_pCheckStop->pDb);
    }
    // Its connection closes before this one: the last to close merges the log and removes it.
    m_Check.wait();
}

void TStudyHistory::AwaitCheck()
{
    if (!m_Check.valid())
        return;
    const int nCode = m_Check.get();
    if (nCode == SQLITE_OK)
        return;
    if (ProblemOf(nCode) == TStudyProblem::Damaged)
        m_bDamaged = true;
    Throw(nCode, "quick_check");
}

void TStudyHistory::Open(TStudyAccess Access)
{
    std::error_code error;
    const auto status = std::filesystem::status(m_Path, error);
    // Only a file that is not there is a new history: one the system cannot tell about is not.
    if (error && status.type() != std::filesystem::file_type::not_found)
        throw Error(m_Path,
                    error == std::errc::permission_denied ? TStudyProblem::ReadOnly : TStudyProblem::Unreadable);
    const bool bExists = std::filesystem::exists(status);
    int nJudged = 0;
    if (bExists)
    {
        if (!std::filesystem::is_regular_file(status))
            throw Error(m_Path, TStudyProblem::Foreign);
        // Bytes that are not SQLite's are someone else's file, not a damaged history.
        const std::optional<std::string> head = Head(m_Path, 16);
        if (!head)
            throw Error(m_Path, TStudyProblem::Unreadable);
        if (!head->empty() && (head->size() < 16 || std::memcmp(head->data(), SQLITE_MAGIC, 16) != 0))
            throw Error(m_Path, TStudyProblem::Foreign);
        if (!head->empty())
            nJudged = Judge(Access == TStudyAccess::Read);
    }
    else if (Access == TStudyAccess::Write && m_Path.has_parent_path())
    {
        std::filesystem::create_directories(m_Path.parent_path(), error);
        if (error)
            throw SystemError(m_Path.parent_path(), error);
    }

    // A history only read that does not exist yet, or is still empty, is an empty one in memory:
    // reading it writes nothing.
    const bool bInMemory = Access == TStudyAccess::Read && nJudged == 0;
    const bool bReadOnly = Access == TStudyAccess::Read && nJudged == SCHEMA_VERSION;
    const int nFlags = bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int nOpen = sqlite3_open_v2(bInMemory ? ":memory:" : PathText(m_Path).c_str(), &m_pDb, nFlags, nullptr);
    if (nOpen != SQLITE_OK)
        Fail(nOpen, "open");
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_busy_handler(m_pDb, &TStudyHistory::OnBusy, this);
    if (!bReadOnly && sqlite3_db_readonly(m_pDb, "main") == 1)
        throw Error(m_Path, TStudyProblem::ReadOnly);

    const auto pragma = [this](const char* szSql)
    {
        TStatement statement(*this, szSql);
        return statement.Step() ? statement.Int(0) : 0;
    };
    const auto state = [&]
    {
        // One statement, so one snapshot: another process may be creating the file just now.
        TStatement read(*this, "SELECT (SELECT application_id FROM pragma_application_id),"
                               " (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM sqlite_schema)");
        read.Step();
        const int64_t nApplication = read.Int(0), nVersion = read.Int(1), nObjects = read.Int(2);
        if (nApplication == 0 && nVersion == 0 && nObjects == 0)
            return 0;
        if (nApplication != APPLICATION_ID)
            throw Error(m_Path, TStudyProblem::Foreign);
        if (nVersion > SCHEMA_VERSION)
            throw Error(m_Path, TStudyProblem::Newer);
        return static_cast<int>(nVersion);
    };
    if (!bReadOnly && state() < SCHEMA_VERSION)
    {
        // Another process may be doing the same: the second to take the lock finds it done.
        if (!bInMemory)
            pragma("PRAGMA journal_mode = WAL");
        Transaction(
            [&]
            {
                Upgrade(state());
                return 0;
            });
    }
    for (const char* szSql : SQL_TEXTS)
        m_Statements.push_back(std::make_unique<TStatement>(*this, szSql));
}

void TStudyHistory::Upgrade(int nFrom)
{
    for (int nVersion = nFrom; nVersion < SCHEMA_VERSION; ++nVersion)
        Execute(UPGRADES[nVersion]);
    Execute(("PRAGMA application_id = " + std::to_string(APPLICATION_ID)).c_str());
    Execute(("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str());
}

int64_t TStudyHistory::QuizId(const TStudyQuiz& Quiz, bool bUpdate)
{
    auto& insert = *m_Statements[bUpdate ? SQL_QUIZ_UPSERT : SQL_QUIZ_INSERT];
    insert.Reset()
        .Bind(Quiz.Key)
        .Bind(Quiz.BankFile)
        .Bind(Quiz.BankTitle)
        .Bind(Quiz.nStartMs)
        .Bind(Quiz.nEndMs)
        .Bind(StudyModeName(Quiz.Mode))
        .Bind(int64_t{Quiz.nSize})
        .Bind(int64_t{Quiz.nErrors})
        .Bind(Quiz.bPassed)
        .Bind(Quiz.nMinutes)
        .Bind(int64_t{Quiz.bTimedOut});
    insert.Step();
    auto& find = m_Statements[SQL_QUIZ_FIND]->Reset().Bind(Quiz.Key);
    find.Step();
    return find.Int(0);
}

int64_t TStudyHistory::StatementId(const TRecordKey::TFingerprint& Fingerprint)
{
    auto& find = m_Statements[SQL_STATEMENT_FIND]->Reset().Bind(Fingerprint);
    if (find.Step())
        return find.Int(0);
    m_Statements[SQL_STATEMENT_INSERT]->Reset().Bind(Fingerprint).Step();
    return sqlite3_last_insert_rowid(m_pDb);
}

std::optional<int64_t> TStudyHistory::TopicId(const std::string& Topic)
{
    if (Topic.empty())
        return std::nullopt;
    auto& find = m_Statements[SQL_TOPIC_FIND]->Reset().Bind(Topic);
    if (find.Step())
        return find.Int(0);
    m_Statements[SQL_TOPIC_INSERT]->Reset().Bind(Topic).Step();
    return sqlite3_last_insert_rowid(m_pDb);
}

bool TStudyHistory::AddAnswer(int64_t nQuiz, const TStudyAnswer& Answer)
{
    auto& insert = m_Statements[SQL_ANSWER_INSERT]->Reset();
    insert.Bind(nQuiz)
        .Bind(StatementId(Answer.Fingerprint))
        .Bind(Answer.nWhenMs)
        .Bind(int64_t{Answer.nNumber})
        .Bind(TopicId(Answer.Topic))
        .Bind(Answer.nTicks)
        .Bind(int64_t{Answer.bRight})
        .Bind(Answer.nSeconds)
        .Bind(StudyModeName(Answer.Mode))
        .Bind(int64_t{Answer.bGuessed})
        .Bind(int64_t{Answer.bBlank});
    insert.Step();
    return sqlite3_changes(m_pDb) > 0;
}

void TStudyHistory::CheckTime(int64_t nMs) const
{
    if (nMs < EARLIEST_MS || nMs > LATEST_MS)
        throw Error(m_Path, TStudyProblem::Other,
                    "un'ora impossibile (" + std::to_string(nMs) + " ms dal 1970): nulla è stato scritto");
}

void TStudyHistory::Record(const TStudyQuiz& Quiz, const std::vector<TStudyAnswer>& Answers)
{
    CheckTime(Quiz.nStartMs);
    if (Quiz.nEndMs)
        CheckTime(*Quiz.nEndMs);
    for (const TStudyAnswer& answer : Answers)
        CheckTime(answer.nWhenMs);
    Transaction(
        [&]
        {
            const int64_t nQuiz = QuizId(Quiz, true);
            for (const TStudyAnswer& answer : Answers)
                AddAnswer(nQuiz, answer);
            return 0;
        });
}

std::size_t TStudyHistory::Merge(const std::vector<TStudyLine>& Lines, const std::string& BankFile,
                                 const std::string& BankTitle)
{
    // A quiz first met here is described by its lines.
    std::map<std::string, TStudyQuiz> quizzes;
    std::set<std::tuple<std::string, TRecordKey::TFingerprint, int64_t>> seen;
    // A quiz the candidate removed stays removed, whatever sheet still holds it.
    std::map<std::string, bool> removed;
    const auto isRemoved = [&](const std::string& Key)
    {
        auto [it, bNew] = removed.try_emplace(Key, false);
        if (bNew)
        {
            TStatement& find = m_Statements[SQL_REMOVED_FIND]->Reset().Bind(Key);
            it->second = find.Step();
            find.Release();
        }
        return it->second;
    };
    std::vector<const TStudyLine*> kept;
    for (const TStudyLine& line : Lines)
    {
        if (isRemoved(line.QuizKey) || !seen.emplace(line.QuizKey, line.Answer.Fingerprint, line.Answer.nWhenMs).second)
            continue;
        kept.push_back(&line);
        auto [it, bNew] = quizzes.try_emplace(line.QuizKey);
        TStudyQuiz& quiz = it->second;
        const int64_t nWhen = line.Answer.nWhenMs;
        if (!quiz.nMinutes)
            quiz.nMinutes = line.nQuizMinutes;
        quiz.bTimedOut = quiz.bTimedOut || line.bQuizTimedOut;
        if (bNew)
        {
            quiz.Key = line.QuizKey;
            quiz.BankFile = BankFile;
            quiz.BankTitle = BankTitle;
            quiz.Mode = line.Answer.Mode;
            quiz.nStartMs = nWhen;
            quiz.nEndMs = nWhen;
        }
        quiz.nStartMs = std::min(quiz.nStartMs, nWhen);
        quiz.nEndMs = std::max(*quiz.nEndMs, nWhen);
        ++quiz.nSize;
        quiz.nErrors += line.Answer.bRight ? 0 : 1;
    }
    for (const TStudyLine* pLine : kept)
        CheckTime(pLine->Answer.nWhenMs);
    // In pieces: a window recording meanwhile waits for one piece, not for the whole sheet.
    std::size_t nAdded = 0;
    for (std::size_t nFirst = 0; nFirst < kept.size(); nFirst += MERGE_PIECE)
    {
        if (nFirst > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(MERGE_PAUSE_MS));
        const std::size_t nEnd = std::min(kept.size(), nFirst + MERGE_PIECE);
        nAdded += Transaction(
            [&]
            {
                // A quiz's row is looked up in each piece: a piece tried again after another
                // process wrote must not use ids of a transaction rolled back.
                std::map<std::string, int64_t> ids;
                std::size_t nPiece = 0;
                for (std::size_t i = nFirst; i < nEnd; ++i)
                {
                    const TStudyLine& line = *kept[i];
                    auto [it, bNew] = ids.try_emplace(line.QuizKey, 0);
                    if (bNew)
                        it->second = QuizId(quizzes.at(line.QuizKey), false);
                    TStudyAnswer answer = line.Answer;
                    // A sheet says nothing of blanks but through the ticks: none ticked is none given.
                    answer.bBlank = answer.bBlank || (answer.nTicks && *answer.nTicks == 0);
                    nPiece += AddAnswer(it->second, answer) ? 1 : 0;
                }
                return nPiece;
            });
    }
    return nAdded;
}

std::vector<TStudyLine> TStudyHistory::Lines()
{
    TStatement select(*this, "SELECT a.answered, s.fingerprint, a.number, t.name, a.ticks, a.correct, a.guessed,"
                             " a.seconds, a.mode, q.tag, a.blank, q.minutes, q.timed_out FROM answer a"
                             " JOIN statement s ON s.id = a.statement"
                             " JOIN quiz q ON q.id = a.quiz LEFT JOIN topic t ON t.id = a.topic"
                             " ORDER BY a.answered, a.id");
    std::vector<TStudyLine> lines;
    while (select.Step())
    {
        TStudyLine line;
        TStudyAnswer& answer = line.Answer;
        answer.nWhenMs = std::clamp(select.Int(0), EARLIEST_MS, LATEST_MS);
        answer.Fingerprint = select.Blob(1);
        answer.nNumber = static_cast<int32_t>(select.Int(2));
        answer.Topic = select.Text(3);
        answer.nTicks = select.Optional<uint8_t>(4);
        answer.bRight = select.Int(5) != 0;
        answer.bGuessed = select.Int(6) != 0;
        answer.nSeconds = select.Optional<int32_t>(7);
        answer.Mode = StudyModeFromName(select.Text(8)).value_or(TStudyMode::Esame);
        line.QuizKey = select.Text(9);
        answer.bBlank = select.Int(10) != 0;
        line.nQuizMinutes = select.Optional<int32_t>(11);
        line.bQuizTimedOut = select.Int(12) != 0;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<TStudyQuiz> TStudyHistory::Quizzes()
{
    TStatement select(*this, "SELECT tag, bank_file, bank_title, started, ended, mode, size, errors, passed,"
                             " minutes, timed_out FROM quiz ORDER BY started, id");
    std::vector<TStudyQuiz> quizzes;
    while (select.Step())
    {
        TStudyQuiz quiz;
        quiz.Key = select.Text(0);
        quiz.BankFile = select.Text(1);
        quiz.BankTitle = select.Text(2);
        quiz.nStartMs = std::clamp(select.Int(3), EARLIEST_MS, LATEST_MS);
        quiz.nEndMs = select.Optional<int64_t>(4);
        if (quiz.nEndMs)
            quiz.nEndMs = std::clamp(*quiz.nEndMs, EARLIEST_MS, LATEST_MS);
        quiz.Mode = StudyModeFromName(select.Text(5)).value_or(TStudyMode::Esame);
        quiz.nSize = static_cast<int32_t>(select.Int(6));
        quiz.nErrors = static_cast<int32_t>(select.Int(7));
        quiz.bPassed = select.Optional<bool>(8);
        quiz.nMinutes = select.Optional<int32_t>(9);
        quiz.bTimedOut = select.Int(10) != 0;
        quizzes.push_back(std::move(quiz));
    }
    return quizzes;
}

TStudyDigest TStudyHistory::Digest()
{
    TStudyDigest digest;
    // The ids are small integers given in order, so a table by id finds each row's statement
    // and quiz; an id past it (or below 1) is looked up in a map.
    std::vector<int32_t> statementOf, quizOf;
    std::unordered_map<int64_t, int32_t> statementFar, quizFar;
    auto remember =
        [](std::vector<int32_t>& Table, std::unordered_map<int64_t, int32_t>& Far, int64_t nId, int32_t nIndex)
    {
        if (nId >= 1 && nId <= 64 * (static_cast<int64_t>(Table.size()) + 1024))
        {
            if (static_cast<std::size_t>(nId) >= Table.size())
                Table.resize(static_cast<std::size_t>(nId) + 1, -1);
            Table[static_cast<std::size_t>(nId)] = nIndex;
        }
        else
            Far.emplace(nId, nIndex);
    };
    auto find = [](const std::vector<int32_t>& Table, const std::unordered_map<int64_t, int32_t>& Far, int64_t nId)
    {
        if (nId >= 0 && static_cast<uint64_t>(nId) < Table.size())
            return Table[static_cast<std::size_t>(nId)];
        const auto it = Far.find(nId);
        return it == Far.end() ? -1 : it->second;
    };
    {
        TStatement select(*this, "SELECT id, fingerprint FROM statement");
        while (select.Step())
        {
            remember(statementOf, statementFar, select.Int(0), static_cast<int32_t>(digest.Statements.size()));
            digest.Statements.push_back(select.Blob(1));
        }
    }
    {
        TStatement select(*this, "SELECT id, tag, started, ended, mode, size, errors, passed, timed_out FROM quiz"
                                 " ORDER BY started, id");
        while (select.Step())
        {
            TStudyQuiz quiz;
            quiz.Key = select.Text(1);
            quiz.nStartMs = select.Int(2);
            quiz.nEndMs = select.Optional<int64_t>(3);
            quiz.Mode = StudyModeFromName(select.Text(4)).value_or(TStudyMode::Esame);
            quiz.nSize = static_cast<int32_t>(select.Int(5));
            quiz.nErrors = static_cast<int32_t>(select.Int(6));
            quiz.bPassed = select.Optional<bool>(7);
            quiz.bTimedOut = select.Int(8) != 0;
            remember(quizOf, quizFar, select.Int(0), static_cast<int32_t>(digest.Quizzes.size()));
            digest.Quizzes.push_back(std::move(quiz));
        }
    }
    {
        TStatement count(*this, "SELECT max(id) FROM answer");
        if (count.Step())
            digest.Answers.reserve(static_cast<std::size_t>(std::clamp<int64_t>(count.Int(0), 0, 100000000)));
    }
    TStatement select(*this, "SELECT statement, answered, correct, guessed, quiz FROM answer");
    while (select.Step())
    {
        const int32_t nStatement = find(statementOf, statementFar, select.Int(0));
        if (nStatement < 0)
            continue;
        digest.Answers.push_back(
            {select.Int(1), nStatement, find(quizOf, quizFar, select.Int(4)), select.Int(2) != 0, select.Int(3) != 0});
    }
    return digest;
}

TStudyDigest TStudyDigest::FromLines(const std::vector<TStudyLine>& Lines, const std::vector<TStudyQuiz>& Quizzes)
{
    TStudyDigest digest;
    digest.Quizzes = Quizzes;
    std::unordered_map<std::string, int32_t> quizOf;
    for (std::size_t q = 0; q < Quizzes.size(); ++q)
        quizOf.emplace(Quizzes[q].Key, static_cast<int32_t>(q));
    std::map<TRecordKey::TFingerprint, int32_t> statementOf;
    digest.Answers.reserve(Lines.size());
    for (const TStudyLine& line : Lines)
    {
        const auto [it, bNew] =
            statementOf.try_emplace(line.Answer.Fingerprint, static_cast<int32_t>(digest.Statements.size()));
        if (bNew)
            digest.Statements.push_back(line.Answer.Fingerprint);
        const auto quiz = quizOf.find(line.QuizKey);
        digest.Answers.push_back({line.Answer.nWhenMs, it->second, quiz == quizOf.end() ? -1 : quiz->second,
                                  line.Answer.bRight, line.Answer.bGuessed});
    }
    return digest;
}

int64_t TStudyHistory::AnswerCount()
{
    TStatement count(*this, "SELECT count(*) FROM answer");
    count.Step();
    return count.Int(0);
}

void TStudyHistory::Clear()
{
    Transaction(
        [&]
        {
            Execute("DELETE FROM answer; DELETE FROM quiz; DELETE FROM statement; DELETE FROM topic;"
                    " DELETE FROM draft;");
            return 0;
        });
}

void TStudyHistory::RemoveQuiz(const std::string& Key)
{
    Transaction(
        [&]
        {
            TStatement remember(*this, "INSERT INTO removed_quiz(tag) VALUES(?) ON CONFLICT DO NOTHING");
            remember.Bind(Key).Step();
            TStatement answers(*this, "DELETE FROM answer WHERE quiz IN (SELECT id FROM quiz WHERE tag = ?)");
            answers.Bind(Key).Step();
            TStatement quiz(*this, "DELETE FROM quiz WHERE tag = ?");
            quiz.Bind(Key).Step();
            return 0;
        });
}

void TStudyHistory::SaveDraft(const TStudyDraft& Draft)
{
    // Through a transaction like every write: never into a damaged file, and waiting for a busy one.
    Transaction(
        [&]
        {
            TStatement save(*this, "INSERT OR REPLACE INTO draft(id, bank_file, saved, body) VALUES(1,?,?,?)");
            save.Bind(Draft.BankFile).Bind(Draft.nSavedMs).Bind(Draft.Body).Step();
            return 0;
        });
}

std::optional<TStudyDraft> TStudyHistory::Draft()
{
    TStatement read(*this, "SELECT bank_file, saved, body FROM draft WHERE id = 1");
    if (!read.Step())
        return std::nullopt;
    return TStudyDraft{read.Text(0), read.Int(1), read.Text(2)};
}

void TStudyHistory::DiscardDraft()
{
    Transaction(
        [&]
        {
            Execute("DELETE FROM draft");
            return 0;
        });
}

std::string TStudyHistory::UtcDate(int64_t nMs)
{
    using namespace std::chrono;
    const year_month_day date{floor<days>(sys_time<milliseconds>(milliseconds(nMs)))};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

int64_t TStudyHistory::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace
{

// The date of Name when it is Stem-YYYY-MM-DDExtension, the name of a daily copy of the history.
std::optional<std::string> CopyDate(const std::string& Name, const std::string& Stem, const std::string& Extension)
{
    const std::size_t nDate = Stem.size() + 1;
    if (Name.size() != nDate + 10 + Extension.size() || Name.compare(0, Stem.size(), Stem) != 0 ||
        Name[Stem.size()] != '-' || Name.compare(nDate + 10, std::string::npos, Extension) != 0)
        return std::nullopt;
    for (std::size_t i = 0; i < 10; ++i)
    {
        const char c = Name[nDate + i];
        if ((i == 4 || i == 7) ? c != '-' : (c < '0' || c > '9'))
            return std::nullopt;
    }
    return Name.substr(nDate, 10);
}

} // namespace

std::filesystem::path TStudyHistory::CopiesFolder(const std::filesystem::path& Path)
{
    return Path.parent_path() / PathFromText(PathText(Path.stem()) + "-copie");
}

std::optional<std::filesystem::path> TStudyHistory::BackUpIfDue(int64_t nNowMs)
{
    const std::string stem = PathText(m_Path.stem()), extension = PathText(m_Path.extension());
    const std::string today = UtcDate(nNowMs);
    const std::filesystem::path folder = CopiesFolder(m_Path);
    const std::filesystem::path copy = folder / PathFromText(stem + "-" + today + extension);
    std::error_code error;
    if (std::filesystem::exists(copy, error))
        return std::nullopt;
    AwaitCheck();
    {
        TStatement check(*this, "PRAGMA quick_check");
        if (!check.Step() || check.Text(0) != "ok")
        {
            m_bDamaged = true;
            throw Error(m_Path, TStudyProblem::Damaged);
        }
    }
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        throw error ? SystemError(folder, error) : Error(folder, TStudyProblem::Other, "non è una cartella");
    // Into a side file first: a copy cut short never carries a dated name.
    std::filesystem::path part = copy;
    part += ".part";
    std::filesystem::remove(part, error);
    sqlite3* pCopy = nullptr;
    int nCode = sqlite3_open_v2(PathText(part).c_str(), &pCopy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (nCode == SQLITE_OK)
    {
        sqlite3_busy_timeout(pCopy, m_nBusyWaitMs);
        sqlite3_backup* pBackup = sqlite3_backup_init(pCopy, "main", m_pDb, "main");
        if (pBackup)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nBusyWaitMs);
            while ((nCode = sqlite3_backup_step(pBackup, -1)) == SQLITE_OK ||
                   ((nCode == SQLITE_BUSY || nCode == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline))
                sqlite3_sleep(20);
            const int nFinish = sqlite3_backup_finish(pBackup);
            nCode = nCode == SQLITE_DONE ? nFinish : nCode;
        }
        else
            nCode = sqlite3_errcode(pCopy);
    }
    const int nClose = sqlite3_close_v2(pCopy);
    if (nCode == SQLITE_OK)
        nCode = nClose;
    if (nCode != SQLITE_OK)
    {
        std::filesystem::remove(part, error);
        const TStudyProblem problem = ProblemOf(nCode);
        throw Error(part, problem, problem == TStudyProblem::Other ? sqlite3_errstr(nCode) : std::string());
    }
    std::filesystem::rename(part, copy, error);
    if (error)
    {
        std::filesystem::remove(part, error);
        throw SystemError(copy, error);
    }

    // Only the copies Brivola made: in their folder, with a copy's name and a history's header.
    // A copy dated after today was made while the clock was ahead: it goes first.
    std::vector<std::pair<std::string, std::filesystem::path>> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const auto date = CopyDate(PathText(entry.path().filename()), stem, extension);
        std::error_code kind;
        if (!date || !entry.is_regular_file(kind) || entry.is_symlink(kind))
            continue;
        const std::optional<std::string> head = Head(entry.path(), 100);
        if (head && IsHistoryHead(*head))
            copies.emplace_back(*date > today ? std::string() : *date, entry.path());
    }
    std::sort(copies.begin(), copies.end());
    for (std::size_t i = 0; i + BACKUPS_KEPT < copies.size(); ++i)
        if (copies[i].second != copy)
            std::filesystem::remove(copies[i].second, error);
    return copy;
}

std::filesystem::path TStudyHistory::SetAside(const std::filesystem::path& Path, int64_t nNowMs)
{
    const std::string stem = PathText(Path.stem()) + "-danneggiato-" + UtcDate(nNowMs);
    const std::string extension = PathText(Path.extension());
    std::error_code error;
    std::filesystem::path target = Path.parent_path() / PathFromText(stem + extension);
    for (int n = 2; std::filesystem::exists(target, error); ++n)
        target = Path.parent_path() / PathFromText(stem + "-" + std::to_string(n) + extension);
    std::filesystem::rename(Path, target, error);
    if (error)
        throw SystemError(Path, error);
    // The journal goes with the file: it may hold the last answers.
    for (const char* szSuffix : {"-wal", "-shm"})
    {
        std::filesystem::path journal = Path, moved = target;
        journal += szSuffix;
        moved += szSuffix;
        if (std::filesystem::exists(journal, error))
            std::filesystem::rename(journal, moved, error);
    }
    return target;
}
