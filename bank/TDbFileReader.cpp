#include "TDbFileReader.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
    // Non-blocking, so that a pipe's name does not hang the open; it is refused just below.
    const int nFd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
        ThrowReadError(FileName, errno);
    // The size comes from the open file itself, so it describes what we read.
    struct stat st = {};
    const bool bStat = fstat(nFd, &st) == 0;
    if (!bStat || !S_ISREG(st.st_mode))
    {
        const int nErr = errno;
        ::close(nFd);
        if (bStat)
            throw EReadError(FileName.string(), "not a regular file", EINVAL);
        ThrowReadError(FileName, nErr);
    }
    m_File.reset(fdopen(nFd, "rb"));
    if (!m_File)
    {
        const int nErr = errno;
        ::close(nFd);
        ThrowReadError(FileName, nErr);
    }
    m_nFileSize = static_cast<uint64_t>(st.st_size);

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
