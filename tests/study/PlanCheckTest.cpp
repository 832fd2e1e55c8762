// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Is the plan's forecast true, and is its choice of statements worth following? Simulated
// candidates made unlike the plan's model (PlanWorld) book an exam 14 days away and study to it,
// 30 or 150 answers a day: as the plan chooses, by their errors first, or at random. The plan's
// forecast on the first day is compared with their true chance of passing on the exam day.
#include "PlanWorld.h"
#include "bank/TQuizRules.h"
#include "study/TStudyPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace
{

constexpr int64_t DAY_MS = 86400000;
constexpr int64_t T0 = 1797465600000; // 2026-12-17 00:00 UTC

enum class TChoice
{
    Plan,
    Errors,
    Random
};

struct TRun
{
    double fForecast = 0, fLow = 0, fHigh = 0, fTrue = 0;
};

TRun Follow(PlanWorld::TCandidate Candidate, const TReadyBank& Bank, int64_t nStartMs, int nPerDay, TChoice Choice)
{
    const int64_t nExamMs = nStartMs + 14 * DAY_MS;
    TRun run;
    for (int d = 0; d < 14; ++d)
    {
        const int64_t nAt = nStartMs + d * DAY_MS;
        std::vector<std::size_t> items;
        if (Choice == TChoice::Plan)
        {
            const TRecallEstimate estimate(Bank, Candidate.Lines, nAt);
            const TStudyPlan plan(Bank, Candidate.Lines, estimate, nAt);
            if (d == 0)
            {
                const TPlanForecast forecast = plan.Forecast(nExamMs, nPerDay, nPerDay);
                run.fForecast = forecast.fExam;
                run.fLow = forecast.fLow;
                run.fHigh = forecast.fHigh;
                if (std::getenv("PLAN_DEBUG"))
                    std::printf("today: estimate %.3f true %.3f; backtest %d answers, %.3f foretold, %.3f given, shift %+.2f; carry %.1f slowness %.2f decay %.2f; forecast %.3f\n",
                                estimate.PassChance(nAt).fPass, Candidate.TruePass(nAt), plan.Backtest().nAnswers,
                                plan.Backtest().fPredicted, plan.Backtest().fActual, plan.Backtest().fScale, 0.0, 0.0, 0.0, forecast.fExam);
            }
            for (const int p : plan.Today(nExamMs, nPerDay))
                items.push_back(static_cast<std::size_t>(p));
        }
        else
            items = Choice == TChoice::Errors ? Candidate.ErrorsFirst(nPerDay) : Candidate.AtRandom(nPerDay);
        int64_t nWhen = nAt;
        const std::string key = "p" + std::to_string(d);
        for (const std::size_t i : items)
            Candidate.Answer(i, nWhen += 10000, key);
    }
    run.fTrue = Candidate.TruePass(nExamMs);
    if (Choice == TChoice::Plan && std::getenv("PLAN_DEBUG"))
        std::printf("  forecast %.3f true %.3f\n", run.fForecast, run.fTrue);
    return run;
}

} // namespace

TEST(PlanCheck, ForecastOnTheFirstDayMatchesTheExamDayAndTheChoiceIsNoWorseThanSimpleOnes)
{
    const PlanWorld::TWorldBank world = PlanWorld::MakeBank(25, 5000, 45);
    constexpr int CANDIDATES = 24;
    for (const int nPerDay : {30, 150})
    {
        double fError = 0, fSigned = 0, fPlan = 0, fErrors = 0, fRandom = 0, fNone = 0;
        int nHeld = 0;
        struct TBin
        {
            int n = 0;
            double fPredicted = 0, fTrue = 0;
        } bins[10];
        for (int c = 0; c < CANDIDATES; ++c)
        {
            PlanWorld::TCandidate candidate(world, 4500 + static_cast<uint64_t>(c));
            std::mt19937_64 days(900 + static_cast<uint64_t>(c));
            const int nAlone = 7 + static_cast<int>(days() % 29);
            candidate.StudyAlone(T0, nAlone);
            const int64_t nStart = T0 + nAlone * DAY_MS + 9 * 3600000;
            fNone += candidate.TruePass(nStart + 14 * DAY_MS);
            const TRun plan = Follow(candidate, world.Bank, nStart, nPerDay, TChoice::Plan);
            const TRun errors = Follow(candidate, world.Bank, nStart, nPerDay, TChoice::Errors);
            const TRun random = Follow(candidate, world.Bank, nStart, nPerDay, TChoice::Random);
            fError += std::abs(plan.fForecast - plan.fTrue);
            fSigned += plan.fForecast - plan.fTrue;
            nHeld += plan.fLow <= plan.fTrue && plan.fTrue <= plan.fHigh ? 1 : 0;
            fPlan += plan.fTrue;
            fErrors += errors.fTrue;
            fRandom += random.fTrue;
            TBin& bin = bins[std::min(9, static_cast<int>(plan.fForecast * 10))];
            ++bin.n;
            bin.fPredicted += plan.fForecast;
            bin.fTrue += plan.fTrue;
        }
        const double n = CANDIDATES;
        std::printf("%d a day: forecast's mean absolute error %.4f (signed %+.4f), range holds the truth for %.0f %%\n"
                    "true chance on the exam day: no study %.3f, plan %.3f, errors first %.3f, at random %.3f\n",
                    nPerDay, fError / n, fSigned / n, 100.0 * nHeld / n, fNone / n, fPlan / n, fErrors / n,
                    fRandom / n);
        std::printf("forecast   candidates  mean forecast  mean true\n");
        for (int b = 0; b < 10; ++b)
            if (bins[b].n > 0)
                std::printf("%.1f-%.1f    %3d         %.3f          %.3f\n", b / 10.0, (b + 1) / 10.0, bins[b].n,
                            bins[b].fPredicted / bins[b].n, bins[b].fTrue / bins[b].n);
        EXPECT_LE(fError / n, 0.10) << nPerDay << " a day";
        EXPECT_GE(fPlan / n, fErrors / n - 0.01) << nPerDay << " a day";
        EXPECT_GE(fPlan / n, fRandom / n - 0.01) << nPerDay << " a day";
    }
}
