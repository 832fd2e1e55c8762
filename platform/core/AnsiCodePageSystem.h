// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What AnsiCodePage takes from the system, one implementation per system.

#include <array>

/// The characters of Windows-1252's 256 bytes, as the system's converter maps them; bytes the
/// code page leaves undefined keep their value, as on Windows.
std::array<char16_t, 256> SystemCodePage1252();

/// The lower-case form of a character under the Unicode case rules (itself when it has none).
char32_t SystemLowerCase(char32_t cp);
