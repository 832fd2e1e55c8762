// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundWait.h"

#include "platform/gui/Sound.h"

#include <chrono>
#include <thread>

// Polls the player every 10 ms against a steady-clock deadline, so a change of the system time
// cannot stretch or cut the wait. Silence at the start returns true at once.
bool WaitUntilSilent(int nSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (IsSoundPlaying())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
