// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Guards internal invariants only, never input: a broken one is a bug in the program.
// Always active, also in release builds, because a silent broken invariant would
// corrupt a quiz instead of stopping it.
#define BRIVO_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::BrivoAssertFailed(#expr, __FILE__, __LINE__))

/// Prints "Assertion failed: EXPR, file F, line N" to stderr and aborts.
[[noreturn]] void BrivoAssertFailed(const char* szExpr, const char* szFile, int nLine);
