// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

/// A quiz's clock, read from a monotonic clock in milliseconds so that setting the wall clock or a
/// change of summer time moves nothing: it counts up from the quiz's start, or down from today's
/// exam's seconds. A reading before the start counts as the start.
class TQuizClock
{
public:
    /// Starts at nNowMs; nLimitSeconds above 0 counts down from that many seconds, 0 counts up.
    void Start(int64_t nNowMs, int nLimitSeconds);
    /// Whole seconds gone since the start.
    int64_t SecondsGone(int64_t nNowMs) const;
    /// Milliseconds gone since the start.
    int64_t MsGone(int64_t nNowMs) const;
    /// Whole seconds a countdown has left, never below 0; 0 when counting up.
    int64_t SecondsLeft(int64_t nNowMs) const;
    /// A countdown with no time left.
    bool IsOver(int64_t nNowMs) const;
    /// What the clock shows in seconds: the time left of a countdown; counting up, the time gone
    /// without its whole days.
    int64_t SecondsShown(int64_t nNowMs) const;
    bool IsCountdown() const { return m_nLimitSeconds > 0; }
    /// nSeconds as the clock shows them: "hh : mm : ss".
    static std::string Hms(int64_t nSeconds);

private:
    int64_t m_nStartMs = 0;
    int m_nLimitSeconds = 0;
};
