// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AtomicFile.h"

#include "platform/core/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{

std::atomic<TAtomicFile::TWriteFunction> g_WriteFunction{nullptr};

std::string Reason(int nErrno)
{
    return std::generic_category().message(nErrno);
}

} // namespace

void TAtomicFile::SetWriteFunction(TWriteFunction Function)
{
    g_WriteFunction = Function;
}

TAtomicFile::TAtomicFile(const std::filesystem::path& Target) : m_FileName(Target), m_Target(Target)
{
    // Writing through a link replaces the file it names; renaming over the link would cut it.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(Target, ec)))
    {
        const std::filesystem::path real = std::filesystem::canonical(Target, ec);
        if (!ec)
            m_Target = real;
    }
    struct stat st = {};
    const bool bExists = ::stat(m_Target.c_str(), &st) == 0;
    if (bExists && S_ISDIR(st.st_mode))
        Fail(EISDIR);
    // A pipe or a device renamed over would be gone, and the reader at its other end with it.
    if (bExists && !S_ISREG(st.st_mode))
        throw EWriteError(Target.string(), "not a regular file", EINVAL);

    // The temporary file must live in the target's folder: rename is atomic only within one file system.
    const std::filesystem::path folder = m_Target.has_parent_path() ? m_Target.parent_path() : ".";
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + std::string.
    std::string base = ".";
    base += m_Target.filename().string();
    base += ".tmp-XXXXXX";
    const std::string pattern = (folder / base).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_nFd = mkstemp(name.data());
    if (m_nFd < 0)
        Fail(errno);
    m_TempName = name.data();
    // mkstemp gives 0600: a replaced file keeps its permissions, a new one gets the usual ones.
    mode_t nMode = st.st_mode & 07777;
    if (!bExists)
    {
        const mode_t nMask = umask(0);
        umask(nMask);
        nMode = 0666 & ~nMask;
    }
    if (fchmod(m_nFd, nMode) != 0)
        Fail(errno);
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

void TAtomicFile::Write(const void* pData, std::size_t nSize)
{
    if (m_nFd < 0)
        Fail(EBADF);
    const TWriteFunction write = g_WriteFunction.load();
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        const ssize_t n = write ? write(m_nFd, p, nSize) : ::write(m_nFd, p, nSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        p += n;
        nSize -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Commit()
{
    if (m_nFd < 0)
        Fail(EBADF);
    // A full disk may show only here (delayed allocation, network file systems): both are checked.
    if (fsync(m_nFd) != 0)
        Fail(errno);
    const int nFd = m_nFd;
    m_nFd = -1;
    if (::close(nFd) != 0)
        Fail(errno);
    if (std::rename(m_TempName.c_str(), m_Target.c_str()) != 0)
        Fail(errno);
    m_TempName.clear();
}

void TAtomicFile::Fail(int nErrno)
{
    Discard();
    throw EWriteError(m_FileName.string(), Reason(nErrno), nErrno);
}

void TAtomicFile::Discard() noexcept
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
    if (!m_TempName.empty())
        ::unlink(m_TempName.c_str());
    m_TempName.clear();
}

void WriteFileAtomically(const std::filesystem::path& FileName, std::string_view Bytes)
{
    TAtomicFile file(FileName);
    file.Write(Bytes.data(), Bytes.size());
    file.Commit();
}
