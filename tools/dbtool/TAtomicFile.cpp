/*
 * Gathers a file's bytes in a temporary file and puts it in the target's place with one rename.
 * The constructor opens the temporary file, Write appends to it, and Commit closes and renames it,
 * after which nothing more can be written. The failure paths and the destructor share Discard,
 * which goes by two marks: m_nFd at -1 means nothing to close, an empty m_TempName nothing to
 * remove.
 */
#include "TAtomicFile.h"

#include "platform/core/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{

std::string ErrorText(const std::filesystem::path& FileName, int nErrno)
{
    return FileName.string() + ": " + std::generic_category().message(nErrno);
}

} // namespace

TAtomicFile::TAtomicFile(const std::filesystem::path& Target) : m_Target(Target)
{
    // The temporary file must live in the target's folder: rename is atomic only within one file system.
    const std::filesystem::path folder = Target.has_parent_path() ? Target.parent_path() : ".";
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + std::string.
    std::string base = ".";
    base += Target.filename().string();
    base += ".tmp-XXXXXX";
    const std::string pattern = (folder / base).string();
    // mkstemp writes the chosen name over the X's, so it needs a writable buffer with its own end
    // mark.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_nFd = mkstemp(name.data());
    if (m_nFd < 0)
        throw EFileError(ErrorText(Target, errno));
    m_TempName = name.data();
    // mkstemp gives 0600; a database is an ordinary file that others may read.
    const mode_t nMask = umask(0);
    // umask tells the mask only by replacing it, so the old one goes back at once.
    umask(nMask);
    // With mask 022 this gives 0644.
    fchmod(m_nFd, 0666 & ~nMask);
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

void TAtomicFile::Write(const void* pData, std::size_t nSize)
{
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        const ssize_t n = ::write(m_nFd, p, nSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write of 0 bytes sets no errno, so EIO stands in.
            const int nErr = n < 0 ? errno : EIO;
            Discard();
            throw EFileError(ErrorText(m_Target, nErr));
        }
        p += n;
        nSize -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Commit()
{
    if (fsync(m_nFd) != 0 || ::close(m_nFd) != 0)
    {
        const int nErr = errno;
        m_nFd = -1;
        Discard();
        throw EFileError(ErrorText(m_Target, nErr));
    }
    m_nFd = -1;
    if (std::rename(m_TempName.c_str(), m_Target.c_str()) != 0)
    {
        // Saved first, because Discard's own calls may change errno.
        const int nErr = errno;
        Discard();
        throw EFileError(ErrorText(m_Target, nErr));
    }
    // The temporary name no longer exists; clearing it leaves the destructor nothing to unlink.
    m_TempName.clear();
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
