// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Processes recording into one history at once, and a process killed at any point while it
// records: the file always opens and holds whole quizzes only.
#include "StudyTestSupport.h"
#include "platform/core/Exceptions.h"
#include "study/TProfiles.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

constexpr int QUIZ_SIZE = 30;

// Records quizzes Prefix-0, Prefix-1 ... (nQuizzes of them, or until killed) in a child process.
pid_t StartRecorder(const std::filesystem::path& Path, const std::string& Prefix, int nQuizzes)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    int nStatus = 0;
    try
    {
        TStudyHistory history(Path);
        for (int i = 0; nQuizzes < 0 || i < nQuizzes; ++i)
        {
            const TTestQuiz quiz = MakeQuiz(Prefix + "-" + std::to_string(i), QUIZ_SIZE, 1797465600000 + i * 60000);
            history.Record(quiz.Quiz, quiz.Answers);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "recorder %s: %s\n", Prefix.c_str(), e.what());
        nStatus = 1;
    }
    std::_Exit(nStatus);
}

int Wait(pid_t Pid)
{
    int nStatus = 0;
    ::waitpid(Pid, &nStatus, 0);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
}

// Every quiz holds all its answers: a quiz and its answers are one transaction.
void ExpectWholeQuizzes(TStudyHistory& History)
{
    std::map<std::string, int> answers;
    for (const TStudyLine& line : History.Lines())
        ++answers[line.QuizKey];
    for (const TStudyQuiz& quiz : History.Quizzes())
    {
        EXPECT_EQ(quiz.nSize, QUIZ_SIZE) << quiz.Key;
        EXPECT_EQ(answers[quiz.Key], QUIZ_SIZE) << quiz.Key;
        answers.erase(quiz.Key);
    }
    EXPECT_TRUE(answers.empty()) << "answers without their quiz";
}

} // namespace

// Two windows at once, on a history that neither has created yet.
TEST(StudyProcesses, TwoRecordAtOnce)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    const pid_t first = StartRecorder(path, "uno", 60);
    const pid_t second = StartRecorder(path, "due", 60);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(second), 0);
    TStudyHistory history(path);
    EXPECT_EQ(history.Quizzes().size(), 120u);
    EXPECT_EQ(history.AnswerCount(), 120 * QUIZ_SIZE);
    ExpectWholeQuizzes(history);
}

// Two windows opening a history that neither has made, again and again: SQLite refuses the
// second of two first writers at once, without waiting; the history waits for it all the same.
TEST(StudyProcesses, TheFirstTwoWritersOfANewFileBothRecord)
{
    TTempDir dir;
    for (int nRound = 0; nRound < 40; ++nRound)
    {
        SCOPED_TRACE("round " + std::to_string(nRound));
        const auto path = dir / ("studio-" + std::to_string(nRound) + ".sqlite");
        const pid_t first = StartRecorder(path, "uno", 2);
        const pid_t second = StartRecorder(path, "due", 2);
        ASSERT_EQ(Wait(first), 0);
        ASSERT_EQ(Wait(second), 0);
        TStudyHistory history(path);
        EXPECT_EQ(history.Quizzes().size(), 4u);
    }
}

// A large import into the history while a window records: the import writes in pieces, so the
// window's answers go in between them, each within a short wait, and none is lost.
TEST(StudyProcesses, AWindowRecordsWhileALargeImportRuns)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    TStudyHistory(path).Clear();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t importer = ::fork();
    if (importer == 0)
    {
        int nStatus = 0;
        try
        {
            std::vector<TStudyLine> lines;
            for (int q = 0; q < 6000; ++q)
            {
                const TTestQuiz quiz = MakeQuiz("foglio-" + std::to_string(q), QUIZ_SIZE, 1797465600000 + q * 60000);
                for (const TStudyAnswer& answer : quiz.Answers)
                    lines.push_back({answer, quiz.Quiz.Key});
            }
            TStudyHistory history(path);
            (void)!::write(ready[1], "x", 1);
            history.Merge(lines, "banca.db", "banca");
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "import: %s\n", e.what());
            nStatus = 1;
        }
        std::_Exit(nStatus);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Once the import writes: its log grows.
    const auto log = path.string() + "-wal";
    for (int i = 0; i < 6000 && (!std::filesystem::exists(log) || std::filesystem::file_size(log) < (1u << 20)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        TStudyHistory window(path, TStudyAccess::Write, 2000);
        for (int i = 0; i < 3; ++i)
        {
            const TTestQuiz quiz = MakeQuiz("finestra-" + std::to_string(i), QUIZ_SIZE, 1797465600000 + i * 1000);
            EXPECT_NO_THROW(window.Record(quiz.Quiz, quiz.Answers));
        }
    }
    int nStatus = 0;
    EXPECT_EQ(::waitpid(importer, &nStatus, WNOHANG), 0) << "the import ended before the window recorded";
    EXPECT_EQ(Wait(importer), 0);
    ::close(ready[0]);
    ::close(ready[1]);
    TStudyHistory history(path);
    EXPECT_EQ(history.AnswerCount(), (6000 + 3) * QUIZ_SIZE);
    ExpectWholeQuizzes(history);
}

TEST(StudyProcesses, KilledAtAnyPointLeavesWholeQuizzes)
{
    TTempDir dir;
    const auto path = dir / "studio.sqlite";
    const unsigned nSeed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(nSeed));
    std::mt19937 random(nSeed);
    std::size_t nBefore = 0;
    for (int nRun = 0; nRun < 25; ++nRun)
    {
        // The first runs are killed while the file is being made; the later ones while recording.
        const int nDelayUs = std::uniform_int_distribution<int>(0, nRun < 5 ? 20000 : 150000)(random);
        const pid_t pid = StartRecorder(path, "run" + std::to_string(nRun), -1);
        std::this_thread::sleep_for(std::chrono::microseconds(nDelayUs));
        ::kill(pid, SIGKILL);
        EXPECT_EQ(Wait(pid), 128 + SIGKILL);
        if (!std::filesystem::exists(path))
            continue;
        TStudyHistory history(path);
        ExpectWholeQuizzes(history);
        const std::size_t nQuizzes = history.Quizzes().size();
        EXPECT_GE(nQuizzes, nBefore); // nothing committed is lost
        nBefore = nQuizzes;
    }
    EXPECT_GT(nBefore, 0u) << "no run recorded a quiz before it was killed";
}

// A profile another window uses is neither deleted nor renamed under it; once that window lets
// it go, it is.
TEST(StudyProcesses, AProfileInUseByAnotherWindowStays)
{
    TTempDir dir;
    TProfiles(dir.Path()).Create("Anna");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t window = ::fork();
    if (window == 0)
    {
        const auto pUse = TProfiles(dir.Path()).Use("Anna");
        (void)!::write(ready[1], pUse ? "1" : "0", 1);
        char c = 0;
        (void)!::read(done[0], &c, 1);
        std::_Exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    TProfiles profiles(dir.Path());
    for (int nTry = 0; nTry < 2; ++nTry)
        try
        {
            if (nTry == 0)
                profiles.Remove("Anna");
            else
                profiles.Rename("Anna", "Bruna");
            ADD_FAILURE() << "a profile in use was changed";
        }
        catch (const EFileError& e)
        {
            EXPECT_NE(e.Message().find("in uso in un'altra finestra di Brivola"), std::string::npos) << e.Message();
        }
    EXPECT_EQ(profiles.Names(), std::vector<std::string>{"Anna"});
    // Two windows may use one profile at once.
    EXPECT_NE(profiles.Use("Anna"), nullptr);
    (void)!::write(done[1], "x", 1);
    EXPECT_EQ(Wait(window), 0);
    profiles.Remove("Anna");
    EXPECT_TRUE(profiles.Names().empty());
    for (const int nFd : {ready[0], ready[1], done[0], done[1]})
        ::close(nFd);
}
