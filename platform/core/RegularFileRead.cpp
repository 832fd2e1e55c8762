// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an opened file, the same on every system; only the opening (RegularFile.cpp,
// RegularFileWin.cpp) differs.
#include "RegularFile.h"

#include <cerrno>

std::size_t ReadBytes(std::FILE* File, void* pData, std::size_t nSize)
{
    auto* p = static_cast<char*>(pData);
    std::size_t nDone = 0;
    while (nDone < nSize)
    {
        errno = 0;
        const std::size_t n = std::fread(p + nDone, 1, nSize - nDone, File);
        nDone += n;
        // An interrupted read may follow bytes already read in the same call: the error flag it
        // leaves would otherwise end the next read too.
        if (std::ferror(File))
        {
            if (errno != EINTR)
                break;
            std::clearerr(File);
            continue;
        }
        if (n == 0 || std::feof(File))
            break;
    }
    return nDone;
}

TFileBytes ReadRegularFile(const std::filesystem::path& Path, uint64_t nLimit)
{
    TFileBytes result;
    const TRegularFile file = OpenRegularFile(Path);
    result.Fault = file.Fault;
    result.nErrno = file.nErrno;
    result.nSize = file.nSize;
    if (file.Fault != TFileFault::None)
        return result;
    if (file.nSize > nLimit)
    {
        result.bTooLarge = true;
        return result;
    }
    result.Bytes.reserve(static_cast<std::size_t>(file.nSize));
    char piece[64 * 1024];
    std::size_t nRead = 0;
    while ((nRead = ReadBytes(file.pFile.get(), piece, sizeof piece)) > 0)
    {
        result.Bytes.append(piece, nRead);
        if (result.Bytes.size() > nLimit)
        {
            result.nSize = result.Bytes.size();
            result.Bytes.clear();
            result.bTooLarge = true;
            return result;
        }
    }
    if (std::ferror(file.pFile.get()))
    {
        result.Fault = TFileFault::Read;
        result.nErrno = errno != 0 ? errno : EIO;
        result.Bytes.clear();
        return result;
    }
    result.nSize = result.Bytes.size();
    return result;
}
