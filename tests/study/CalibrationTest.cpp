// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Is the chance of passing right? Simulated candidates whose true chance on every statement is
// known at every moment study for weeks; the estimate made from their recorded answers is
// compared with the true chance of passing, from minutes to a week after their last answer.
//
// The simulated memory is not FSRS's: each statement has a fixed chance of being known before
// any study (from the candidate's ability and the statement's difficulty) and a memory that each
// corrected answer lays down or strengthens, forgotten exponentially, more slowly after each
// spaced answer. A candidate who does not know guesses (and marks some guesses) or leaves it blank.
#include "StudyTestSupport.h"
#include "bank/TQuizRules.h"
#include "study/TReadiness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <random>

namespace
{

constexpr int64_t MINUTE_MS = 60000;
constexpr int64_t DAY_MS = 86400000;
constexpr int64_t T0 = 1797465600000; // 2026-12-17 00:00 UTC

class TDice
{
public:
    explicit TDice(uint64_t nSeed) : m_Engine(nSeed) {}
    double Uniform() { return static_cast<double>(m_Engine() >> 11) * 0x1.0p-53; }
    double Uniform(double a, double b) { return a + (b - a) * Uniform(); }
    int Below(int n) { return std::min(n - 1, static_cast<int>(Uniform() * n)); }
    bool Chance(double p) { return Uniform() < p; }
    double Normal()
    {
        const double u = std::max(Uniform(), 1e-300);
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * Uniform());
    }

private:
    std::mt19937_64 m_Engine;
};

double Logistic(double x)
{
    return 1 / (1 + std::exp(-x));
}

const int TOPICSIZES[] = {140, 110, 90, 70, 110, 80};
const double TOPICDIFFICULTY[] = {-0.6, 0.0, 0.4, 0.9, -0.2, 0.6};

TReadyBank SimulatedBank()
{
    TReadyBank bank;
    int n = 0;
    for (std::size_t t = 0; t < std::size(TOPICSIZES); ++t)
    {
        bank.Topics.push_back("Argomento " + std::to_string(t + 1));
        for (int i = 0; i < TOPICSIZES[t]; ++i)
            bank.Statements.push_back({TestFingerprint(n++), static_cast<int>(t), true});
    }
    return bank;
}

struct TCandidate
{
    const TReadyBank& Bank;
    TDice Dice;
    double fAbility;
    std::vector<double> Prior;     // chance of knowing it without study
    std::vector<double> Stability; // days; 0 until first studied
    std::vector<int64_t> LastMs;
    std::vector<bool> Wrong; // last answered wrongly
    std::vector<TStudyLine> Lines;
    int nQuiz = 0;

    TCandidate(const TReadyBank& B, uint64_t nSeed) : Bank(B), Dice(nSeed)
    {
        fAbility = Dice.Uniform(-1, 4.5);
        for (const TReadyStatement& statement : Bank.Statements)
        {
            const double fDifficulty = TOPICDIFFICULTY[statement.nGroup] + 0.8 * Dice.Normal();
            Prior.push_back(Logistic(fAbility - fDifficulty - 0.5));
        }
        Stability.assign(Bank.Statements.size(), 0);
        LastMs.assign(Bank.Statements.size(), 0);
        Wrong.assign(Bank.Statements.size(), false);
    }

    double Memory(std::size_t i, int64_t nAtMs) const
    {
        if (Stability[i] == 0)
            return 0;
        return std::exp(-static_cast<double>(nAtMs - LastMs[i]) / DAY_MS / Stability[i]);
    }
    double Recall(std::size_t i, int64_t nAtMs) const { return 1 - (1 - Prior[i]) * (1 - Memory(i, nAtMs)); }
    // Not knowing: a guess, right half the time, nine times in ten; a blank otherwise.
    double TrueChance(std::size_t i, int64_t nAtMs) const
    {
        const double r = Recall(i, nAtMs);
        return r + (1 - r) * 0.45;
    }

    void Answer(std::size_t i, int64_t nWhenMs, const std::string& Quiz)
    {
        const bool bKnows = Dice.Chance(Recall(i, nWhenMs));
        bool bRight = bKnows, bGuessed = false;
        if (!bKnows && Dice.Chance(0.9))
        {
            bRight = Dice.Chance(0.5);
            bGuessed = Dice.Chance(0.6);
        }
        TStudyLine line;
        line.Answer.nWhenMs = nWhenMs;
        line.Answer.Fingerprint = Bank.Statements[i].Fingerprint;
        line.Answer.bRight = bRight;
        line.Answer.bGuessed = bGuessed;
        line.QuizKey = Quiz;
        Lines.push_back(line);
        // The correction teaches: a first memory, or a stronger one, the more so the more of it
        // had faded (spacing).
        const double fFaded = 1 - Memory(i, nWhenMs);
        const double fLearn = std::exp(0.25 * fAbility);
        Stability[i] = Stability[i] == 0 ? 0.4 * fLearn : Stability[i] * (1.2 + 3.5 * fFaded * fLearn);
        LastMs[i] = nWhenMs;
        Wrong[i] = !bRight;
    }

    // One session at nStartMs: practice on a topic, a random quiz, a drill of the errors or a
    // mock of today's exam.
    int64_t Session(int64_t nStartMs)
    {
        const std::string key = "q" + std::to_string(++nQuiz);
        std::vector<std::size_t> items;
        const double fKind = Dice.Uniform();
        const int nCount = static_cast<int>(Bank.Statements.size());
        if (fKind < 0.25)
        {
            const TVecInt seats = Bank.Seats();
            int nFirst = 0;
            for (std::size_t t = 0; t < seats.size(); ++t)
            {
                std::vector<std::size_t> pool;
                for (int i = 0; i < TOPICSIZES[t]; ++i)
                    pool.push_back(static_cast<std::size_t>(nFirst + i));
                for (int k = 0; k < seats[t]; ++k)
                {
                    const int p = Dice.Below(static_cast<int>(pool.size()));
                    items.push_back(pool[static_cast<std::size_t>(p)]);
                    pool.erase(pool.begin() + p);
                }
                nFirst += TOPICSIZES[t];
            }
        }
        else if (fKind < 0.4)
        {
            for (std::size_t i = 0; i < Wrong.size() && items.size() < 20; ++i)
                if (Wrong[i])
                    items.push_back(i);
        }
        if (items.empty())
        {
            const int nTopic = fKind < 0.7 ? Dice.Below(static_cast<int>(std::size(TOPICSIZES))) : -1;
            while (items.size() < 20)
            {
                const std::size_t i = static_cast<std::size_t>(Dice.Below(nCount));
                if ((nTopic < 0 || Bank.Statements[i].nGroup == nTopic) &&
                    std::find(items.begin(), items.end(), i) == items.end())
                    items.push_back(i);
            }
        }
        int64_t nWhen = nStartMs;
        for (const std::size_t i : items)
            Answer(i, nWhen += 20000, key);
        return nWhen;
    }
};

struct TOutcome
{
    double fTrue, fPredicted, fLow, fHigh, fNaive;
};

} // namespace

TEST(Calibration, PredictedChanceOfPassingMatchesTheTrueOne)
{
    const TReadyBank bank = SimulatedBank();
    const TVecInt seats = bank.Seats();
    std::vector<TOutcome> outcomes;
    constexpr int CANDIDATES = 60;
    for (int c = 0; c < CANDIDATES; ++c)
    {
        TCandidate candidate(bank, 1000 + static_cast<uint64_t>(c));
        const std::size_t nTarget = static_cast<std::size_t>(candidate.Dice.Uniform(300, 1500));
        const double fDaily = candidate.Dice.Uniform(0.25, 0.9);
        int64_t nLast = T0;
        for (int nDay = 0; candidate.Lines.size() < nTarget; ++nDay)
        {
            if (!candidate.Dice.Chance(fDaily))
                continue;
            int64_t nAt = T0 + nDay * DAY_MS + static_cast<int64_t>(candidate.Dice.Uniform(8, 20) * 3600000);
            const int nSessions = 1 + candidate.Dice.Below(3);
            for (int s = 0; s < nSessions && candidate.Lines.size() < nTarget; ++s)
                nAt = candidate.Session(nAt) + static_cast<int64_t>(candidate.Dice.Uniform(1, 90) * MINUTE_MS);
            nLast = candidate.Lines.back().Answer.nWhenMs;
        }
        // Asked from ten minutes to a week after the last answer.
        const int64_t nAsk =
            nLast + static_cast<int64_t>(10 * MINUTE_MS * std::pow(7 * 24 * 6.0, candidate.Dice.Uniform()));

        std::vector<std::vector<double>> truth(seats.size());
        for (std::size_t i = 0; i < bank.Statements.size(); ++i)
            truth[static_cast<std::size_t>(bank.Statements[i].nGroup)].push_back(candidate.TrueChance(i, nAsk));
        TOutcome outcome{};
        outcome.fTrue = PassProbability(truth, seats, TQuizRules::TODAYSEXAMMAXERRORS);
        const TProgressReport report = MakeProgressReport(bank, candidate.Lines, {}, nAsk);
        ASSERT_TRUE(report.Pass);
        outcome.fPredicted = report.Pass->fPass;
        outcome.fLow = report.Pass->fLow;
        outcome.fHigh = report.Pass->fHigh;
        int nRight = 0;
        for (const TStudyLine& line : candidate.Lines)
            nRight += line.Answer.bRight ? 1 : 0;
        const double fRate = static_cast<double>(nRight) / static_cast<double>(candidate.Lines.size());
        outcome.fNaive = PassProbability({std::vector<double>(30, fRate)}, {30}, TQuizRules::TODAYSEXAMMAXERRORS);
        outcomes.push_back(outcome);
    }

    double fError = 0, fNaiveError = 0;
    int nHeld = 0, nHopeless = 0, nSure = 0;
    struct TBin
    {
        int n = 0;
        double fPredicted = 0, fTrue = 0;
    } bins[10];
    for (const TOutcome& o : outcomes)
    {
        fError += std::abs(o.fPredicted - o.fTrue);
        fNaiveError += std::abs(o.fNaive - o.fTrue);
        nHeld += o.fLow <= o.fTrue && o.fTrue <= o.fHigh ? 1 : 0;
        nHopeless += o.fTrue < 0.1 ? 1 : 0;
        nSure += o.fTrue > 0.9 ? 1 : 0;
        TBin& bin = bins[std::min(9, static_cast<int>(o.fPredicted * 10))];
        ++bin.n;
        bin.fPredicted += o.fPredicted;
        bin.fTrue += o.fTrue;
    }
    fError /= CANDIDATES;
    fNaiveError /= CANDIDATES;
    const double fHeld = static_cast<double>(nHeld) / CANDIDATES;
    std::printf("mean absolute error %.4f, naive %.4f, range holds the truth for %.0f %%\n", fError, fNaiveError,
                fHeld * 100);
    std::printf("predicted  candidates  mean predicted  mean true\n");
    for (int b = 0; b < 10; ++b)
        if (bins[b].n > 0)
            std::printf("%.1f-%.1f    %3d         %.3f           %.3f\n", b / 10.0, (b + 1) / 10.0, bins[b].n,
                        bins[b].fPredicted / bins[b].n, bins[b].fTrue / bins[b].n);

    // The candidates span the whole range, from nearly hopeless to nearly sure.
    EXPECT_GE(nHopeless, 5);
    EXPECT_GE(nSure, 5);
    EXPECT_LE(fError, 0.10);
    EXPECT_LE(fError, 0.75 * fNaiveError);
    EXPECT_GE(fHeld, 0.80);
}
