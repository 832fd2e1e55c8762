// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Is the plan's forecast true, and is its choice of statements worth following? Simulated
// candidates made unlike the plan's model book an exam 14 days away and study to it, 30 or 150
// answers a day: as the plan chooses, by their errors first, or at random. The plan's forecast on
// the first day is compared with their true chance of passing on the exam day. The plan was tuned
// on PlanWorld; ChanceWorld, built for the chance of passing, only reports.
#include "ChanceWorld.h"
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

// Two simulated worlds are wrapped in adapters with the same methods, so that one template,
// Follow, can walk a candidate of either through the days up to the exam. Each test builds
// candidates with a history of lone study; Check gives Follow a copy of each for every way of
// choosing, and Report reduces the runs to means and a table by forecast. The estimate and the
// plan see the bank and the recorded answers and quizzes, while TruePass reads the candidate's
// hidden state, so the truth never leaks into the forecast.
constexpr int64_t DAY_MS = 86400000;
constexpr int64_t T0 = 1797465600000; // 2026-12-17 00:00 UTC
constexpr int DAYS = 14;
constexpr double MAXERROR = 0.25;
// Each one is followed three ways at two daily amounts, so a world costs 16 * 3 * 2 = 96 runs of
// 14 days.
constexpr int CANDIDATES = 16;

enum class TChoice
{
    Plan,
    Errors,
    Random
};

// The forecast and its range stay 0 unless the plan chose the statements, so only fTrue means
// something in the other runs.
struct TRun
{
    double fForecast = 0, fLow = 0, fHigh = 0, fTrue = 0;
};

// The two worlds behind one face: study alone, answer, choose simply, and the truth.
struct TPlanCandidate
{
    PlanWorld::TCandidate Candidate;
    const TReadyBank& Bank;
    // Stays empty here; it is kept so that QuizzesOf can hand the estimate a list for this world
    // too.
    std::vector<TStudyQuiz> Quizzes;
    // Nothing to do: PlanWorld's Answer counts the days of study itself and learns faster as they
    // add up.
    void Day(int) {}
    std::vector<std::size_t> Errors(int n) { return Candidate.ErrorsFirst(n); }
    std::vector<std::size_t> Random(int n) { return Candidate.AtRandom(n); }
    void Answer(std::size_t i, int64_t nWhen, const std::string& Key) { Candidate.Answer(i, nWhen, Key); }
    const std::vector<TStudyLine>& Lines() const { return Candidate.Lines; }
    double TruePass(int64_t nAt) const { return Candidate.TruePass(nAt); }
};

// Must offer the same methods as TPlanCandidate, since Follow is compiled against both.
struct TChanceCandidate
{
    ChanceWorld::TCandidate Candidate;
    const TReadyBank& Bank;
    // Skill grows once for each day Follow passes, before that day's statements are chosen and
    // answered.
    void Day(int) { Candidate.fSkill += Candidate.fGrowth; }
    std::vector<std::size_t> Errors(int n)
    {
        std::vector<std::size_t> wrong;
        for (std::size_t i = 0; i < Candidate.Wrong.size(); ++i)
            if (Candidate.Wrong[i])
                wrong.push_back(i);
        // Newest errors first; the stable sort leaves equal times in bank order, which keeps the
        // choice repeatable.
        std::stable_sort(wrong.begin(), wrong.end(),
                         [&](std::size_t a, std::size_t b) { return Candidate.LastMs[a] > Candidate.LastMs[b]; });
        if (static_cast<int>(wrong.size()) > n)
            wrong.resize(static_cast<std::size_t>(n));
        // Fills up with random statements. Random returns n distinct ones, so enough are left
        // after skipping repeats: with n = 30 and 12 errors, at most 12 of the 30 are already
        // there and at least 18 are new.
        for (const std::size_t i : Random(n))
            if (static_cast<int>(wrong.size()) < n && std::find(wrong.begin(), wrong.end(), i) == wrong.end())
                wrong.push_back(i);
        return wrong;
    }
    std::vector<std::size_t> Random(int n)
    {
        std::vector<std::size_t> out;
        // Repeats are thrown away and drawn again, so n must not exceed the number of statements
        // or the loop would not end.
        while (static_cast<int>(out.size()) < n)
        {
            const std::size_t i =
                static_cast<std::size_t>(Candidate.Dice.Below(static_cast<int>(Bank.Statements.size())));
            if (std::find(out.begin(), out.end(), i) == out.end())
                out.push_back(i);
        }
        return out;
    }
    void Answer(std::size_t i, int64_t nWhen, const std::string& Key) { Candidate.Answer(i, nWhen, Key); }
    const std::vector<TStudyLine>& Lines() const { return Candidate.Lines; }
    double TruePass(int64_t nAt) const
    {
        const TVecInt seats = Bank.Seats();
        std::vector<std::vector<double>> chances(seats.size());
        // The chances are grouped by nGroup in the order of the seats, because the exam draws a
        // fixed number of statements from each group.
        for (std::size_t i = 0; i < Bank.Statements.size(); ++i)
            chances[static_cast<std::size_t>(Bank.Statements[i].nGroup)].push_back(Candidate.TrueChance(i, nAt));
        return PassProbability(chances, seats, TQuizRules::TODAYSEXAMMAXERRORS);
    }
};

const std::vector<TStudyQuiz>& QuizzesOf(TPlanCandidate& c)
{
    return c.Quizzes;
}
const std::vector<TStudyQuiz>& QuizzesOf(TChanceCandidate& c)
{
    return c.Candidate.Quizzes;
}

// Takes the candidate by value: the answers given here change its memory and its dice, and the
// caller starts the next way of choosing from the same state.
template <typename C> TRun Follow(C Candidate, int64_t nStartMs, int nPerDay, TChoice Choice)
{
    const int64_t nExamMs = nStartMs + DAYS * DAY_MS;
    TRun run;
    for (int d = 0; d < DAYS; ++d)
    {
        const int64_t nAt = nStartMs + d * DAY_MS;
        Candidate.Day(d);
        std::vector<std::size_t> items;
        if (Choice == TChoice::Plan)
        {
            // Both are rebuilt each day, so the choice takes in the answers of the days before.
            const TRecallEstimate estimate(Candidate.Bank, Candidate.Lines(), QuizzesOf(Candidate), nAt);
            const TStudyPlan plan(Candidate.Bank, Candidate.Lines(), estimate, nAt);
            // The forecast is taken before the first answer, when nothing is done yet: today's
            // remaining amount and the daily amount are therefore both nPerDay.
            if (d == 0)
            {
                if (std::getenv("PLAN_DEBUG"))
                    std::printf("  today: estimate %.3f, true %.3f; no study: forecast %.3f, true %.3f; scale %.2f\n",
                                estimate.PassChance(nAt).fPass, Candidate.TruePass(nAt),
                                plan.Forecast(nExamMs, 0, 0).fExam, Candidate.TruePass(nExamMs),
                                plan.Backtest().fScale);
                const TPlanForecast forecast = plan.Forecast(nExamMs, nPerDay, nPerDay);
                run.fForecast = forecast.fExam;
                run.fLow = forecast.fLow;
                run.fHigh = forecast.fHigh;
            }
            for (const int p : plan.Today(nExamMs, nPerDay))
                items.push_back(static_cast<std::size_t>(p));
        }
        else
            items = Choice == TChoice::Errors ? Candidate.Errors(nPerDay) : Candidate.Random(nPerDay);
        // Answers are ten seconds apart, the first ten seconds after the day's start, so 150 of
        // them take 25 minutes and stay within the day. The whole day shares one quiz key.
        int64_t nWhen = nAt;
        const std::string key = "p" + std::to_string(d);
        for (const std::size_t i : items)
            Candidate.Answer(i, nWhen += 10000, key);
    }
    // Read at the exam's moment, a day after the last study day began, so the forgetting since
    // then counts.
    run.fTrue = Candidate.TruePass(nExamMs);
    return run;
}

// Means over the candidates. With forecasts of 0.7 and 0.4 against truths of 0.5 and 0.6, fError
// is 0.2 but fSigned is 0, as the two misses cancel; a positive fSigned means forecasts that are
// too high. fHeld is a share from 0 to 1.
struct TFigures
{
    double fError = 0, fSigned = 0, fPlan = 0, fErrors = 0, fRandom = 0, fNone = 0, fHeld = 0;
};

// Prints the figures and the reliability table of Runs (the plan's), and returns the means.
TFigures Report(const char* szWorld, int nPerDay, const std::vector<TRun>& Plan, const std::vector<double>& Errors,
                const std::vector<double>& Random, const std::vector<double>& None)
{
    // Entry c of all four lists must belong to the same candidate, since one index reads them
    // together.
    TFigures f;
    struct TBin
    {
        int n = 0;
        double fPredicted = 0, fTrue = 0;
    } bins[10];
    const double n = static_cast<double>(Plan.size());
    for (std::size_t c = 0; c < Plan.size(); ++c)
    {
        f.fError += std::abs(Plan[c].fForecast - Plan[c].fTrue) / n;
        f.fSigned += (Plan[c].fForecast - Plan[c].fTrue) / n;
        f.fHeld += (Plan[c].fLow <= Plan[c].fTrue && Plan[c].fTrue <= Plan[c].fHigh ? 1 : 0) / n;
        f.fPlan += Plan[c].fTrue / n;
        f.fErrors += Errors[c] / n;
        f.fRandom += Random[c] / n;
        f.fNone += None[c] / n;
        // Ten bins of width 0.1: a forecast of 0.73 goes to bin 7, and one of exactly 1 would give
        // 10, which the clamp brings back to 9.
        TBin& bin = bins[std::clamp(static_cast<int>(Plan[c].fForecast * 10), 0, 9)];
        ++bin.n;
        bin.fPredicted += Plan[c].fForecast;
        bin.fTrue += Plan[c].fTrue;
    }
    std::printf("%s, %d a day, %zu candidates: forecast's mean absolute error %.4f (signed %+.4f), range holds the "
                "truth for %.0f %%\n  true chance on the exam day: no study %.3f, plan %.3f, errors first %.3f, at "
                "random %.3f\n  forecast   candidates  mean forecast  mean true\n",
                szWorld, nPerDay, Plan.size(), f.fError, f.fSigned, 100 * f.fHeld, f.fNone, f.fPlan, f.fErrors,
                f.fRandom);
    // Skipping empty bins also avoids dividing by a count of 0.
    for (int b = 0; b < 10; ++b)
        if (bins[b].n > 0)
            std::printf("  %.1f-%.1f    %3d         %.3f          %.3f\n", b / 10.0, (b + 1) / 10.0, bins[b].n,
                        bins[b].fPredicted / bins[b].n, bins[b].fTrue / bins[b].n);
    return f;
}

// MakeCandidate returns candidate c and sets the booking time through its second argument. Both
// callers seed from c, so the two daily amounts are tried on the same candidates.
template <typename Make> void Check(const char* szWorld, int nCandidates, Make MakeCandidate)
{
    for (const int nPerDay : {30, 150})
    {
        std::vector<TRun> plan;
        std::vector<double> errors, random, none;
        for (int c = 0; c < nCandidates; ++c)
        {
            int64_t nStart = 0;
            auto candidate = MakeCandidate(c, nStart);
            // The baseline without study: the same exam moment, with no answers and no further
            // days passed. TruePass is const and leaves the candidate as it was for the runs
            // below.
            none.push_back(candidate.TruePass(nStart + DAYS * DAY_MS));
            plan.push_back(Follow(candidate, nStart, nPerDay, TChoice::Plan));
            errors.push_back(Follow(candidate, nStart, nPerDay, TChoice::Errors).fTrue);
            random.push_back(Follow(candidate, nStart, nPerDay, TChoice::Random).fTrue);
            if (std::getenv("PLAN_DEBUG"))
                std::printf("  candidate %d: forecast %.3f (%.3f-%.3f), true %.3f\n", c, plan.back().fForecast,
                            plan.back().fLow, plan.back().fHigh, plan.back().fTrue);
        }
        const TFigures f = Report(szWorld, nPerDay, plan, errors, random, none);
        // The aim is 0.10; the forecast is not there yet (the figures are in the output), and this
        // bound catches a forecast that gets worse.
        EXPECT_LE(f.fError, MAXERROR) << szWorld << ", " << nPerDay << " a day";
        // These compare means, so the plan may lose on a single candidate; the 0.01 allows a small
        // shortfall on average.
        EXPECT_GE(f.fPlan, f.fErrors - 0.01) << szWorld << ", " << nPerDay << " a day";
        EXPECT_GE(f.fPlan, f.fRandom - 0.01) << szWorld << ", " << nPerDay << " a day";
    }
}

} // namespace

// The world the plan was tuned on.
TEST(PlanCheck, OnTheWorldItWasTunedOn)
{
    const PlanWorld::TWorldBank world = PlanWorld::MakeBank(25, 5000, 45);
    Check("PlanWorld", CANDIDATES,
          [&](int c, int64_t& nStart)
          {
              // The candidate keeps a reference to the bank, so world has to outlive all of them.
              TPlanCandidate candidate{PlanWorld::TCandidate(world, 4500 + static_cast<uint64_t>(c)), world.Bank, {}};
              // A generator of its own, so that drawing the length of study does not shift the
              // candidate's own draws.
              std::mt19937_64 days(900 + static_cast<uint64_t>(c));
              const int nAlone = 7 + static_cast<int>(days() % 29);
              candidate.Candidate.StudyAlone(T0, nAlone);
              // Nine in the morning UTC on the day after the last one StudyAlone may use; 7 to 35
              // days have passed by then.
              nStart = T0 + nAlone * DAY_MS + 9 * 3600000;
              return candidate;
          });
}

// The world it was not: the chance of passing's second world.
TEST(PlanCheck, OnAWorldItWasNotTunedOn)
{
    const ChanceWorld::TWorld world;
    Check("ChanceWorld", CANDIDATES,
          [&](int c, int64_t& nStart)
          {
              TChanceCandidate candidate{ChanceWorld::TCandidate(world, 7100 + static_cast<uint64_t>(c)), world.Bank};
              ChanceWorld::TCandidate& k = candidate.Candidate;
              // One to five weeks of study of their own before booking.
              const int nDays = 7 * (1 + k.Dice.Below(5));
              const double fDaily = k.Dice.Uniform(0.4, 0.95);
              for (int nDay = 0; nDay < nDays; ++nDay)
              {
                  if (!k.Dice.Chance(fDaily))
                      continue;
                  // Before booking, skill grows only on days with study, whereas Follow calls Day
                  // on every day.
                  k.fSkill += k.fGrowth;
                  int64_t nAt = T0 + nDay * DAY_MS + static_cast<int64_t>(k.Dice.Uniform(8, 20) * 3600000);
                  const int nSessions = 1 + k.Dice.Below(3);
                  // Each session begins where the last one ended plus a pause of 1 to 90 minutes,
                  // so the history runs forward in time.
                  for (int s = 0; s < nSessions; ++s)
                      nAt = k.Session(nAt) + static_cast<int64_t>(k.Dice.Uniform(1, 90) * 60000);
              }
              nStart = T0 + nDays * DAY_MS + 9 * 3600000;
              return candidate;
          });
}
