// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

/// Runs a seeded random session of nSteps steps through the program's real start-up and shutdown:
/// commands, answer clicks, wheel turns, keys, settings, new quizzes and opens of a few fixture
/// banks, with the quiz's invariants checked after every step, ending through a real exit.
/// Returns the exit status; a failure is reported on standard error with the seed and the step.
int RunRandomSession(int nSteps, uint64_t nSeed);
