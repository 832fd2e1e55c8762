// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBenchRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

namespace
{

// Shows the runs as the library does and keeps each benchmark's real and CPU time per iteration,
// in milliseconds: the median when repetitions are asked for, else the mean of the runs.
class TTimeCollector : public benchmark::ConsoleReporter
{
public:
    // The defaults double as the marker for a missing result: Times returns a default TTimes when
    // it finds no runs under a name, and Run tests fReal < 0 to tell that from a measured time,
    // which may be 0.
    struct TTimes
    {
        double fReal = -1; // negative: the benchmark did not run
        double fCpu = -1;
    };

    TTimeCollector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        // The base class prints the usual table, so the runs are still shown although this
        // override also collects them.
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& run : Runs)
        {
            // The key is built from the function name and arguments alone, as in
            // "Build/PeakMemory/10000". The library's full run name would also carry suffixes such
            // as "/real_time", and a target's name would then find nothing.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            // A failed run has no usable times, so it stays out of the figures and only turns the
            // exit code to 1.
            if (run.error_occurred)
            {
                m_bError = true;
                continue;
            }
            // The multiplier is the number of units in a second: 1e3 for milliseconds gives a
            // scale of 1, 1e9 for nanoseconds gives 1e-6.
            const double fScale = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const TTimes times{run.GetAdjustedRealTime() * fScale, run.GetAdjustedCPUTime() * fScale};
            if (run.run_type == Run::RT_Aggregate)
            {
                // The other aggregates (mean, deviation) are dropped; adding them to the sums
                // would distort the mean.
                if (run.aggregate_name == "median")
                    m_Median[name] = times;
            }
            else
            {
                // The sum must start from zero, because the -1 defaults of TTimes would be added
                // into it.
                TTimes& sum = m_Sum.try_emplace(name, TTimes{0, 0}).first->second;
                sum.fReal += times.fReal;
                sum.fCpu += times.fCpu;
                m_Count[name] += 1;
            }
        }
    }

    bool HadError() const { return m_bError; }

    /// Milliseconds per iteration.
    TTimes Times(const std::string& Name) const
    {
        // With repetitions the single runs may be in m_Sum as well, so the median has to be looked
        // up first.
        if (auto it = m_Median.find(Name); it != m_Median.end())
            return it->second;
        if (auto it = m_Sum.find(Name); it != m_Sum.end())
            return {it->second.fReal / m_Count.at(Name), it->second.fCpu / m_Count.at(Name)};
        return {};
    }

private:
    std::map<std::string, TTimes> m_Median;
    std::map<std::string, TTimes> m_Sum;
    std::map<std::string, int> m_Count;
    bool m_bError = false;
};

} // namespace

void TBenchRun::UseVirtualDevices()
{
    // The last argument, 0, keeps a value that is already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

TBenchRun::TBenchRun(int& argc, char** argv)
{
    // Kept arguments move down over the removed flag: {prog, --smoke, x} becomes {prog, x} with
    // argc 2. This comes before Initialize, since the library does not know --smoke and would
    // report it as unrecognized.
    int nKept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strcmp(argv[i], "--smoke") == 0)
            m_bSmoke = true;
        else
            argv[nKept++] = argv[i];
    }
    argc = nKept;
    benchmark::Initialize(&argc, argv);
    m_bBadArguments = benchmark::ReportUnrecognizedArguments(argc, argv);
}

void TBenchRun::AddRatioTarget(const std::string& Subject, const std::string& Baseline, double fMaxRatio)
{
    m_Targets.push_back({Subject, Baseline, fMaxRatio, 0});
}

void TBenchRun::AddTimeTarget(const std::string& Subject, const std::string& Baseline, double fMaxMs)
{
    m_Targets.push_back({Subject, Baseline, 0, fMaxMs});
}

int TBenchRun::Run()
{
    if (m_bBadArguments)
        return 1;
    TTimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nTargets%s\n", m_bSmoke ? " (smoke run: small banks, the figures are no measurement)" : "");
    for (const TTarget& t : m_Targets)
    {
        const auto subject = collector.Times(t.Subject);
        const auto baseline = collector.Times(t.Baseline);
        // A command-line filter can leave a subject out; it then gets no verdict.
        if (subject.fReal < 0)
        {
            std::printf("  %-32s not run\n", t.Subject.c_str());
            continue;
        }
        std::printf("  %-32s %10.3f ms  vs %-32s ", t.Subject.c_str(), subject.fReal, t.Baseline.c_str());
        if (baseline.fReal < 0)
            std::printf("   not run                     ");
        else
            std::printf("%10.3f ms  = %6.2fx (CPU %6.2fx)  ", baseline.fReal,
                        baseline.fReal > 0 ? subject.fReal / baseline.fReal : 0.0,
                        baseline.fCpu > 0 ? subject.fCpu / baseline.fCpu : 0.0);
        // The verdict goes by real time, what the candidate waits for.
        if (t.fMaxMs > 0)
            std::printf("target < %.0f ms: %s\n", t.fMaxMs, subject.fReal < t.fMaxMs ? "met" : "MISSED");
        else if (baseline.fReal < 0)
            std::printf("target <= %.1fx: no baseline\n", t.fMaxRatio);
        else
            std::printf("target <= %.1fx: %s\n", t.fMaxRatio,
                        subject.fReal <= t.fMaxRatio * baseline.fReal ? "met" : "MISSED");
    }
    std::fflush(stdout);
    return collector.HadError() ? 1 : 0;
}
