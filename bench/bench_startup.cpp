// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start against a bare Qt window's (bench_bare_window, which links Qt Widgets alone):
// each a child process from fork to its window shown and the event loop's first turn, and its
// peak resident memory. Brivola starts through
// BrivolaMain with the sample bank named on the command line, its settings and history in a
// folder of its own. Targets: start-up within 1.25 times the bare window's, and memory within the
// bare window's, plus the bank's file, plus 10 MB.
#include "TBenchRun.h"

#include "app/Brivola.h"
#include "forms/TFormMain.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>

namespace
{

// Each benchmark's peak resident size, in bytes, as its last run measured it.
long g_nBarePeak = 0, g_nBrivolaPeak = 0;

// Runs this program again as Role and returns its peak resident size in bytes.
long RunChild(const char* szSelf, const char* szRole, const std::filesystem::path& Folder)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
    {
        // Brivola's settings and history in the benchmark's own folder, never the user's.
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Folder / "data").c_str(), 1);
        setenv("HOME", Folder.c_str(), 1);
        if (std::strcmp(szRole, "--brivola") == 0)
            execl(szSelf, szSelf, szRole, BRIVO_SAMPLE_DB, static_cast<char*>(nullptr));
        else
            execl(BRIVO_BARE_WINDOW, BRIVO_BARE_WINDOW, static_cast<char*>(nullptr));
        _exit(127);
    }
    int nStatus = 0;
    struct rusage usage = {};
    if (wait4(pid, &nStatus, 0, &usage) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        throw std::runtime_error(std::string("the child ") + szRole + " failed");
    return usage.ru_maxrss * 1024L;
}

void StartUp(benchmark::State& State, const char* szSelf, const char* szRole, long* pPeak)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brivo-bench-startup-" + std::to_string(getpid()));
    try
    {
        for (auto _ : State)
        {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const auto start = std::chrono::steady_clock::now();
            *pPeak = RunChild(szSelf, szRole, folder);
            State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        State.counters["peak_MB"] = static_cast<double>(*pPeak) / (1024.0 * 1024.0);
    }
    catch (const std::exception& e)
    {
        State.SkipWithError(e.what());
    }
    std::filesystem::remove_all(folder);
}

// A child: the whole program with the bank, to the event loop's first turn after its start.
int Brivola(int argc, char** argv)
{
    return BrivolaMain(argc, argv, [](TFormMain&) { QTimer::singleShot(0, qApp, &QApplication::quit); });
}

} // namespace

int main(int argc, char** argv)
{
    TBenchRun::UseVirtualDevices();
    if (argc >= 2 && std::strcmp(argv[1], "--brivola") == 0)
    {
        // The program sees the bank as its only argument.
        argv[1] = argv[0];
        int nArgs = argc - 1;
        return Brivola(nArgs, argv + 1);
    }
    TBenchRun run(argc, argv);
    const char* szSelf = argv[0];
    static std::string self = std::filesystem::absolute(szSelf).string();
    // Timed by hand around each child, from fork to its end.
    for (const auto& [szName, szRole, pPeak] : {std::tuple{"StartUp/BareQtWindow", "--bare", &g_nBarePeak},
                                                std::tuple{"StartUp/Brivola", "--brivola", &g_nBrivolaPeak}})
        benchmark::RegisterBenchmark(szName, StartUp, self.c_str(), szRole, pPeak)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(run.Size(10, 1));
    run.AddRatioTarget("StartUp/Brivola", "StartUp/BareQtWindow", 1.25);
    const int nResult = run.Run();
    std::error_code error;
    const long nBank = static_cast<long>(std::filesystem::file_size(BRIVO_SAMPLE_DB, error));
    const long nLimit = g_nBarePeak + nBank + 10L * 1024 * 1024;
    std::printf("memory: Brivola %.1f MB, bare Qt window %.1f MB, sample bank %.1f MB: +%.1f MB over the bare "
                "window, the limit is bare + bank + 10 MB = %.1f MB: %s\n",
                g_nBrivolaPeak / 1048576.0, g_nBarePeak / 1048576.0, nBank / 1048576.0,
                (g_nBrivolaPeak - g_nBarePeak) / 1048576.0, nLimit / 1048576.0,
                g_nBrivolaPeak <= nLimit ? "met" : "MISSED");
    return nResult;
}
