// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TDbFileReader.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace
{

[[noreturn]] void ThrowReadError(const std::filesystem::path& FileName, int nErrno)
{
    throw EReadError(FileName.string(), std::generic_category().message(nErrno), nErrno);
}

} // namespace

TDbFileReader::TDbFileReader(const std::filesystem::path& FileName)
    : m_FileName(FileName), m_pHeader(std::make_unique<TDBHeader>())
{
    std::memset(m_pHeader.get(), 0, sizeof(TDBHeader));
    TRegularFile opened = OpenRegularFile(FileName);
    if (opened.Fault == TFileFault::NotRegular)
        throw EReadError(FileName.string(), "not a regular file", EINVAL);
    if (opened.Fault != TFileFault::None)
        ThrowReadError(FileName, opened.nErrno);
    m_File = std::move(opened.pFile);
    m_nFileSize = opened.nSize;

    const size_t nWanted = static_cast<size_t>(std::min<uint64_t>(m_nFileSize, DBHEADERSIZE));
    if (std::fread(m_pHeader.get(), 1, nWanted, m_File.get()) != nWanted)
        ThrowReadError(FileName, std::ferror(m_File.get()) && errno ? errno : EIO);
}

TDbFileReader::~TDbFileReader() = default;

uint64_t TDbFileReader::HeaderBytes() const
{
    return std::min<uint64_t>(m_nFileSize, DBHEADERSIZE);
}

int64_t TDbFileReader::WholeRecords() const
{
    return m_nFileSize > DBHEADERSIZE ? static_cast<int64_t>((m_nFileSize - DBHEADERSIZE) / sizeof(TDBRecord)) : 0;
}

uint64_t TDbFileReader::TailBytes() const
{
    return m_nFileSize > DBHEADERSIZE ? (m_nFileSize - DBHEADERSIZE) % sizeof(TDBRecord) : 0;
}

int64_t TDbFileReader::LoadedRecords() const
{
    return std::min<int64_t>(std::max<int32_t>(m_pHeader->nRecords, 0), WholeRecords());
}

int TDbFileReader::LoadedTopics() const
{
    return std::clamp(m_pHeader->nTopics, 0, DBMAXTOPICS);
}

bool TDbFileReader::SignatureAccepted() const
{
    return AnsiSameText(Utf16ToAnsi(DBFieldText(m_pHeader->wszSignature, DBSIGNATURELENGTH)), DBSIGNATURE);
}

bool TDbFileReader::SignatureExact() const
{
    const std::u16string_view text = DBFieldText(m_pHeader->wszSignature, DBSIGNATURELENGTH);
    const std::string_view expected = DBSIGNATURE;
    return std::equal(text.begin(), text.end(), expected.begin(), expected.end(),
                      [](char16_t a, char b) { return a == static_cast<unsigned char>(b); });
}

void TDbFileReader::ReadRecord(int64_t nIndex, TDBRecord& Record)
{
    if (nIndex < 0 || nIndex >= WholeRecords())
        throw EFileError(m_FileName.string() + ": no record at index " + std::to_string(nIndex));
    const off_t nOffset = static_cast<off_t>(DBHEADERSIZE + static_cast<uint64_t>(nIndex) * sizeof(TDBRecord));
    if (fseeko(m_File.get(), nOffset, SEEK_SET) != 0)
        ThrowReadError(m_FileName, errno);
    if (std::fread(&Record, sizeof(TDBRecord), 1, m_File.get()) != 1)
    {
        if (std::ferror(m_File.get()))
            ThrowReadError(m_FileName, errno ? errno : EIO);
        throw EFileError(m_FileName.string() + ": the file became shorter while it was read");
    }
}
