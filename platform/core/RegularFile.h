// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

/// Why a file could not be had for reading.
enum class TFileFault
{
    None,
    Open,       // the system refused to open it: nErrno says why
    NotRegular, // a folder, a pipe, a device: nothing to read as a file
    Read,       // a read failed: nErrno says why
};

struct TFileCloser
{
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

/// A file opened by OpenRegularFile: the stream at its start and its size when opened, or the fault.
struct TRegularFile
{
    TFilePtr pFile;
    uint64_t nSize = 0;
    TFileFault Fault = TFileFault::None;
    int nErrno = 0;
};

/// Opens Path for reading without blocking, so that the name of a pipe or a device cannot hang
/// the open, and judges the open file itself, so that nothing swapped in after a check is read.
TRegularFile OpenRegularFile(const std::filesystem::path& Path);

/// Reads up to nSize bytes from File into pData, as fread does, but reads again where a signal
/// interrupted the read. Fewer bytes come back only at the end of the file or on an error
/// (ferror is then set and errno says why).
std::size_t ReadBytes(std::FILE* File, void* pData, std::size_t nSize);

/// A whole file's bytes, or why there are none.
struct TFileBytes
{
    std::string Bytes;
    /// The file held more than the limit; Bytes is then empty and nSize at least the limit plus one.
    bool bTooLarge = false;
    uint64_t nSize = 0;
    TFileFault Fault = TFileFault::None;
    int nErrno = 0;
};

/// Reads the regular file at Path whole, as OpenRegularFile opens it. A file larger than nLimit is
/// not read, and a read stops once the file grows past nLimit while it is read.
TFileBytes ReadRegularFile(const std::filesystem::path& Path, uint64_t nLimit);
