// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/ChildProcess.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Runs brivo-dbtool as a child process and gives back what a user would see.

using TToolResult = TChildResult;

/// Runs brivo-dbtool with Args, in WorkDir when one is given, and waits for it.
TToolResult RunTool(const std::vector<std::string>& Args, const std::filesystem::path& WorkDir = {});

/// Sets an environment variable for the tool runs of a scope, and puts back what it was.
class TScopedEnv
{
public:
    TScopedEnv(const char* szName, const std::string& Value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Before;
};

/// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& Path);
/// Writes Bytes as the file's whole content.
void WriteFile(const std::filesystem::path& Path, const std::string& Bytes);
/// The names of the entries in a folder, recursively, relative to it.
std::set<std::string> ListFolder(const std::filesystem::path& Folder);
