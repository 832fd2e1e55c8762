// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/commdefs.h"
#include "platform/core/RegularFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

/// The one reader of database files, for the bank and brivo-dbtool alike. Opening never blocks
/// (a pipe or a device put in the file's place is refused once open, not waited on) and the
/// size comes from the open file. It keeps what the bank throws away: the real file size, a
/// short header, whole records past nRecords and a partial tail. Nothing is allocated from the
/// header's counts; the file's size bounds every read.
class TDbFileReader
{
public:
    /// Opens FileName and reads its header (zero-filled when the file is shorter). Throws
    /// EReadError when it is not a regular file or cannot be opened or read, EFileChangedError
    /// when it ends before the size it had when opened.
    explicit TDbFileReader(const std::filesystem::path& FileName);
    ~TDbFileReader();
    TDbFileReader(const TDbFileReader&) = delete;
    TDbFileReader& operator=(const TDbFileReader&) = delete;

    /// The header as the program sees it: the first 33288 bytes, zero beyond the file's end.
    const TDBHeader& Header() const { return *m_pHeader; }
    /// The file's size in bytes.
    uint64_t FileSize() const { return m_nFileSize; }
    /// How many bytes of the header the file holds (below DBHEADERSIZE for a truncated header).
    uint64_t HeaderBytes() const;
    /// Whole records after the header.
    int64_t WholeRecords() const;
    /// Bytes after the last whole record: a partial record.
    uint64_t TailBytes() const;
    /// How many records the program loads: nRecords, at most the whole records present.
    int64_t LoadedRecords() const;
    /// How many topic names the program reads: nTopics limited to 0..DBMAXTOPICS.
    int LoadedTopics() const;
    /// True when the signature equals DBSIGNATURE ignoring letter case, as the program tests it.
    bool SignatureAccepted() const;
    /// True when the signature is DBSIGNATURE exactly.
    bool SignatureExact() const;
    /// Reads whole record nIndex (0 <= nIndex < WholeRecords()). Throws EReadError on a read error.
    void ReadRecord(int64_t nIndex, TDBRecord& Record);
    /// Reads nCount records from nFirst on into pRecords in one read; throws as ReadRecord.
    void ReadRecords(int64_t nFirst, std::size_t nCount, TDBRecord* pRecords);
    /// The open file's size now (FileSize is its size when opened). Throws EReadError.
    uint64_t CurrentSize() const;
    /// The open file, positioned after the header until ReadRecord moves it, for reading records in bulk.
    std::FILE* File() const { return m_File.get(); }

private:
    std::filesystem::path m_FileName;
    TFilePtr m_File;
    std::unique_ptr<TDBHeader> m_pHeader;
    uint64_t m_nFileSize = 0;
};
