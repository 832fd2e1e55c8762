// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TPlanCommand.h"

#include "bank/TDbFileReader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "study/TStudyCsv.h"
#include "study/TStudyHistory.h"
#include "study/TStudyPlan.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace TPlanCommand
{

namespace
{

// Plans the study up to an exam: from the bank and the answers it estimates recall at the moment
// asked about, picks today's statements, forecasts the chance of passing and prints text or one
// JSON object. Run drives the steps in that order. The plan names statements by their position in
// the bank, and Numbers gives the table from position to printed number, so both must read the
// same bank file. LocalDayStart decides which answers count as done today.
std::string Fixed(double f, int nDecimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, f);
    return text;
}

// The records' numbers in bank order.
std::vector<int32_t> Numbers(const std::filesystem::path& Bank)
{
    TDbFileReader reader(Bank);
    std::vector<int32_t> out;
    // One record is reused for the whole loop. The list must get an entry for each loaded record,
    // with no gaps, because Run indexes it by position.
    auto pRecord = std::make_unique<TDBRecord>();
    for (int64_t i = 0; i < reader.LoadedRecords(); ++i)
    {
        reader.ReadRecord(i, *pRecord);
        out.push_back(pRecord->nId);
    }
    return out;
}

} // namespace

// Splits the moment into local calendar fields, zeroes the clock part and converts back. If either
// conversion fails, the UTC day serves instead: 90000000 gives 86400000.
int64_t LocalDayStart(int64_t nAtMs)
{
    const std::time_t t = static_cast<std::time_t>(nAtMs / 1000);
    const std::tm* pLocal = std::localtime(&t);
    if (!pLocal)
        return nAtMs - nAtMs % 86400000;
    // A copy, because localtime returns storage shared with other time functions, which mktime may
    // overwrite.
    std::tm day = *pLocal;
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    // With -1, mktime itself finds out whether summer time held at midnight. On the day the clocks
    // go forward, the flag taken at noon would put the start an hour early.
    day.tm_isdst = -1;
    const std::time_t start = std::mktime(&day);
    return start == static_cast<std::time_t>(-1) ? nAtMs - nAtMs % 86400000 : static_cast<int64_t>(start) * 1000;
}

void Run(const TOptions& Options, std::ostream& Out)
{
    const TReadyBank bank = TReadyBank::Read(Options.Bank);
    const std::vector<int32_t> numbers = Numbers(Options.Bank);
    std::error_code error;
    if (!std::filesystem::exists(Options.Studio, error))
        throw Exception(PathText(Options.Studio) + ": la storia dei progressi non esiste");
    TStudyHistory history(Options.Studio);
    const std::vector<TStudyLine> lines = history.Lines();
    const TRecallEstimate estimate(bank, lines, history.Quizzes(), Options.nAtMs);
    const TStudyPlan plan(bank, lines, estimate, Options.nAtMs);

    const int nDone = TStudyPlan::AnswersSince(bank, lines, LocalDayStart(Options.nAtMs), Options.nAtMs);
    const std::optional<int> target = plan.PerDayFor(Options.fTarget, Options.nExamMs, nDone);
    // With a count, that many today and each day; else the plan's own amount, less what today
    // already holds.
    const int nPerDay = Options.nCount ? *Options.nCount : target.value_or(TStudyPlan::MAXPERDAY);
    // With a target of 50 answers a day and 20 done, 30 are left for today; with 60 done the
    // difference is negative and becomes 0. A given count of 40 stays 40 whatever was done.
    const int nToday = Options.nCount ? *Options.nCount : std::max(0, nPerDay - nDone);
    const TVecInt today = plan.Today(Options.nExamMs, nToday);
    // Takes the size of the list really chosen, not nToday, so the forecast matches what is
    // printed even if the list is shorter.
    const TPlanForecast forecast = plan.Forecast(Options.nExamMs, static_cast<int>(today.size()), nPerDay);
    const TPassChance now = plan.PassToday();
    const std::optional<double> seconds = TStudyPlan::SecondsPerAnswer(bank, lines);

    if (Options.bJson)
    {
        Out << "{\"exam\": \"" << TStudyCsv::IsoTime(Options.nExamMs) << "\", \"days\": " << forecast.nDays
            << ", \"count\": " << today.size() << ", \"per_day\": " << nPerDay << ", \"statements\": [";
        for (std::size_t k = 0; k < today.size(); ++k)
            Out << (k ? ", " : "") << numbers[static_cast<std::size_t>(today[k])];
        // The minutes are rounded up: 50 answers at 20 seconds each make 16.67 minutes, written as
        // 17. They are null when the target cannot be reached and also when no pace is known.
        Out << "], \"p_pass_today\": " << Fixed(now.fPass, 4) << ", \"p_pass_today_low\": " << Fixed(now.fLow, 4)
            << ", \"p_pass_today_high\": " << Fixed(now.fHigh, 4) << ", \"p_pass_exam\": " << Fixed(forecast.fExam, 4)
            << ", \"p_pass_exam_low\": " << Fixed(forecast.fLow, 4)
            << ", \"p_pass_exam_high\": " << Fixed(forecast.fHigh, 4) << ", \"target\": " << Fixed(Options.fTarget, 4)
            << ", \"per_day_for_target\": " << (target ? std::to_string(*target) : std::string("null"))
            << ", \"target_reachable\": " << (target ? "true" : "false") << ", \"minutes_per_day_for_target\": "
            << (target && seconds ? std::to_string(static_cast<int>(std::ceil(*target * *seconds / 60)))
                                  : std::string("null"))
            << ", \"answered_today\": " << nDone << ", \"backtest\": {\"answers\": " << plan.Backtest().nAnswers
            << ", \"foretold\": " << Fixed(plan.Backtest().fPredicted, 4)
            << ", \"given\": " << Fixed(plan.Backtest().fActual, 4)
            << ", \"scale\": " << Fixed(plan.Backtest().fScale, 3)
            << "}, \"learning\": {\"slowness\": " << Fixed(plan.Learning().fSlowness, 4)
            << ", \"decay\": " << Fixed(plan.Learning().fDecay, 4)
            << ", \"carry\": " << Fixed(plan.Learning().fCarry, 2)
            << ", \"figure_carry\": " << Fixed(plan.Learning().fFigureCarry, 2)
            << ", \"growth\": " << Fixed(plan.Learning().fGrowth, 3) << "}}\n";
        return;
    }
    Out << "exam " << TStudyCsv::IsoTime(Options.nExamMs) << ", " << forecast.nDays
        << " study days left (today included)\n"
        << "chance of passing today: " << Fixed(now.fPass, 2) << " (" << Fixed(now.fLow, 2) << " to "
        << Fixed(now.fHigh, 2) << ")\n"
        << "chance of passing on the exam day at " << nPerDay << " answers a day: " << Fixed(forecast.fExam, 2) << " ("
        << Fixed(forecast.fLow, 2) << " to " << Fixed(forecast.fHigh, 2) << ")\n";
    if (target)
    {
        Out << "answers a day for a chance of " << Fixed(Options.fTarget, 2) << ": " << *target;
        if (seconds)
            Out << " (about " << static_cast<int>(std::ceil(*target * *seconds / 60)) << " minutes)";
        Out << "\n";
    }
    else
        Out << "a chance of " << Fixed(Options.fTarget, 2) << " cannot be reached in the " << forecast.nDays
            << " days left, even at " << TStudyPlan::MAXPERDAY << " answers a day\n";
    Out << "answered today: " << nDone << "\ntoday's statements (" << today.size() << "):";
    // A new line starts at k = 0, 15, 30 and so on, which puts 15 numbers on a line.
    for (std::size_t k = 0; k < today.size(); ++k)
        Out << (k % 15 ? " " : "\n  ") << numbers[static_cast<std::size_t>(today[k])];
    Out << "\n";
}

} // namespace TPlanCommand
