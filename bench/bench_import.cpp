// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a list the size of the official one (7,000 statements in 25 chapters, 400 figures of
// 400 x 400 pixels) against converting its 400 figures alone: the figures are the import's real
// work, everything else should add little. And two figures built to stall a reader (a progressive
// JPEG of 10,000 scans, a small PNG whose data inflates to a gigabyte) against a real picture of
// the largest size: each is bounded.

#include "TBenchRun.h"
#include "TQuizTextGenerator.h"
#include "import/TFigureConverter.h"
#include "import/TImportTopics.h"
#include "import/TQuestionImport.h"
#include "platform/core/Exceptions.h"
#include "support/JpegWriter.h"
#include "support/PngWriter.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

int g_nStatements = 7000;
int g_nFigures = 400;
constexpr int FIGURESIDE = 400;

// A road-sign-like drawing: a ring, a filled shape and bars, in colours that vary with nSeed, on a
// transparent ground; every other one is a palette picture, as some of the list's are.
std::string DrawSign(int nSeed)
{
    const int n = FIGURESIDE;
    const uint8_t ringR = static_cast<uint8_t>(150 + nSeed * 37 % 100), ringG = static_cast<uint8_t>(nSeed * 53 % 60),
                  ringB = static_cast<uint8_t>(nSeed * 71 % 200);
    const int nBars = 1 + nSeed % 4;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(n) * n * 4, 0), indices(static_cast<std::size_t>(n) * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const double dx = x - n / 2.0, dy = y - n / 2.0, r = std::sqrt(dx * dx + dy * dy);
            int k = 0; // 0 ground, 1 ring, 2 inside, 3 bar
            if (r < n * 0.48)
                k = r > n * 0.40 ? 1 : 2;
            if (k == 2 && std::abs(dy) < n * 0.25 && static_cast<int>((x + nSeed) / 30) % (nBars + 1) == 0)
                k = 3;
            const uint8_t colours[4][4] = {
                {0, 0, 0, 0}, {ringR, ringG, ringB, 255}, {250, 250, 245, 255}, {20, 20, 30, 255}};
            std::copy(colours[k], colours[k] + 4, &rgba[(static_cast<std::size_t>(y) * n + x) * 4]);
            indices[static_cast<std::size_t>(y) * n + x] = static_cast<uint8_t>(k);
        }
    if (nSeed % 2 == 0)
        return EncodePng(rgba, n, n, 4);
    const std::vector<uint8_t> palette = {0, 0, 0, 0, ringR, ringG, ringB, 255, 250, 250, 245, 255, 20, 20, 30, 255};
    return EncodePalettePng(indices, n, n, palette);
}

std::string JsonText(const std::string& Text)
{
    std::string out = "\"";
    for (const char c : Text)
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

// The list in a fresh folder: list.json and img/NNN.png, removed with the object.
struct TImportFixture
{
    std::filesystem::path Folder;
    std::vector<std::string> Figures; // the PNG files' bytes

    TImportFixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brivo-bench-import-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        Folder = pattern;
        std::filesystem::create_directories(Folder / "img");
        for (int f = 0; f < g_nFigures; ++f)
        {
            Figures.push_back(DrawSign(f));
            std::ofstream(Folder / "img" / (std::to_string(f) + ".png"), std::ios::binary) << Figures.back();
        }
        // Statements from the bank generator's questions; groups of about ten, four in seven with a
        // figure, a figure shared by consecutive statements of a group.
        TQuizTextGenerator generator;
        const std::vector<TBenchRecord> texts = generator.MakeBank(g_nStatements);
        // The official list's chapters, so that the built-in topic table maps them.
        const std::vector<std::string> chapters = TImportTopics::KnownChapters();
        const int nChapters = static_cast<int>(chapters.size());
        std::string json = "{\n";
        int nStatement = 0, nGroup = 0, nWithFigure = 0;
        for (int c = 0; c < nChapters; ++c)
        {
            const int nEnd = g_nStatements * (c + 1) / nChapters;
            json += std::string(c ? ",\n" : "") + "\"" + chapters[c] + "\": {\n";
            for (bool bFirstGroup = true; nStatement < nEnd; bFirstGroup = false, ++nGroup)
            {
                json += std::string(bFirstGroup ? "" : ",\n") + "\"gruppo-" + std::to_string(nGroup) + "\": [\n";
                const int nGroupEnd = std::min(nEnd, nStatement + 10);
                const bool bFigure = nGroup % 7 < 4;
                for (bool bFirst = true; nStatement < nGroupEnd; bFirst = false, ++nStatement)
                {
                    json += std::string(bFirst ? "" : ",\n") + "{\"q\": " + JsonText(texts[nStatement].Question) +
                            ", \"a\": " + (nStatement % 3 ? "true" : "false");
                    // Five statements in a row share a figure; every figure is used.
                    if (bFigure)
                        json += ", \"img\": \"/img/" + std::to_string(nWithFigure++ / 5 % g_nFigures) + ".png\"";
                    json += "}";
                }
                json += "]";
            }
            json += "}";
        }
        json += "\n}\n";
        std::ofstream(Folder / "list.json", std::ios::binary) << json;
    }
    ~TImportFixture() { std::filesystem::remove_all(Folder); }
};

const TImportFixture& Fixture()
{
    static const TImportFixture fixture;
    return fixture;
}

void FiguresOnly(benchmark::State& state)
{
    try
    {
        const TImportFixture& f = Fixture();
        for (auto _ : state)
        {
            TFigureConverter converter;
            std::size_t nBytes = 0;
            for (const std::string& png : f.Figures)
                nBytes += converter.Convert(png).size();
            benchmark::DoNotOptimize(nBytes);
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

void Import(benchmark::State& state)
{
    try
    {
        const TImportFixture& f = Fixture();
        TImportOptions options;
        options.Source = f.Folder / "list.json";
        options.Output = f.Folder / "list.db";
        for (auto _ : state)
        {
            const std::optional<TImportSummary> summary = TQuestionImport::Run(options);
            if (!summary || summary->nStatements != static_cast<std::size_t>(g_nStatements) ||
                summary->nFigures != static_cast<std::size_t>(g_nFigures))
            {
                state.SkipWithError("the import did not take every statement and figure");
                break;
            }
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// The bombs and the honest picture they are measured against, made once.
struct TBombs
{
    std::string Largest, Jpeg, Png;
    TBombs()
    {
        const int n = g_nStatements < 1000 ? 512 : 4096;
        std::vector<uint8_t> grey(static_cast<std::size_t>(n) * n);
        for (std::size_t i = 0; i < grey.size(); ++i)
            grey[i] = static_cast<uint8_t>(i % 251);
        const std::vector<uint8_t> progressive = EncodeJpeg(grey, n, n, 1, 90, true);
        Largest.assign(progressive.begin(), progressive.end());
        Jpeg = WithScans(Largest, 10000);
        Png = WithDataPastTheEnd(g_nStatements < 1000 ? std::size_t(16) << 20 : std::size_t(1) << 30);
    }
};

const TBombs& Bombs()
{
    static const TBombs bombs;
    return bombs;
}

void LargestFigure(benchmark::State& state)
{
    const TBombs& bombs = Bombs(); // made before the clock runs
    TFigureConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(bombs.Largest).size());
}

void JpegBomb(benchmark::State& state)
{
    const TBombs& bombs = Bombs(); // made before the clock runs
    TFigureConverter converter;
    for (auto _ : state)
        try
        {
            converter.Convert(bombs.Jpeg);
            state.SkipWithError("a JPEG of 10,000 scans was accepted");
            break;
        }
        catch (const EInvalidGraphic&)
        {
        }
}

void PngBomb(benchmark::State& state)
{
    const TBombs& bombs = Bombs(); // made before the clock runs
    TFigureConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(bombs.Png).size());
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run(argc, argv);
    g_nStatements = run.Size(g_nStatements, 250);
    g_nFigures = run.Size(g_nFigures, 8);
    run.Add("Import/FiguresOnly", benchmark::kMillisecond, FiguresOnly);
    run.Add("Import/List", benchmark::kMillisecond, Import);
    run.AddRatioTarget("Import/List", "Import/FiguresOnly", 1.5);
    benchmark::RegisterBenchmark("Import/LargestFigure", LargestFigure)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Import/JpegBomb", JpegBomb)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Import/PngBomb", PngBomb)->Unit(benchmark::kMillisecond)->UseRealTime();
    // The scan limit is ten times the ten scans of libjpeg's own progression: a bomb may cost up to
    // ten real pictures of the largest size, no more.
    run.AddRatioTarget("Import/JpegBomb", "Import/LargestFigure", 10);
    run.AddTimeTarget("Import/PngBomb", "Import/LargestFigure", 100);
    return run.Run();
}
