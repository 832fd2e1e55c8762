// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include "WinErrno.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <string>
#include <system_error>
#include <windows.h>

namespace
{

std::atomic<TAtomicFile::TWriteFunction> g_WriteFunction{nullptr};

std::string Reason(int nErrno)
{
    return std::generic_category().message(nErrno);
}

ssize_t WriteFd(int nFd, const void* pData, std::size_t nSize)
{
    return ::_write(nFd, pData, static_cast<unsigned>(std::min<std::size_t>(nSize, INT_MAX)));
}

HANDLE FdHandle(int nFd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(nFd));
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
    const std::filesystem::file_status status = std::filesystem::status(m_Target, ec);
    if (std::filesystem::is_directory(status))
        Fail(EISDIR);
    // A device or a pipe name replaced would be gone, and whoever listens at it with it.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw EWriteError(Target.string(), "not a regular file", EINVAL);

    // The temporary file must live in the target's folder: a rename is atomic only within one volume.
    const std::filesystem::path folder = m_Target.has_parent_path() ? m_Target.parent_path() : ".";
    std::random_device random;
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt)
    {
        std::wstring base = L".";
        base += m_Target.filename().wstring();
        base += L".tmp-" + std::to_wstring(random() % 1000000u);
        const std::filesystem::path name = folder / base;
        // Nobody else may open it while it is written; CREATE_NEW never takes over another's file.
        HANDLE hFile =
            ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
        {
            const DWORD nError = ::GetLastError();
            if (nError == ERROR_FILE_EXISTS || nError == ERROR_ALREADY_EXISTS)
                continue;
            Fail(ErrnoFromWinError(nError));
        }
        m_TempName = name;
        m_nFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_WRONLY | _O_BINARY);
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

void TAtomicFile::Write(const void* pData, std::size_t nSize)
{
    if (m_nFd < 0)
        Fail(EBADF);
    const TWriteFunction write = g_WriteFunction.load();
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        errno = 0;
        const ssize_t n = write ? write(m_nFd, p, nSize) : WriteFd(m_nFd, p, nSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 && errno != 0 ? errno : ENOSPC);
        p += n;
        nSize -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Commit()
{
    if (m_nFd < 0)
        Fail(EBADF);
    // The bytes reach the disk before the name does, so a crash leaves the old file or the new one.
    if (!::FlushFileBuffers(FdHandle(m_nFd)))
        Fail(ErrnoFromWinError(::GetLastError()));
    const int nFd = m_nFd;
    m_nFd = -1;
    if (::_close(nFd) != 0)
        Fail(errno);
    if (!::MoveFileExW(m_TempName.c_str(), m_Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(ErrnoFromWinError(::GetLastError()));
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
        ::_close(m_nFd);
    m_nFd = -1;
    if (!m_TempName.empty())
        ::DeleteFileW(m_TempName.c_str());
    m_TempName.clear();
}

void WriteFileAtomically(const std::filesystem::path& FileName, std::string_view Bytes)
{
    TAtomicFile file(FileName);
    file.Write(Bytes.data(), Bytes.size());
    file.Commit();
}
