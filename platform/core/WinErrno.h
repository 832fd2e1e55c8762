// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows only: the file code reports errno values on every system, so that callers word one
// set of reasons.

/// The errno value nearest to a Win32 error code (GetLastError); EIO for codes without one.
int ErrnoFromWinError(unsigned long nError);
