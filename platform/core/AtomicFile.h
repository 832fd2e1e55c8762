// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <sys/types.h>

/// Writes a file so that readers see either the old file or the complete new one: the bytes go
/// to a temporary file in the target's folder, which Commit renames over the target. Destroyed
/// without Commit, or after any failure, it removes the temporary file and leaves the target
/// byte for byte as it was. Every failure raises EWriteError naming the file and the reason.
class TAtomicFile
{
public:
    /// Creates the temporary file beside Target. Refuses a Target that exists and is not a
    /// regular file (a folder, a pipe, a device): replacing it would destroy it. A symbolic link
    /// is followed, so the file it names is replaced and the link stays.
    explicit TAtomicFile(const std::filesystem::path& Target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    /// Appends bytes.
    void Write(const void* pData, std::size_t nSize);
    /// Flushes the bytes to disk, closes the file and renames it over the target.
    void Commit();

    /// The write(2) the writer calls. Tests replace it to fail the way a full disk does;
    /// nullptr restores the system's.
    using TWriteFunction = ssize_t (*)(int nFd, const void* pData, std::size_t nSize);
    static void SetWriteFunction(TWriteFunction Function);

private:
    [[noreturn]] void Fail(int nErrno);
    void Discard() noexcept;

    std::filesystem::path m_FileName; // as given, for messages
    std::filesystem::path m_Target;   // the file replaced: links followed
    std::filesystem::path m_TempName;
    int m_nFd = -1;
};

/// Replaces FileName's whole content with Bytes through TAtomicFile.
void WriteFileAtomically(const std::filesystem::path& FileName, std::string_view Bytes);
