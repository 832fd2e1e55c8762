// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQuizClock.h"

#include <algorithm>
#include <cstdio>

// Keeps just a start time and a limit; each reading is computed from the time passed in, so
// nothing has to tick.
void TQuizClock::Start(int64_t nNowMs, int nLimitSeconds)
{
    m_nStartMs = nNowMs;
    m_nLimitSeconds = std::max(0, nLimitSeconds);
}

int64_t TQuizClock::SecondsGone(int64_t nNowMs) const
{
    // Rounds down: 1999 ms is 1 second, so a 60-second countdown ends at 60000 ms, not before.
    return std::max<int64_t>(0, nNowMs - m_nStartMs) / 1000;
}

int64_t TQuizClock::MsGone(int64_t nNowMs) const
{
    return std::max<int64_t>(0, nNowMs - m_nStartMs);
}

int64_t TQuizClock::SecondsLeft(int64_t nNowMs) const
{
    return IsCountdown() ? std::max<int64_t>(0, m_nLimitSeconds - SecondsGone(nNowMs)) : 0;
}

bool TQuizClock::IsOver(int64_t nNowMs) const
{
    // SecondsLeft is also 0 when counting up, hence the first test.
    return IsCountdown() && SecondsLeft(nNowMs) == 0;
}

std::string TQuizClock::Hms(int64_t nSeconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld : %02lld : %02lld", static_cast<long long>(nSeconds / 3600),
                  static_cast<long long>(nSeconds / 60 % 60), static_cast<long long>(nSeconds % 60));
    return text;
}

int64_t TQuizClock::SecondsShown(int64_t nNowMs) const
{
    constexpr int64_t DAY = 24 * 3600;
    // Counting up, 90000 seconds show as 3600.
    return IsCountdown() ? SecondsLeft(nNowMs) : SecondsGone(nNowMs) % DAY;
}
