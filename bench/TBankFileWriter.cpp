// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBankFileWriter.h"

#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace
{

// Offsets of the file format.
constexpr std::size_t HEADER_SIGNATURE = 0, HEADER_RECORDS = 512, HEADER_TOPICS = 516, HEADER_TOPICNAMES = 520;
// Answer a starts at REC_ANSWERS + a * TEXTBYTES: the last one, a = 4, at 2056 + 8192 = 10248. The
// offsets must agree with the layout of TDBRecord.
constexpr std::size_t REC_ID = 0, REC_TOPIC = 4, REC_QUESTION = 8, REC_ANSWERS = 2056, REC_CORRECT = 12300,
                      REC_HASIMAGE = 12305, REC_IMAGESIZE = 12308, REC_IMAGE = 12312;
constexpr std::size_t TEXTUNITS = 1024, TEXTBYTES = 2 * TEXTUNITS, SIGNATUREUNITS = 256, MAXTOPICS = 16,
                      MAXIMAGE = 16384;

// Must stay the same text as DBSIGNATURE.
const char SIGNATURE[] = "Brivola question database - 28696-byte records, UTF-16LE texts, JPEG pictures - format 1.";

// Writes the low byte first whatever the machine: 258 becomes 02 01 00 00. Out must already reach
// past nOffset + 3, since it is overwritten and not extended.
void PutInt(std::string& Out, std::size_t nOffset, int32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        Out[nOffset + i] = static_cast<char>((static_cast<uint32_t>(nValue) >> (8 * i)) & 0xFF);
}

// Our texts are well-formed UTF-8 of our own making; a four-byte sequence becomes a surrogate pair.
std::u16string Utf8ToUtf16(const std::string& Text)
{
    std::u16string out;
    for (std::size_t i = 0; i < Text.size();)
    {
        const auto c = static_cast<unsigned char>(Text[i]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits: E2 82 AC
        // has two more, so 2, then 0x82, then 0x20AC.
        const int nExtra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = nExtra == 0 ? c : (c & (0x3F >> nExtra));
        for (int k = 1; k <= nExtra && i + k < Text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(Text[i + k]) & 0x3F);
        i += nExtra + 1;
        if (cp >= 0x10000)
        {
            // U+1F600 less 0x10000 is 0xF600: its upper bits give D83D, its low ten bits DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(cp));
    }
    return out;
}

// Writes no closing NUL: the caller's buffer is zeroed, so a shorter text ends by itself, and one
// that fills the field has none. The limit counts UTF-16 units, so a surrogate pair takes two.
void PutText(std::string& Out, std::size_t nOffset, std::size_t nUnits, const std::string& Utf8)
{
    const std::u16string text = Utf8ToUtf16(Utf8);
    if (text.size() > nUnits)
        throw std::invalid_argument("text longer than its field: " + Utf8);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        Out[nOffset + 2 * i] = static_cast<char>(text[i] & 0xFF);
        Out[nOffset + 2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
}

} // namespace

// The header goes out first with its record count fixed, so the caller must Add exactly nRecords
// records.
TBankFileWriter::TBankFileWriter(const std::filesystem::path& Path, int32_t nRecords,
                                 const std::vector<std::string>& Topics)
    : m_Path(Path), m_File(std::fopen(Path.c_str(), "wb"))
{
    if (!m_File)
        throw std::runtime_error("cannot create " + Path.string());
    if (Topics.size() > MAXTOPICS)
        throw std::invalid_argument("more topics than the header holds");
    // Zeros make the unused topic slots read as empty names.
    std::string header(HEADERSIZE, '\0');
    PutText(header, HEADER_SIGNATURE, SIGNATUREUNITS, SIGNATURE);
    PutInt(header, HEADER_RECORDS, nRecords);
    PutInt(header, HEADER_TOPICS, static_cast<int32_t>(Topics.size()));
    for (std::size_t k = 0; k < Topics.size(); ++k)
        PutText(header, HEADER_TOPICNAMES + k * TEXTBYTES, TEXTUNITS, Topics[k]);
    Put(header);
}

TBankFileWriter::~TBankFileWriter() = default;

void TBankFileWriter::Add(const TBenchRecord& Record)
{
    if (Record.Image.size() > MAXIMAGE)
        throw std::invalid_argument("picture larger than its field");
    // The buffer is reused from record to record; resetting it keeps a longer text or picture of
    // the previous one from showing through.
    m_Buffer.assign(RECORDSIZE, '\0');
    PutInt(m_Buffer, REC_ID, Record.nId);
    PutInt(m_Buffer, REC_TOPIC, Record.nTopicId);
    PutText(m_Buffer, REC_QUESTION, TEXTUNITS, Record.Question);
    for (std::size_t a = 0; a < 5; ++a)
        PutText(m_Buffer, REC_ANSWERS + a * TEXTBYTES, TEXTUNITS, Record.Answers[a]);
    for (std::size_t a = 0; a < 5; ++a)
        m_Buffer[REC_CORRECT + a] = static_cast<char>(Record.bCorrect[a]);
    m_Buffer[REC_HASIMAGE] = Record.Image.empty() ? 0 : 1;
    PutInt(m_Buffer, REC_IMAGESIZE, static_cast<int32_t>(Record.Image.size()));
    if (!Record.Image.empty())
        std::memcpy(m_Buffer.data() + REC_IMAGE, Record.Image.data(), Record.Image.size());
    Put(m_Buffer);
}

void TBankFileWriter::Finish()
{
    // The order matters: fflush hands the stdio buffer to the kernel, and only then can fsync
    // bring it to the disk.
    if (std::fflush(m_File.get()) != 0 || fsync(fileno(m_File.get())) != 0)
        throw std::runtime_error("cannot write " + m_Path.string());
}

void TBankFileWriter::Put(const std::string& Bytes)
{
    // The stream buffers, so a full disk may show up only at a later Put or in Finish.
    if (std::fwrite(Bytes.data(), 1, Bytes.size(), m_File.get()) != Bytes.size())
        throw std::runtime_error("cannot write " + m_Path.string());
}

void TBankFileWriter::WriteBlank(const std::filesystem::path& Path, int32_t nRecords)
{
    {
        // The inner block ends the writer's life before the file is resized by its path.
        TBankFileWriter writer(Path, nRecords, {});
        writer.Finish();
    }
    // The added bytes read as zeros, so each record has number 0, empty texts and no picture. The
    // cast widens the product beyond 32 bits, which a large nRecords needs.
    std::filesystem::resize_file(Path, HEADERSIZE + static_cast<std::uintmax_t>(nRecords) * RECORDSIZE);
}
