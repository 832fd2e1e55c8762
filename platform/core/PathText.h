// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// File names as text: UTF-8, like every other text the program builds. On Linux that is the name's
// own bytes, unchanged. On Windows, path::string() and path(std::string) go through the ANSI code
// page, which cannot hold every name (an "Ș" in a user's folder) and would mix another encoding
// into the messages around the name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::string PathText(const std::filesystem::path& Path)
{
    const std::u8string text = Path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromText(std::string_view Text)
{
    return std::filesystem::path(std::u8string(Text.begin(), Text.end()));
}
