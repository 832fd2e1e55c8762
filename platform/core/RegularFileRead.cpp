// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include <cerrno>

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
    errno = 0;
    while ((nRead = std::fread(piece, 1, sizeof piece, file.pFile.get())) > 0)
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
