// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Utils.h"

#include "platform/core/Assert.h"

#include <algorithm>
#include <unordered_set>

bool TUtils::IsUnique(const TVecInt& List)
{
    // Sorting a copy gives the same answer as comparing all pairs, at n log n.
    TVecInt sorted(List);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

void TUtils::RemoveAt(int nPos, TVecInt& List)
{
    if (nPos < 0 || static_cast<size_t>(nPos) >= List.size())
        return;
    List.erase(List.begin() + nPos);
}

bool TUtils::Contains(int nValue, const TVecInt& List)
{
    return std::find(List.begin(), List.end(), nValue) != List.end();
}

void TUtils::Merge(const TVecInt& First, const TVecInt& Second, TVecInt& Out)
{
    // Only First decides whether an entry of Second is taken; a set makes that test constant-time.
    const std::unordered_set<int> inFirst(First.begin(), First.end());
    TVecInt merged(First);
    for (int n : Second)
        if (!inFirst.contains(n))
            merged.push_back(n);
    Out = std::move(merged);
}

uint32_t TRandom::s_nState = 0;

void TRandom::Seed(uint32_t nSeed)
{
    s_nState = nSeed;
    Next();
}

int TRandom::Next()
{
    s_nState = s_nState * 22695477u + 1u;
    return static_cast<int>((s_nState >> 16) & 0x7FFFu);
}

int TRandom::ScalePosition(int r, int nCount)
{
    BRIVO_ASSERT(nCount >= 1);
    const int64_t nPos = static_cast<int64_t>(r) * nCount / 32767;
    return static_cast<int>(std::min<int64_t>(nCount - 1, nPos));
}

int TRandom::DrawPosition(int nCount)
{
    return ScalePosition(Next(), nCount);
}
