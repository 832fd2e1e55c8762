// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>

/// A lock on a file that other processes see: shared by many holders, or held by one alone. It
/// is never waited for, and it goes with the process that holds it, also when it is killed.
class TFileLock
{
public:
    /// Takes the lock on the file at Path, made when missing; null when another process (or
    /// another holder in this one) holds it in a way that excludes this one, or the file cannot
    /// be opened.
    static std::unique_ptr<TFileLock> Take(const std::filesystem::path& Path, bool bExclusive);
    /// True where a folder holding a locked file can be moved or deleted while the lock is held;
    /// Windows can neither.
    static bool KeptThroughFolderChanges();
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    TFileLock() = default;
    struct TImpl;
    std::unique_ptr<TImpl> m_pImpl;
};
