// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SameFile.h"

#include <system_error>

// Tells whether two paths name one file. Where both exist, the system compares the files
// themselves; where neither does, their resolved names are compared; where just one does, they
// differ.
std::filesystem::path ResolvedName(const std::filesystem::path& Path)
{
    std::filesystem::path path = Path;
    std::error_code ec;
    // Links are followed by hand because weakly_canonical leaves a link with a missing target as
    // it is; the count ends a ring of links.
    for (int nHops = 0; nHops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)); ++nHops)
    {
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::absolute(path, ec).lexically_normal() : resolved;
}

bool SameFile(const std::filesystem::path& A, const std::filesystem::path& B)
{
    std::error_code ecA, ecB;
    const bool bA = std::filesystem::exists(A, ecA), bB = std::filesystem::exists(B, ecB);
    if (bA && bB)
    {
        std::error_code ec;
        return std::filesystem::equivalent(A, B, ec);
    }
    return !bA && !bB && ResolvedName(A) == ResolvedName(B);
}
