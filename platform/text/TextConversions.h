// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text between Qt's strings and the program's UTF-16, for every part that uses Qt Core: the
// windows, the import and brivo-dbtool alike.

/// The UTF-16 units of Text, unchanged and uncopied: valid while Text lives unchanged.
std::u16string_view Utf16View(const QString& Text);

/// The UTF-16 text of a QString, code unit for code unit.
std::u16string ToUtf16(const QString& Text);

/// A QString holding exactly the given UTF-16 code units.
QString FromUtf16(std::u16string_view Text);
