// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "commdefs.h"

#include <cstdint>

/// Static helpers on lists of positions.
class TUtils
{
public:
    /// True when no value occurs twice; an empty list is unique.
    static bool IsUnique(const TVecInt& List);
    /// Removes the entry at nPos, keeping the order of the others; a position outside the list changes nothing.
    static void RemoveAt(int nPos, TVecInt& List);
    /// True when the list holds nValue.
    static bool Contains(int nValue, const TVecInt& List);
    /// Out becomes First followed by the entries of Second, in their order, that First does not hold.
    /// Entries repeated in Second and absent from First are kept repeated.
    static void Merge(const TVecInt& First, const TVecInt& Second, TVecInt& Out);
};

/// The application's one pseudo-random generator: a 32-bit linear congruential generator
/// (multiplier 22695477, increment 1), so the same seed always gives the same quiz.
class TRandom
{
public:
    /// Sets the state to nSeed and advances it once, discarding the value.
    static void Seed(uint32_t nSeed);
    /// Advances the state and returns its bits 16 to 30: 0 to 32767.
    static int Next();
    /// Draws a place in a list of nCount entries (nCount >= 1) with one generator value.
    static int DrawPosition(int nCount);
    /// The place that the value r (0..32767) gives among nCount entries: min(nCount-1, r*nCount/32767).
    static int ScalePosition(int r, int nCount);

private:
    static uint32_t s_nState;
};
