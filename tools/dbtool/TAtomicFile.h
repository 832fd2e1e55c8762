#pragma once

#include <filesystem>

/// Writes a file so that readers see either the old file or the complete new one: the bytes go
/// to a temporary file in the target's folder, which Commit renames over the target. Destroyed
/// without Commit, it removes the temporary file and leaves the target untouched.
class TAtomicFile
{
public:
    /// Creates the temporary file beside Target. Throws EFileError when it cannot.
    explicit TAtomicFile(const std::filesystem::path& Target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    /// Appends bytes. Throws EFileError on a write error.
    void Write(const void* pData, std::size_t nSize);
    /// Flushes the bytes to disk and renames the temporary file over the target. Throws EFileError.
    void Commit();

private:
    void Discard() noexcept;

    std::filesystem::path m_Target;
    std::filesystem::path m_TempName;
    int m_nFd = -1;
};
