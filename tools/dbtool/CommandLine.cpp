// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// On Linux the arguments are the file names' own bytes already, and terminals read UTF-8.
#include "CommandLine.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

TUtf8Console::TUtf8Console() = default;

TUtf8Console::~TUtf8Console() = default;
