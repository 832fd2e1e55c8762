// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TDbFileReader.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace
{

// Opens a database file once, keeps its size and header, and works out from those two which
// records can be read. The constructor fills m_nFileSize and m_pHeader, and the counting methods
// compute from them without touching the file again. ReadRecords seeks and reads in the same open
// file, so it moves the position that File() shares. A read that comes up short ends in EReadError
// when the stream reports an error, and in EFileChangedError when the data simply ended.
[[noreturn]] void ThrowReadError(const std::filesystem::path& FileName, int nErrno)
{
    throw EReadError(PathText(FileName), SystemErrorText(nErrno), nErrno);
}

const char* const FILECHANGEDTEXT = "the file changed while it was read";

} // namespace

// Asks the open descriptor, not the path, so another file since put under the same name is not the
// one measured.
uint64_t TDbFileReader::CurrentSize() const
{
    struct stat st = {};
    if (::fstat(fileno(m_File.get()), &st) != 0)
        ThrowReadError(m_FileName, errno);
    return static_cast<uint64_t>(st.st_size);
}

TDbFileReader::TDbFileReader(const std::filesystem::path& FileName)
    : m_FileName(FileName), m_pHeader(std::make_unique<TDBHeader>())
{
    std::memset(m_pHeader.get(), 0, sizeof(TDBHeader));
    TRegularFile opened = OpenRegularFile(FileName);
    if (opened.Fault == TFileFault::NotRegular)
        throw EReadError(PathText(FileName), NOTREGULARFILE, EINVAL);
    if (opened.Fault != TFileFault::None)
        ThrowReadError(FileName, opened.nErrno);
    m_File = std::move(opened.pFile);
    m_nFileSize = opened.nSize;

    // Asking for no more than the file holds makes a short read mean trouble, not a short file:
    // with 100 bytes, 100 are read and the rest of the header keeps the zeros set above.
    const size_t nWanted = static_cast<size_t>(std::min<uint64_t>(m_nFileSize, DBHEADERSIZE));
    // Cleared so that a value left by an earlier call is not reported as the cause; still 0 after
    // a failure, it becomes EIO.
    errno = 0;
    if (ReadBytes(m_File.get(), m_pHeader.get(), nWanted) != nWanted)
    {
        if (!std::ferror(m_File.get()))
            throw EFileChangedError(PathText(FileName) + ": " + FILECHANGEDTEXT);
        ThrowReadError(FileName, errno ? errno : EIO);
    }
}

TDbFileReader::~TDbFileReader() = default;

uint64_t TDbFileReader::HeaderBytes() const
{
    return std::min<uint64_t>(m_nFileSize, DBHEADERSIZE);
}

int64_t TDbFileReader::WholeRecords() const
{
    // The comparison comes first because the subtraction is unsigned and would wrap for a file
    // shorter than the header. A header, two records and 5 more bytes give 2 here and 5 in
    // TailBytes.
    return m_nFileSize > DBHEADERSIZE ? static_cast<int64_t>((m_nFileSize - DBHEADERSIZE) / sizeof(TDBRecord)) : 0;
}

uint64_t TDbFileReader::TailBytes() const
{
    return m_nFileSize > DBHEADERSIZE ? (m_nFileSize - DBHEADERSIZE) % sizeof(TDBRecord) : 0;
}

int64_t TDbFileReader::LoadedRecords() const
{
    // The header's count is a claim, not a fact: -1 gives 0, and 10 with 7 whole records present
    // gives 7.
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
    // With both ends given, std::equal also compares lengths, so a mere prefix of the signature
    // does not pass.
    return std::equal(text.begin(), text.end(), expected.begin(), expected.end(),
                      [](char16_t a, char b) { return a == static_cast<unsigned char>(b); });
}

void TDbFileReader::ReadRecord(int64_t nIndex, TDBRecord& Record)
{
    ReadRecords(nIndex, 1, &Record);
}

void TDbFileReader::ReadRecords(int64_t nFirst, std::size_t nCount, TDBRecord* pRecords)
{
    if (nCount == 0)
        return;
    // The last index is inclusive: 3 records from 5 on check 5 and 7. A count of 0 has already
    // returned, whatever nFirst is.
    const int64_t nLast = nFirst + static_cast<int64_t>(nCount) - 1;
    if (nFirst < 0 || nLast >= WholeRecords())
        throw EFileError(PathText(m_FileName) + ": no record at index " + std::to_string(nFirst < 0 ? nFirst : nLast));
    const off_t nOffset = static_cast<off_t>(DBHEADERSIZE + static_cast<uint64_t>(nFirst) * sizeof(TDBRecord));
    if (fseeko(m_File.get(), nOffset, SEEK_SET) != 0)
        ThrowReadError(m_FileName, errno);
    const std::size_t nBytes = nCount * sizeof(TDBRecord);
    if (ReadBytes(m_File.get(), pRecords, nBytes) != nBytes)
    {
        // The range was checked against the size at opening, so an end without a stream error
        // means the file has shrunk since.
        if (std::ferror(m_File.get()))
            ThrowReadError(m_FileName, errno ? errno : EIO);
        throw EFileChangedError(PathText(m_FileName) + ": " + FILECHANGEDTEXT);
    }
}
