// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextConversions.h"

// Converts between QString and UTF-16 by explicit length in both directions, so embedded null
// characters survive and a view needs no terminator.
std::u16string_view Utf16View(const QString& Text)
{
    return {reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<std::size_t>(Text.size())};
}

std::u16string ToUtf16(const QString& Text)
{
    return std::u16string(Utf16View(Text));
}

QString FromUtf16(std::u16string_view Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
}
