// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

/// Milliseconds since the system started (wraps after 49 days, like the tick count it stands for).
uint32_t GetTickCount();

/// The current local date and time as days since 30 December 1899, the time of day as the fraction.
double Now();

/// Splits the time-of-day part of a date-time (days) into hours, minutes, seconds and milliseconds.
void DecodeTime(double DateTime, int& nHour, int& nMin, int& nSec, int& nMSec);
