// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TRegularFile OpenRegularFile(const std::filesystem::path& Path)
{
    TRegularFile result;
    const int nFd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
    {
        result.Fault = TFileFault::Open;
        result.nErrno = errno;
        return result;
    }
    // The open file's own status: a check of the name could be about another file by now.
    struct stat st = {};
    const bool bStat = fstat(nFd, &st) == 0;
    if (!bStat || !S_ISREG(st.st_mode))
    {
        result.Fault = bStat ? TFileFault::NotRegular : TFileFault::Open;
        result.nErrno = bStat ? 0 : errno;
        ::close(nFd);
        return result;
    }
    result.pFile.reset(fdopen(nFd, "rb"));
    if (!result.pFile)
    {
        result.Fault = TFileFault::Open;
        result.nErrno = errno;
        ::close(nFd);
        return result;
    }
    result.nSize = static_cast<uint64_t>(st.st_size);
    return result;
}
