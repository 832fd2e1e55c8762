// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChildProcess.h"

#include "DbFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

// Runs a program to its end and collects its exit status and output. RunChild points the child's
// descriptors 1 and 2 at two files in a temporary folder, starts it, waits, then loads both files
// with ReadWhole. The folder goes away when RunChild returns, so the output has to be copied into
// the result before that. The child gets the parent's environment.
extern char** environ;

namespace
{

std::string ReadWhole(const std::filesystem::path& Path)
{
    std::ifstream file(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

TChildResult RunChild(const std::string& Program, const std::vector<std::string>& Args,
                      const std::filesystem::path& WorkDir)
{
    // Output goes to files, not pipes: no deadlock however much the child writes.
    TTempDir capture;
    const std::string outName = (capture / "stdout").string();
    const std::string errName = (capture / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!WorkDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, WorkDir.c_str());

    std::vector<std::string> strings{Program};
    strings.insert(strings.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    // Pointers are taken only once the list is complete, as adding a string could move the others
    // and leave them dangling.
    for (std::string& s : strings)
        argv.push_back(s.data());
    // The argument array must end with a null pointer.
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, Program.c_str(), &actions, nullptr, argv.data(), environ);
    // Released before the check, so that a failed start frees it too.
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0)
        throw std::runtime_error("cannot start " + Program);
    int nStatus = 0;
    // A signal can interrupt the wait while the child still runs; only that case is retried.
    while (waitpid(pid, &nStatus, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");

    TChildResult result;
    // A child that exits with 3 gives 3; one killed by signal 9 gives 137.
    result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    result.Out = ReadWhole(outName);
    result.Err = ReadWhole(errName);
    return result;
}
