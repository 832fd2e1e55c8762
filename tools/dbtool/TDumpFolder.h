// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

/// The folder a dump is written into: hidden, beside the target, and renamed into place at the
/// end, so that a dump failing half-way leaves no half of a source behind, and a retry finds the
/// target as it was. Destroyed without Commit, it is removed with what it holds.
class TDumpFolder
{
public:
    /// Creates the hidden folder beside Target (and Target's parent folders); throws EFileError.
    explicit TDumpFolder(const std::filesystem::path& Target);
    ~TDumpFolder();
    TDumpFolder(const TDumpFolder&) = delete;
    TDumpFolder& operator=(const TDumpFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

    /// Renames the folder over the target (which may be an empty folder) and syncs their parent.
    void Commit();

private:
    std::filesystem::path m_Target;
    std::filesystem::path m_Path;
};
