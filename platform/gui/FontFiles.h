// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

/// The font files RegisterAppFonts adds to the application where they exist: the system's own
/// place for a free Tahoma. Empty where Tahoma comes with the system.
QStringList AppFontFiles();
