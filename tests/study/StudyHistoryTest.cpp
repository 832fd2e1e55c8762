// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Recording and reading back, merging, upgrading, backups, and files the history must not touch.
#include "StudyTestSupport.h"
#include "study/TStudyCsv.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

constexpr int64_t DAY_MS = 86400000;
constexpr int64_t T0 = 1797465600000; // 2026-12-17 00:00 UTC

void ExpectSameAnswer(const TStudyAnswer& Got, const TStudyAnswer& Want)
{
    EXPECT_EQ(Got.nWhenMs, Want.nWhenMs);
    EXPECT_EQ(Got.Fingerprint, Want.Fingerprint);
    EXPECT_EQ(Got.nNumber, Want.nNumber);
    EXPECT_EQ(Got.Topic, Want.Topic);
    EXPECT_EQ(Got.nTicks, Want.nTicks);
    EXPECT_EQ(Got.bRight, Want.bRight);
    EXPECT_EQ(Got.bGuessed, Want.bGuessed);
    EXPECT_EQ(Got.bBlank, Want.bBlank);
    EXPECT_EQ(Got.nSeconds, Want.nSeconds);
    EXPECT_EQ(Got.Mode, Want.Mode);
}

std::vector<TStudyLine> LinesOf(const TTestQuiz& Quiz)
{
    std::vector<TStudyLine> lines;
    for (const TStudyAnswer& answer : Quiz.Answers)
        lines.push_back({answer, Quiz.Quiz.Key});
    return lines;
}

TStudyProblem ProblemOpening(const std::filesystem::path& Path)
{
    try
    {
        TStudyHistory history(Path);
    }
    catch (const EStudyError& e)
    {
        EXPECT_NE(e.Message().find(Path.filename().string()), std::string::npos) << e.Message();
        return e.Problem();
    }
    ADD_FAILURE() << Path << " opened";
    return TStudyProblem::Other;
}

// A file of SQLite's in WAL mode with its write-ahead log left beside it, as a program killed
// before its last checkpoint leaves it: Sql ran on it, the log never merged.
void WithLogBeside(const std::filesystem::path& Path, const std::string& Sql)
{
    const std::filesystem::path scratch = Path.parent_path() / ("scratch-" + Path.filename().string());
    RawSql(scratch, "PRAGMA journal_mode = WAL; CREATE TABLE prima(x);");
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.string().c_str(), &pDb), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pDb, ("PRAGMA wal_autocheckpoint = 0;" + Sql).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::filesystem::copy_file(scratch, Path);
    std::filesystem::copy_file(scratch.string() + "-wal", Path.string() + "-wal");
    sqlite3_close(pDb);
}

} // namespace

TEST(StudyHistory, RecordsAndReadsBackAfterReopening)
{
    TTempDir dir;
    const auto path = dir / "nuova" / "studio.sqlite"; // the folder is made too
    const TTestQuiz exam = MakeQuiz("q1", 30, T0);
    TTestQuiz drill = MakeQuiz("q2", 4, T0 + 60000);
    drill.Quiz.Mode = TStudyMode::Errori;
    drill.Quiz.bPassed.reset();
    drill.Quiz.nMinutes.reset();
    for (auto& answer : drill.Answers)
        answer.Mode = TStudyMode::Errori;
    drill.Answers[0].nTicks.reset();
    drill.Answers[0].Topic.clear();
    drill.Answers[1].nTicks = 0;
    drill.Answers[1].bRight = false;
    drill.Answers[1].bBlank = true; // left without an answer
    {
        TStudyHistory history(path);
        history.Record(exam.Quiz, exam.Answers);
        // Corrected at once: each answer its own batch, the end when the quiz is scored.
        TStudyQuiz running = drill.Quiz;
        running.nEndMs.reset();
        running.nErrors = 0;
        for (const auto& answer : drill.Answers)
            history.Record(running, {answer});
        history.Record(drill.Quiz, {});
    }
    TStudyHistory history(path);
    EXPECT_EQ(history.AnswerCount(), 34);
    const auto lines = history.Lines();
    ASSERT_EQ(lines.size(), 34u);
    for (std::size_t i = 0; i < 30; ++i)
    {
        ExpectSameAnswer(lines[i].Answer, exam.Answers[i]);
        EXPECT_EQ(lines[i].QuizKey, "q1");
    }
    for (std::size_t i = 0; i < 4; ++i)
    {
        ExpectSameAnswer(lines[30 + i].Answer, drill.Answers[i]);
        EXPECT_EQ(lines[30 + i].QuizKey, "q2");
    }
    const auto quizzes = history.Quizzes();
    ASSERT_EQ(quizzes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const TStudyQuiz& want = i == 0 ? exam.Quiz : drill.Quiz;
        EXPECT_EQ(quizzes[i].Key, want.Key);
        EXPECT_EQ(quizzes[i].BankFile, want.BankFile);
        EXPECT_EQ(quizzes[i].BankTitle, want.BankTitle);
        EXPECT_EQ(quizzes[i].nStartMs, want.nStartMs);
        EXPECT_EQ(quizzes[i].nEndMs, want.nEndMs);
        EXPECT_EQ(quizzes[i].Mode, want.Mode);
        EXPECT_EQ(quizzes[i].nSize, want.nSize);
        EXPECT_EQ(quizzes[i].nErrors, want.nErrors);
        EXPECT_EQ(quizzes[i].bPassed, want.bPassed);
        EXPECT_EQ(quizzes[i].nMinutes, want.nMinutes);
        EXPECT_EQ(quizzes[i].bTimedOut, want.bTimedOut);
    }
    EXPECT_EQ(RawInt(path, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"), 1);
}

// An old backup over newer progress, or the same file twice, adds nothing twice.
TEST(StudyHistory, MergeAddsNoAnswerTwice)
{
    TTempDir dir;
    TStudyHistory history(dir / "studio.sqlite");
    const TTestQuiz exam = MakeQuiz("q1", 30, T0);
    history.Record(exam.Quiz, exam.Answers);
    auto lines = LinesOf(exam);
    lines.resize(10); // an older copy of the same quiz
    EXPECT_EQ(history.Merge(lines, "banca.db", "banca"), 0u);
    const TTestQuiz other = MakeQuiz("altrove-7", 5, T0 + DAY_MS);
    auto more = LinesOf(other);
    more.push_back(more[0]); // a line repeated within the sheet
    EXPECT_EQ(history.Merge(more, "banca.db", "banca"), 5u);
    EXPECT_EQ(history.Merge(more, "banca.db", "banca"), 0u);
    // The same statement at the same time in another quiz is another answer.
    more[0].QuizKey = "altrove-8";
    EXPECT_EQ(history.Merge({more[0]}, "banca.db", "banca"), 1u);
    EXPECT_EQ(history.AnswerCount(), 36);
    // A quiz first met in a merge is described by its lines; a known one keeps its description.
    const auto quizzes = history.Quizzes();
    ASSERT_EQ(quizzes.size(), 3u);
    EXPECT_EQ(quizzes[0].nMinutes, 20);
    EXPECT_EQ(quizzes[1].Key, "altrove-7");
    EXPECT_EQ(quizzes[1].BankFile, "banca.db");
    EXPECT_EQ(quizzes[1].nSize, 5);
    EXPECT_EQ(quizzes[1].nErrors, 1);
    EXPECT_EQ(quizzes[1].nStartMs, other.Answers.front().nWhenMs);
    EXPECT_EQ(quizzes[1].nEndMs, other.Answers.back().nWhenMs);
    EXPECT_FALSE(quizzes[1].bPassed.has_value());
}

// A history of the first schema (no guesses yet) is brought up to date and keeps every answer.
TEST(StudyHistory, UpgradesTheFirstSchema)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    RawSql(path, R"(
        PRAGMA journal_mode = WAL;
        CREATE TABLE quiz(id INTEGER PRIMARY KEY, tag TEXT NOT NULL UNIQUE, bank_file TEXT NOT NULL,
            bank_title TEXT NOT NULL, started INTEGER NOT NULL, ended INTEGER, mode TEXT NOT NULL,
            size INTEGER NOT NULL, errors INTEGER NOT NULL, passed INTEGER, minutes INTEGER,
            timed_out INTEGER NOT NULL);
        CREATE TABLE statement(id INTEGER PRIMARY KEY, fingerprint BLOB NOT NULL UNIQUE);
        CREATE TABLE topic(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
        CREATE TABLE answer(id INTEGER PRIMARY KEY, quiz INTEGER NOT NULL REFERENCES quiz(id),
            statement INTEGER NOT NULL REFERENCES statement(id), answered INTEGER NOT NULL,
            number INTEGER NOT NULL, topic INTEGER REFERENCES topic(id), ticks INTEGER,
            correct INTEGER NOT NULL, seconds INTEGER, mode TEXT NOT NULL, UNIQUE(statement, answered, quiz));
        CREATE INDEX answer_quiz ON answer(quiz);
        INSERT INTO quiz VALUES(1, 'vecchio', 'b.db', 'b', 1000, 5000, 'simulazione', 2, 1, 0, 30, 1);
        INSERT INTO statement VALUES(1, x'000102030405060708090a0b0c0d0e0f'), (2, x'ffeeddccbbaa99887766554433221100');
        INSERT INTO topic VALUES(1, 'Segnali');
        INSERT INTO answer VALUES(1, 1, 1, 2000, 17, 1, 2, 1, 4, 'simulazione'),
                                 (2, 1, 2, 3000, 18, NULL, 0, 0, NULL, 'simulazione');
        PRAGMA application_id = 1114797683;
        PRAGMA user_version = 1;
    )");
    {
        TStudyHistory history(path);
        const auto lines = history.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(TRecordKey::Hex(lines[0].Answer.Fingerprint), "000102030405060708090a0b0c0d0e0f");
        EXPECT_EQ(lines[0].Answer.nNumber, 17);
        EXPECT_EQ(lines[0].Answer.Topic, "Segnali");
        EXPECT_EQ(lines[0].Answer.nTicks, 2);
        EXPECT_TRUE(lines[0].Answer.bRight);
        EXPECT_FALSE(lines[0].Answer.bGuessed);
        EXPECT_EQ(lines[0].Answer.nSeconds, 4);
        EXPECT_EQ(lines[1].Answer.Topic, "");
        EXPECT_FALSE(lines[1].Answer.nSeconds.has_value());
        const auto quizzes = history.Quizzes();
        ASSERT_EQ(quizzes.size(), 1u);
        EXPECT_EQ(quizzes[0].Mode, TStudyMode::Simulazione);
        EXPECT_TRUE(quizzes[0].bTimedOut);
        EXPECT_EQ(quizzes[0].bPassed, false);
        TTestQuiz quiz = MakeQuiz("nuovo", 3, T0);
        history.Record(quiz.Quiz, quiz.Answers);
        EXPECT_TRUE(history.Lines().back().Answer.bGuessed == quiz.Answers.back().bGuessed);
    }
    EXPECT_EQ(RawInt(path, "PRAGMA user_version"), TStudyHistory::SCHEMA_VERSION);
}

// What the history cannot use it reports and leaves byte for byte as it was.
TEST(StudyHistory, FilesItCannotUseAreLeftAlone)
{
    TTempDir dir;
    const auto ours = [&](const std::string& Name)
    {
        const auto path = dir / Name;
        TStudyHistory history(path);
        const TTestQuiz quiz = MakeQuiz("q", 30, T0);
        history.Record(quiz.Quiz, quiz.Answers);
        return path;
    };
    WriteBytes(dir / "testo.sqlite", "Appunti per l'esame: ripassare le precedenze.\n");
    RawSql(dir / "altro.sqlite", "CREATE TABLE note(testo TEXT); INSERT INTO note VALUES('mia');");
    RawSql(dir / "altro-id.sqlite", "PRAGMA application_id = 7;");
    const auto newer = ours("nuovo.sqlite");
    RawSql(newer, "PRAGMA user_version = 99");
    const auto damaged = ours("danneggiato.sqlite");
    {
        // The first page's tree, past the 100-byte file header, overwritten.
        std::string bytes = FileBytes(damaged);
        ASSERT_GT(bytes.size(), 200u);
        bytes.replace(100, 60, std::string(60, '\xA5'));
        WriteBytes(damaged, bytes);
    }
    std::filesystem::create_directory(dir / "cartella.sqlite");
    const std::pair<std::string, TStudyProblem> cases[] = {
        {"testo.sqlite", TStudyProblem::Foreign},       {"altro.sqlite", TStudyProblem::Foreign},
        {"altro-id.sqlite", TStudyProblem::Foreign},    {"nuovo.sqlite", TStudyProblem::Newer},
        {"danneggiato.sqlite", TStudyProblem::Damaged}, {"cartella.sqlite", TStudyProblem::Foreign},
    };
    for (const auto& [name, problem] : cases)
    {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        const std::string before = FileBytes(path);
        EXPECT_EQ(ProblemOpening(path), problem);
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

// A file with a log beside it is judged without merging the log: a file of another program, or
// of a later Brivola, stays byte for byte as it was, its log too, whatever opened it.
TEST(StudyHistory, AFileWithALogBesideItIsJudgedWithoutTouchingIt)
{
    TTempDir dir;
    WithLogBeside(dir / "altro.sqlite", "CREATE TABLE note(testo TEXT); INSERT INTO note VALUES('mia');");
    WithLogBeside(dir / "nuovo.sqlite", "PRAGMA application_id = " + std::to_string(TStudyHistory::APPLICATION_ID) +
                                            "; PRAGMA user_version = 99; CREATE TABLE futuro(x);");
    const std::pair<std::string, TStudyProblem> cases[] = {{"altro.sqlite", TStudyProblem::Foreign},
                                                           {"nuovo.sqlite", TStudyProblem::Newer}};
    for (const auto& [name, problem] : cases)
        for (const TStudyAccess access : {TStudyAccess::Write, TStudyAccess::Read})
        {
            SCOPED_TRACE(name + (access == TStudyAccess::Read ? " read" : " write"));
            const auto path = dir / name;
            const std::string before = FileBytes(path), log = FileBytes(path.string() + "-wal");
            ASSERT_FALSE(log.empty());
            try
            {
                TStudyHistory history(path, access);
                ADD_FAILURE() << "opened";
            }
            catch (const EStudyError& e)
            {
                EXPECT_EQ(e.Problem(), problem) << e.Message();
            }
            EXPECT_EQ(FileBytes(path), before);
            EXPECT_EQ(FileBytes(path.string() + "-wal"), log);
        }
}

// Damage anywhere in the file is found before anything is read from it or written to it: when
// it is opened to be read, at the first write when it is opened to be written.
TEST(StudyHistory, ADamagedPageIsFoundWhenOpened)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    {
        TStudyHistory history(path);
        for (int i = 0; i < 40; ++i)
        {
            const TTestQuiz quiz = MakeQuiz("q" + std::to_string(i), 30, T0 + i * 100000);
            history.Record(quiz.Quiz, quiz.Answers);
        }
    }
    const std::string good = FileBytes(path);
    const std::size_t nPage = 4096;
    ASSERT_GT(good.size(), 8 * nPage);
    for (const std::size_t nDamaged : {std::size_t{1}, good.size() / nPage / 2, good.size() / nPage - 1})
        for (const TStudyAccess access : {TStudyAccess::Write, TStudyAccess::Read})
        {
            SCOPED_TRACE("page " + std::to_string(nDamaged + 1));
            std::string bytes = good;
            for (std::size_t i = 0; i < nPage; ++i)
                bytes[nDamaged * nPage + i] = static_cast<char>((i * 151 + 7) % 253);
            WriteBytes(path, bytes);
            try
            {
                TStudyHistory history(path, access);
                EXPECT_EQ(access, TStudyAccess::Write) << "a damaged history opened to be read";
                const TTestQuiz quiz = MakeQuiz("dopo", 3, T0 + DAY_MS);
                history.Record(quiz.Quiz, quiz.Answers);
                ADD_FAILURE() << "a damaged history was written";
            }
            catch (const EStudyError& e)
            {
                EXPECT_EQ(e.Problem(), TStudyProblem::Damaged) << e.Message();
            }
            EXPECT_EQ(FileBytes(path), bytes);
        }
}

// A history only read is never written: a file still empty stays empty, a missing one missing.
TEST(StudyHistory, ReadingWritesNothing)
{
    TTempDir dir;
    WriteBytes(dir / "vuoto.sqlite", "");
    for (const std::string name : {"vuoto.sqlite", "assente.sqlite"})
    {
        SCOPED_TRACE(name);
        TStudyHistory history(dir / name, TStudyAccess::Read);
        EXPECT_EQ(history.AnswerCount(), 0);
        EXPECT_TRUE(history.Lines().empty());
        EXPECT_TRUE(history.Quizzes().empty());
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "vuoto.sqlite"), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "assente.sqlite"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Times no clock gives are refused when written; in a file changed by other means they read as
// the nearest possible time, so that nothing computed from them overflows.
TEST(StudyHistory, ImpossibleTimesAreRefusedOrBounded)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    TStudyHistory history(path);
    for (const int64_t nMs : {INT64_MIN, int64_t{-1}, TStudyHistory::LATEST_MS + 1, INT64_MAX})
    {
        SCOPED_TRACE(nMs);
        TTestQuiz quiz = MakeQuiz("q", 3, T0);
        quiz.Answers[1].nWhenMs = nMs;
        EXPECT_THROW(history.Record(quiz.Quiz, quiz.Answers), EStudyError);
        EXPECT_THROW(history.Merge(LinesOf(quiz), "banca.db", "banca"), EStudyError);
        quiz = MakeQuiz("q", 3, T0);
        quiz.Quiz.nStartMs = nMs;
        EXPECT_THROW(history.Record(quiz.Quiz, {}), EStudyError);
    }
    EXPECT_EQ(history.AnswerCount(), 0);
    const TTestQuiz quiz = MakeQuiz("q", 3, T0);
    history.Record(quiz.Quiz, quiz.Answers);
    RawSql(path, "UPDATE answer SET answered = -9223372036854775808 WHERE id = 1;"
                 "UPDATE answer SET answered = 9223372036854775807 WHERE id = 2;"
                 "UPDATE quiz SET started = -9223372036854775808, ended = 9223372036854775807");
    const auto lines = history.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Answer.nWhenMs, TStudyHistory::EARLIEST_MS);
    EXPECT_EQ(lines[2].Answer.nWhenMs, TStudyHistory::LATEST_MS);
    const auto quizzes = history.Quizzes();
    ASSERT_EQ(quizzes.size(), 1u);
    EXPECT_EQ(quizzes[0].nStartMs, TStudyHistory::EARLIEST_MS);
    EXPECT_EQ(quizzes[0].nEndMs, TStudyHistory::LATEST_MS);
}

// Damage found only once the history is in use stops the daily copy, which would otherwise push
// the good copies out, and the damaged file is set aside only when asked.
TEST(StudyHistory, DamageFoundLaterKeepsTheGoodCopies)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    {
        TStudyHistory history(path);
        for (int i = 0; i < 40; ++i)
        {
            const TTestQuiz quiz = MakeQuiz("q" + std::to_string(i), 30, T0 + i * 100000);
            history.Record(quiz.Quiz, quiz.Answers);
        }
    }
    std::string bytes = FileBytes(path);
    const std::size_t nPage = 4096, nLast = bytes.size() / nPage - 1;
    bytes.replace(nLast * nPage, 16, std::string(16, '\x5A'));
    {
        // Damaged while in use: the check when it was opened found nothing.
        TStudyHistory history(path);
        WriteBytes(path, bytes);
        try
        {
            history.BackUpIfDue(T0);
            ADD_FAILURE() << "a damaged history was copied";
        }
        catch (const EStudyError& e)
        {
            EXPECT_EQ(e.Problem(), TStudyProblem::Damaged);
        }
        // Nothing more is written into it.
        const TTestQuiz quiz = MakeQuiz("dopo", 3, T0 + DAY_MS);
        EXPECT_THROW(history.Record(quiz.Quiz, quiz.Answers), EStudyError);
    }
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "studio-copie" / "studio-2026-12-17.sqlite"));

    const auto aside = TStudyHistory::SetAside(path, T0);
    EXPECT_EQ(aside, dir / "studio-danneggiato-2026-12-17.sqlite");
    EXPECT_EQ(FileBytes(aside), bytes);
    EXPECT_FALSE(std::filesystem::exists(path));
    TStudyHistory(path).Clear(); // a new history takes its place
    EXPECT_EQ(TStudyHistory::SetAside(path, T0), dir / "studio-danneggiato-2026-12-17-2.sqlite");
}

// Read-only places and a full disk are made with Linux's own mounts and modes.
#ifndef _WIN32
TEST(StudyHistory, ReadOnlyFilesAndFoldersAreLeftAlone)
{
    TTempDir dir;
    const auto folder = dir / "sola-lettura";
    std::filesystem::create_directory(folder);
    // Root writes through permissions: there the folder becomes a file system mounted read-only.
    const bool bRoot = ::geteuid() == 0;
    if (bRoot && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs";
    const auto path = folder / "studio.sqlite";
    {
        TStudyHistory history(path);
        const TTestQuiz quiz = MakeQuiz("q", 30, T0);
        history.Record(quiz.Quiz, quiz.Answers);
    }
    const std::string before = FileBytes(path);
    if (bRoot)
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    else
    {
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    EXPECT_EQ(ProblemOpening(path), TStudyProblem::ReadOnly);
    EXPECT_EQ(ProblemOpening(folder / "altra.sqlite"), TStudyProblem::ReadOnly);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "altra.sqlite"));
    if (bRoot)
        ::umount(folder.c_str());
    else
        ::chmod(folder.c_str(), 0755);
}

TEST(StudyHistory, AFullDiskLosesNothingRecorded)
{
    TTempDir dir;
    if (::geteuid() != 0 || ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "needs a small file system of its own (run as root)";
    const auto path = dir / "studio.sqlite";
    bool bFull = false;
    {
        TStudyHistory history(path);
        const TTestQuiz first = MakeQuiz("q1", 30, T0);
        history.Record(first.Quiz, first.Answers);
        {
            // Every byte left taken by a file of its own.
            std::ofstream filler(dir / "riempitivo", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size()))
                ;
        }
        for (int i = 2; i < 2000 && !bFull; ++i)
        {
            const TTestQuiz quiz = MakeQuiz("q" + std::to_string(i), 30, T0 + i * DAY_MS);
            try
            {
                history.Record(quiz.Quiz, quiz.Answers);
            }
            catch (const EStudyError& e)
            {
                EXPECT_EQ(e.Problem(), TStudyProblem::Full) << e.Message();
                bFull = true;
            }
        }
        // Every quiz recorded before is there whole; the one that failed is not there at all.
        EXPECT_EQ(history.AnswerCount(), static_cast<int64_t>(history.Quizzes().size()) * 30);
    }
    EXPECT_TRUE(bFull);
    std::filesystem::remove(dir / "riempitivo");
    TStudyHistory history(path);
    EXPECT_GE(history.Quizzes().size(), 1u);
    EXPECT_EQ(history.AnswerCount(), static_cast<int64_t>(history.Quizzes().size()) * 30);
    history.Clear();
    ::umount(dir.Path().c_str());
}
#endif

// One copy a day in a folder of their own, the newest seven kept, other files never touched.
TEST(StudyHistory, DailyCopiesKeepTheNewestSeven)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    std::filesystem::create_directory(dir / "studio-copie");
    WriteBytes(dir / "studio-copie" / "studio-appunti.sqlite", "non una copia");
    TStudyHistory history(path);
    for (int nDay = 0; nDay < 9; ++nDay)
    {
        const TTestQuiz quiz = MakeQuiz("q" + std::to_string(nDay), 3, T0 + nDay * DAY_MS);
        history.Record(quiz.Quiz, quiz.Answers);
        const auto copy = history.BackUpIfDue(T0 + nDay * DAY_MS + 5000);
        ASSERT_TRUE(copy.has_value());
        EXPECT_FALSE(history.BackUpIfDue(T0 + nDay * DAY_MS + 7000).has_value()); // once a day
        TStudyHistory backup(*copy);
        EXPECT_EQ(backup.AnswerCount(), 3 * (nDay + 1));
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "studio-copie"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> want = {
        "studio-2026-12-19.sqlite", "studio-2026-12-20.sqlite", "studio-2026-12-21.sqlite", "studio-2026-12-22.sqlite",
        "studio-2026-12-23.sqlite", "studio-2026-12-24.sqlite", "studio-2026-12-25.sqlite", "studio-appunti.sqlite"};
    EXPECT_EQ(names, want);
}

// The copies delete only what Brivola made: a user's own files named like copies, beside the
// history or among the copies, stay; copies dated ahead of today (the clock was once ahead) go
// first, and today's copy stays.
TEST(StudyHistory, DailyCopiesDeleteOnlyTheirOwnAndTakeFutureDatesForOld)
{
    TTempDir dir;
    const auto path = dir / "diario";
    const auto copies = TStudyHistory::CopiesFolder(path);
    EXPECT_EQ(copies, dir / "diario-copie");
    std::filesystem::create_directory(copies);
    std::vector<std::filesystem::path> theirs;
    for (int nDay = 1; nDay <= 9; ++nDay)
    {
        const std::string name = "diario-2026-01-0" + std::to_string(nDay);
        theirs.push_back(dir / name);
        WriteBytes(theirs.back(), "pagina del mio diario " + std::to_string(nDay));
        // Among the copies too, some even of SQLite's but not histories.
        theirs.push_back(copies / name);
        if (nDay % 2)
            RawSql(theirs.back(), "CREATE TABLE note(testo TEXT)");
        else
            WriteBytes(theirs.back(), "non una copia");
    }
    std::vector<std::pair<std::filesystem::path, std::string>> before;
    for (const auto& file : theirs)
        before.emplace_back(file, FileBytes(file));
    {
        TStudyHistory history(path);
        // Copies made while the clock was a year ahead.
        for (int nDay = 0; nDay < 7; ++nDay)
        {
            const TTestQuiz quiz = MakeQuiz("futuro" + std::to_string(nDay), 3, T0 + (365 + nDay) * DAY_MS);
            history.Record(quiz.Quiz, quiz.Answers);
            ASSERT_TRUE(history.BackUpIfDue(T0 + (365 + nDay) * DAY_MS).has_value());
        }
        const TTestQuiz quiz = MakeQuiz("oggi", 3, T0);
        history.Record(quiz.Quiz, quiz.Answers);
        const auto today = history.BackUpIfDue(T0);
        ASSERT_TRUE(today.has_value());
        EXPECT_TRUE(std::filesystem::exists(*today));
        EXPECT_EQ(TStudyHistory(*today).AnswerCount(), 24);
        EXPECT_FALSE(std::filesystem::exists(copies / "diario-2027-12-17")) << "the oldest of the future copies";
        EXPECT_TRUE(std::filesystem::exists(copies / "diario-2027-12-18"));
    }
    for (const auto& [file, bytes] : before)
        EXPECT_EQ(FileBytes(file), bytes) << file;
}

// A history moved as a sheet keeps what it knew: the answers ticked, the exam's minutes and
// whether its time ran out.
TEST(StudyHistory, ASheetCarriesTheTicksTheMinutesAndTheTimeOut)
{
    struct TNoBank : TStudyCsv::TStatementLookup
    {
        const TStudyCsv::TStatementInfo* ByNumber(int32_t) const override { return nullptr; }
        const TStudyCsv::TStatementInfo* ByFingerprint(const TRecordKey::TFingerprint&) const override
        {
            return nullptr;
        }
    };
    TTempDir dir;
    TTestQuiz exam = MakeQuiz("esame", 4, T0);
    exam.Quiz.bTimedOut = true;
    exam.Answers[1].nTicks = 0;
    TStudyHistory history(dir / "studio.sqlite");
    history.Record(exam.Quiz, exam.Answers);
    std::ostringstream sheet;
    TStudyCsv::Write(history.Lines(), sheet);
    TStudyHistory other(dir / "altra.sqlite");
    EXPECT_EQ(other.Merge(TStudyCsv::Read(sheet.str(), TNoBank()), "banca.db", "banca"), 4u);
    const auto lines = other.Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].Answer.nTicks, exam.Answers[i].nTicks) << i;
    const auto quizzes = other.Quizzes();
    ASSERT_EQ(quizzes.size(), 1u);
    EXPECT_EQ(quizzes[0].nMinutes, 20);
    EXPECT_TRUE(quizzes[0].bTimedOut);
}

TEST(StudyHistory, ClearForgetsEverything)
{
    TTempDir dir;
    TStudyHistory history(dir / "studio.sqlite");
    const TTestQuiz quiz = MakeQuiz("q", 30, T0);
    history.Record(quiz.Quiz, quiz.Answers);
    history.Clear();
    EXPECT_EQ(history.AnswerCount(), 0);
    EXPECT_TRUE(history.Quizzes().empty());
    history.Record(quiz.Quiz, quiz.Answers);
    EXPECT_EQ(history.AnswerCount(), 30);
}

// One exam removed: gone with its answers, and a sheet written before it was removed does not
// bring it back, nor its answers under another quiz.
TEST(StudyHistory, ARemovedQuizStaysRemovedThroughAMerge)
{
    TTempDir dir;
    TStudyHistory history(dir / "studio.sqlite");
    const TTestQuiz joke = MakeQuiz("scherzo", 30, T0), real = MakeQuiz("vero", 30, T0 + DAY_MS);
    history.Record(joke.Quiz, joke.Answers);
    history.Record(real.Quiz, real.Answers);
    std::vector<TStudyLine> sheet = history.Lines();
    history.RemoveQuiz("scherzo");
    ASSERT_EQ(history.Quizzes().size(), 1u);
    EXPECT_EQ(history.Quizzes()[0].Key, "vero");
    EXPECT_EQ(history.AnswerCount(), 30);
    EXPECT_EQ(history.Merge(sheet, "banca.db", "banca"), 0u);
    EXPECT_EQ(history.Quizzes().size(), 1u);
    EXPECT_EQ(history.AnswerCount(), 30);
    // And after reopening.
    TStudyHistory again(dir / "studio.sqlite");
    EXPECT_EQ(again.Merge(sheet, "banca.db", "banca"), 0u);
    EXPECT_EQ(again.Quizzes().size(), 1u);
}

// The quiz under way: one kept at a time, replaced by the next, gone when discarded or cleared.
TEST(StudyHistory, KeepsOneDraftUntilItIsDiscarded)
{
    TTempDir dir;
    {
        TStudyHistory history(dir / "studio.sqlite");
        EXPECT_FALSE(history.Draft().has_value());
        history.SaveDraft({"/banche/a.db", T0, "primo"});
        history.SaveDraft({"/banche/b.db", T0 + 1000, "secondo"});
    }
    TStudyHistory history(dir / "studio.sqlite");
    const auto draft = history.Draft();
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->BankFile, "/banche/b.db");
    EXPECT_EQ(draft->nSavedMs, T0 + 1000);
    EXPECT_EQ(draft->Body, "secondo");
    EXPECT_EQ(history.AnswerCount(), 0) << "a draft is no answer";
    history.DiscardDraft();
    EXPECT_FALSE(history.Draft().has_value());
    history.SaveDraft({"/banche/a.db", T0, "terzo"});
    history.Clear();
    EXPECT_FALSE(history.Draft().has_value());
}

#ifndef _WIN32
TEST(StudyHistory, DefaultPathFollowsXdg)
{
    const char* szData = std::getenv("XDG_DATA_HOME");
    const std::string saved = szData ? szData : "";
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/candidato", 1);
    const std::filesystem::path home = std::getenv("HOME");
    ::setenv("XDG_DATA_HOME", "/dati/io", 1);
    EXPECT_EQ(TStudyHistory::DefaultPath(), "/dati/io/brivola/studio.sqlite");
    ::setenv("XDG_DATA_HOME", "relativa", 1); // not absolute: ignored
    EXPECT_EQ(TStudyHistory::DefaultPath(), home / ".local/share/brivola/studio.sqlite");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(TStudyHistory::DefaultPath(), home / ".local/share/brivola/studio.sqlite");
    if (szData)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}
#endif
