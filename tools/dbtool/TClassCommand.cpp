// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TClassCommand.h"

#include "TProgressCommand.h"

#include "import/JsonText.h"
#include "platform/core/PathText.h"
#include "study/TClassReport.h"
#include "study/TStudyCsv.h"

#include <cstdio>

namespace TClassCommand
{

namespace
{

using TProgressCommand::Fixed;

// Prints the report on a class as one JSON object or as a table for reading. Run reads the bank,
// lets MakeClassReport work out the rows for the members that ClassMembers lists, and hands the
// finished report to one of the two writers, which only format it. Both turn topic indices into
// names through Names, quoted for JSON and plain for the table.
std::string Names(const TClassReport& Report, const std::vector<int>& Groups, const char* szSeparator, bool bJson)
{
    std::string text;
    for (std::size_t i = 0; i < Groups.size(); ++i)
    {
        const std::string& name = Report.Topics[static_cast<std::size_t>(Groups[i])];
        text += (i ? szSeparator : "") + (bJson ? JsonQuoteUtf8(name) : name);
    }
    return text;
}

// Gives each profile the same keys, with null where a value is absent, also when its history could
// not be read; the table cuts such a row short instead.
void WriteJson(const TClassReport& Report, const std::string& BankName, std::ostream& Out)
{
    Out << "{\"bank\": " << JsonQuoteUtf8(BankName) << ", \"at\": \"" << TStudyCsv::IsoTime(Report.nAtMs)
        << "\", \"profiles\": [";
    for (std::size_t r = 0; r < Report.Rows.size(); ++r)
    {
        const TStudentRow& row = Report.Rows[r];
        // Takes a pointer to a member so that one lambda serves fPass, fLow and fHigh; without a
        // Pass each of them prints as null.
        auto chance = [&](double TPassChance::*Field)
        { return row.Pass ? Fixed((*row.Pass).*Field, 4) : std::string("null"); };
        Out << (r ? ", " : "") << "{\"name\": " << JsonQuoteUtf8(row.Name)
            << ", \"used\": " << (row.bUsed ? "true" : "false")
            << ", \"error\": " << (row.Fault.empty() ? std::string("null") : JsonQuoteUtf8(row.Fault))
            << ", \"answers\": " << row.nAnswers << ", \"exams\": " << row.nExams << ", \"passed\": " << row.nPassed
            << ", \"last_exam\": ";
        if (row.LastExam)
            Out << "{\"when\": \"" << TStudyCsv::IsoTime(row.LastExam->nWhenMs)
                << "\", \"errors\": " << row.LastExam->nErrors
                << ", \"passed\": " << (row.LastExam->bPassed ? "true" : "false") << "}";
        else
            Out << "null";
        Out << ", \"p_pass\": " << chance(&TPassChance::fPass) << ", \"p_pass_low\": " << chance(&TPassChance::fLow)
            << ", \"p_pass_high\": " << chance(&TPassChance::fHigh) << ", \"weakest\": ["
            << Names(Report, row.Weakest, ", ", true) << "]}";
    }
    Out << "], \"weakest\": [" << Names(Report, Report.Weakest, ", ", true) << "]}\n";
}

void WriteTable(const TClassReport& Report, const std::string& BankName, std::ostream& Out)
{
    Out << "class on " << BankName << ": " << Report.Rows.size() << (Report.Rows.size() == 1 ? " profile" : " profiles")
        << "\n\n";
    if (Report.Rows.empty())
    {
        Out << "no profile on this computer has a study history yet\n";
        return;
    }
    // 7 is the length of the heading "profile", so the column is never narrower than its title.
    std::size_t nWidth = 7;
    for (const TStudentRow& row : Report.Rows)
        nWidth = std::max(nWidth, row.Name.size());
    // Text that is already wide enough is returned whole, not cut; the test also keeps the
    // unsigned subtraction from wrapping round.
    const auto pad = [](std::string Text, std::size_t nTo)
    { return Text.size() < nTo ? Text + std::string(nTo - Text.size(), ' ') : Text; };
    Out << pad("profile", nWidth) << "  answers  exams  passed  last exam          p_pass (range)      weakest\n";
    for (const TStudentRow& row : Report.Rows)
    {
        Out << pad(row.Name, nWidth) << "  ";
        // A fault is asked for before bUsed, so an unreadable history is not shown as one never
        // used.
        if (!row.Fault.empty())
        {
            Out << "cannot be read: " << row.Fault << "\n";
            continue;
        }
        if (!row.bUsed)
        {
            Out << "never used: no answers yet\n";
            continue;
        }
        // The widths 7, 5 and 6 are those of the headings answers, exams and passed. Even the
        // longest values, 20 and twice 11 characters, come to 48 with the gaps and fit the buffer.
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%7lld  %5d  %6d  ", static_cast<long long>(row.nAnswers), row.nExams,
                      row.nPassed);
        Out << numbers;
        // The first ten characters of the ISO time are the date.
        const std::string last = row.LastExam ? TStudyCsv::IsoTime(row.LastExam->nWhenMs).substr(0, 10) + ", " +
                                                    std::to_string(row.LastExam->nErrors) + " err."
                                              : std::string("-");
        Out << pad(last, 17) << "  ";
        const std::string pass = row.Pass ? Fixed(row.Pass->fPass, 2) + " (" + Fixed(row.Pass->fLow, 2) + "-" +
                                                Fixed(row.Pass->fHigh, 2) + ")"
                                          : std::string("too few answers");
        Out << pad(pass, 18) << "  "
            << (row.Weakest.empty() ? std::string("-") : Names(Report, row.Weakest, "; ", false)) << "\n";
    }
    Out << "\nweakest topics of the class: "
        << (Report.Weakest.empty() ? std::string("none answered yet") : Names(Report, Report.Weakest, "; ", false))
        << "\n";
}

} // namespace

void Run(const std::filesystem::path& Bank, const std::filesystem::path& MainHistory, const std::string& MainName,
         int64_t nAtMs, bool bJson, std::ostream& Out)
{
    const TReadyBank bank = TReadyBank::Read(Bank);
    // The report is complete before the first character goes to Out, so a bank that cannot be read
    // leaves no partial output.
    const TClassReport report = MakeClassReport(bank, ClassMembers(MainHistory, MainName), nAtMs);
    const std::string name = PathText(Bank.filename());
    if (bJson)
        WriteJson(report, name, Out);
    else
        WriteTable(report, name, Out);
}

} // namespace TClassCommand
