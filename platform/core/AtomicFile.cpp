// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AtomicFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SystemError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The hops a chain of links may take before it counts as a loop, as the kernel counts them.
constexpr int MAXLINKHOPS = 40;

// Runs a system call again for as long as a signal interrupts it.
template <typename TCall> auto Retrying(TCall Call)
{
    auto nResult = Call();
    while (nResult < 0 && errno == EINTR)
        nResult = Call();
    return nResult;
}

// Follows Target's chain of links to the file that would be written. A name that is no link, or
// that does not exist, ends the chain: a dangling link thus yields the file it names, to be created.
std::filesystem::path FollowLinks(const std::filesystem::path& Target, int& nErrno)
{
    std::filesystem::path path = Target;
    for (int nHops = 0; nHops <= MAXLINKHOPS; ++nHops)
    {
        struct stat st = {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec)
        {
            nErrno = ec.value();
            return {};
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    nErrno = ELOOP;
    return {};
}

// Six letters or digits for a temporary name, different on each call and in each process.
std::string RandomSuffix()
{
    static std::atomic<uint64_t> s_nCounter{0};
    uint64_t n = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<uint64_t>(::getpid()) << 32) ^ (++s_nCounter * 0x9E3779B97F4A7C15ull);
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i)
    {
        n ^= n >> 33;
        n *= 0xFF51AFD7ED558CCDull;
        n ^= n >> 29;
        suffix += LETTERS[n % (sizeof LETTERS - 1)];
    }
    return suffix;
}

// The temporary names are short so that a target name of up to the file system's 255 bytes still works.
std::filesystem::path TemporaryName(const std::filesystem::path& Folder)
{
    return Folder / (".brivo-" + RandomSuffix());
}

} // namespace

TAtomicFile::TAtomicFile(const std::filesystem::path& Target) : m_FileName(Target)
{
    // Writing through a link replaces the file it names; renaming over the link would cut it.
    int nLinkErrno = 0;
    m_Target = FollowLinks(Target, nLinkErrno);
    if (nLinkErrno != 0)
        Fail(nLinkErrno);
    struct stat st = {};
    const bool bExists = ::stat(m_Target.c_str(), &st) == 0;
    if (bExists && S_ISDIR(st.st_mode))
        Fail(EISDIR);
    // A pipe or a device renamed over would be gone, and the reader at its other end with it.
    if (bExists && !S_ISREG(st.st_mode))
        throw EWriteError(PathText(Target), NOTREGULARFILE, EINVAL);

    // The temporary file must live in the target's folder: rename is atomic only within one file system.
    m_Folder = m_Target.has_parent_path() ? m_Target.parent_path() : ".";
    // A nameless file vanishes with the process that made it; it is linked in through /proc.
    m_nFd = Retrying([this] { return ::open(m_Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
    if (m_nFd >= 0 && ::access("/proc/self/fd", X_OK) != 0)
    {
        ::close(m_nFd);
        m_nFd = -1;
        errno = EOPNOTSUPP;
    }
    m_bNameless = m_nFd >= 0;
    // File systems without nameless files say so in one of these ways (EISDIR: a kernel without O_TMPFILE).
    if (m_nFd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail(errno);
    for (int nTry = 0; m_nFd < 0 && nTry < 100; ++nTry)
    {
        const std::filesystem::path name = TemporaryName(m_Folder);
        m_nFd = Retrying([&name] { return ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600); });
        if (m_nFd >= 0)
            m_TempName = name;
        else if (errno != EEXIST)
            Fail(errno);
    }
    if (m_nFd < 0)
        Fail(EEXIST);
    // The temporary file starts as 0600: a replaced file keeps its permissions, a new one gets the usual ones.
    mode_t nMode = st.st_mode & 07777;
    if (!bExists)
    {
        const mode_t nMask = umask(0);
        umask(nMask);
        nMode = 0666 & ~nMask;
    }
    if (Retrying([this, nMode] { return ::fchmod(m_nFd, nMode); }) != 0)
        Fail(errno);
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

void TAtomicFile::WriteAt(uint64_t nOffset, const void* pData, std::size_t nSize)
{
    if (m_nFd < 0)
        Fail(EBADF);
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        const ssize_t n = ::pwrite(m_nFd, p, nSize, static_cast<off_t>(nOffset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        p += n;
        nOffset += static_cast<uint64_t>(n);
        nSize -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::LinkTemporary()
{
    const std::string procName = "/proc/self/fd/" + std::to_string(m_nFd);
    for (int nTry = 0; nTry < 100; ++nTry)
    {
        const std::filesystem::path name = TemporaryName(m_Folder);
        if (Retrying([&] { return ::linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW); }) ==
            0)
        {
            m_TempName = name;
            return;
        }
        if (errno != EEXIST)
            Fail(errno);
    }
    Fail(EEXIST);
}

void TAtomicFile::Commit()
{
    if (m_nFd < 0)
        Fail(EBADF);
    // A full disk may show only here (delayed allocation, network file systems): both are checked.
    Inject(TCommitStep::Sync);
    if (Retrying([this] { return ::fsync(m_nFd); }) != 0)
        Fail(errno);
    if (m_bNameless)
    {
        Inject(TCommitStep::Link);
        LinkTemporary();
    }
    Inject(TCommitStep::Close);
    const int nFd = m_nFd;
    m_nFd = -1;
    // Linux releases the descriptor even when close is interrupted: EINTR is no failure, and a
    // second close could hit another thread's file. The bytes are on disk already.
    if (::close(nFd) != 0 && errno != EINTR)
        Fail(errno);
    Inject(TCommitStep::Rename);
    if (Retrying([this] { return std::rename(m_TempName.c_str(), m_Target.c_str()); }) != 0)
        Fail(errno);
    m_TempName.clear();

    // The rename lives in the folder: until the folder reaches the disk, a power cut may undo it.
    // A folder that cannot be opened for reading cannot be synced either; the file is in place.
    const int nFolder = Retrying([this] { return ::open(m_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (nFolder < 0)
        return;
    // The new file is in place and complete whatever the sync says: reporting a failure now would
    // send the user to save again what is saved (and some file systems cannot sync a folder at all).
    Retrying([nFolder] { return ::fsync(nFolder); });
    ::close(nFolder);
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
