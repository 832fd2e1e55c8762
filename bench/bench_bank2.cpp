// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a bank of the second format the size of the official list (7,100 statements, 25 chapters,
// 411 figures of 400 x 300 shared by 4,000 statements) against reading the same file into memory.
// BRIVO_BENCH_BANK names another bank to load instead (one imported from bench/make-synthetic-list,
// say). The memory the program holds with such a bank open is bench/memory-with-bank's.

#include "TBenchRun.h"
#include "TQuizTextGenerator.h"
#include "TTempFile.h"
#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "support/JpegWriter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

int g_nStatements = 7100;
int g_nFigures = 411;
int g_nWithFigure = 4000;

std::u16string Utf16(const std::string& Text)
{
    // The generator's texts are Latin-1 Italian in UTF-8: two-byte sequences only.
    std::u16string out;
    for (std::size_t i = 0; i < Text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(Text[i]);
        if (c >= 0xC0 && i + 1 < Text.size())
            out += static_cast<char16_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(Text[++i]) & 0x3F));
        else
            out += static_cast<char16_t>(c);
    }
    return out;
}

// A drawn figure: a ring and a bar placed by its number, on white.
std::string Figure(int nSeed)
{
    constexpr int W = 400, H = 300;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(W) * H * 3, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const int dx = x - W / 2, dy = y - H / 2, d2 = dx * dx + dy * dy;
            uint8_t* p = &rgb[(static_cast<std::size_t>(y) * W + x) * 3];
            if (d2 < 130 * 130 && d2 > 105 * 105)
                p[0] = 200, p[1] = static_cast<uint8_t>(20 + nSeed % 90), p[2] = 30;
            else if (std::abs(x - 140 - nSeed % 120) < 8 && std::abs(dy) < 60)
                p[0] = p[1] = p[2] = 20;
        }
    const std::vector<uint8_t> jpeg = EncodeJpeg(rgb, W, H, 3, 85);
    return std::string(jpeg.begin(), jpeg.end());
}

struct TFixture
{
    TTempFile File{".db"};
    std::filesystem::path Path;
    std::size_t nBytes = 0;

    TFixture()
    {
        if (const char* szBank = std::getenv("BRIVO_BENCH_BANK"))
            Path = szBank;
        else
        {
            TBankFile2::TContent content;
            for (const std::string& topic : TQuizTextGenerator::Topics())
                content.Chapters.push_back({Utf16(topic), {}});
            while (content.Chapters.size() < 25)
                content.Chapters.push_back({u"Capitolo " + Utf16(std::to_string(content.Chapters.size() + 1)), {}});
            for (int f = 0; f < g_nFigures; ++f)
                content.Figures.push_back({Figure(f), 400, 300});
            TQuizTextGenerator generator;
            const std::vector<TBenchRecord> records = generator.MakeBank(g_nStatements);
            for (int i = 0; i < g_nStatements; ++i)
            {
                TBankFile2::TContent::TStatement s;
                s.nId = i + 1;
                s.nTopicId = i % 25 + 1;
                s.Question = Utf16(records[static_cast<std::size_t>(i)].Question);
                s.Answers[0] = u"Vero";
                s.Answers[1] = u"Falso";
                s.bCorrect = {static_cast<uint8_t>(i % 2), static_cast<uint8_t>(1 - i % 2), 0, 0, 0};
                s.nFigure = i < g_nWithFigure ? i * g_nFigures / g_nWithFigure : -1;
                s.Identity[0] = static_cast<uint8_t>(i + 1);
                s.Identity[1] = static_cast<uint8_t>((i + 1) >> 8);
                content.Statements.push_back(std::move(s));
            }
            TBankFile2::Write(File.Path(), content);
            Path = File.Path();
        }
        nBytes = static_cast<std::size_t>(std::filesystem::file_size(Path));
    }
};

const TFixture& Fixture()
{
    static const TFixture fixture;
    return fixture;
}

void ReadFile(benchmark::State& state)
{
    try
    {
        const TFixture& f = Fixture();
        for (auto _ : state)
        {
            auto buffer = std::make_unique_for_overwrite<char[]>(f.nBytes);
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(f.Path.c_str(), "rb"), std::fclose);
            if (!file || std::fread(buffer.get(), 1, f.nBytes, file.get()) != f.nBytes)
            {
                state.SkipWithError("cannot read the bank file");
                break;
            }
            benchmark::DoNotOptimize(buffer.get());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.nBytes));
        state.counters["file_MB"] = static_cast<double>(f.nBytes) / (1 << 20);
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void Load(benchmark::State& state)
{
    try
    {
        const TFixture& f = Fixture();
        auto pBank = std::make_unique<TDataBanker>();
        if (!pBank->Load(f.Path) || pBank->FileFormat() != 2 || pBank->GetRecordCount() == 0)
        {
            state.SkipWithError("the bank did not load as a bank of the second format");
            return;
        }
        for (auto _ : state)
        {
            const bool bLoaded = pBank->Load(f.Path);
            benchmark::DoNotOptimize(bLoaded);
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.nBytes));
        state.counters["file_MB"] = static_cast<double>(f.nBytes) / (1 << 20);
        state.counters["statements"] = pBank->GetRecordCount();
        state.counters["figures"] = pBank->GetFigureCount();
        state.counters["chapters"] = static_cast<double>(pBank->TopicNames().size());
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
    g_nStatements = run.Size(g_nStatements, 300);
    g_nFigures = run.Size(g_nFigures, 20);
    g_nWithFigure = run.Size(g_nWithFigure, 150);
    run.Add("Bank2/ReadFile", benchmark::kMillisecond, ReadFile);
    run.Add("Bank2/Load", benchmark::kMillisecond, Load);
    // The file is small and read in one piece; what a load costs beyond is indexing the texts for the
    // keyword search. Measured against the read, and held to what a person does not wait for.
    run.AddTimeTarget("Bank2/Load", "Bank2/ReadFile", 50);
    return run.Run();
}
