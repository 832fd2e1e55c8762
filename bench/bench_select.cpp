// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a whole bank in random order, for banks of 10,000 and 100,000 records, against
// shuffling a list of the same positions with the standard library.

#include "TBankFileWriter.h"
#include "TBenchRun.h"
#include "TTempFile.h"
#include "bank/TDataBanker.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>

namespace
{

int g_nSmall = 10000;
int g_nLarge = 100000;

// Only the record count matters here, so the records are all zero bytes, written as a hole of
// the file system: 100,000 records are a 2.87 GB file that takes no disk. The bank still reads
// every byte through Load, and holds the records in memory as it would a real bank.
// One bank is kept at a time, so memory never holds both sizes.
const TDataBanker& BankOf(int nRecords)
{
    static int s_nRecords = -1;
    static std::unique_ptr<TDataBanker> s_Bank;
    if (s_nRecords != nRecords)
    {
        s_Bank.reset();
        s_nRecords = -1;
        auto bank = std::make_unique<TDataBanker>();
        TTempFile file(".db");
        TBankFileWriter::WriteBlank(file.Path(), nRecords);
        if (!bank->Load(file.Path()) || bank->GetRecordCount() != nRecords)
            throw std::runtime_error("the bank did not load the blank file");
        s_Bank = std::move(bank);
        s_nRecords = nRecords;
    }
    return *s_Bank;
}

// Every position once: the draw of a whole bank is a permutation.
bool IsPermutation(const TVecInt& Positions, int nRecords)
{
    if (static_cast<int>(Positions.size()) != nRecords)
        return false;
    std::vector<bool> seen(nRecords, false);
    for (int n : Positions)
    {
        if (n < 0 || n >= nRecords || seen[n])
            return false;
        seen[n] = true;
    }
    return true;
}

void SelectRandom(benchmark::State& state)
{
    try
    {
        const int nRecords = static_cast<int>(state.range(0));
        const TDataBanker& bank = BankOf(nRecords);
        TVecInt check;
        bank.SelectRandom(check, nRecords);
        if (!IsPermutation(check, nRecords))
        {
            state.SkipWithError("SelectRandom did not draw every record once");
            return;
        }
        for (auto _ : state)
        {
            TVecInt out;
            bank.SelectRandom(out, nRecords);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * nRecords);
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void Shuffle(benchmark::State& state)
{
    const int nRecords = static_cast<int>(state.range(0));
    std::mt19937 generator(1);
    for (auto _ : state)
    {
        TVecInt out(nRecords);
        std::iota(out.begin(), out.end(), 0);
        std::shuffle(out.begin(), out.end(), generator);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nRecords);
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run(argc, argv);
    g_nSmall = run.Size(g_nSmall, 100);
    g_nLarge = run.Size(g_nLarge, 1000);
    run.Add("SelectRandom/Shuffle", benchmark::kMillisecond, Shuffle)->Arg(g_nSmall)->Arg(g_nLarge);
    run.Add("SelectRandom/Bank", benchmark::kMillisecond, SelectRandom)->Arg(g_nSmall)->Arg(g_nLarge);
    // Appended rather than concatenated: GCC 12 at -O3 warns falsely (-Wrestrict) on "/" + std::string.
    const std::string large = std::to_string(g_nLarge);
    std::string subject = "SelectRandom/Bank/", baseline = "SelectRandom/Shuffle/";
    subject.append(large);
    baseline.append(large);
    run.AddTimeTarget(subject, baseline, 100.0);
    return run.Run();
}
