// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The atomic writer on Windows: a temporary file made with CREATE_NEW beside the target, flushed
// with FlushFileBuffers and moved over the target with MoveFileExW.
#include "AtomicFile.h"

#include "WinErrno.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>
#include <windows.h>

namespace
{

HANDLE FdHandle(int nFd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(nFd));
}

// Six letters or digits for a temporary name; short, so that a long target name still fits.
std::wstring RandomSuffix()
{
    static std::random_device random;
    static const wchar_t LETTERS[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring suffix;
    for (int i = 0; i < 6; ++i)
        suffix += LETTERS[random() % (sizeof LETTERS / sizeof LETTERS[0] - 1)];
    return suffix;
}

} // namespace

TAtomicFile::TAtomicFile(const std::filesystem::path& Target) : m_FileName(Target), m_Target(Target)
{
    // Writing through a link replaces the file it names; renaming over the link would cut it.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(Target, ec)))
    {
        const std::filesystem::path real = std::filesystem::weakly_canonical(Target, ec);
        if (!ec)
            m_Target = real;
    }
    const std::filesystem::file_status status = std::filesystem::status(m_Target, ec);
    if (std::filesystem::is_directory(status))
        Fail(EISDIR);
    // A device or a pipe replaced would be gone, and whoever listens at it with it.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw EWriteError(PathText(Target), NOTREGULARFILE, EINVAL);

    // The temporary file must live in the target's folder: a move is atomic only within one volume.
    m_Folder = m_Target.has_parent_path() ? m_Target.parent_path() : ".";
    for (int nTry = 0; nTry < 100; ++nTry)
    {
        const std::filesystem::path name = m_Folder / (L".brivo-" + RandomSuffix());
        // Nobody else may open it while it is written; CREATE_NEW never takes over another's file.
        HANDLE hFile = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
        {
            const DWORD nError = ::GetLastError();
            if (nError == ERROR_FILE_EXISTS || nError == ERROR_ALREADY_EXISTS)
                continue;
            Fail(ErrnoFromWinError(nError));
        }
        m_TempName = name;
        m_nFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_RDWR | _O_BINARY);
        if (m_nFd < 0)
        {
            ::CloseHandle(hFile);
            Fail(EMFILE);
        }
        return;
    }
    Fail(EEXIST);
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

void TAtomicFile::WriteAt(uint64_t nOffset, const void* pData, std::size_t nSize)
{
    if (m_nFd < 0)
        Fail(EBADF);
    // Windows has no pwrite: the place of further Writes is kept and restored around the write.
    const int64_t nPlace = ::_lseeki64(m_nFd, 0, SEEK_CUR);
    if (nPlace < 0 || ::_lseeki64(m_nFd, static_cast<int64_t>(nOffset), SEEK_SET) < 0)
        Fail(errno);
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        const unsigned nPiece = nSize > (1u << 30) ? (1u << 30) : static_cast<unsigned>(nSize);
        const int n = ::_write(m_nFd, p, nPiece);
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        p += n;
        nSize -= static_cast<std::size_t>(n);
    }
    if (::_lseeki64(m_nFd, nPlace, SEEK_SET) < 0)
        Fail(errno);
}

void TAtomicFile::Commit()
{
    if (m_nFd < 0)
        Fail(EBADF);
    // The bytes reach the disk before the name does, so a crash leaves the old file or the new one.
    Inject(TCommitStep::Sync);
    if (!::FlushFileBuffers(FdHandle(m_nFd)))
        Fail(ErrnoFromWinError(::GetLastError()));
    const int nFd = m_nFd;
    m_nFd = -1;
    if (::_close(nFd) != 0)
        Fail(errno);
    Inject(TCommitStep::Rename);
    // WRITE_THROUGH returns only once the move itself is on the disk, as the folder's sync does on Linux.
    if (!::MoveFileExW(m_TempName.c_str(), m_Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(ErrnoFromWinError(::GetLastError()));
    m_TempName.clear();
}

void TAtomicFile::Discard() noexcept
{
    if (m_nFd >= 0)
        ::_close(m_nFd);
    m_nFd = -1;
    if (!m_TempName.empty())
        ::DeleteFileW(m_TempName.c_str());
    m_TempName.clear();
}
