// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TQuizClock.h"

#include <gtest/gtest.h>

TEST(QuizClock, CountsWholeSecondsUpOrDownAndEndsAtZero)
{
    // Started at a monotonic reading far from zero, as a real one is.
    constexpr int64_t START = 5'000'000'000'000;
    struct
    {
        int nLimit;
        int64_t nMsGone;
        int64_t nShown;
        bool bOver;
    } cases[] = {
        {1200, 0, 1200, false},
        {1200, 999, 1200, false},
        {1200, 1000, 1199, false},
        {1200, 1'199'999, 1, false},
        {1200, 1'200'000, 0, true},
        {1200, 9'000'000, 0, true},
        {60, -3'600'000, 60, false}, // a reading before the start is the start
        {0, 0, 0, false},
        {0, 3'723'400, 3723, false},
        {0, (26 * 3600 + 7) * 1000LL, 2 * 3600 + 7, false},
        {0, -5000, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nLimit << " s, " << c.nMsGone << " ms gone");
        TQuizClock clock;
        clock.Start(START, c.nLimit);
        EXPECT_EQ(clock.IsCountdown(), c.nLimit > 0);
        EXPECT_EQ(clock.SecondsShown(START + c.nMsGone), c.nShown);
        EXPECT_EQ(clock.IsOver(START + c.nMsGone), c.bOver);
    }
    EXPECT_EQ(TQuizClock::Hms(0), "00 : 00 : 00");
    EXPECT_EQ(TQuizClock::Hms(3723), "01 : 02 : 03");
    EXPECT_EQ(TQuizClock::Hms(999 * 60), "16 : 39 : 00");
    // A new start forgets the old one.
    TQuizClock clock;
    clock.Start(0, 60);
    clock.Start(120'000, 60);
    EXPECT_EQ(clock.SecondsLeft(125'000), 55);
}
