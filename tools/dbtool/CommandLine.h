// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The program's arguments as UTF-8, the way file names are turned back into paths (PathFromText).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
