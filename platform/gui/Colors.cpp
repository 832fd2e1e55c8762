// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Colors.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

// Reads interface colours from the application's palette and picks colours that stand out on a
// background. The palette is asked at each call, so a changed one takes effect at the next.
// ReadableOn compares through ContrastRatio, which rests on the Luminance of both colours.
QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor clInfoBk()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

namespace
{

// From 0 for black to 1 for white: each channel is made linear first, then weighted. Alpha plays
// no part.
double Luminance(const QColor& Color)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = Color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& First, const QColor& Second)
{
    const double l1 = Luminance(First);
    const double l2 = Luminance(Second);
    // Larger over smaller makes the order of the arguments irrelevant; 0.05 keeps black from
    // dividing by zero. Black and white give 1.05 / 0.05 = 21.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

QColor ReadableOn(const QColor& Background, const QColor& Preferred, double fMinRatio)
{
    if (ContrastRatio(Background, Preferred) >= fMinRatio)
        return Preferred;
    const QColor black(clBlack);
    const QColor white(Qt::white);
    return ContrastRatio(Background, black) >= ContrastRatio(Background, white) ? black : white;
}
