// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>

// The named colours the windows use.

/// The system's button-face colour.
QColor clBtnFace();
/// The system's tooltip background colour.
QColor clInfoBk();
inline constexpr QRgb clCream = qRgb(255, 251, 240);
inline constexpr QRgb clMoneyGreen = qRgb(192, 220, 192);
inline constexpr QRgb clRed = qRgb(255, 0, 0);
inline constexpr QRgb clGray = qRgb(128, 128, 128);
inline constexpr QRgb clBlue = qRgb(0, 0, 255);
inline constexpr QRgb clBlack = qRgb(0, 0, 0);

/// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& First, const QColor& Second);
/// Preferred when it keeps at least fMinRatio against Background, else black or white, whichever
/// contrasts more: texts need 4.5:1, frames and other marks 3:1.
QColor ReadableOn(const QColor& Background, const QColor& Preferred, double fMinRatio);
