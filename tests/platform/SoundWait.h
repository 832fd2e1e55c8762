// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// Waits, at most nSeconds, for the sound that is playing to end by itself; true when it did.
bool WaitUntilSilent(int nSeconds = 8);
