// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <ostream>

/// The options that answer at once, without a window: "--help" (or "-h") and "--version" as the
/// first argument print their text to Out and give the exit status. Any other command line gives
/// nothing and the program starts. Runs before the application object, which would need a display.
std::optional<int> RunInfoOption(int argc, char** argv, std::ostream& Out);
