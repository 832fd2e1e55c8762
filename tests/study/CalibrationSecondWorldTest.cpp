// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Is the chance of passing right in a world made unlike the model? The estimate's constants were
// chosen on the other simulated world (CalibrationTest); this one only reports.
//
// The bank is shaped like a large official list: 7,000 true/false statements in 25 topics of
// different sizes, 4,000 of them about 400 figures that several statements share. The candidates:
// - part of what they know they knew before studying, from their ability, the topic's and the
//   figure's ease and the statement's own;
// - learning one statement of a figure teaches something of its other statements, and every
//   answer on a topic something of its general rules;
// - each forgets along one of four curve shapes (exponential, hyperbolic, a stretched
//   exponential, a power law with a long tail), none of them FSRS's;
// - they learn from the correction after each answer, more when it comes after a gap;
// - they get better over the weeks (a general skill that grows with each day of study);
// - a true/false statement they do not know is a coin toss; some mark their guesses, some never;
// - they study irregularly: topic by topic in order, mixed practice with drills of their
//   errors, or mostly mock exams, on days of their choosing.
#include "ChanceWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

using namespace ChanceWorld;

constexpr int64_t MINUTE_MS = 60000;
constexpr int64_t T0 = 1797465600000; // 2026-12-17 00:00 UTC

struct TOutcome
{
    double fTrue, fPredicted, fLow, fHigh, fNaive;
};

void PrintTable(const char* szTitle, const std::vector<TOutcome>& Outcomes, double TOutcome::*Field)
{
    struct TBin
    {
        int n = 0;
        double fPredicted = 0, fTrue = 0;
    } bins[10];
    for (const TOutcome& o : Outcomes)
    {
        TBin& bin = bins[std::clamp(static_cast<int>(o.*Field * 10), 0, 9)];
        ++bin.n;
        bin.fPredicted += o.*Field;
        bin.fTrue += o.fTrue;
    }
    std::printf("%s\npredicted  candidates  mean predicted  mean true\n", szTitle);
    for (int b = 0; b < 10; ++b)
        if (bins[b].n > 0)
            std::printf("%.1f-%.1f    %3d         %.3f           %.3f\n", b / 10.0, (b + 1) / 10.0, bins[b].n,
                        bins[b].fPredicted / bins[b].n, bins[b].fTrue / bins[b].n);
}

} // namespace

TEST(CalibrationSecondWorld, PredictedChanceOfPassingMatchesTheTrueOne)
{
    const TWorld world;
    const TVecInt seats = world.Bank.Seats();
    std::vector<TOutcome> outcomes;
    constexpr int CANDIDATES = 40;
    const int64_t ASKAFTER[] = {10 * MINUTE_MS, 2 * DAY_MS, 7 * DAY_MS};
    for (int c = 0; c < CANDIDATES; ++c)
    {
        TCandidate candidate(world, 5000 + static_cast<uint64_t>(c));
        const int nWeeks = 1 + candidate.Dice.Below(8);
        const double fDaily = candidate.Dice.Uniform(0.4, 0.95);
        for (int nDay = 0; nDay < 7 * nWeeks; ++nDay)
        {
            if (!candidate.Dice.Chance(fDaily))
                continue;
            candidate.fSkill += candidate.fGrowth;
            int64_t nAt = T0 + nDay * DAY_MS + static_cast<int64_t>(candidate.Dice.Uniform(8, 20) * 3600000);
            const int nSessions = 1 + candidate.Dice.Below(3);
            for (int s = 0; s < nSessions; ++s)
                nAt = candidate.Session(nAt) + static_cast<int64_t>(candidate.Dice.Uniform(1, 90) * MINUTE_MS);
        }
        if (candidate.Lines.size() < 50)
            for (int64_t nAt = T0 + 7 * nWeeks * DAY_MS; candidate.Lines.size() < 50;)
                nAt = candidate.Session(nAt) + 5 * MINUTE_MS;
        const int64_t nAsk = candidate.Lines.back().Answer.nWhenMs + ASKAFTER[c % 3];

        std::vector<std::vector<double>> truth(seats.size());
        for (std::size_t i = 0; i < world.Bank.Statements.size(); ++i)
            truth[static_cast<std::size_t>(world.Bank.Statements[i].nGroup)].push_back(candidate.TrueChance(i, nAsk));
        TOutcome outcome{};
        outcome.fTrue = PassProbability(truth, seats, TQuizRules::TODAYSEXAMMAXERRORS);
        const TProgressReport report = MakeProgressReport(world.Bank, candidate.Lines, candidate.Quizzes, nAsk);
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
        std::printf("candidate %2d: style %d, curve %d, %zu answers, asked after %lld min: true %.3f, said %.3f "
                    "(%.3f-%.3f), naive %.3f\n",
                    c, static_cast<int>(candidate.Style), candidate.nCurve, candidate.Lines.size(),
                    static_cast<long long>(ASKAFTER[c % 3] / MINUTE_MS), outcome.fTrue, outcome.fPredicted,
                    outcome.fLow, outcome.fHigh, outcome.fNaive);
    }

    double fError = 0, fSigned = 0, fNaiveError = 0;
    int nHeld = 0, nLow = 0, nHigh = 0;
    for (const TOutcome& o : outcomes)
    {
        fError += std::abs(o.fPredicted - o.fTrue);
        fSigned += o.fPredicted - o.fTrue;
        fNaiveError += std::abs(o.fNaive - o.fTrue);
        nHeld += o.fLow <= o.fTrue && o.fTrue <= o.fHigh ? 1 : 0;
        nLow += o.fTrue < 0.3 ? 1 : 0;
        nHigh += o.fTrue > 0.7 ? 1 : 0;
    }
    fError /= CANDIDATES;
    fSigned /= CANDIDATES;
    fNaiveError /= CANDIDATES;
    const double fHeld = static_cast<double>(nHeld) / CANDIDATES;
    std::printf("mean absolute error %.4f (signed %+.4f), naive %.4f (ratio %.2f), range holds the truth for %.0f %%\n",
                fError, fSigned, fNaiveError, fError / fNaiveError, fHeld * 100);
    PrintTable("Brivola's estimate", outcomes, &TOutcome::fPredicted);
    PrintTable("the naive estimate", outcomes, &TOutcome::fNaive);

    // The candidates span the range.
    EXPECT_GE(nLow, 5);
    EXPECT_GE(nHigh, 5);
    EXPECT_LE(fError, 0.10);
    EXPECT_LE(fError, 0.75 * fNaiveError);
    EXPECT_GE(fHeld, 0.80);
}
