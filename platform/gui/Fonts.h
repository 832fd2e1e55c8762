// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>

/// Registers the free Tahoma of the system's Wine fonts when present. Call once after the
/// application object exists; returns true when Tahoma is available afterwards.
bool RegisterAppFonts();

/// Tahoma where available, else the system sans, at a height in pixels. Bold texts come from a
/// real bold face: where Tahoma has none, from DejaVu Sans (its condensed cut where installed).
QFont AppFont(int nPixelHeight, bool bBold = false);

/// Tahoma where available, else the system sans, at a size in points.
QFont AppFontPt(int nPointSize, bool bBold = false);
