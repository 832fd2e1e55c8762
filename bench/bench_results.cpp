// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Scoring the largest quiz the program composes (a million items) with every item wrong: each wrong
// question enters the error list once, in quiz order, as ComputeResults adds them. Against appending
// the same numbers to a plain list, the least that keeping them in order can cost.

#include "TBenchRun.h"
#include "bank/TQuizRules.h"

#include <numeric>
#include <random>
#include <string>

namespace
{

int g_nItems = 1'000'000;

// The numbers of a million different questions, shuffled as a random quiz lists them.
const TVecInt& WrongNumbers()
{
    static const TVecInt numbers = []
    {
        TVecInt n(static_cast<size_t>(g_nItems));
        std::iota(n.begin(), n.end(), 1);
        std::shuffle(n.begin(), n.end(), std::mt19937(11));
        return n;
    }();
    return numbers;
}

void ErrorList(benchmark::State& state)
{
    const TVecInt& numbers = WrongNumbers();
    for (auto _ : state)
    {
        TErrorList list;
        list.Reserve(numbers.size());
        for (int nId : numbers)
            list.Add(nId);
        if (list.size() != numbers.size())
            state.SkipWithError("the error list does not hold each number once");
        benchmark::DoNotOptimize(list.Ids().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(numbers.size()));
}

void Append(benchmark::State& state)
{
    const TVecInt& numbers = WrongNumbers();
    for (auto _ : state)
    {
        TVecInt list;
        for (int nId : numbers)
            list.push_back(nId);
        benchmark::DoNotOptimize(list.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(numbers.size()));
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run(argc, argv);
    g_nItems = run.Size(g_nItems, 1000);
    run.Add("Results/Append", benchmark::kMillisecond, Append);
    run.Add("Results/ErrorList", benchmark::kMillisecond, ErrorList);
    // "A fraction of a second" for the largest quiz the program composes.
    run.AddTimeTarget("Results/ErrorList", "Results/Append", 250.0);
    return run.Run();
}
