// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Clock.h"

#include <QDateTime>
#include <chrono>
#include <cmath>

namespace
{

// What the tests added to each clock; both 0 outside tests.
int64_t g_nPassedMs = 0;
int64_t g_nWallSetMs = 0;

} // namespace

uint32_t GetTickCount()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

int64_t MonotonicMs()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<int64_t>(ms.count()) + g_nPassedMs;
}

double Now()
{
    // Local time: the clock must not jump when the time zone's offset is applied to differences.
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return static_cast<double>(origin.msecsTo(asUtc) + g_nPassedMs + g_nWallSetMs) / 86400000.0;
}

void DecodeTime(double DateTime, int& nHour, int& nMin, int& nSec, int& nMSec)
{
    // Round to whole milliseconds first so that 0.1 s steps do not come out as 999 ms of the previous second.
    const double dayFraction = DateTime - std::floor(DateTime);
    long long ms = std::llround(dayFraction * 86400000.0);
    if (ms >= 86400000LL)
        ms = 0;
    nHour = static_cast<int>(ms / 3600000);
    nMin = static_cast<int>(ms / 60000 % 60);
    nSec = static_cast<int>(ms / 1000 % 60);
    nMSec = static_cast<int>(ms % 1000);
}

void PassTimeForTest(int64_t nMs)
{
    g_nPassedMs += nMs;
}

void SetWallClockForTest(int64_t nMs)
{
    g_nWallSetMs += nMs;
}

void ResetClocksForTest()
{
    g_nPassedMs = 0;
    g_nWallSetMs = 0;
}
