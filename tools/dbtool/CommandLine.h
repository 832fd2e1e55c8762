// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The program's arguments as UTF-8, the way file names are turned back into paths (PathFromText).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// While it lives, a console that shows the program's output reads that output as UTF-8, the
/// encoding of every message and file name; the console's own code page comes back when it ends,
/// and also when the program is ended another way (exit, Ctrl+C, the console closed). Output
/// redirected to a file or a pipe is left alone: plain UTF-8 bytes. Nothing to do on Linux.
class TUtf8Console
{
public:
    TUtf8Console();
    ~TUtf8Console();
    TUtf8Console(const TUtf8Console&) = delete;
    TUtf8Console& operator=(const TUtf8Console&) = delete;
};
