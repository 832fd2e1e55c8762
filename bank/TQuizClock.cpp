// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQuizClock.h"

#include <algorithm>

void TQuizClock::Start(int64_t nNowMs, int nLimitSeconds)
{
    m_nStartMs = nNowMs;
    m_nLimitSeconds = std::max(0, nLimitSeconds);
}

int64_t TQuizClock::SecondsGone(int64_t nNowMs) const
{
    return std::max<int64_t>(0, nNowMs - m_nStartMs) / 1000;
}

int64_t TQuizClock::SecondsLeft(int64_t nNowMs) const
{
    return IsCountdown() ? std::max<int64_t>(0, m_nLimitSeconds - SecondsGone(nNowMs)) : 0;
}

bool TQuizClock::IsOver(int64_t nNowMs) const
{
    return IsCountdown() && SecondsLeft(nNowMs) == 0;
}

int64_t TQuizClock::SecondsShown(int64_t nNowMs) const
{
    constexpr int64_t DAY = 24 * 3600;
    return IsCountdown() ? SecondsLeft(nNowMs) : SecondsGone(nNowMs) % DAY;
}
