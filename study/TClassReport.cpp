// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TClassReport.h"

#include "TProfiles.h"
#include "TStudyHistory.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <numeric>

namespace
{

// The groups of Chances ranked from the lowest, ties in bank order, only those with a chance.
std::vector<int> Lowest(const std::vector<std::optional<double>>& Chances, std::size_t nMost)
{
    std::vector<int> groups;
    for (std::size_t g = 0; g < Chances.size(); ++g)
        if (Chances[g])
            groups.push_back(static_cast<int>(g));
    // Only groups with a value were collected, so the dereference always finds one. Chances of
    // 0.6, none, 0.2 and 0.6 with nMost 2 give groups 2 and 0.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](int a, int b)
                     { return *Chances[static_cast<std::size_t>(a)] < *Chances[static_cast<std::size_t>(b)]; });
    if (groups.size() > nMost)
        groups.resize(nMost);
    return groups;
}

} // namespace

std::vector<TClassMember> ClassMembers(const std::filesystem::path& MainHistory, const std::string& MainName)
{
    std::vector<TClassMember> members;
    std::error_code error;
    // With an error code, exists returns false instead of throwing, so a main history that cannot
    // be checked is left out like a missing one.
    if (std::filesystem::exists(MainHistory, error))
        members.push_back({MainName, MainHistory});
    const TProfiles profiles(MainHistory.parent_path());
    for (const std::string& name : profiles.Names())
        members.push_back({name, profiles.HistoryOf(name)});
    return members;
}

// Builds one row per member and, in the same pass, adds each readable history's chances to
// per-group totals. The class means are taken from those totals only after the last member.
TClassReport MakeClassReport(const TReadyBank& Bank, const std::vector<TClassMember>& Members, int64_t nAtMs)
{
    TClassReport report;
    report.nAtMs = nAtMs;
    std::vector<double> sums;
    std::vector<int> counts;
    for (const TClassMember& member : Members)
    {
        TStudentRow row;
        row.Name = member.Name;
        std::error_code error;
        // A row that leaves here keeps bUsed false and an empty Fault, which tells a profile never
        // used from one that failed to read.
        if (!std::filesystem::exists(member.History, error))
        {
            report.Rows.push_back(std::move(row));
            continue;
        }
        // Set before the read, so a history that exists but fails still counts as used.
        row.bUsed = true;
        TProgressReport progress;
        try
        {
            TStudyHistory history(member.History, TStudyAccess::Read);
            progress = MakeProgressReport(Bank, history.Digest(), nAtMs);
        }
        catch (const Exception& e)
        {
            // Skipping to the next member here keeps a failed history out of the sums and counts.
            row.Fault = e.Message();
            report.Rows.push_back(std::move(row));
            continue;
        }
        if (report.Topics.empty())
            for (const TTopicProgress& topic : progress.Topics)
                report.Topics.push_back(topic.Name);
        // The first readable history creates these at zero; later calls with the same number of
        // topics leave the running totals untouched.
        sums.resize(progress.Topics.size());
        counts.resize(progress.Topics.size());
        row.nAnswers = progress.nAnswers;
        row.nExams = static_cast<int>(progress.Exams.size());
        row.nPassed = static_cast<int>(std::count_if(progress.Exams.begin(), progress.Exams.end(),
                                                     [](const TExamOutcome& e) { return e.bPassed; }));
        if (!progress.Exams.empty())
            row.LastExam = progress.Exams.back();
        row.Pass = progress.Pass;
        std::vector<std::optional<double>> chances(progress.Topics.size());
        for (std::size_t g = 0; g < progress.Topics.size(); ++g)
            if (progress.Topics[g].nSeen > 0)
            {
                chances[g] = progress.Topics[g].fChance;
                sums[g] += progress.Topics[g].fChance;
                ++counts[g];
            }
        row.Weakest = Lowest(chances, TClassReport::WEAKEST);
        report.Rows.push_back(std::move(row));
    }
    // In this case no totals were gathered either, so the class's Weakest stays empty although the
    // topics are named.
    if (report.Topics.empty())
    {
        // No history could be read: the names still come from the bank.
        report.Topics = Bank.Topics;
        if (Bank.GroupCount() > static_cast<int>(Bank.Topics.size()))
            report.Topics.push_back("Senza argomento");
    }
    std::vector<std::optional<double>> means(sums.size());
    // Divides by the candidates who answered on the topic, not by the class size: 0.4 and 0.8 from
    // two of three candidates give 0.6. A topic nobody answered keeps no mean, which also avoids
    // dividing by zero.
    for (std::size_t g = 0; g < sums.size(); ++g)
        if (counts[g] > 0)
            means[g] = sums[g] / counts[g];
    report.Weakest = Lowest(means, TClassReport::WEAKEST);
    return report;
}
