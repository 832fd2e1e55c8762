// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontFiles.h"

QStringList AppFontFiles()
{
    // Tahoma, with its bold face, is one of Windows' own fonts: the font database has it already.
    return {};
}
