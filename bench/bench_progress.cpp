// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// How ready am I: the progress report on a bank of about 7,000 statements, in either format, from
// histories of 50,000 and 1,000,000 answers (reading the history, following every statement, fitting, the backtest of
// past exams and the chance of passing with its range), against reading the three columns it
// needs (statement, time, right) from the same file with SQLite. With the windows built, also
// the Progressi window opened on the 50,000-answer history, screen to screen.

#include "TBankFileWriter.h"
#include "TBenchRun.h"
#include "TTempFile.h"
#include "bank/TBankFile2.h"
#include "study/TReadiness.h"
#include "study/TStudyHistory.h"

#ifdef BRIVO_BENCH_WINDOW
#include "bank/TDataBanker.h"
#include "forms/TFormProgress.h"

#include <QApplication>
#endif

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace
{

constexpr int QUIZ_SIZE = 30;
constexpr int64_t T0 = 1797465600000;
int g_nStatements = 7000, g_nSmall = 50000, g_nLarge = 1000000;
// The official list's shape in the second format, as its import writes it.
int g_nStatements2 = 7100, g_nFigures2 = 411, g_nWithFigure2 = 4000;

int TopicOf(int n)
{
    return (n * n) % DBMAXTOPICS;
}

// The bank file: true/false statements in as many topics as its header holds, a picture on the
// first 4,000, shared by runs of ten (the picture bytes differ between runs).
struct TBankFile
{
    TTempFile File{".db"};
    TBankFile()
    {
        std::vector<std::string> topics; // as many as the header holds
        for (int t = 0; t < DBMAXTOPICS; ++t)
            topics.push_back("Argomento " + std::to_string(t + 1));
        TBankFileWriter writer(File.Path(), g_nStatements, topics);
        for (int n = 0; n < g_nStatements; ++n)
        {
            TBenchRecord record;
            record.nId = n + 1;
            record.nTopicId = TopicOf(n) + 1;
            record.Question = "Affermazione di prova numero " + std::to_string(n + 1) + " sulla strada";
            record.Answers[0] = "Vero";
            record.Answers[1] = "Falso";
            record.bCorrect[0] = n % 2;
            record.bCorrect[1] = 1 - n % 2;
            if (n < 4000)
            {
                record.Image.assign(9000, static_cast<uint8_t>(n / 10));
                record.Image[0] = static_cast<uint8_t>(n / 2560);
            }
            writer.Add(record);
        }
        writer.Finish();
    }
};

// The same shape in the second format: 7,100 statements in 25 chapters, 411 figures of about
// 9 KB shared by the first 4,000, each statement with the identity the import gives it.
struct TBankFile2Fixture
{
    TTempFile File{".db"};
    TBankFile2Fixture()
    {
        TBankFile2::TContent content;
        for (int t = 0; t < 25; ++t)
        {
            const std::string name = "Capitolo " + std::to_string(t + 1);
            content.Chapters.push_back({std::u16string(name.begin(), name.end()), {}});
        }
        for (int f = 0; f < g_nFigures2; ++f)
        {
            std::string bytes(9000, static_cast<char>(f));
            bytes[0] = static_cast<char>(f >> 8);
            content.Figures.push_back({bytes, 400, 300});
        }
        for (int n = 0; n < g_nStatements2; ++n)
        {
            TBankFile2::TContent::TStatement s;
            s.nId = n + 1;
            s.nTopicId = n % 25 + 1;
            const std::string text = "Affermazione di prova numero " + std::to_string(n + 1) + " sulla strada";
            s.Question.assign(text.begin(), text.end());
            s.Answers[0] = u"Vero";
            s.Answers[1] = u"Falso";
            s.bCorrect = {static_cast<uint8_t>(n % 2), static_cast<uint8_t>(1 - n % 2), 0, 0, 0};
            s.nFigure = n < g_nWithFigure2 ? n * g_nFigures2 / g_nWithFigure2 : -1;
            for (std::size_t k = 0; k < s.Identity.size(); ++k)
                s.Identity[k] = static_cast<uint8_t>((n + 1) >> (8 * (k % 4)));
            s.Identity[15] = 0x5A;
            content.Statements.push_back(std::move(s));
        }
        TBankFile2::Write(File.Path(), content);
    }
};

// The bank file of either format (1 or 2).
const std::filesystem::path& BankPath(int nFormat)
{
    if (nFormat == 2)
    {
        static const TBankFile2Fixture file;
        return file.File.Path();
    }
    static const TBankFile file;
    return file.File.Path();
}

const TReadyBank& Bank(int nFormat)
{
    static const TReadyBank bank1 = TReadyBank::Read(BankPath(1));
    if (nFormat == 2)
    {
        static const TReadyBank bank2 = TReadyBank::Read(BankPath(2));
        return bank2;
    }
    return bank1;
}

// A history of quizzes of thirty a few hours apart, each statement drawn at random, four in five
// right, one quiz in four today's exam; written once per run in large merges (setup, not
// measured).
struct THistoryFile
{
    TTempFile File{".sqlite"};

    THistoryFile(int nAnswers, const std::vector<TRecordKey::TFingerprint>& Fingerprints, int64_t nFirstMs = T0)
    {
        std::filesystem::remove(File.Path());
        TStudyHistory history(File.Path());
        std::mt19937 random(30);
        std::vector<TStudyLine> batch;
        for (int q = 0; q * QUIZ_SIZE < nAnswers; ++q)
        {
            // The quizzes of a long history come closer together, so that it spans about a year.
            const int64_t nStart = nFirstMs + int64_t(q) * (nAnswers > 100000 ? 900000 : 10800000);
            for (int i = 0; i < QUIZ_SIZE; ++i)
            {
                TStudyLine line;
                const int n = static_cast<int>(random() % static_cast<unsigned>(Fingerprints.size()));
                line.Answer.nWhenMs = nStart + i * 7000;
                line.Answer.Fingerprint = Fingerprints[static_cast<std::size_t>(n)];
                line.Answer.nNumber = n + 1;
                line.Answer.Topic = "Argomento " + std::to_string(TopicOf(n) + 1);
                line.Answer.bRight = random() % 5 != 0;
                line.Answer.bGuessed = random() % 20 == 0;
                line.Answer.Mode = q % 4 == 0 ? TStudyMode::Esame : TStudyMode::Argomento;
                line.QuizKey = "q" + std::to_string(q);
                batch.push_back(line);
            }
            if (batch.size() >= 60000)
                history.Merge(std::exchange(batch, {}), "vero-falso.db", "vero-falso");
        }
        history.Merge(batch, "vero-falso.db", "vero-falso");
    }
};

THistoryFile& History(int nAnswers, int nFormat)
{
    static std::map<std::pair<int, int>, std::unique_ptr<THistoryFile>> files;
    std::unique_ptr<THistoryFile>& pFile = files[{nAnswers, nFormat}];
    if (!pFile)
    {
        std::vector<TRecordKey::TFingerprint> fingerprints;
        for (const TReadyStatement& statement : Bank(nFormat).Statements)
            fingerprints.push_back(statement.Fingerprint);
        pFile = std::make_unique<THistoryFile>(nAnswers, fingerprints);
    }
    return *pFile;
}

int64_t AskAt(int nAnswers)
{
    return T0 + int64_t(nAnswers / QUIZ_SIZE) * (nAnswers > 100000 ? 900000 : 10800000) + 3600000;
}

// The baseline: the three columns the estimate needs, every row, read as the sqlite3 shell reads
// them (one prepared statement stepped to the end), and summed so that nothing is left unread.
void ReadThreeColumns(benchmark::State& state)
{
    const int nAnswers = static_cast<int>(state.range(0));
    const std::string path = History(nAnswers, static_cast<int>(state.range(1))).File.Path().string();
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(path.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(pDb);
        state.SkipWithError("the history does not open");
        return;
    }
    for (auto _ : state)
    {
        sqlite3_stmt* pSelect = nullptr;
        sqlite3_prepare_v2(pDb, "SELECT statement, answered, correct FROM answer", -1, &pSelect, nullptr);
        int64_t nSum = 0, nRows = 0;
        while (sqlite3_step(pSelect) == SQLITE_ROW)
        {
            nSum +=
                sqlite3_column_int64(pSelect, 0) + sqlite3_column_int64(pSelect, 1) + sqlite3_column_int64(pSelect, 2);
            ++nRows;
        }
        sqlite3_finalize(pSelect);
        if (nRows < nAnswers)
        {
            state.SkipWithError("the history does not hold every answer");
            break;
        }
        benchmark::DoNotOptimize(nSum);
    }
    sqlite3_close(pDb);
}

// The report as brivo-dbtool progress makes it, from opening the history on (the bank is read
// beforehand, as the window has it loaded).
void ProgressReport(benchmark::State& state)
{
    const int nAnswers = static_cast<int>(state.range(0));
    try
    {
        const int nFormat = static_cast<int>(state.range(1));
        const TReadyBank& bank = Bank(nFormat);
        const auto& path = History(nAnswers, nFormat).File.Path();
        for (auto _ : state)
        {
            TStudyHistory history(path);
            const TProgressReport report = MakeProgressReport(bank, history.Digest(), AskAt(nAnswers));
            if (!report.Pass || report.nAnswers < nAnswers || report.Backtest.Forecasts.empty())
                throw std::runtime_error("no chance of passing, or answers or exams missed");
            benchmark::DoNotOptimize(report.Pass->fPass);
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

std::string Quoted(const std::string& Text)
{
    std::string out = "'";
    for (const char c : Text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A command run through the shell, its output thrown away; a failure is the benchmark's error.
void RunCommand(benchmark::State& state, const std::string& Command)
{
    for (auto _ : state)
        if (std::system((Command + " > /dev/null").c_str()) != 0)
        {
            state.SkipWithError(("failed: " + Command).c_str());
            break;
        }
}

#ifdef BRIVO_SQLITE3_SHELL
// What the candidate's history costs to read at the least: the sqlite3 shell printing the three
// columns the estimate needs.
void Sqlite3Shell(benchmark::State& state)
{
    const int nAnswers = static_cast<int>(state.range(0));
    RunCommand(state, Quoted(BRIVO_SQLITE3_SHELL) + " " +
                          Quoted(History(nAnswers, static_cast<int>(state.range(1))).File.Path().string()) +
                          " 'SELECT statement, answered, correct FROM answer'");
}
#endif

#ifdef BRIVO_DBTOOL
// brivo-dbtool progress itself, which also reads the bank file to know its statements.
void DbToolProgress(benchmark::State& state)
{
    const int nAnswers = static_cast<int>(state.range(0));
    const int nFormat = static_cast<int>(state.range(1));
    RunCommand(state, Quoted(BRIVO_DBTOOL) + " progress " + Quoted(BankPath(nFormat).string()) + " --studio " +
                          Quoted(History(nAnswers, nFormat).File.Path().string()) + " --at " +
                          TStudyHistory::UtcDate(AskAt(nAnswers)) + "T23:59:59Z --json");
}
#endif

#ifdef BRIVO_BENCH_WINDOW
// Progressi opened on the 50,000-answer history with that bank loaded, until its first paint is
// done; the window is made once, as the program makes it. Reopened: the bank's statements for
// the estimate (each one's fingerprint reads its picture) were made at an earlier opening.
// After a load: the first opening since the bank was loaded, which makes them.
void OpenWindow(benchmark::State& state, bool bAfterLoad)
{
    try
    {
        const int nFormat = static_cast<int>(state.range(0));
        auto pBanker = std::make_unique<TDataBanker>();
        if (!pBanker->Load(BankPath(nFormat)))
            throw std::runtime_error("the bank did not load");
        // The window asks at the present moment: a history that ends an hour ago.
        static std::map<int, std::unique_ptr<THistoryFile>> histories;
        std::unique_ptr<THistoryFile>& pHistory = histories[nFormat];
        if (!pHistory)
        {
            std::vector<TRecordKey::TFingerprint> fingerprints;
            for (const TReadyStatement& statement : Bank(nFormat).Statements)
                fingerprints.push_back(statement.Fingerprint);
            pHistory =
                std::make_unique<THistoryFile>(g_nSmall, fingerprints, TStudyHistory::NowMs() - (AskAt(g_nSmall) - T0));
        }
        TStudyHistory history(pHistory->File.Path());
        if (MakeProgressReport(Bank(nFormat), history.Digest(), TStudyHistory::NowMs()).nAnswers < g_nSmall)
            throw std::runtime_error("the window's history does not end before now");
        TFormProgress form(nullptr);
        TFormProgress::CachedReadyBankOf(*pBanker);
        for (auto _ : state)
        {
            if (bAfterLoad)
            {
                state.PauseTiming();
                // Another bank loaded while the last is still held, so its records lie elsewhere
                // and the kept statements do not serve.
                auto pOther = std::make_unique<TDataBanker>();
                pOther->Load(BankPath(nFormat));
                pBanker = std::move(pOther);
                state.ResumeTiming();
            }
            form.Open(&history, *pBanker);
            form.repaint();
            QCoreApplication::processEvents();
            state.PauseTiming();
            form.hide();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef BRIVO_BENCH_WINDOW
    TBenchRun::UseVirtualDevices();
    QApplication app(argc, argv);
#endif
    TBenchRun run(argc, argv);
    g_nStatements = run.Size(7000, 700);
    g_nSmall = run.Size(50000, 1500);
    g_nLarge = run.Size(1000000, 3000);
    g_nStatements2 = run.Size(7100, 710);
    g_nFigures2 = run.Size(411, 41);
    g_nWithFigure2 = run.Size(4000, 400);
    for (const int nFormat : {1, 2})
        for (const int n : {g_nSmall, g_nLarge})
        {
            const std::string size = std::to_string(n) + "/" + std::to_string(nFormat);
            benchmark::RegisterBenchmark("Progress/ReadThreeColumns", ReadThreeColumns)
                ->Args({n, nFormat})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark("Progress/Report", ProgressReport)
                ->Args({n, nFormat})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
#ifdef BRIVO_DBTOOL
            benchmark::RegisterBenchmark("Progress/DbTool", DbToolProgress)
                ->Args({n, nFormat})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
#endif
#ifdef BRIVO_SQLITE3_SHELL
            benchmark::RegisterBenchmark("Progress/Sqlite3Shell", Sqlite3Shell)
                ->Args({n, nFormat})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            run.AddRatioTarget("Progress/Report/" + size, "Progress/Sqlite3Shell/" + size, 2.0);
#ifdef BRIVO_DBTOOL
            run.AddRatioTarget("Progress/DbTool/" + size, "Progress/Sqlite3Shell/" + size, 2.0);
#endif
#endif
            run.AddRatioTarget("Progress/Report/" + size, "Progress/ReadThreeColumns/" + size, 2.0);
        }
#ifdef BRIVO_BENCH_WINDOW
    for (const int nFormat : {1, 2})
    {
        const std::string format = "/" + std::to_string(nFormat);
        benchmark::RegisterBenchmark("Progress/OpenWindow", OpenWindow, false)
            ->Arg(nFormat)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("Progress/OpenWindowAfterLoad", OpenWindow, true)
            ->Arg(nFormat)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        run.AddTimeTarget("Progress/OpenWindow" + format, "Progress/Report/" + std::to_string(g_nSmall) + format, 100);
        run.AddTimeTarget("Progress/OpenWindowAfterLoad" + format,
                          "Progress/Report/" + std::to_string(g_nSmall) + format, 100);
    }
#endif
    return run.Run();
}
