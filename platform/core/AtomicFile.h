// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <sys/types.h>

/// Writes a file so that readers see either the old file or the complete new one: the bytes go
/// to a nameless temporary file in the target's folder (O_TMPFILE), which Commit links in under a
/// short name (.brivo-XXXXXX) and renames over the target, then syncs the folder. Where the file
/// system has no nameless files, the temporary file is named from the start. Destroyed without
/// Commit, or after any failure, it removes the temporary file and leaves the target byte for byte
/// as it was; a process killed meanwhile leaves nothing behind unless it had a named temporary.
/// Every failure raises EWriteError naming the file and the reason. EINTR is retried.
class TAtomicFile
{
public:
    /// Creates the temporary file beside Target. Refuses a Target that exists and is not a
    /// regular file (a folder, a pipe, a device): replacing it would destroy it. A symbolic link
    /// is followed, so the file it names is replaced (or, for a dangling link, created) and the
    /// link stays; a loop of links is refused (ELOOP).
    explicit TAtomicFile(const std::filesystem::path& Target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    /// Appends bytes.
    void Write(const void* pData, std::size_t nSize);
    /// Overwrites bytes already written (or extends the file) at nOffset, leaving the place of
    /// further Writes as it was: for a header known only at the end.
    void WriteAt(uint64_t nOffset, const void* pData, std::size_t nSize);
    /// Flushes the bytes to disk, closes the file, renames it over the target and syncs the folder.
    void Commit();

    /// The write(2) the writer calls. Tests replace it to fail the way a full disk does;
    /// nullptr restores the system's.
    using TWriteFunction = ssize_t (*)(int nFd, const void* pData, std::size_t nSize);
    static void SetWriteFunction(TWriteFunction Function);

    /// The steps of Commit, in their order (Link only where the temporary file has no name yet).
    enum class TCommitStep
    {
        Sync,
        Link,
        Close,
        Rename
    };
    /// Called before each step of every Commit: an error number it returns fails that step as the
    /// system would. Tests use it to fail each step in turn, or to stop the process there;
    /// nullptr restores plain committing.
    using TCommitFault = int (*)(TCommitStep Step);
    static void SetCommitFault(TCommitFault Fault);

    /// True when the temporary file has no name until Commit (the file system allows it).
    bool IsNameless() const { return m_bNameless; }

private:
    [[noreturn]] void Fail(int nErrno);
    void Inject(TCommitStep Step);
    void Discard() noexcept;
    void LinkTemporary();

    std::filesystem::path m_FileName; // as given, for messages
    std::filesystem::path m_Target;   // the file replaced: links followed
    std::filesystem::path m_Folder;   // the target's folder, where the temporary file lives
    std::filesystem::path m_TempName; // the temporary file's name, once it has one
    int m_nFd = -1;
    bool m_bNameless = false;
};

/// Replaces FileName's whole content with Bytes through TAtomicFile.
void WriteFileAtomically(const std::filesystem::path& FileName, std::string_view Bytes);
