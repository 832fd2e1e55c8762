// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStudyHistory.h"

#include "platform/core/PathText.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>

namespace
{

// A name's position is the value of its TStudyMode, so the order here must follow the enum. The
// names are what the mode columns of quiz and answer store: changing one leaves rows already
// written with a name no longer known, which the readers below turn into Esame.
constexpr std::string_view MODE_NAMES[] = {"esame", "simulazione", "argomento", "errori", "indice", "ripasso"};

// Another process's transaction is waited for this long before the history is called busy.
constexpr int BUSY_TIMEOUT_MS = 15000;
// Counts the copy just made: BackUpIfDue trims the daily copies down to this number after adding
// the new one.
constexpr std::size_t BACKUPS_KEPT = 7;

std::string Reason(TStudyProblem Problem)
{
    switch (Problem)
    {
    case TStudyProblem::ReadOnly: return "il file o la sua cartella non si possono scrivere";
    case TStudyProblem::Full: return "il disco è pieno";
    case TStudyProblem::Damaged: return "il file è danneggiato";
    case TStudyProblem::Foreign: return "non è una storia dei progressi di Brivola";
    case TStudyProblem::Newer: return "è stato scritto da una versione più recente di Brivola";
    case TStudyProblem::Other: break;
    }
    return "errore";
}

// An empty Detail falls back to the fixed text for Problem, so callers pass a detail only when
// that text would say too little.
EStudyError Error(const std::filesystem::path& Path, TStudyProblem Problem, const std::string& Detail = {})
{
    return EStudyError(Problem, PathText(Path) + ": " + (Detail.empty() ? Reason(Problem) : Detail));
}

TStudyProblem ProblemOf(int nCode)
{
    // Extended result codes are switched on in Open and keep the primary code in their low byte:
    // 1032 & 0xff is 8, SQLITE_READONLY. Without the mask such a code would match no case and end
    // as Other.
    switch (nCode & 0xff)
    {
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
    // Comparing with std::errc goes through the portable error conditions, so the same test serves
    // for POSIX and Windows system codes.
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
    // Only Other carries the system's own message; for the known problems the empty detail lets
    // Error put in the Italian reason.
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
};

} // namespace

std::string_view StudyModeName(TStudyMode Mode)
{
    // Indexes without a range check: Mode must be one of the values that MODE_NAMES covers.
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
    // Compiles szSql at once, so the tables it names must exist already. When preparing fails
    // SQLite sets the handle to null, so nothing is left to finalize although the destructor does
    // not run after the throw.
    TStatement(TStudyHistory& History, const char* szSql) : m_History(History)
    {
        const int nCode = sqlite3_prepare_v3(History.m_pDb, szSql, -1, SQLITE_PREPARE_PERSISTENT, &m_pStmt, nullptr);
        if (nCode != SQLITE_OK)
            History.Fail(nCode, "prepare");
    }
    ~TStatement() { sqlite3_finalize(m_pStmt); }
    // The object owns its sqlite3_stmt; a copy would finalize the same handle twice.
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    /// Ends the statement's read, so that it holds no snapshot of the file past its transaction.
    void Release() { sqlite3_reset(m_pStmt); }
    // Opens each chain of Bind calls. Bindings survive sqlite3_reset, so they are cleared apart,
    // and the parameter counter goes back to zero.
    TStatement& Reset()
    {
        // The return value repeats the error of the last step, which Step has already thrown, so
        // it is not looked at.
        sqlite3_reset(m_pStmt);
        sqlite3_clear_bindings(m_pStmt);
        m_nBind = 0;
        return *this;
    }
    // SQLite numbers parameters from 1, hence the increment before use. Values go to the question
    // marks purely by the order of the calls, so a chain of Binds must follow the column order of
    // its SQL text.
    TStatement& Bind(int64_t n)
    {
        Check(sqlite3_bind_int64(m_pStmt, ++m_nBind, n));
        return *this;
    }
    TStatement& Bind(const std::string& Text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy during the call. The string_view
        // overload below depends on it: its temporary string is gone before the statement is
        // stepped.
        Check(sqlite3_bind_text(m_pStmt, ++m_nBind, Text.data(), static_cast<int>(Text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    TStatement& Bind(std::string_view Text) { return Bind(std::string(Text)); }
    TStatement& Bind(const TRecordKey::TFingerprint& Blob)
    {
        Check(sqlite3_bind_blob(m_pStmt, ++m_nBind, Blob.data(), static_cast<int>(Blob.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // An empty optional becomes SQL NULL and still uses up one parameter, so the Binds after it
    // stay aligned. A value travels as a 64-bit integer: an optional bool is stored as 1 or 0.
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
        // Anything but a row or the normal end throws, so a false result means that the rows have
        // run out, not that reading broke off.
        if (nCode != SQLITE_DONE)
            m_History.Fail(nCode, "step");
        return false;
    }
    // A NULL column reads as 0 here; where the two must be told apart, Optional or IsNull is
    // needed.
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
        // SQLite's pointer lasts only until the next step or reset, so the text is copied out. Its
        // length is asked after the text, so that it counts the bytes of the UTF-8 form. NULL
        // gives an empty string, which is how an answer without a topic comes back.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, nColumn));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_pStmt, nColumn))) : std::string();
    }
    TRecordKey::TFingerprint Blob(int nColumn) const
    {
        // A NULL or a blob of another length leaves the fingerprint all zeros rather than half
        // filled.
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

    // Held to report errors through Fail, which adds the path and the connection's message; the
    // history must outlive its statements.
    TStudyHistory& m_History;
    sqlite3_stmt* m_pStmt = nullptr;
    // Index of the last parameter bound, 0 when none is.
    int m_nBind = 0;
};

namespace
{

// The statements, by index into m_Statements, prepared once on first use.
enum
{
    // Updates the results when the tag is already known; SQL_QUIZ_INSERT leaves such a row
    // untouched. QuizId picks between the two.
    SQL_QUIZ_UPSERT,
    SQL_QUIZ_INSERT,
    SQL_QUIZ_FIND,
    SQL_STATEMENT_INSERT,
    SQL_STATEMENT_FIND,
    SQL_TOPIC_INSERT,
    SQL_TOPIC_FIND,
    SQL_ANSWER_INSERT,
    SQL_COUNT
};

// Must keep the order of the enum above, as the two are tied only by position. A text too many
// does not compile, but one too few leaves a null pointer at the end. On a known tag the first
// text rewrites only ended, size, errors, passed, minutes and timed_out: bank, start and mode stay
// as first written.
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
    "INSERT INTO answer(quiz, statement, answered, number, topic, ticks, correct, seconds, mode, guessed)"
    " VALUES(?,?,?,?,?,?,?,?,?,?) ON CONFLICT DO NOTHING",
};

// True when the file begins with SQLite's header. bEmpty is also set when the file could not be
// opened or read, which leaves the verdict to the SQLite calls in Open.
bool StartsLikeSqlite(const std::filesystem::path& Path, bool& bEmpty)
{
    std::ifstream file(Path, std::ios::binary);
    char header[16] = {};
    file.read(header, sizeof header);
    bEmpty = file.gcount() == 0;
    // The sixteenth byte compared is the literal's own terminating zero, which is part of the
    // header of an SQLite file. A file shorter than sixteen bytes fails on the count.
    return file.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

} // namespace

TStudyHistory::TStudyHistory(const std::filesystem::path& Path) : m_Path(Path)
{
    try
    {
        Open();
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws, so the same clean-up is done
        // here. Closing a handle that is still null does nothing.
        m_Statements.clear();
        sqlite3_close_v2(m_pDb);
        throw;
    }
}

TStudyHistory::~TStudyHistory()
{
    // The statements are finalized before the connection closes: sqlite3_close_v2 would otherwise
    // keep it alive until the last of them went.
    m_Statements.clear();
    sqlite3_close_v2(m_pDb);
}

// Always throws, so callers need no return after it. The detail with SQLite's message is built
// only for Other; before a connection exists, the text comes from the code alone.
void TStudyHistory::Fail(int nCode, const char* szWhat)
{
    const TStudyProblem problem = ProblemOf(nCode);
    std::string detail;
    if (problem == TStudyProblem::Other)
        detail = std::string("SQLite (") + szWhat + ", " + std::to_string(nCode) +
                 "): " + (m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode));
    throw Error(m_Path, problem, detail);
}

void TStudyHistory::Execute(const char* szSql)
{
    // sqlite3_exec runs all the statements of a text, one after another, and stops at the first
    // that fails. The earlier ones stay done unless a surrounding Transaction undoes them, as for
    // Upgrade and Clear.
    const int nCode = sqlite3_exec(m_pDb, szSql, nullptr, nullptr, nullptr);
    if (nCode != SQLITE_OK)
        Fail(nCode, "exec");
}

// Runs Work between BEGIN and COMMIT and hands back its result; any exception undoes the whole and
// goes on to the caller. The result is held in a variable, so Work must return something, hence
// the return 0 in callers with nothing to say. Calls cannot be nested: SQLite refuses a BEGIN
// inside a transaction.
template <typename W> auto TStudyHistory::Transaction(W&& Work)
{
    // A statement left on a row would keep its read open past COMMIT; the next BEGIN IMMEDIATE
    // would then fail as soon as another process had written.
    const auto release = [this]
    {
        for (const auto& pStatement : m_Statements)
            pStatement->Release();
    };
    // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout. What Work reads
    // then stays true until it writes; a plain BEGIN could read first and be refused the lock
    // later.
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
        // After some errors, such as a full disk, SQLite may already have rolled back by itself,
        // and a second ROLLBACK would be an error. It is called without Execute so that a failure
        // here cannot replace the exception under way.
        if (!sqlite3_get_autocommit(m_pDb))
            sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Checks the file before SQLite touches it, opens the connection, brings the schema up to date and
// only then prepares the statements. On a throw the constructor releases whatever was opened.
void TStudyHistory::Open()
{
    std::error_code error;
    const auto status = std::filesystem::status(m_Path, error);
    if (std::filesystem::exists(status))
    {
        if (!std::filesystem::is_regular_file(status))
            throw Error(m_Path, TStudyProblem::Foreign);
        // Bytes that are not SQLite's are someone else's file, not a damaged history.
        bool bEmpty = false;
        // An empty file is accepted: SQLite takes it for a new database, and the upgrade below
        // fills it.
        if (!StartsLikeSqlite(m_Path, bEmpty) && !bEmpty)
            throw Error(m_Path, TStudyProblem::Foreign);
    }
    else if (m_Path.has_parent_path())
    {
        std::filesystem::create_directories(m_Path.parent_path(), error);
        if (error)
            throw SystemError(m_Path.parent_path(), error);
    }

    const int nOpen =
        sqlite3_open_v2(PathText(m_Path).c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 may hand out a connection even when it fails; Fail takes its message from
    // it, and the constructor closes it.
    if (nOpen != SQLITE_OK)
        Fail(nOpen, "open");
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_busy_timeout(m_pDb, BUSY_TIMEOUT_MS);
    // SQLite may open a file it cannot write as read-only although read and write were asked for,
    // and still report success. Asking here brings the problem out now and not at the first
    // recorded answer.
    if (sqlite3_db_readonly(m_pDb, "main") == 1)
        throw Error(m_Path, TStudyProblem::ReadOnly);

    const auto pragma = [this](const char* szSql)
    {
        // The temporary statement is finalized on return, so it leaves no read open when the
        // transaction begins.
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
        // With no identity, no version and no objects the database is new and counts as schema 0.
        // One with tables but another application id falls to the next test and is refused as
        // foreign.
        if (nApplication == 0 && nVersion == 0 && nObjects == 0)
            return 0;
        if (nApplication != APPLICATION_ID)
            throw Error(m_Path, TStudyProblem::Foreign);
        // A schema above the known one is refused before anything is written to it.
        if (nVersion > SCHEMA_VERSION)
            throw Error(m_Path, TStudyProblem::Newer);
        return static_cast<int>(nVersion);
    };
    // At the current version this block is skipped, so an ordinary opening takes no write lock
    // here.
    if (state() < SCHEMA_VERSION)
    {
        // Another process may be doing the same: the second to take the lock finds it done.
        pragma("PRAGMA journal_mode = WAL");
        Transaction(
            [&]
            {
                // The state is read again now that the write lock is held. If another process has
                // upgraded meanwhile, it returns the current version and no step is run.
                Upgrade(state());
                return 0;
            });
    }
    // Comes after the upgrade because preparing fails on missing tables or columns. The order of
    // SQL_TEXTS becomes the index that the SQL_ names use.
    for (const char* szSql : SQL_TEXTS)
        m_Statements.push_back(std::make_unique<TStatement>(*this, szSql));
}

void TStudyHistory::Upgrade(int nFrom)
{
    // UPGRADES[n] leads from schema n to n + 1: from 0 both steps run, from 1 only the one that
    // adds guessed.
    for (int nVersion = nFrom; nVersion < SCHEMA_VERSION; ++nVersion)
        Execute(UPGRADES[nVersion]);
    Execute(("PRAGMA application_id = " + std::to_string(APPLICATION_ID)).c_str());
    Execute(("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str());
}

// Writes the quiz if its key is new and returns its row id either way. bUpdate decides whether a
// known quiz takes over the new results (Record) or keeps its own (Merge).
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
    // The id is looked up by key because sqlite3_last_insert_rowid tells nothing of this quiz when
    // the insert met an existing row.
    auto& find = m_Statements[SQL_QUIZ_FIND]->Reset().Bind(Quiz.Key);
    find.Step();
    return find.Int(0);
}

// Looks first and inserts only when nothing is found. It is called inside a Transaction, whose
// write lock keeps other processes from adding the same fingerprint between the two steps, so the
// last inserted row is the one wanted.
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
    // An answer without a topic stores NULL and adds no row to topic; Lines reads it back as an
    // empty string.
    if (Topic.empty())
        return std::nullopt;
    auto& find = m_Statements[SQL_TOPIC_FIND]->Reset().Bind(Topic);
    if (find.Step())
        return find.Int(0);
    m_Statements[SQL_TOPIC_INSERT]->Reset().Bind(Topic).Step();
    return sqlite3_last_insert_rowid(m_pDb);
}

// True when the answer was new. The same statement, time and quiz again meets the UNIQUE
// constraint and is passed over, and the answer first stored stays as it is.
bool TStudyHistory::AddAnswer(int64_t nQuiz, const TStudyAnswer& Answer)
{
    // StatementId and TopicId run in the middle of this chain. They use prepared statements of
    // their own, so the values already bound here are not disturbed.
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
        .Bind(int64_t{Answer.bGuessed});
    insert.Step();
    // An insert turned away by ON CONFLICT DO NOTHING counts zero changed rows.
    return sqlite3_changes(m_pDb) > 0;
}

void TStudyHistory::Record(const TStudyQuiz& Quiz, const std::vector<TStudyAnswer>& Answers)
{
    Transaction(
        [&]
        {
            // A quiz may be recorded more than once under the same key: its results are brought up
            // to date, and of the answers only those not yet stored are added. Quiz and answers go
            // in together or not at all.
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
    // Holds the same three values as the UNIQUE constraint on answer, so a line repeated in the
    // input does not raise the size or errors of its quiz.
    std::set<std::tuple<std::string, TRecordKey::TFingerprint, int64_t>> seen;
    for (const TStudyLine& line : Lines)
    {
        if (!seen.emplace(line.QuizKey, line.Answer.Fingerprint, line.Answer.nWhenMs).second)
            continue;
        auto [it, bNew] = quizzes.try_emplace(line.QuizKey);
        TStudyQuiz& quiz = it->second;
        const int64_t nWhen = line.Answer.nWhenMs;
        if (bNew)
        {
            quiz.Key = line.QuizKey;
            quiz.BankFile = BankFile;
            quiz.BankTitle = BankTitle;
            quiz.Mode = line.Answer.Mode;
            quiz.nStartMs = nWhen;
            quiz.nEndMs = nWhen;
        }
        // Lines may come in any order, so start and end widen to the earliest and latest answer.
        // Answers at 500, 200 and 900 give a start of 200 and an end of 900.
        quiz.nStartMs = std::min(quiz.nStartMs, nWhen);
        quiz.nEndMs = std::max(*quiz.nEndMs, nWhen);
        ++quiz.nSize;
        quiz.nErrors += line.Answer.bRight ? 0 : 1;
    }
    return Transaction(
        [&]
        {
            std::map<std::string, int64_t> ids;
            // With false, a quiz already in the history keeps its own figures; those counted above
            // serve only for quizzes new to it.
            for (const auto& [key, quiz] : quizzes)
                ids[key] = QuizId(quiz, false);
            std::size_t nAdded = 0;
            // Goes over all lines, repeats included: the constraint drops those, so they do not
            // count as added. Each key is in ids, since the first line of each quiz got past the
            // check for repeats.
            for (const TStudyLine& line : Lines)
                nAdded += AddAnswer(ids[line.QuizKey], line.Answer) ? 1 : 0;
            return nAdded;
        });
}

std::vector<TStudyLine> TStudyHistory::Lines()
{
    // The LEFT JOIN keeps answers whose topic is NULL, which a plain join would drop. The id
    // settles the order of answers given in the same millisecond.
    TStatement select(*this, "SELECT a.answered, s.fingerprint, a.number, t.name, a.ticks, a.correct, a.guessed,"
                             " a.seconds, a.mode, q.tag FROM answer a JOIN statement s ON s.id = a.statement"
                             " JOIN quiz q ON q.id = a.quiz LEFT JOIN topic t ON t.id = a.topic"
                             " ORDER BY a.answered, a.id");
    std::vector<TStudyLine> lines;
    while (select.Step())
    {
        TStudyLine line;
        TStudyAnswer& answer = line.Answer;
        answer.nWhenMs = select.Int(0);
        answer.Fingerprint = select.Blob(1);
        answer.nNumber = static_cast<int32_t>(select.Int(2));
        answer.Topic = select.Text(3);
        answer.nTicks = select.Optional<uint8_t>(4);
        answer.bRight = select.Int(5) != 0;
        answer.bGuessed = select.Int(6) != 0;
        answer.nSeconds = select.Optional<int32_t>(7);
        // A mode name not in MODE_NAMES is read as Esame instead of failing the whole read.
        answer.Mode = StudyModeFromName(select.Text(8)).value_or(TStudyMode::Esame);
        line.QuizKey = select.Text(9);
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
        quiz.nStartMs = select.Int(3);
        // Stays empty for a quiz stored without an end, which is not the same as an end at 0.
        quiz.nEndMs = select.Optional<int64_t>(4);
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

// Loads the history in compact form: an answer refers to its statement and quiz by position in the
// digest's vectors instead of by database id. Bank file, bank title and minutes are not loaded.
// The answers are selected without an ORDER BY, so their order must not be relied on.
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
        // The limit grows with the table, so that one huge id cannot claim memory for all those
        // below it. An empty table takes ids up to 64 * 1024 = 65536; after id 1 it has two
        // entries and takes up to 64 * 1026 = 65664.
        if (nId >= 1 && nId <= 64 * (static_cast<int64_t>(Table.size()) + 1024))
        {
            // The gaps are filled with -1, which stands for no row.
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
            // The size before the push_back is the index the fingerprint is about to get, so the
            // two lines must stay in this order.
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
        // The highest id serves as a cheap estimate of the row count, and only to reserve memory.
        // On an empty table max gives NULL, read as 0; the clamp bounds what an odd id could ask
        // for.
        if (count.Step())
            digest.Answers.reserve(static_cast<std::size_t>(std::clamp<int64_t>(count.Int(0), 0, 100000000)));
    }
    TStatement select(*this, "SELECT statement, answered, correct, guessed, quiz FROM answer");
    while (select.Step())
    {
        const int32_t nStatement = find(statementOf, statementFar, select.Int(0));
        // The selects do not share a transaction, so an answer may name a statement that another
        // process added after the first one ran. An answer without a statement is left out, while
        // one without a quiz is kept with -1.
        if (nStatement < 0)
            continue;
        digest.Answers.push_back(
            {select.Int(1), nStatement, find(quizOf, quizFar, select.Int(4)), select.Int(2) != 0, select.Int(3) != 0});
    }
    return digest;
}

// Builds the same form from lines in memory, without a database. Statements are numbered as they
// first appear: fingerprints in the order X, Y, X give two statements and the indexes 0, 1, 0.
TStudyDigest TStudyDigest::FromLines(const std::vector<TStudyLine>& Lines, const std::vector<TStudyQuiz>& Quizzes)
{
    TStudyDigest digest;
    digest.Quizzes = Quizzes;
    std::unordered_map<std::string, int32_t> quizOf;
    // If a key occurs twice in Quizzes, emplace keeps the first position.
    for (std::size_t q = 0; q < Quizzes.size(); ++q)
        quizOf.emplace(Quizzes[q].Key, static_cast<int32_t>(q));
    std::map<TRecordKey::TFingerprint, int32_t> statementOf;
    digest.Answers.reserve(Lines.size());
    for (const TStudyLine& line : Lines)
    {
        // The index offered is used only if the fingerprint is new; the push_back that follows
        // then puts it at just that place.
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
            // Answers go first because they refer to the rows of the other three tables. Schema,
            // application id and version remain, so the file still opens as a history.
            Execute("DELETE FROM answer; DELETE FROM quiz; DELETE FROM statement; DELETE FROM topic;");
            return 0;
        });
}

std::string TStudyHistory::UtcDate(int64_t nMs)
{
    using namespace std::chrono;
    // floor rounds towards the past also before 1970: -1 ms gives 1969-12-31, where a cast that
    // cuts towards zero would give 1970-01-01.
    const year_month_day date{floor<days>(sys_time<milliseconds>(milliseconds(nMs)))};
    char text[16];
    // Month and day are padded with zeros, so that for years of four digits the order of the texts
    // is the order of the dates; the trimming of old copies relies on it.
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

// True when Name is Stem-YYYY-MM-DDExtension: one of the daily copies of the history.
bool IsDailyCopy(const std::string& Name, const std::string& Stem, const std::string& Extension)
{
    // With stem "storia" and extension ".db", the date of "storia-2026-12-17.db" starts at 7 and
    // the name must be 7 + 10 + 3 = 20 long. The length is tested first, so the later accesses
    // stay inside the name.
    const std::size_t nDate = Stem.size() + 1;
    if (Name.size() != nDate + 10 + Extension.size() || Name.compare(0, Stem.size(), Stem) != 0 ||
        Name[Stem.size()] != '-' || Name.compare(nDate + 10, std::string::npos, Extension) != 0)
        return false;
    for (std::size_t i = 0; i < 10; ++i)
    {
        const char c = Name[nDate + i];
        // Tests only the shape, digits with dashes at places 4 and 7, not whether the date exists.
        if ((i == 4 || i == 7) ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

// Makes at most one copy for each UTC day, beside the history, and returns its path, or nothing
// when that day's copy is already there. The order matters: check the history, copy to the side
// file, rename, and only then delete old copies.
std::optional<std::filesystem::path> TStudyHistory::BackUpIfDue(int64_t nNowMs)
{
    const std::string stem = PathText(m_Path.stem()), extension = PathText(m_Path.extension());
    const std::filesystem::path folder = m_Path.parent_path();
    const std::filesystem::path copy = folder / PathFromText(stem + "-" + UtcDate(nNowMs) + extension);
    std::error_code error;
    if (std::filesystem::exists(copy, error))
        return std::nullopt;
    {
        TStatement check(*this, "PRAGMA quick_check");
        // quick_check answers with the single row "ok" when it finds nothing wrong. Testing before
        // the copy keeps a damaged history from taking a dated name and pushing out older copies.
        if (!check.Step() || check.Text(0) != "ok")
            throw Error(m_Path, TStudyProblem::Damaged);
    }
    // Into a side file first: a copy cut short never carries a dated name.
    std::filesystem::path part = copy;
    part += ".part";
    // A side file left by an interrupted run would otherwise be opened as the target. That there
    // is none is the usual case, so the result is not looked at.
    std::filesystem::remove(part, error);
    sqlite3* pCopy = nullptr;
    int nCode = sqlite3_open_v2(PathText(part).c_str(), &pCopy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (nCode == SQLITE_OK)
    {
        sqlite3_busy_timeout(pCopy, BUSY_TIMEOUT_MS);
        // SQLite's backup reads through the open connection, so it includes answers still in the
        // write-ahead log, which a plain copy of the main file would miss.
        sqlite3_backup* pBackup = sqlite3_backup_init(pCopy, "main", m_pDb, "main");
        if (pBackup)
        {
            // -1 asks for all remaining pages in one step. Busy and locked are passing states and
            // are tried again after a short sleep; SQLITE_DONE or any other error ends the loop.
            while ((nCode = sqlite3_backup_step(pBackup, -1)) == SQLITE_OK || nCode == SQLITE_BUSY ||
                   nCode == SQLITE_LOCKED)
                sqlite3_sleep(20);
            const int nFinish = sqlite3_backup_finish(pBackup);
            // The result of finishing counts only when every page was copied; otherwise the error
            // that stopped the loop is kept.
            nCode = nCode == SQLITE_DONE ? nFinish : nCode;
        }
        else
            nCode = sqlite3_errcode(pCopy);
    }
    // Closed before the rename, as Windows does not rename a file that is held open this way, and
    // closed also after a failed open, which may still have given a handle. An error in closing
    // counts only if there was none before.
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

    std::vector<std::filesystem::path> copies;
    // A history given as a bare file name has an empty parent path, which cannot be listed; "."
    // stands for the current folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error))
        if (IsDailyCopy(PathText(entry.path().filename()), stem, extension))
            copies.push_back(entry.path());
    // The names differ only in their date, so sorting them puts the oldest first.
    std::sort(copies.begin(), copies.end());
    // With nine copies i takes 0 and 1, and the two oldest go. The sum on the left avoids size() -
    // BACKUPS_KEPT, which would wrap round to a huge number with fewer than seven copies.
    for (std::size_t i = 0; i + BACKUPS_KEPT < copies.size(); ++i)
        std::filesystem::remove(copies[i], error);
    return copy;
}

// Works on the path alone and opens no database, so it serves for a file that the constructor
// refuses. The file is renamed in its own folder, not deleted, and the new path is returned.
std::filesystem::path TStudyHistory::SetAside(const std::filesystem::path& Path, int64_t nNowMs)
{
    const std::string stem = PathText(Path.stem()) + "-danneggiato-" + UtcDate(nNowMs);
    const std::string extension = PathText(Path.extension());
    std::error_code error;
    std::filesystem::path target = Path.parent_path() / PathFromText(stem + extension);
    // A second file set aside on the same day gets "-2", the next "-3". The search for a free name
    // matters because a rename can replace an existing file without asking.
    for (int n = 2; std::filesystem::exists(target, error); ++n)
        target = Path.parent_path() / PathFromText(stem + "-" + std::to_string(n) + extension);
    std::filesystem::rename(Path, target, error);
    if (error)
        throw SystemError(Path, error);
    // The journal goes with the file: it may hold the last answers.
    for (const char* szSuffix : {"-wal", "-shm"})
    {
        // SQLite looks for these files under the database's full name plus the suffix, so it is
        // appended after the extension: "storia.db" has "storia.db-wal". Both must follow the new
        // name to be found again.
        std::filesystem::path journal = Path, moved = target;
        journal += szSuffix;
        moved += szSuffix;
        if (std::filesystem::exists(journal, error))
            std::filesystem::rename(journal, moved, error);
    }
    return target;
}
