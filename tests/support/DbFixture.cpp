// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DbFixture.h"

#include "JpegWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace
{

// Lays out a question database in memory and supplies the questions, pictures and temporary
// folders that tests use with it. Bytes() starts from a string of zeros at its full size, and
// PutInt and PutText overwrite fields at fixed offsets, so whatever is not written stays zero.
// Write() saves those bytes to a file. SetPicture fills the picture fields that Bytes() later
// copies into a record.
void PutInt(std::string& Out, size_t nOffset, int32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        Out[nOffset + i] = static_cast<char>((static_cast<uint32_t>(nValue) >> (8 * i)) & 0xFF);
}

void PutText(std::string& Out, size_t nOffset, size_t nUnits, const std::u16string& Text)
{
    // A text that fills its field exactly is accepted and leaves no zero after it.
    if (Text.size() > nUnits)
        throw std::invalid_argument("fixture text longer than its field");
    for (size_t i = 0; i < Text.size(); ++i)
    {
        Out[nOffset + 2 * i] = static_cast<char>(Text[i] & 0xFF);
        Out[nOffset + 2 * i + 1] = static_cast<char>(Text[i] >> 8);
    }
}

} // namespace

std::string TFixtureDb::Bytes() const
{
    // The header is 520 bytes plus 16 topic names of 2048; a record is 12312 bytes plus a picture
    // field of 16384.
    constexpr size_t HEADER = 33288, RECORD = 28696;
    std::string out(HEADER + Questions.size() * RECORD, '\0');
    PutText(out, 0, 256, Signature);
    // A count set by the test changes only this number, not the records written, so the header can
    // be made to disagree with the content.
    PutInt(out, 512, nRecords.value_or(static_cast<int32_t>(Questions.size())));
    PutInt(out, 516, nTopics.value_or(static_cast<int32_t>(Topics.size())));
    // The header has room for 16 names; further ones are not written, though the default count
    // includes them.
    for (size_t k = 0; k < Topics.size() && k < 16; ++k)
        PutText(out, 520 + k * 2048, 1024, Topics[k]);
    for (size_t i = 0; i < Questions.size(); ++i)
    {
        const TFixtureQuestion& q = Questions[i];
        const size_t base = HEADER + i * RECORD;
        PutInt(out, base + 0, q.nId);
        PutInt(out, base + 4, q.nTopicId);
        PutText(out, base + 8, 1024, q.Question);
        // Each answer takes 1024 units, or 2048 bytes: the first starts at 2056 and the fifth ends
        // at 12296.
        for (int a = 0; a < 5; ++a)
            PutText(out, base + 2056 + a * 2048, 1024, q.Answers[a]);
        for (int a = 0; a < 5; ++a)
            out[base + 12300 + a] = static_cast<char>(q.bCorrect[a]);
        out[base + 12305] = static_cast<char>(q.bHasImage);
        // Written as given, not taken from Image, so a record can declare a size its picture does
        // not have.
        PutInt(out, base + 12308, q.nImageSize);
        if (q.Image.size() > 16384)
            throw std::invalid_argument("fixture picture larger than its field");
        if (!q.Image.empty())
            std::memcpy(out.data() + base + 12312, q.Image.data(), q.Image.size());
    }
    return out;
}

std::filesystem::path TFixtureDb::Write(const std::filesystem::path& Path) const
{
    std::ofstream f(Path, std::ios::binary | std::ios::trunc);
    const std::string bytes = Bytes();
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write fixture " + Path.string());
    return Path;
}

TFixtureQuestion MakeQuestion(int32_t nId, int32_t nTopicId)
{
    TFixtureQuestion q;
    q.nId = nId;
    q.nTopicId = nTopicId;
    const std::string n = std::to_string(nId);
    q.Question = u"Domanda " + std::u16string(n.begin(), n.end());
    // Only the first three answers get a text; the last two stay empty. Question 7 has "Risposta
    // 7.1" to "Risposta 7.3".
    for (int a = 0; a < 3; ++a)
    {
        const std::string t = "Risposta " + n + "." + std::to_string(a + 1);
        q.Answers[a] = std::u16string(t.begin(), t.end());
    }
    return q;
}

TTempDir::TTempDir()
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto candidate = std::filesystem::temp_directory_path() / ("brivo-test-" + std::to_string(rd()));
        // Gives false when the name already exists, and another number is drawn; a folder that was
        // there before is never adopted, and so never deleted by the destructor.
        if (std::filesystem::create_directory(candidate))
        {
            m_Path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    // The form with an error code does not throw on a file system error, which would end the
    // program from a destructor.
    std::filesystem::remove_all(m_Path, ec);
}

std::vector<uint8_t> TinyJpeg()
{
    return EncodeJpeg(std::vector<uint8_t>(8 * 8 * 3, 128), 8, 8, 3);
}

void SetPicture(TFixtureQuestion& Question, std::vector<uint8_t> Jpeg)
{
    Question.bHasImage = 1;
    // The size is read before the move, which may leave Jpeg empty.
    Question.nImageSize = static_cast<int32_t>(Jpeg.size());
    Question.Image = std::move(Jpeg);
}
