// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The lock on Windows: LockFileEx on the file's first byte, which holds per handle.
#include "FileLock.h"

#include <windows.h>

// Opens or creates the file, tries for the lock at once and hands the open handle to the returned
// object. That handle carries the lock: closing it in the destructor releases it.
struct TFileLock::TImpl
{
    HANDLE hFile = INVALID_HANDLE_VALUE;
};

std::unique_ptr<TFileLock> TFileLock::Take(const std::filesystem::path& Path, bool bExclusive)
{
    const HANDLE hFile = ::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return nullptr;
    // The zeroed structure puts the locked range at offset 0, one byte long; Windows lets a range
    // lie past the end, so a newly made, empty file can be locked too.
    OVERLAPPED at{};
    const DWORD nFlags = LOCKFILE_FAIL_IMMEDIATELY | (bExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!::LockFileEx(hFile, nFlags, 0, 1, 0, &at))
    {
        ::CloseHandle(hFile);
        return nullptr;
    }
    std::unique_ptr<TFileLock> pLock(new TFileLock);
    pLock->m_pImpl = std::make_unique<TImpl>();
    pLock->m_pImpl->hFile = hFile;
    return pLock;
}

bool TFileLock::KeptThroughFolderChanges()
{
    return false;
}

TFileLock::~TFileLock()
{
    if (m_pImpl && m_pImpl->hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_pImpl->hFile);
}
