// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// Installs Qt's own Italian translation (qtbase_it) into the running application, so that the
/// standard dialogs and buttons speak the same language as the program's windows whatever the
/// system locale. Call once after the application object exists; returns false when the
/// translation is not installed on the system, in which case Qt's texts stay English.
bool InstallQtTranslation();
