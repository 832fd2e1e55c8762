// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The plan's rules on small histories: which statements today's plan takes, how the forecast moves
// with the daily amount and with the estimate it is given, the answers a day for a target, the
// backtest's start, and the pace and seconds read from the history.
#include "StudyTestSupport.h"
#include "study/TStudyPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

constexpr int64_t MINUTE_MS = 60000;
constexpr int64_t DAY_MS = 86400000;
constexpr int64_t T0 = 1797465600000; // 2026-12-17 00:00 UTC

// Two topics of nSize true/false statements each.
TReadyBank MakeBank(int nSize)
{
    TReadyBank bank;
    bank.Topics = {"Segnali", "Precedenze"};
    for (int i = 0; i < 2 * nSize; ++i)
        bank.Statements.push_back({TestFingerprint(i), i < nSize ? 0 : 1, true});
    return bank;
}

TStudyLine Line(int nStatement, int64_t nWhenMs, bool bRight, int nSeconds = 0)
{
    TStudyLine line;
    line.Answer.nWhenMs = nWhenMs;
    line.Answer.Fingerprint = TestFingerprint(nStatement);
    line.Answer.bRight = bRight;
    if (nSeconds > 0)
        line.Answer.nSeconds = nSeconds;
    line.QuizKey = "q";
    return line;
}

// An estimate that says the same chance of every statement, whatever the history.
class TFlatEstimate : public TPlanEstimate
{
public:
    TFlatEstimate(const TReadyBank& Bank, double fChance) : m_Bank(Bank), m_fChance(fChance) {}
    std::vector<double> Chances(int64_t) const override
    {
        return std::vector<double>(m_Bank.Statements.size(), m_fChance);
    }
    TPassChance PassChance(int64_t nAtMs) const override
    {
        const TVecInt seats = m_Bank.Seats();
        std::vector<std::vector<double>> chances(seats.size());
        const std::vector<double> all = Chances(nAtMs);
        for (std::size_t i = 0; i < all.size(); ++i)
            chances[static_cast<std::size_t>(m_Bank.Statements[i].nGroup)].push_back(all[i]);
        TPassChance out;
        out.fPass = out.fLow = out.fHigh = PassProbability(chances, seats, 3);
        return out;
    }
    std::unique_ptr<TPlanEstimate> Before(int64_t) const override
    {
        return std::make_unique<TFlatEstimate>(m_Bank, m_fChance);
    }

private:
    const TReadyBank& m_Bank;
    double m_fChance;
};

// Twenty statements a day for ten days on statements 0 to 39 of a bank of 60, the last day's at
// T0 + 9 days: a first answer is right half the time, a later one nine times in ten, as for a
// candidate who learns from the correction.
std::vector<TStudyLine> TenDays()
{
    std::vector<TStudyLine> lines;
    for (int d = 0; d < 10; ++d)
        for (int k = 0; k < 20; ++k)
        {
            const int n = (d * 20 + k) % 40;
            const bool bRight = d < 2 ? n % 2 == 0 : (d * 20 + k) % 10 != 0;
            lines.push_back(Line(n, T0 + d * DAY_MS + 9 * 3600000 + k * MINUTE_MS, bRight, 10 + k % 5));
        }
    return lines;
}

} // namespace

TEST(Plan, TodayTakesWhatWouldBeForgottenAndWhatIsNewBeforeWhatWasJustLearnt)
{
    const TReadyBank bank = MakeBank(10);
    const int64_t nNow = T0 + 30 * DAY_MS;
    std::vector<TStudyLine> lines;
    // Statements 0 to 4: answered right a month ago, once: half forgotten by now.
    for (int n = 0; n < 5; ++n)
        lines.push_back(Line(n, T0 + n * MINUTE_MS, true));
    // Statements 5 to 9: answered right many times, the last a minute ago: well known.
    for (int r = 0; r < 6; ++r)
        for (int n = 5; n < 10; ++n)
            lines.push_back(Line(n, nNow - (5 - r) * 4 * DAY_MS - MINUTE_MS, true));
    // Statements 10 and 11: wrong an hour ago.
    lines.push_back(Line(10, nNow - 60 * MINUTE_MS, false));
    lines.push_back(Line(11, nNow - 60 * MINUTE_MS, false));
    const TRecallEstimate estimate(bank, lines, {}, nNow);
    const TStudyPlan plan(bank, lines, estimate, nNow);
    const int64_t nExam = nNow + 14 * DAY_MS;

    const TVecInt all = plan.Today(nExam, 100);
    ASSERT_EQ(all.size(), 20u); // every statement once, however many are asked for
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 20u);
    // The well-known ones come last.
    const std::set<int> last(all.end() - 5, all.end());
    EXPECT_EQ(last, (std::set<int>{5, 6, 7, 8, 9}));
    // A small plan takes the same ones first, in the same order: the choice is repeatable.
    const TVecInt few = plan.Today(nExam, 6);
    EXPECT_EQ(few, TVecInt(all.begin(), all.begin() + 6));
    EXPECT_TRUE(plan.Today(nExam, 0).empty());
}

TEST(Plan, AStatementHeldTwiceIsPlannedOnce)
{
    TReadyBank bank = MakeBank(5);
    bank.Statements.push_back(bank.Statements[3]); // the same content again, at position 10
    const TRecallEstimate estimate(bank, {}, {}, T0);
    const TStudyPlan plan(bank, {}, estimate, T0);
    const TVecInt all = plan.Today(T0 + 5 * DAY_MS, 50);
    EXPECT_EQ(all.size(), 10u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 10), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), 3), 1);
}

TEST(Plan, TheForecastGrowsWithTheDailyAmountAndCountsTheDaysLeft)
{
    const TReadyBank bank = MakeBank(30);
    const std::vector<TStudyLine> lines = TenDays();
    const int64_t nNow = T0 + 10 * DAY_MS;
    const TRecallEstimate estimate(bank, lines, {}, nNow);
    const TStudyPlan plan(bank, lines, estimate, nNow);
    const struct
    {
        int64_t nExamMs;
        int nDays;
    } days[] = {{nNow + 1, 1}, {nNow + DAY_MS, 1}, {nNow + DAY_MS + 1, 2}, {nNow + 14 * DAY_MS - 3600000, 14}};
    for (const auto& c : days)
        EXPECT_EQ(plan.Forecast(c.nExamMs, 0, 0).nDays, c.nDays) << c.nExamMs - nNow;
    const int64_t nExam = nNow + 14 * DAY_MS;
    double fBefore = -1;
    for (const int nPerDay : {0, 5, 20, 60})
    {
        const TPlanForecast forecast = plan.Forecast(nExam, nPerDay, nPerDay);
        EXPECT_GE(forecast.fExam, fBefore) << nPerDay;
        EXPECT_LE(forecast.fLow, forecast.fExam);
        EXPECT_GE(forecast.fHigh, forecast.fExam);
        fBefore = forecast.fExam;
    }
    // Every statement of the bank each day for two weeks: close to sure.
    EXPECT_GT(fBefore, 0.9);
    EXPECT_GT(fBefore, plan.PassToday().fPass);
}

TEST(Plan, TheForecastMovesTheEstimateItIsGiven)
{
    const TReadyBank bank = MakeBank(30);
    const std::vector<TStudyLine> lines = TenDays();
    const int64_t nNow = T0 + 10 * DAY_MS, nExam = nNow + 7 * DAY_MS;
    // The same history and model; only today's estimate differs.
    const TFlatEstimate weak(bank, 0.8), strong(bank, 0.98);
    const TStudyPlan fromWeak(bank, lines, weak, nNow), fromStrong(bank, lines, strong, nNow);
    EXPECT_DOUBLE_EQ(fromWeak.PassToday().fPass, weak.PassChance(nNow).fPass);
    for (const int nPerDay : {0, 10})
        EXPECT_LT(fromWeak.Forecast(nExam, nPerDay, nPerDay).fExam, fromStrong.Forecast(nExam, nPerDay, nPerDay).fExam)
            << nPerDay;
    // Without study the chance stays near the estimate's: a week of forgetting, no more.
    EXPECT_GT(fromStrong.Forecast(nExam, 0, 0).fExam, 0.5 * strong.PassChance(nNow).fPass);
    EXPECT_LE(fromStrong.Forecast(nExam, 0, 0).fExam, strong.PassChance(nNow).fPass + 1e-9);
}

TEST(Plan, AnswersADayForATargetAreTheFewestThatReachIt)
{
    const TReadyBank bank = MakeBank(30);
    const std::vector<TStudyLine> lines = TenDays();
    const int64_t nNow = T0 + 10 * DAY_MS, nExam = nNow + 10 * DAY_MS;
    const TRecallEstimate estimate(bank, lines, {}, nNow);
    const TStudyPlan plan(bank, lines, estimate, nNow);
    for (const int nDone : {0, 15})
    {
        const std::optional<int> perDay = plan.PerDayFor(0.8, nExam, nDone);
        ASSERT_TRUE(perDay) << nDone;
        ASSERT_GT(*perDay, 0);
        EXPECT_GE(plan.Forecast(nExam, std::max(0, *perDay - nDone), *perDay).fExam, 0.8);
        EXPECT_LT(plan.Forecast(nExam, std::max(0, *perDay - 1 - nDone), *perDay - 1).fExam, 0.8);
    }
    // A target the estimate already meets asks for nothing.
    const TFlatEstimate sure(bank, 0.999);
    EXPECT_EQ(TStudyPlan(bank, lines, sure, nNow).PerDayFor(0.9, nExam, 0), 0);
}

TEST(Plan, ATargetOutOfReachInTheDaysLeftIsSaid)
{
    // Four thousand statements little known and an exam tomorrow: even the most answers a day leave
    // most of them unmet.
    const TReadyBank bank = MakeBank(2000);
    const TFlatEstimate estimate(bank, 0.7);
    const TStudyPlan plan(bank, {}, estimate, T0);
    EXPECT_FALSE(plan.PerDayFor(0.9, T0 + DAY_MS, 0));
}

TEST(Plan, TheBacktestStartsTwoWeeksBackOnlyWhereThereIsAHistoryThen)
{
    const TReadyBank bank = MakeBank(30);
    const std::vector<TStudyLine> lines = TenDays(); // all within the last two weeks
    const int64_t nNow = T0 + 10 * DAY_MS;
    const TRecallEstimate estimate(bank, lines, {}, nNow);
    const TStudyPlan plan(bank, lines, estimate, nNow);
    EXPECT_EQ(plan.Backtest().nAnswers, 200);
    EXPECT_EQ(plan.Backtest().fScale, 1.0); // nothing before it to foretell from
    EXPECT_GT(plan.Backtest().fPredicted, 0);
    EXPECT_NEAR(plan.Backtest().fActual, (40 * 0.5 + 160 * 0.9) / 200, 1e-9);
}

TEST(Plan, PaceAndSecondsComeFromTheCandidatesOwnAnswers)
{
    const TReadyBank bank = MakeBank(30);
    std::vector<TStudyLine> lines = TenDays();
    lines.push_back(Line(999, T0 + 9 * DAY_MS, true, 500)); // not this bank's
    const int64_t nNow = T0 + 10 * DAY_MS;
    EXPECT_EQ(TStudyPlan::AnswersSince(bank, lines, T0 + 9 * DAY_MS, nNow), 20);
    EXPECT_EQ(TStudyPlan::AnswersSince(bank, lines, T0 + 9 * DAY_MS, T0 + 9 * DAY_MS + 9 * 3600000 + 4 * MINUTE_MS), 5);
    EXPECT_DOUBLE_EQ(TStudyPlan::RecentPace(bank, lines, nNow), 200.0 / 14);
    EXPECT_DOUBLE_EQ(TStudyPlan::RecentPace(bank, lines, nNow, 5), 100.0 / 5);
    EXPECT_EQ(TStudyPlan::SecondsPerAnswer(bank, lines), 12);
    EXPECT_FALSE(TStudyPlan::SecondsPerAnswer(bank, {Line(1, T0, true)}));
}
