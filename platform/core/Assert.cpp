// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Assert.h"

#include <cstdio>
#include <cstdlib>

void BrivoAssertFailed(const char* szExpr, const char* szFile, int nLine)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", szExpr, szFile, nLine);
    // abort runs no destructors and need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}
