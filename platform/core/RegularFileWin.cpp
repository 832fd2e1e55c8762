// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include "WinErrno.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

TRegularFile OpenRegularFile(const std::filesystem::path& Path)
{
    TRegularFile result;
    // Backup semantics let a folder open too, so that it is refused as "not a file" like elsewhere
    // rather than as "access denied". Others may read, write, rename and delete meanwhile: the
    // program must not stand in the way of an editor saving the bank.
    HANDLE hFile =
        ::CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        result.Fault = TFileFault::Open;
        result.nErrno = ErrnoFromWinError(::GetLastError());
        return result;
    }
    // Judged by the open handle: a console, a pipe or a serial port ("CON", "\\.\pipe\x", "COM1")
    // would block the first read; only a file on a disk is read.
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool bDisk = ::GetFileType(hFile) == FILE_TYPE_DISK;
    const bool bInfo = bDisk && ::GetFileInformationByHandle(hFile, &info);
    if (!bInfo || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        const DWORD nError = ::GetLastError();
        result.Fault = !bDisk || bInfo ? TFileFault::NotRegular : TFileFault::Open;
        result.nErrno = result.Fault == TFileFault::Open ? ErrnoFromWinError(nError) : 0;
        ::CloseHandle(hFile);
        return result;
    }
    const int nFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_RDONLY | _O_BINARY);
    if (nFd < 0)
    {
        result.Fault = TFileFault::Open;
        result.nErrno = EMFILE;
        ::CloseHandle(hFile);
        return result;
    }
    result.pFile.reset(::_fdopen(nFd, "rb"));
    if (!result.pFile)
    {
        result.Fault = TFileFault::Open;
        result.nErrno = errno;
        ::_close(nFd); // closes the handle too
        return result;
    }
    result.nSize = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return result;
}
