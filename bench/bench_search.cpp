// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Keyword search without regard to case over 10,000 realistic records, against a plain
// case-insensitive scan of the same texts held as UTF-8 strings.

#include "TBankFileWriter.h"
#include "TBenchRun.h"
#include "TQuizTextGenerator.h"
#include "TTempFile.h"
#include "bank/TDataBanker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace
{

int g_nRecords = 10000;

struct TKeyword
{
    const char* Label;
    const char* Utf8; // as the candidate types it
};

// A frequent word, a word about one text in 300 holds (typed with a capital), one the bank
// never holds, and one with an accented letter.
constexpr TKeyword KEYWORDS[] = {
    {"common", "della"}, {"rare", "Ornitorinco"}, {"absent", "fiordaliso"}, {"accented", "città"}};

struct TPlainRecord
{
    std::string Question;
    std::string Answers[3];
};

struct TSearchFixture
{
    TDataBanker Bank;
    std::vector<TPlainRecord> Plain;
    // Every question, then every answer 1-3, in the code page and lower-cased, each followed by a NUL.
    std::string FoldedQuestions;
    std::string FoldedAnswers;

    TSearchFixture()
    {
        TQuizTextGenerator generator;
        const std::vector<TBenchRecord> records = generator.MakeBank(g_nRecords);
        TTempFile file(".db");
        {
            TBankFileWriter writer(file.Path(), g_nRecords, TQuizTextGenerator::Topics());
            for (const TBenchRecord& r : records)
                writer.Add(r);
            writer.Finish();
        }
        if (!Bank.Load(file.Path()) || Bank.GetRecordCount() != g_nRecords)
            throw std::runtime_error("the bank did not load the generated file");
        Plain.reserve(records.size());
        for (const TBenchRecord& r : records)
            Plain.push_back({r.Question, {r.Answers[0], r.Answers[1], r.Answers[2]}});
        for (const TDBRecord& r : Bank.GetRecords())
        {
            FoldedQuestions += AnsiLowerCase(Utf16ToAnsi(DBFieldText(r.wszQuestion))) + '\0';
            for (int k = 0; k < 3; ++k)
                FoldedAnswers += AnsiLowerCase(Utf16ToAnsi(DBFieldText(r.wszAnswer[k]))) + '\0';
        }
    }
};

const TSearchFixture& Fixture()
{
    static const TSearchFixture fixture;
    return fixture;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ContainsNoCase(std::string_view Text, std::string_view LowerKey)
{
    return std::search(Text.begin(), Text.end(), LowerKey.begin(), LowerKey.end(),
                       [](char a, char b) { return AsciiLower(a) == b; }) != Text.end();
}

// The straightforward way: questions first, then answers 1-3, each record once per pass.
void PlainFind(const std::vector<TPlainRecord>& Records, const std::string& Keyword, TVecInt& Out)
{
    std::string key = Keyword;
    std::transform(key.begin(), key.end(), key.begin(), AsciiLower);
    for (std::size_t i = 0; i < Records.size(); ++i)
        if (ContainsNoCase(Records[i].Question, key))
            Out.push_back(static_cast<int>(i));
    for (std::size_t i = 0; i < Records.size(); ++i)
        for (const std::string& answer : Records[i].Answers)
            if (ContainsNoCase(answer, key))
            {
                Out.push_back(static_cast<int>(i));
                break;
            }
}

void BankFind(const TDataBanker& Bank, const AnsiString& Keyword, TVecInt& Out)
{
    Bank.FindInQuestions(Keyword, Out, false);
    Bank.FindInAnswers(Keyword, Out, false);
}

// Every occurrence of Key in Text, by the C library's memmem.
std::size_t CountWithMemmem(const std::string& Text, const std::string& Key)
{
    std::size_t nHits = 0;
    const char* const pEnd = Text.data() + Text.size();
    for (const char* p = Text.data(); p < pEnd; ++p)
    {
        p = static_cast<const char*>(memmem(p, static_cast<std::size_t>(pEnd - p), Key.data(), Key.size()));
        if (p == nullptr)
            break;
        ++nHits;
    }
    return nHits;
}

// The floor for a scan of the folded texts: memmem over them, already lower-cased, keyword folded once.
void SearchMemmem(benchmark::State& state, const TKeyword& Keyword)
{
    try
    {
        const TSearchFixture& f = Fixture();
        const std::string key = AnsiLowerCase(Utf8ToAnsi(Keyword.Utf8));
        std::size_t nHits = 0;
        for (auto _ : state)
        {
            nHits = CountWithMemmem(f.FoldedQuestions, key) + CountWithMemmem(f.FoldedAnswers, key);
            benchmark::DoNotOptimize(nHits);
        }
        state.counters["hits"] = static_cast<double>(nHits);
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void SearchPlain(benchmark::State& state, const TKeyword& Keyword)
{
    try
    {
        const TSearchFixture& f = Fixture();
        const std::string keyword = Keyword.Utf8;
        TVecInt hits;
        for (auto _ : state)
        {
            hits.clear();
            PlainFind(f.Plain, keyword, hits);
            benchmark::DoNotOptimize(hits.data());
            benchmark::ClobberMemory();
        }
        state.counters["hits"] = static_cast<double>(hits.size());
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void SearchBank(benchmark::State& state, const TKeyword& Keyword)
{
    try
    {
        const TSearchFixture& f = Fixture();
        // The window hands the bank the keyword in the code page, converted once.
        const AnsiString keyword = Utf8ToAnsi(Keyword.Utf8);
        TVecInt hits, expected;
        // Both ways must find the same records, or the comparison means nothing.
        BankFind(f.Bank, keyword, hits);
        PlainFind(f.Plain, Keyword.Utf8, expected);
        if (hits != expected)
        {
            state.SkipWithError(("the bank found " + std::to_string(hits.size()) + " records, the plain scan " +
                                 std::to_string(expected.size()))
                                    .c_str());
            return;
        }
        for (auto _ : state)
        {
            hits.clear();
            BankFind(f.Bank, keyword, hits);
            benchmark::DoNotOptimize(hits.data());
            benchmark::ClobberMemory();
        }
        state.counters["hits"] = static_cast<double>(hits.size());
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run(argc, argv);
    g_nRecords = run.Size(g_nRecords, 200);
    for (const TKeyword& k : KEYWORDS)
    {
        const std::string plain = std::string("Search/Plain/") + k.Label;
        const std::string floor = std::string("Search/Memmem/") + k.Label;
        const std::string bank = std::string("Search/Bank/") + k.Label;
        run.Add(plain, benchmark::kMicrosecond, SearchPlain, k);
        run.Add(floor, benchmark::kMicrosecond, SearchMemmem, k);
        run.Add(bank, benchmark::kMicrosecond, SearchBank, k);
        run.AddRatioTarget(bank, plain, 2.0);
        run.AddRatioTarget(bank, floor, 1.3);
    }
    return run.Run();
}
