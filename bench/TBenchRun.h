// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

/// One benchmark program's run, the whole of its main but the benchmarks themselves: its own flag
/// (--smoke), the library's flags, the registration, and the targets that it checks against the
/// figures measured in the same run.
class TBenchRun
{
public:
    /// Takes --smoke out of the command line, then hands the rest to the library.
    TBenchRun(int& argc, char** argv);

    /// For a program that shows windows, before its QApplication: Qt's offscreen platform and SDL's
    /// dummy audio driver (which takes samples at a real device's pace), unless the environment
    /// names others.
    static void UseVirtualDevices();

    /// True for a quick check that the programs work (small banks): its figures are no measurement.
    bool IsSmoke() const { return m_bSmoke; }
    /// The size of the data for this run: nFull for a measurement, nSmoke for the quick check.
    int Size(int nFull, int nSmoke) const { return m_bSmoke ? nSmoke : nFull; }

    /// Registers Function(state, Args...) as Name, timed by the wall clock and shown in Unit.
    template <class TFunction, class... TArgs>
    benchmark::internal::Benchmark* Add(const std::string& Name, benchmark::TimeUnit Unit, TFunction&& Function,
                                        TArgs&&... Args)
    {
        return benchmark::RegisterBenchmark(Name.c_str(), std::forward<TFunction>(Function),
                                            std::forward<TArgs>(Args)...)
            ->Unit(Unit)
            ->UseRealTime();
    }

    /// Subject's time must stay within fMaxRatio times Baseline's. Names as registered, with "/arg" if any.
    void AddRatioTarget(const std::string& Subject, const std::string& Baseline, double fMaxRatio);
    /// Subject's time must stay under fMaxMs milliseconds; Baseline's is shown beside it.
    void AddTimeTarget(const std::string& Subject, const std::string& Baseline, double fMaxMs);

    /// Runs the benchmarks and prints each target's verdict. Returns 0, or 1 when a benchmark
    /// reported an error or the command line was wrong; a missed target is printed, not failed.
    int Run();

private:
    struct TTarget
    {
        std::string Subject;
        std::string Baseline;
        double fMaxRatio = 0; // 0: no ratio target
        double fMaxMs = 0;    // 0: no time target
    };

    bool m_bSmoke = false;
    bool m_bBadArguments = false;
    std::vector<TTarget> m_Targets;
};
