// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScriptedSessions.h"
#include "study/TStudyHistory.h"
#include "support/ChildProcess.h"
#include "support/DbFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>

namespace
{

// Runs this program again as the session named by Args, on the offscreen platform, without sound.
TChildResult RunSession(const std::vector<std::string>& Args)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Qt and fontconfig keep a few caches for the life of the process; they are not ours to free.
    setenv("LSAN_OPTIONS", "suppressions=" BRIVO_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
    return RunChild(std::filesystem::read_symlink("/proc/self/exe").string(), Args);
}

// A whole session ends as a person's does: status 0, and nothing from the sanitizers or an assertion.
void ExpectCleanEnd(const TChildResult& Result)
{
    EXPECT_EQ(Result.nExit, 0) << Result.Err;
    for (const char* szReport : {"Sanitizer", "runtime error", "Assertion failed", "session check failed"})
        EXPECT_EQ(Result.Err.find(szReport), std::string::npos) << Result.Err;
}

std::string ReadWhole(const std::filesystem::path& Path)
{
    std::ifstream file(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(WholeSession, EveryWayOutOfTheProgramEndsWithStatusZero)
{
    struct
    {
        const char* szName;
        bool bBankArgument;
    } sessions[] = {
        {"tick-exit", true},   // a ticked answer box, then File, Esce, Yes
        {"tick-close", true},  // ticked boxes, then the title bar's close button
        {"idle-close", false}, // no bank at all
        {"full", false},       // open, tick, wheel, keys, settings, results, save, new quiz, No, then Yes
    };
    for (const auto& s : sessions)
    {
        TTempDir dir;
        WriteSessionBank(dir / "bank.db");
        std::vector<std::string> args{"--session", s.szName, dir.Path().string()};
        if (s.bBankArgument)
            args.push_back((dir / "bank.db").string());
        SCOPED_TRACE(s.szName);
        ExpectCleanEnd(RunSession(args));
        if (std::string(s.szName) == "full")
        {
            EXPECT_FALSE(ReadWhole(dir / "errori.txt").empty());
        }
    }
}

TEST(WholeSession, ReadingACardStoppingAndReadingThePageEndsCleanly)
{
    // The real voice, through SDL's dummy driver: its threads must end with the program.
    TTempDir dir;
    WriteSessionBank(dir / "bank.db");
    ExpectCleanEnd(RunSession({"--session", "read-aloud", dir.Path().string(), (dir / "bank.db").string()}));
}

TEST(WholeSession, ABankNamedOnTheCommandLineOpensWhateverBytesItsNameHas)
{
    // Latin-1 "banca è.db": not UTF-8, so decoding the name as text would lose it.
    TTempDir dir;
    const std::string name = (dir.Path() / "banca \xE8.db").string();
    WriteSessionBank(name);
    ExpectCleanEnd(RunSession({"--session", "open-arg", dir.Path().string(), name}));
}

TEST(WholeSession, TodaysExamOnTheTrueFalseBankRunsOutAndItsErrorsAreSavedAndDrilled)
{
    TTempDir dir;
    ExpectCleanEnd(RunSession({"--session", "todays-exam", dir.Path().string(), BRIVO_VEROFALSO_DB}));
    EXPECT_FALSE(ReadWhole(dir / "errori.txt").empty());
}

TEST(WholeSession, AnExamWithoutAVoiceStartsWithItsWholeTimeAndNoBox)
{
    TTempDir dir;
    WriteSessionBank(dir / "bank.db");
    ExpectCleanEnd(RunSession({"--session", "exam-no-voice", dir.Path().string(), (dir / "bank.db").string()}));
}

TEST(WholeSession, SettingsAndTheLastBankAreKeptForTheNextStartUnlessReset)
{
    TTempDir dir;
    WriteSessionBank(dir / "bank.db");
    const std::string folder = dir.Path().string();
    for (const char* szRun : {"keep-settings-1", "keep-settings-2", "keep-settings-3"})
    {
        SCOPED_TRACE(szRun);
        std::vector<std::string> args{"--session", szRun, folder};
        if (std::string(szRun) == "keep-settings-1")
            args.push_back((dir / "bank.db").string());
        ExpectCleanEnd(RunSession(args));
    }
    // Only the session's own folder holds them.
    EXPECT_TRUE(std::filesystem::exists(dir / "config"));
    {
        SCOPED_TRACE("reset");
        ExpectCleanEnd(RunSession({"--session", "reset", folder, "--reset", (dir / "bank.db").string()}));
    }
    std::filesystem::rename(dir / "bank.db", dir / "altrove.db");
    SCOPED_TRACE("bank-gone");
    ExpectCleanEnd(RunSession({"--session", "bank-gone", folder}));
}

// A profile named on the command line gets a history of its own in the data folder, names the
// window, and opens again at the next start that names none.
TEST(WholeSession, AProfileNamedOnTheCommandLineIsUsedAndOpensAgainNextTime)
{
    TTempDir dir;
    WriteSessionBank(dir / "bank.db");
    const std::string folder = dir.Path().string();
    ExpectCleanEnd(
        RunSession({"--session", "profile-named", folder, "--profilo", "Giulia B\u00E8", (dir / "bank.db").string()}));
    const auto profiles = dir / "data" / "brivola" / "profili";
    EXPECT_TRUE(std::filesystem::exists(profiles / "p-_47iulia_20_42_c3_a8" / "studio.sqlite"));
    ExpectCleanEnd(RunSession({"--session", "profile-last", folder, (dir / "bank.db").string()}));
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "brivola" / "studio.sqlite"))
        << "the first profile's history was never opened";
}

// A computer shared by a class: each profile keeps its own settings from one run to the next, and
// a new profile starts from the defaults.
TEST(WholeSession, EachProfileKeepsItsOwnSettingsAcrossRuns)
{
    TTempDir dir;
    WriteSessionBank(dir / "bank.db");
    const std::string folder = dir.Path().string(), bank = (dir / "bank.db").string();
    const std::vector<std::vector<std::string>> runs = {
        {"--session", "profile-settings-1", folder, "--profilo", "Anna", bank},
        {"--session", "profile-settings-2", folder, "--profilo", "Bruno", bank},
        {"--session", "profile-settings-3", folder, bank}};
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run[1]);
        ExpectCleanEnd(RunSession(run));
    }
}

// A switch of profile during a quiz: the answers are the first profile's, recorded there.
TEST(WholeSession, ASwitchOfProfileDuringAQuizKeepsItForTheProfileThatAnsweredIt)
{
    TTempDir dir;
    WriteSessionBank(dir / "bank.db");
    ExpectCleanEnd(RunSession(
        {"--session", "profile-switch", dir.Path().string(), "--profilo", "Bruna", (dir / "bank.db").string()}));
    const auto profiles = dir / "data" / "brivola" / "profili";
    EXPECT_EQ(TStudyHistory(profiles / "p-_42runa" / "studio.sqlite", TStudyAccess::Read).AnswerCount(), 12);
    EXPECT_EQ(TStudyHistory(profiles / "p-_43arla" / "studio.sqlite", TStudyAccess::Read).AnswerCount(), 0);
}

// Today's exam runs out, the program exits and starts again: the history holds the thirty
// answers and the exam. Exported, imported into an empty history and exported again: the same lines.
TEST(WholeSession, TheHistoryKeepsTodaysExamAcrossRunsAndTravelsAsASheet)
{
    TTempDir dir;
    const std::string studio = (dir / "studio.sqlite").string();
    ExpectCleanEnd(
        RunSession({"--session", "study-exam", dir.Path().string(), "--studio", studio, BRIVO_VEROFALSO_DB}));
    {
        TStudyHistory history(dir / "studio.sqlite");
        const auto quizzes = history.Quizzes();
        ASSERT_EQ(quizzes.size(), 1u) << "the ordinary quiz the bank opened with was never scored";
        EXPECT_EQ(quizzes[0].Mode, TStudyMode::Esame);
        EXPECT_EQ(quizzes[0].nSize, 30);
        EXPECT_EQ(quizzes[0].nMinutes, 20);
        EXPECT_TRUE(quizzes[0].bTimedOut);
        EXPECT_GE(quizzes[0].nErrors, 27);
        EXPECT_EQ(quizzes[0].bPassed, false);
        EXPECT_EQ(quizzes[0].BankTitle, "vero-falso");
        EXPECT_TRUE(quizzes[0].nEndMs.has_value());
        const auto lines = history.Lines();
        ASSERT_EQ(lines.size(), 30u);
        int nGuessed = 0, nTicked = 0;
        for (const TStudyLine& line : lines)
        {
            EXPECT_EQ(line.QuizKey, quizzes[0].Key);
            nGuessed += line.Answer.bGuessed ? 1 : 0;
            nTicked += line.Answer.nTicks.value_or(0) != 0 ? 1 : 0;
            EXPECT_TRUE(line.Answer.bRight == false || line.Answer.nTicks.value_or(0) != 0) << "blank is wrong";
        }
        EXPECT_EQ(nGuessed, 1);
        EXPECT_EQ(nTicked, 2);
    }
    // The exam left today's exam kept in the settings: the next runs start from the defaults.
    ExpectCleanEnd(RunSession(
        {"--session", "study-export", dir.Path().string(), "--reset", "--studio", studio, BRIVO_VEROFALSO_DB}));
    ExpectCleanEnd(RunSession({"--session", "study-import", dir.Path().string(), "--reset", "--studio",
                               (dir / "vuota.sqlite").string(), BRIVO_VEROFALSO_DB}));
    const std::string before = ReadWhole(dir / "prima.csv"), after = ReadWhole(dir / "dopo.csv");
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 31);
    EXPECT_EQ(after, before);
}

// A candidate studies, sits today's exam, reads Progressi and reviews: a review of ten holds
// none of the statements just answered right, which are not due yet; those just answered
// wrongly are weak, and come first.
TEST(WholeSession, StudyingSittingTheExamAndReviewingAreRecordedEachInItsWay)
{
    TTempDir dir;
    const std::string studio = (dir / "studio.sqlite").string();
    ExpectCleanEnd(
        RunSession({"--session", "study-ready", dir.Path().string(), "--studio", studio, BRIVO_VEROFALSO_DB}));
    TStudyHistory history(dir / "studio.sqlite");
    const auto quizzes = history.Quizzes();
    ASSERT_EQ(quizzes.size(), 3u);
    EXPECT_EQ(quizzes[0].Mode, TStudyMode::Argomento);
    EXPECT_EQ(quizzes[1].Mode, TStudyMode::Esame);
    EXPECT_EQ(quizzes[2].Mode, TStudyMode::Ripasso);
    std::set<TRecordKey::TFingerprint> reviewed;
    std::map<TRecordKey::TFingerprint, bool> lastRight; // before the review
    for (const TStudyLine& line : history.Lines())
        if (line.QuizKey == quizzes[2].Key)
            reviewed.insert(line.Answer.Fingerprint);
        else
            lastRight[line.Answer.Fingerprint] = line.Answer.bRight && !line.Answer.bGuessed;
    EXPECT_EQ(reviewed.size(), 10u);
    std::size_t nWeak = 0;
    for (const auto& [fingerprint, bRight] : lastRight)
        nWeak += bRight ? 0 : 1;
    std::size_t nWeakReviewed = 0;
    for (const auto& fingerprint : reviewed)
    {
        const auto it = lastRight.find(fingerprint);
        EXPECT_TRUE(it == lastRight.end() || !it->second) << "a statement just answered right was reviewed";
        nWeakReviewed += it != lastRight.end() ? 1 : 0;
    }
    EXPECT_EQ(nWeakReviewed, std::min<std::size_t>(nWeak, 10));
}

// Started with today's exam set, the exam waits for the candidate; its clock starts with Ctrl+N.
TEST(WholeSession, TodaysExamKeptForTheNextStartWaitsForTheCandidate)
{
    TTempDir dir;
    const std::string folder = dir.Path().string();
    ExpectCleanEnd(RunSession({"--session", "exam-keep", folder, BRIVO_VEROFALSO_DB}));
    ExpectCleanEnd(RunSession({"--session", "exam-gate", folder, BRIVO_VEROFALSO_DB}));
}

// Killed in the middle of today's exam: the next start takes it up with its answers and the time
// it had left, and once scored it is in the history as one exam, with no draft left.
TEST(WholeSession, AnExamKilledHalfWayIsTakenUpAtTheNextStart)
{
    TTempDir dir;
    const std::string folder = dir.Path().string();
    const TChildResult killed = RunSession({"--session", "exam-crash", folder, BRIVO_VEROFALSO_DB});
    ASSERT_EQ(killed.nExit, 128 + 9) << killed.Err;
    ExpectCleanEnd(RunSession({"--session", "exam-resume", folder, BRIVO_VEROFALSO_DB}));
    TStudyHistory history(dir / "studio.sqlite");
    EXPECT_FALSE(history.Draft().has_value());
    const auto quizzes = history.Quizzes();
    ASSERT_EQ(quizzes.size(), 1u);
    EXPECT_EQ(quizzes[0].Mode, TStudyMode::Esame);
    EXPECT_TRUE(quizzes[0].bTimedOut);
    const auto lines = history.Lines();
    ASSERT_EQ(lines.size(), 30u);
    int nBlank = 0, nGuessed = 0;
    for (const TStudyLine& line : lines)
    {
        nBlank += line.Answer.bBlank ? 1 : 0;
        nGuessed += line.Answer.bGuessed ? 1 : 0;
    }
    EXPECT_EQ(nBlank, 18);
    EXPECT_EQ(nGuessed, 1);
}

TEST(WholeSession, ARandomSessionKeepsTheQuizConsistentAndEndsCleanly)
{
    // A fixed seed in the suite, so that a failure here replays; scripts/soak walks other seeds.
    ExpectCleanEnd(RunSession({"--random", "2000", "20261215"}));
}
