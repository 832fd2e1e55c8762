// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class TFormMain;

/// Runs once the main window is shown and a database named on the command line is open, just
/// before the message loop starts: a session under test drives the program from here.
using TSessionStart = std::function<void(TFormMain&)>;

/// The whole program, start-up to shutdown: the application object, the main window, the
/// database named by the first argument, the message loop, and the windows' destruction.
/// Returns the exit status. OnStarted is empty in a real run.
int BrivolaMain(int& argc, char** argv, const TSessionStart& OnStarted = {});
