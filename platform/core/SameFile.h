// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

/// Where the name leads: links followed (a dangling one to the file it would create), then made
/// absolute, so that two names of one file, existing or not yet, compare equal.
std::filesystem::path ResolvedName(const std::filesystem::path& Path);

/// True when A and B name one file: the same file when both exist (also through a hard or a
/// symbolic link), the same resolved name when neither does.
bool SameFile(const std::filesystem::path& A, const std::filesystem::path& B);
