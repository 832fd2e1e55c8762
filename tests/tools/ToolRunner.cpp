// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolRunner.h"

#include "support/DbFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Helpers for tests that drive the tool: they start it as a child process, change its environment
// for a scope, and read, write or list the files it works on.
TToolResult RunTool(const std::vector<std::string>& Args, const std::filesystem::path& WorkDir)
{
    return RunChild(BRIVO_DBTOOL, Args, WorkDir);
}

TScopedEnv::TScopedEnv(const char* szName, const std::string& Value) : m_Name(szName)
{
    // Copied before setenv, which may invalidate the pointer from getenv. An unset variable leaves
    // m_Before empty, so the destructor removes it instead of setting it to "".
    if (const char* szBefore = std::getenv(szName))
        m_Before = szBefore;
    setenv(szName, Value.c_str(), 1);
}

TScopedEnv::~TScopedEnv()
{
    if (m_Before)
        setenv(m_Name.c_str(), m_Before->c_str(), 1);
    else
        unsetenv(m_Name.c_str());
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
    // Subfolders are listed as well as files, each by its path from Folder, such as "a" and "a/b".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
        names.insert(std::filesystem::relative(entry.path(), Folder).string());
    return names;
}
