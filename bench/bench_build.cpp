// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The memory brivo-dbtool build takes for banks of 10,000 and 100,000 questions: the peak
// resident size of the tool, run as a child process, from wait4's resource usage. The build
// streams the records to the output, so the peak should not grow with the bank (target: < 64 MB).

#include "TBenchRun.h"
#include "support/JpegWriter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// A source of nQuestions questions with texts of a usual length, two in five with a picture
// (the same small one: pictures are read one at a time and do not stay).
std::filesystem::path WriteSource(const std::filesystem::path& Folder, int nQuestions)
{
    std::filesystem::create_directories(Folder);
    std::vector<uint8_t> pixels(48 * 32 * 3);
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<uint8_t>(k * 5);
    const std::vector<uint8_t> picture = EncodeJpeg(pixels, 48, 32, 3);
    std::ofstream(Folder / "p.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    std::ofstream json(Folder / "bank.json", std::ios::binary);
    json << "{\"topics\": [\"Segnali di pericolo\", \"Precedenze\", \"Sorpasso\"],\n\"questions\": [\n";
    for (int i = 1; i <= nQuestions; ++i)
    {
        json << (i > 1 ? ",\n" : "") << "{\"id\": " << i << ", \"topic\": " << 1 + i % 3 << ", \"question\": \"Domanda "
             << i
             << ": in prossimit\\u00e0 di un incrocio il conducente deve moderare la velocit\\u00e0 e dare la "
                "precedenza ai veicoli che provengono da destra\", \"answers\": [\"Vero, sempre\", "
                "\"Falso, solo di notte\", \"Solo se lo indica un segnale\"], \"correct\": ["
             << 1 + i % 3 << "]" << (i % 5 < 2 ? ", \"picture\": \"p.jpg\"" : "") << "}";
    }
    json << "\n]}\n";
    return Folder / "bank.json";
}

// Runs the tool and returns its peak resident size in bytes.
long PeakOfBuild(const std::filesystem::path& Source, const std::filesystem::path& Output)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
    {
        execl(BRIVO_DBTOOL, BRIVO_DBTOOL, "build", Source.c_str(), "-o", Output.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int nStatus = 0;
    struct rusage usage = {};
    if (wait4(pid, &nStatus, 0, &usage) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        throw std::runtime_error("brivo-dbtool build failed");
    return usage.ru_maxrss * 1024L;
}

void BuildPeak(benchmark::State& State)
{
    const int nQuestions = static_cast<int>(State.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brivo-bench-build-" + std::to_string(getpid()));
    const std::filesystem::path source = WriteSource(folder, nQuestions);
    long nPeak = 0;
    for (auto _ : State)
    {
        const auto start = std::chrono::steady_clock::now();
        nPeak = PeakOfBuild(source, folder / "out.db");
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    State.counters["peak_MB"] = static_cast<double>(nPeak) / (1024.0 * 1024.0);
    State.counters["output_MB"] =
        static_cast<double>(std::filesystem::file_size(folder / "out.db")) / (1024.0 * 1024.0);
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run(argc, argv);
    // The output of 100,000 questions takes 2.9 GB of disk for a moment.
    auto* pBench = benchmark::RegisterBenchmark("Build/PeakMemory", BuildPeak)->Iterations(1)->UseManualTime();
    pBench->Arg(run.Size(10000, 100));
    if (!run.IsSmoke())
        pBench->Arg(100000);
    return run.Run();
}
