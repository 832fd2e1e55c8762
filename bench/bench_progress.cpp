// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// How ready am I: the progress report on a bank of 7,000 statements from a history of 1,000,000
// answers (reading the history, following every statement through FSRS, fitting it, and the
// exact chance of passing with its range), against one sequential read of all the answers.

#include "TBenchRun.h"
#include "TTempFile.h"
#include "study/TReadiness.h"
#include "study/TStudyHistory.h"

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace
{

constexpr int QUIZ_SIZE = 30;
constexpr int64_t T0 = 1797465600000;
int g_nStatements = 7000, g_nAnswers = 1000000;

TRecordKey::TFingerprint StatementFingerprint(int n)
{
    TRecordKey::TFingerprint out{};
    const auto digest = TRecordKey::Sha256("affermazione " + std::to_string(n));
    std::copy(digest.begin(), digest.begin() + out.size(), out.begin());
    return out;
}

// The bank: true/false statements in 25 topics of different sizes.
const TReadyBank& Bank()
{
    static const TReadyBank bank = []
    {
        TReadyBank b;
        for (int t = 0; t < 25; ++t)
            b.Topics.push_back("Argomento " + std::to_string(t + 1));
        for (int n = 0; n < g_nStatements; ++n)
            b.Statements.push_back({StatementFingerprint(n), (n * n) % 25, true});
        return b;
    }();
    return bank;
}

// A history of quizzes of thirty a few hours apart, each statement drawn at random, four in five
// right; written once per run in large merges (setup, not measured).
struct THistoryFile
{
    TTempFile File{".sqlite"};

    THistoryFile()
    {
        std::filesystem::remove(File.Path());
        TStudyHistory history(File.Path());
        std::mt19937 random(30);
        std::vector<TStudyLine> batch;
        for (int q = 0; q * QUIZ_SIZE < g_nAnswers; ++q)
        {
            const int64_t nStart = T0 + int64_t(q) * 10800000;
            for (int i = 0; i < QUIZ_SIZE; ++i)
            {
                TStudyLine line;
                const int n = static_cast<int>(random() % static_cast<unsigned>(g_nStatements));
                line.Answer.nWhenMs = nStart + i * 7000;
                line.Answer.Fingerprint = StatementFingerprint(n);
                line.Answer.nNumber = n + 1;
                line.Answer.Topic = "Argomento " + std::to_string((n * n) % 25 + 1);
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

THistoryFile& History()
{
    static std::unique_ptr<THistoryFile> pFile;
    if (!pFile)
        pFile = std::make_unique<THistoryFile>();
    return *pFile;
}

// The baseline: every answer read from the history, in order.
void ReadAnswers(benchmark::State& state)
{
    try
    {
        TStudyHistory history(History().File.Path());
        for (auto _ : state)
        {
            const auto lines = history.Lines();
            if (static_cast<int>(lines.size()) < g_nAnswers)
                throw std::runtime_error("the history does not hold every answer");
            benchmark::DoNotOptimize(lines.data());
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// The report as brivo-dbtool progress and the Progressi window make it.
void ProgressReport(benchmark::State& state)
{
    try
    {
        TStudyHistory history(History().File.Path());
        const TReadyBank& bank = Bank();
        for (auto _ : state)
        {
            const TProgressReport report =
                MakeProgressReport(bank, history.Lines(), history.Quizzes(), T0 + int64_t(400) * 86400000);
            if (!report.Pass)
                throw std::runtime_error("no chance of passing");
            benchmark::DoNotOptimize(report.Pass->fPass);
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run(argc, argv);
    g_nStatements = run.Size(7000, 700);
    g_nAnswers = run.Size(1000000, 3000);
    run.Add("Progress/ReadAnswers", benchmark::kMillisecond, ReadAnswers);
    run.Add("Progress/Report", benchmark::kMillisecond, ProgressReport);
    run.AddRatioTarget("Progress/Report", "Progress/ReadAnswers", 3.0);
    return run.Run();
}
