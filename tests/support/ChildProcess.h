// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs a program as a child process and gives back what a user would see.

struct TChildResult
{
    int nExit = -1;  // the exit status; 128 + signal when the child was killed
    std::string Out; // standard output
    std::string Err; // standard error
};

/// Runs Program with Args (argv[1] on; the bytes are passed as given), in WorkDir when one is
/// given, and waits for it.
TChildResult RunChild(const std::string& Program, const std::vector<std::string>& Args,
                      const std::filesystem::path& WorkDir = {});
