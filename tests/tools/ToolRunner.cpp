#include "ToolRunner.h"

#include "support/DbFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

TToolResult RunTool(const std::vector<std::string>& Args, const std::filesystem::path& WorkDir)
{
    // Output goes to files, not pipes: no deadlock however much the tool writes.
    TTempDir capture;
    const std::string outName = (capture / "stdout").string();
    const std::string errName = (capture / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!WorkDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, WorkDir.c_str());

    std::vector<std::string> strings{BRIVO_DBTOOL};
    strings.insert(strings.end(), Args.begin(), Args.end());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, BRIVO_DBTOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0)
        throw std::runtime_error("cannot start " BRIVO_DBTOOL);
    int nStatus = 0;
    while (waitpid(pid, &nStatus, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");

    TToolResult result;
    result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    result.Out = ReadFile(outName);
    result.Err = ReadFile(errName);
    return result;
}

std::string ReadFile(const std::filesystem::path& Path)
{
    std::ifstream file(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& Path, const std::string& Bytes)
{
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + Path.string());
}

std::set<std::string> ListFolder(const std::filesystem::path& Folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
        names.insert(std::filesystem::relative(entry.path(), Folder).string());
    return names;
}
