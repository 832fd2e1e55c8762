// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TProgressCommand.h"

#include "import/JsonText.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "study/TReadiness.h"
#include "study/TStudyCsv.h"
#include "study/TStudyHistory.h"

#include <cstdio>
#include <future>
#include <memory>

namespace TProgressCommand
{

// Reports how ready a candidate is on a bank, as a table or as one JSON object. Run reads the bank
// while a second thread opens the history, joins the two in MakeProgressReport and passes the
// finished report to one of the two writers, which only format it. Figures go through one rounding
// function, which is visible outside so that other code can write them the same way; its text is
// cut at 31 characters.
std::string Fixed(double f, int nDecimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", nDecimals, f);
    return text;
}

namespace
{

void WriteJson(const TProgressReport& Report, std::ostream& Out)
{
    // Takes the field to print as a pointer to member, so the test for a missing estimate stands
    // in one place: without Report.Pass all three chances become null.
    auto chance = [&](double TPassChance::*Field)
    { return Report.Pass ? Fixed((*Report.Pass).*Field, 4) : std::string("null"); };
    Out << "{\"answers\": " << Report.nAnswers << ", \"statements\": " << Report.nStatements
        << ", \"seen\": " << Report.nSeen << ", \"mastered\": " << Report.nMastered << ", \"weak\": " << Report.nWeak
        << ", \"due\": " << Report.nDue << ", \"overdue\": " << Report.nOverdue
        << ", \"p_pass\": " << chance(&TPassChance::fPass) << ", \"p_pass_low\": " << chance(&TPassChance::fLow)
        << ", \"p_pass_high\": " << chance(&TPassChance::fHigh)
        << ", \"expected_errors\": " << Fixed(Report.fExpectedErrors, 3) << ", \"topics\": [";
    for (std::size_t g = 0; g < Report.Topics.size(); ++g)
    {
        const TTopicProgress& topic = Report.Topics[g];
        Out << (g ? ", " : "") << "{\"name\": " << JsonQuoteUtf8(topic.Name)
            << ", \"statements\": " << topic.nStatements << ", \"seen\": " << topic.nSeen
            << ", \"mastered\": " << topic.nMastered << ", \"weak\": " << topic.nWeak << ", \"due\": " << topic.nDue
            << ", \"overdue\": " << topic.nOverdue << ", \"p_correct\": " << Fixed(topic.fChance, 4) << "}";
    }
    Out << "], \"exams\": [";
    for (std::size_t e = 0; e < Report.Exams.size(); ++e)
    {
        const TExamOutcome& exam = Report.Exams[e];
        Out << (e ? ", " : "") << "{\"when\": \"" << TStudyCsv::IsoTime(exam.nWhenMs)
            << "\", \"errors\": " << exam.nErrors << ", \"passed\": " << (exam.bPassed ? "true" : "false") << "}";
    }
    Out << "], \"backtest\": [";
    for (std::size_t k = 0; k < Report.Backtest.Forecasts.size(); ++k)
    {
        const TBacktest::TForecast& forecast = Report.Backtest.Forecasts[k];
        // The start is written as the raw number of milliseconds, unlike the exams above, whose
        // time goes through IsoTime.
        Out << (k ? ", " : "") << "{\"started\": " << forecast.nStartMs << ", \"p_pass\": " << Fixed(forecast.fPass, 4)
            << ", \"passed\": " << (forecast.bPassed ? "true" : "false") << "}";
    }
    Out << "]}\n";
}

void WriteTable(const TProgressReport& Report, std::ostream& Out)
{
    Out << "answers " << Report.nAnswers << ", statements " << Report.nStatements << ", seen " << Report.nSeen
        << ", mastered " << Report.nMastered << ", weak " << Report.nWeak << ", due today " << Report.nDue
        << ", overdue " << Report.nOverdue << ", days studied " << Report.nDaysStudied << "\n";
    if (Report.Pass)
        Out << "chance of passing today's exam: " << Fixed(Report.Pass->fPass, 2) << " (" << Fixed(Report.Pass->fLow, 2)
            << " to " << Fixed(Report.Pass->fHigh, 2) << ")";
    else
        Out << "chance of passing today's exam: answer at least " << TProgressReport::MINANSWERS
            << " questions for an estimate";
    // Outside the branch above, so the expected errors are shown even when there are too few
    // answers for a chance.
    Out << "; expected errors " << Fixed(Report.fExpectedErrors, 1) << "\n\n";
    Out << "statements   seen  mastered  weak   due  p_correct  in exam  errors  topic\n";
    for (const TTopicProgress& topic : Report.Topics)
    {
        // The widths add up to 69 characters and line up with the heading. The topic's name is
        // streamed after the buffer, so its length is not limited by it.
        char line[128];
        std::snprintf(line, sizeof line, "%10d %6d %9d %5d %5d %10.2f %8d %7.2f  ", topic.nStatements, topic.nSeen,
                      topic.nMastered, topic.nWeak, topic.nDue, topic.fChance, topic.nSeats, topic.fExpectedErrors);
        Out << line << topic.Name << "\n";
    }
    if (!Report.Exams.empty())
    {
        Out << "\ntoday's exams: " << Report.Exams.size() << ", the last with " << Report.Exams.back().nErrors
            << " errors (" << (Report.Exams.back().bPassed ? "passed" : "not passed") << ")\n";
    }
}

} // namespace

void Run(const std::filesystem::path& Bank, const std::filesystem::path& Studio, const std::string* pProfile,
         int64_t nAtMs, bool bJson, std::ostream& Out)
{
    // The history is opened (and checked for damage, which reads all of it) while the bank is
    // read: the two take about as long. A fault in the bank is still the one told first.
    std::error_code error;
    const bool bExists = std::filesystem::exists(Studio, error);
    // Declared before the bank: if reading the bank throws, the destructor of a future from
    // std::async waits for the thread, which still uses Studio by reference. A fault in the
    // history stays in the future until get().
    std::future<std::unique_ptr<TStudyHistory>> opening;
    if (bExists)
        opening = std::async(std::launch::async,
                             [&Studio] { return std::make_unique<TStudyHistory>(Studio, TStudyAccess::Read); });
    const TReadyBank bank = TReadyBank::Read(Bank);
    if (!bExists && !pProfile)
        throw Exception(PathText(Studio) + ": la storia dei progressi non esiste");
    // get() is called only when a thread was started, and once. The history it returns lives until
    // the end of this statement, so its digest can be used throughout the call.
    const TProgressReport report = bExists ? MakeProgressReport(bank, opening.get()->Digest(), nAtMs)
                                           : MakeProgressReport(bank, TStudyDigest(), nAtMs);
    if (bJson)
        return WriteJson(report, Out);
    // Covers a history that does not exist and one without answers on this bank. The JSON branch
    // has returned by now, so this line never spoils its output.
    if (pProfile && report.nAnswers == 0)
        Out << "profile '" << *pProfile << "': no answers on this bank yet\n";
    WriteTable(report, Out);
}

} // namespace TProgressCommand
