// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontFiles.h"

QStringList AppFontFiles()
{
    // Debian's fonts-wine. Only the regular face: Wine's "bold" Tahoma has regular-weight outlines.
    return {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")};
}
