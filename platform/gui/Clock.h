// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

/// Milliseconds since the system started (wraps after 49 days, like the tick count it stands for).
uint32_t GetTickCount();

/// Milliseconds of a monotonic clock: never set by anyone, unmoved by summer time or a network
/// clock. What times a quiz.
int64_t MonotonicMs();

/// The current local date and time as days since 30 December 1899, the time of day as the fraction.
/// Only for what is shown as a date: it jumps when the clock is set or summer time changes.
double Now();

/// Splits the time-of-day part of a date-time (days) into hours, minutes, seconds and milliseconds.
void DecodeTime(double DateTime, int& nHour, int& nMin, int& nSec, int& nMSec);

/// Test seam: nMs pass at once, on the monotonic clock and on the wall clock alike.
void PassTimeForTest(int64_t nMs);
/// Test seam: the wall clock is set nMs forward (back when negative), as a person, the network or
/// summer time would; the monotonic clock does not move.
void SetWallClockForTest(int64_t nMs);
/// Test seam: both clocks as the system keeps them again.
void ResetClocksForTest();
