// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The lock on Linux: flock, which holds per open file, so that two holders in one process
// exclude each other as two processes do.
#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

struct TFileLock::TImpl
{
    int nFd = -1;
};

std::unique_ptr<TFileLock> TFileLock::Take(const std::filesystem::path& Path, bool bExclusive)
{
    const int nFd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (nFd < 0)
        return nullptr;
    if (::flock(nFd, (bExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    {
        ::close(nFd);
        return nullptr;
    }
    std::unique_ptr<TFileLock> pLock(new TFileLock);
    pLock->m_pImpl = std::make_unique<TImpl>();
    pLock->m_pImpl->nFd = nFd;
    return pLock;
}

bool TFileLock::KeptThroughFolderChanges()
{
    return true;
}

TFileLock::~TFileLock()
{
    if (m_pImpl && m_pImpl->nFd >= 0)
        ::close(m_pImpl->nFd);
}
