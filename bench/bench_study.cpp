// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The study history: recording a scored 30-answer quiz into a history of 10,000 answers and into
// one of 1,000,000 (recording must not grow with the history), and opening the large one against
// the main window's start-up with a bank.

#include "TBenchRun.h"
#include "TTempFile.h"
#include "forms/TFormMain.h"
#include "study/TStudyHistory.h"

#include <QApplication>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace
{

constexpr int QUIZ_SIZE = 30;
constexpr int STATEMENTS = 7100; // the official list's size
constexpr int64_t T0 = 1797465600000;
int g_nSmall = 10000, g_nLarge = 1000000;

const char* const TOPICS[] = {"Definizioni generali e doveri nell'uso della strada",
                              "Segnali di pericolo",
                              "Segnali di divieto",
                              "Segnali di obbligo",
                              "Segnali di precedenza",
                              "Circolazione, precedenza e sorpasso",
                              "Limiti di velocità, pericolo e intralcio alla circolazione",
                              "Fermata, sosta, arresto e partenza"};

TRecordKey::TFingerprint StatementFingerprint(int n)
{
    TRecordKey::TFingerprint out{};
    const auto digest = TRecordKey::Sha256("affermazione " + std::to_string(n));
    std::copy(digest.begin(), digest.begin() + out.size(), out.begin());
    return out;
}

// A quiz as the window records it: thirty statements drawn from the list, a few seconds each.
std::vector<TStudyAnswer> QuizAnswers(std::mt19937& Random, int64_t nStartMs)
{
    std::vector<TStudyAnswer> answers;
    for (int i = 0; i < QUIZ_SIZE; ++i)
    {
        const int n = std::uniform_int_distribution<int>(0, STATEMENTS - 1)(Random);
        TStudyAnswer answer;
        answer.nWhenMs = nStartMs + i * 7000;
        answer.Fingerprint = StatementFingerprint(n);
        answer.nNumber = n + 1;
        answer.Topic = TOPICS[n % std::size(TOPICS)];
        answer.nTicks = static_cast<uint8_t>(1 + Random() % 2);
        answer.bRight = Random() % 5 != 0;
        answer.bGuessed = Random() % 10 == 0;
        answer.nSeconds = static_cast<int32_t>(3 + Random() % 20);
        answers.push_back(answer);
    }
    return answers;
}

TStudyQuiz QuizOf(const std::string& Key, int64_t nStartMs, const std::vector<TStudyAnswer>& Answers)
{
    TStudyQuiz quiz;
    quiz.Key = Key;
    quiz.BankFile = "/usr/share/brivola/vero-falso.db";
    quiz.BankTitle = "vero-falso";
    quiz.nStartMs = nStartMs;
    quiz.nEndMs = nStartMs + 20 * 60000;
    quiz.nSize = QUIZ_SIZE;
    for (const TStudyAnswer& answer : Answers)
        quiz.nErrors += answer.bRight ? 0 : 1;
    quiz.bPassed = quiz.nErrors <= 3;
    quiz.nMinutes = 20;
    return quiz;
}

// A history of nAnswers answers in quizzes of thirty, a quiz every two hours; written once per run
// in large merges (setup, not measured).
struct THistoryFile
{
    TTempFile File{".sqlite"};
    int nQuizzes = 0;

    explicit THistoryFile(int nAnswers)
    {
        std::filesystem::remove(File.Path()); // the history makes its own file
        TStudyHistory history(File.Path());
        std::mt19937 random(29);
        std::vector<TStudyLine> batch;
        for (; nQuizzes * QUIZ_SIZE < nAnswers; ++nQuizzes)
        {
            const int64_t nStart = T0 + int64_t(nQuizzes) * 7200000;
            for (const TStudyAnswer& answer : QuizAnswers(random, nStart))
                batch.push_back({answer, "q" + std::to_string(nQuizzes)});
            if (batch.size() >= 60000)
                history.Merge(std::exchange(batch, {}), "vero-falso.db", "vero-falso");
        }
        history.Merge(batch, "vero-falso.db", "vero-falso");
        if (history.AnswerCount() != int64_t(nQuizzes) * QUIZ_SIZE)
            throw std::runtime_error("the history does not hold every answer");
    }
};

THistoryFile& History(int nAnswers)
{
    static std::map<int, std::unique_ptr<THistoryFile>> files;
    auto& pFile = files[nAnswers];
    if (!pFile)
        pFile = std::make_unique<THistoryFile>(nAnswers);
    return *pFile;
}

// One scored quiz recorded: one transaction, as when the candidate asks for the results.
void RecordQuiz(benchmark::State& state)
{
    try
    {
        THistoryFile& file = History(static_cast<int>(state.range(0)));
        TStudyHistory history(file.File.Path());
        std::mt19937 random(7);
        int nQuiz = file.nQuizzes;
        for (auto _ : state)
        {
            state.PauseTiming();
            const int64_t nStart = T0 + int64_t(nQuiz) * 7200000;
            const auto answers = QuizAnswers(random, nStart);
            const TStudyQuiz quiz = QuizOf("r" + std::to_string(nQuiz++), nStart, answers);
            state.ResumeTiming();
            history.Record(quiz, answers);
        }
        file.nQuizzes = nQuiz;
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// Opening the history, as the program does once at start.
void OpenHistory(benchmark::State& state)
{
    try
    {
        const THistoryFile& file = History(static_cast<int>(state.range(0)));
        for (auto _ : state)
        {
            TStudyHistory history(file.File.Path());
            benchmark::DoNotOptimize(&history);
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// The start-up the history adds to: the main window made, with its other windows, and the
// sample true/false bank opened.
void StartMainWindow(benchmark::State& state)
{
    try
    {
        for (auto _ : state)
        {
            TFormMain main;
            FormMain = &main;
            if (!main.OpenDatabaseFile(BRIVO_VEROFALSO_DB))
                throw std::runtime_error("the sample bank did not load");
            QCoreApplication::processEvents();
            FormMain = nullptr;
        }
    }
    catch (const std::exception& e)
    {
        FormMain = nullptr;
        state.SkipWithError(e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBenchRun run(argc, argv);
    if (run.IsSmoke())
        g_nSmall = 300, g_nLarge = 3000;
    const std::string small = std::to_string(g_nSmall), large = std::to_string(g_nLarge);
    benchmark::RegisterBenchmark("Study/RecordQuiz", RecordQuiz)
        ->Arg(g_nSmall)
        ->Arg(g_nLarge)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Study/OpenHistory", OpenHistory)
        ->Arg(g_nLarge)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Study/StartMainWindow", StartMainWindow)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    run.AddRatioTarget("Study/RecordQuiz/" + large, "Study/RecordQuiz/" + small, 1.5);
    run.AddRatioTarget("Study/OpenHistory/" + large, "Study/StartMainWindow", 0.1);
    return run.Run();
}
