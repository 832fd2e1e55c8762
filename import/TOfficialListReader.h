// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TImportSource.h"

#include <string_view>

/// Reads the official list as JSON: an object of chapters, each an object of groups, each an
/// array of statements {"q": text, "a": true|false, "img": path}. Chapters, groups and
/// statements keep the file's order.
class TOfficialListReader
{
public:
    /// Reads Bytes (the whole file, UTF-8, a BOM allowed) into Source, whose FileName and Folder
    /// are set. Throws Exception naming the place of the first fault.
    static void Read(std::string_view Bytes, TImportSource& Source);
};
