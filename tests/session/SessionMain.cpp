// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RandomSession.h"
#include "ScriptedSessions.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// One executable, three ways in: the tests, which run each session as a child process of this
// same program, so that they see its exit status and every sanitizer report;
//   --session NAME DIR [ARGS...]   one scripted session, ARGS being the program's arguments;
//   --random STEPS SEED            one random session.
int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--session" && argc >= 4)
        return RunScriptedSession(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    if (mode == "--random" && argc == 4)
        return RunRandomSession(std::atoi(argv[2]), std::strtoull(argv[3], nullptr, 10));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
