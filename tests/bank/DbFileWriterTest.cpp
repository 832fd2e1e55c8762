// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The database writer against the tests' own knowledge of the format, and back through the reader.
#include "bank/TDbFileReader.h"
#include "bank/TDbFileWriter.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

// Binary mode keeps line-end translation from altering the bytes. A file that can't be opened
// yields an empty string, so a missing file shows up as a failed comparison.
std::string ReadBytes(const std::filesystem::path& Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Odd but valid content: full-length texts, a character outside the basic plane, empty slots,
// flags other than 0 and 1, a picture, and a topic list with its last slot used.
TFixtureDb OddDb()
{
    TFixtureDb db;
    // Fills every topic slot, each name ending in its own letter, so a swapped or shifted slot
    // changes the bytes. The last name is then replaced by one of the full DBTEXTLENGTH units.
    for (int k = 0; k < DBMAXTOPICS; ++k)
        db.Topics.push_back(u"Argomento " + std::u16string(1, static_cast<char16_t>(u'A' + k)));
    db.Topics.back() = std::u16string(DBTEXTLENGTH, u'z');
    db.Questions.push_back(MakeQuestion(7, 1));
    TFixtureQuestion full = MakeQuestion(-3, 16);
    full.Question = std::u16string(DBTEXTLENGTH, u'\u00E8');
    full.Answers[0] = u"con \U0001F697 e \u00E0";
    full.Answers[1] = u"";
    full.Answers[4] = std::u16string(DBTEXTLENGTH, u'5');
    // The flags contain zero bytes, the first one included, so they are copied by count; a string
    // copy would stop at once.
    std::memcpy(full.bCorrect, "\x00\x02\x01\x00\xFF", DBANSWERS);
    db.Questions.push_back(full);
    TFixtureQuestion pictured = MakeQuestion(2147483647, 2);
    SetPicture(pictured);
    db.Questions.push_back(pictured);
    return db;
}

// Builds by hand the record the fixture question stands for, so the same content can go through
// the writer and be checked against the fixture's own bytes.
TDBRecord RecordOf(const TFixtureQuestion& Question)
{
    TDBRecord record;
    // Zeroes the whole struct first, so bytes that nothing below sets, such as the image buffer
    // past the picture, have a known value. The round trip compares entire records with memcmp and
    // would otherwise depend on stack garbage.
    std::memset(&record, 0, sizeof record);
    record.nId = Question.nId;
    record.nTopicId = Question.nTopicId;
    PutFieldText(record.wszQuestion, DBTEXTLENGTH, Question.Question);
    for (int a = 0; a < DBANSWERS; ++a)
    {
        PutFieldText(record.wszAnswer[a], DBTEXTLENGTH, Question.Answers[a]);
        record.bCorrect[a] = Question.bCorrect[a];
    }
    record.bHasImage = Question.bHasImage;
    record.nImageSize = Question.nImageSize;
    // The copy has no bound of its own: the fixture's picture must fit in ImageData.
    std::copy(Question.Image.begin(), Question.Image.end(), record.ImageData);
    return record;
}

TEST(DbFileWriter, WritesTheFormatsBytesAndTheReaderGetsTheRecordsBack)
{
    TTempDir dir;
    const TFixtureDb db = OddDb();
    const std::unique_ptr<TDBHeader> pHeader = NewDbHeader();
    pHeader->nRecords = static_cast<int32_t>(db.Questions.size());
    pHeader->nTopics = static_cast<int32_t>(db.Topics.size());
    for (std::size_t k = 0; k < db.Topics.size(); ++k)
        PutFieldText(pHeader->wszTopicNames[k], DBTEXTLENGTH, db.Topics[k]);
    std::vector<TDBRecord> records;
    for (const TFixtureQuestion& q : db.Questions)
        records.push_back(RecordOf(q));

    // One record alone, then the rest in one piece, as the two writers stream them.
    TDbFileWriter writer(dir / "banca.db", *pHeader);
    writer.Write(records.data());
    writer.Write(records.data() + 1, records.size() - 1);
    writer.Commit();

    // The expected bytes come from the fixture, not from the reader, so a mistake shared by writer
    // and reader can't pass unnoticed.
    EXPECT_EQ(ReadBytes(dir / "banca.db"), db.Bytes());
    TDbFileReader reader(dir / "banca.db");
    EXPECT_TRUE(reader.SignatureExact());
    // Fatal on mismatch, because the loop below reads by index up to this count.
    ASSERT_EQ(reader.LoadedRecords(), static_cast<int64_t>(records.size()));
    EXPECT_EQ(reader.TailBytes(), 0u);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        TDBRecord read;
        reader.ReadRecord(static_cast<int64_t>(i), read);
        EXPECT_EQ(std::memcmp(&read, &records[i], sizeof(TDBRecord)), 0) << "record " << i;
    }
}

TEST(DbFileWriter, LeavesTheEarlierFileUntilCommitted)
{
    TTempDir dir;
    TFixtureDb earlier;
    earlier.Topics = {u"Prima"};
    earlier.Questions = {MakeQuestion(1, 1)};
    earlier.Write(dir / "banca.db");
    {
        // The inner block destroys the writer without a Commit, so the check after it sees what an
        // abandoned write leaves on disk.
        TDbFileWriter writer(dir / "banca.db", *NewDbHeader());
        // Number 2 differs from the earlier file's 1, so replaced content could not compare equal.
        const TDBRecord record = RecordOf(MakeQuestion(2, 1));
        writer.Write(&record);
    }
    EXPECT_EQ(ReadBytes(dir / "banca.db"), earlier.Bytes());
}

} // namespace
