// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// Runs the scripted session Name through the program's real start-up and shutdown, with
/// BrivoArgs as the program's arguments and Dir as the folder of its files. Returns the exit status.
int RunScriptedSession(const std::string& Name, const std::filesystem::path& Dir, std::vector<std::string> BrivoArgs);

/// Writes the bank the scripted sessions open: 12 questions in 3 topics, answer 1 correct.
void WriteSessionBank(const std::filesystem::path& Path);
