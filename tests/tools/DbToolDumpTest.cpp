// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolRunner.h"
#include "support/DbFixture.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{

constexpr size_t RECORDSIZE = sizeof(TDBRecord);

// Dumps Bytes, builds the dump and returns the rebuilt file.
std::string DumpAndBuild(const TTempDir& Dir, const std::string& Bytes, TToolResult* pDump = nullptr)
{
    WriteFile(Dir / "in.db", Bytes);
    const TToolResult dump = RunTool({"dump", (Dir / "in.db").string(), "-o", (Dir / "src").string()});
    EXPECT_EQ(dump.nExit, 0) << dump.Err;
    if (pDump)
        *pDump = dump;
    const TToolResult build = RunTool({"build", (Dir / "src").string(), "-o", (Dir / "out.db").string()});
    EXPECT_EQ(build.nExit, 0) << build.Err << "\n" << ReadFile(Dir / "src" / "bank.json");
    return ReadFile(Dir / "out.db");
}

std::vector<uint8_t> Pattern(size_t nSize, uint8_t nSeed)
{
    std::vector<uint8_t> out(nSize);
    for (size_t i = 0; i < nSize; ++i)
        out[i] = static_cast<uint8_t>(nSeed + i * 7);
    return out;
}

// A file whose every odd value a plain source cannot say, with zero in every byte the format leaves
// open, so that a faithful round trip gives it back byte for byte.
TFixtureDb OddDb()
{
    TFixtureDb db;
    db.Signature = u"brivola question database - 28696-byte records, utf-16le texts, jpeg pictures - format 1.";
    db.Topics = {u"Segnali", u"", u"Ελληνικά", std::u16string(1024, u'T')};
    for (int k = 4; k < 16; ++k)
        db.Topics.push_back(u"Topic " + std::u16string(1, static_cast<char16_t>(u'a' + k)));
    db.nTopics = 20; // 16 names are all the header holds
    db.nRecords = 3; // fewer than the records present

    TFixtureQuestion five = MakeQuestion(-7, 1);
    five.Answers[3] = u"Quarta";
    five.Answers[4] = u"Quinta";
    std::memcpy(five.bCorrect, "\1\0\0\0\1", 5);

    TFixtureQuestion gaps = MakeQuestion(2, 2);
    gaps.Answers[1] = u""; // an empty slot between written ones
    gaps.Answers[4] = u"Quinta";
    std::memcpy(gaps.bCorrect, "\2\0\xFF\0\1", 5);

    TFixtureQuestion flagNoBytes = MakeQuestion(3, 16);
    flagNoBytes.bHasImage = 1;
    flagNoBytes.nImageSize = 0;

    TFixtureQuestion oddFlag = MakeQuestion(4, 3);
    oddFlag.bHasImage = 3;
    oddFlag.Image = TinyJpeg();
    oddFlag.nImageSize = static_cast<int32_t>(oddFlag.Image.size());

    TFixtureQuestion tooLarge = MakeQuestion(5, 0); // topic 0: outside every list
    tooLarge.bHasImage = 1;
    tooLarge.nImageSize = 20000;
    tooLarge.Image = Pattern(DBMAXIMAGESIZE, 3);

    TFixtureQuestion texts = MakeQuestion(-7, -4); // the same id as the first
    texts.Question = std::u16string(1024, u'\U0000263A');
    texts.Answers[0] = std::u16string(u"lone \xD800 high, lone \xDC00 low, pair \U0001F697");
    texts.Answers[1] = u"quote \" backslash \\ tab \t newline \n bell \x07 del \x7F";
    texts.nImageSize = 77; // no picture flag: the size still round-trips

    TFixtureQuestion negative = MakeQuestion(7, 1);
    negative.bHasImage = 1;
    negative.nImageSize = -1;

    TFixtureQuestion good = MakeQuestion(8, 2);
    good.bHasImage = 1;
    good.Image = TinyJpeg();
    good.nImageSize = static_cast<int32_t>(good.Image.size());

    TFixtureQuestion notJpeg = MakeQuestion(9, 2);
    notJpeg.bHasImage = 1;
    notJpeg.Image = Pattern(100, 9);
    notJpeg.nImageSize = 100;

    TFixtureQuestion noAnswers;
    noAnswers.nId = 10;
    noAnswers.nTopicId = 1;
    std::memset(noAnswers.bCorrect, 0, 5);

    db.Questions = {five, gaps, flagNoBytes, oddFlag, tooLarge, texts, negative, good, notJpeg, noAnswers};
    return db;
}

TEST(DbToolDump, RoundTripsEveryOddFieldByteForByte)
{
    TTempDir dir;
    const std::string original = OddDb().Bytes();
    const std::string rebuilt = DumpAndBuild(dir, original);
    ASSERT_EQ(rebuilt.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i)
        if (original[i] != rebuilt[i])
        {
            ADD_FAILURE() << "first difference at byte " << i << " (record " << (i - DBHEADERSIZE) / RECORDSIZE
                          << ", offset " << (i - DBHEADERSIZE) % RECORDSIZE << ")";
            break;
        }
}

TEST(DbToolDump, RoundTripsTheCountsOfAShortFile)
{
    // nRecords above the records present, nTopics negative, and a partial record at the end, which a
    // source cannot hold: the rebuilt file is the original without it, and a note says so.
    TTempDir dir;
    TFixtureDb db; // no topic names: the program reads none
    db.nTopics = -2;
    db.nRecords = 12;
    db.Questions = {MakeQuestion(1, 1), MakeQuestion(2, 1)};
    const std::string whole = db.Bytes();
    TToolResult dump;
    const std::string rebuilt = DumpAndBuild(dir, whole + std::string(1000, '\x55'), &dump);
    EXPECT_TRUE(rebuilt == whole);
    EXPECT_NE(dump.Err.find("1000 bytes of a partial record at the end are not kept"), std::string::npos) << dump.Err;
}

TEST(DbToolDump, KeepsOnlyWhatTheFormatDefines)
{
    // Junk where the format defines nothing: nReserved, padding, after a text's NUL, past nImageSize,
    // in picture bytes without the picture flag and in topic slots past nTopics. The rebuilt file
    // is the clean one: the junk is neither kept nor needed.
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze"};
    TFixtureQuestion pictured = MakeQuestion(1, 1);
    pictured.bHasImage = 1;
    pictured.Image = TinyJpeg();
    pictured.nImageSize = static_cast<int32_t>(pictured.Image.size());
    db.Questions = {pictured, MakeQuestion(2, 2)};
    const std::string clean = db.Bytes();

    std::string dirty = clean;
    auto put = [&dirty](size_t nOffset, const std::string& Bytes) { dirty.replace(nOffset, Bytes.size(), Bytes); };
    put(520 + 5 * 2048, std::string("X\0Y\0", 4));            // topic slot 6, never read
    put(520 + 2 * 2048 - 10, std::string("J\0U\0N\0K\0", 8)); // after topic 2's NUL
    for (size_t r = 0; r < 2; ++r)
    {
        const size_t base = DBHEADERSIZE + r * RECORDSIZE;
        put(base + 12296, "\xDE\xAD\xBE\xEF");                    // nReserved
        put(base + 12306, "\x11\x22");                            // padding
        put(base + 8 + 2000, std::string("z\0", 2));              // after the question's NUL
        put(base + 2056 + 4 * 2048 + 100, std::string("q\0", 2)); // inside an empty answer 5
        put(base + 12312 + DBMAXIMAGESIZE - 3, "\x01\x02\x03");   // past the picture
    }
    const std::string rebuilt = DumpAndBuild(TTempDir(), dirty);
    EXPECT_TRUE(rebuilt == clean);
}

TEST(DbToolDump, WritesPicturesByIdAndAReadableSource)
{
    TTempDir dir;
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    TFixtureQuestion a = MakeQuestion(12, 1);
    a.bHasImage = 1;
    a.Image = TinyJpeg();
    a.nImageSize = static_cast<int32_t>(a.Image.size());
    TFixtureQuestion b = a; // the same id again
    b.Question = u"Seconda";
    db.Questions = {a, b, MakeQuestion(13, 1)};
    WriteFile(dir / "in.db", db.Bytes());
    const TToolResult r = RunTool({"dump", (dir / "in.db").string(), "-o", (dir / "out").string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(ListFolder(dir / "out"),
              (std::set<std::string>{"bank.json", "pictures", "pictures/q0012.jpg", "pictures/q0012-1.jpg"}));
    const std::string jpeg(a.Image.begin(), a.Image.end());
    EXPECT_EQ(ReadFile(dir / "out" / "pictures" / "q0012.jpg"), jpeg);
    EXPECT_EQ(ReadFile(dir / "out" / "pictures" / "q0012-1.jpg"), jpeg);
    const std::string json = ReadFile(dir / "out" / "bank.json");
    EXPECT_NE(json.find(R"("picture": "pictures/q0012.jpg")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("answers": [
                "Risposta 13.1",)"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.find("\"raw\""), std::string::npos) << "a plain file needs no raw values\n" << json;
}

TEST(DbToolDump, RefusesAFullFolderAndAFileTheProgramRejects)
{
    TTempDir dir;
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    db.Questions = {MakeQuestion(1, 1)};
    WriteFile(dir / "in.db", db.Bytes());
    std::filesystem::create_directory(dir / "full");
    WriteFile(dir / "full" / "bank.json", "mine");

    const TToolResult full = RunTool({"dump", (dir / "in.db").string(), "-o", (dir / "full").string()});
    EXPECT_EQ(full.nExit, 1);
    EXPECT_NE(full.Err.find("folder is not empty"), std::string::npos) << full.Err;
    EXPECT_EQ(ReadFile(dir / "full" / "bank.json"), "mine");

    db.Signature = u"Another program's database";
    WriteFile(dir / "other.db", db.Bytes());
    const TToolResult other = RunTool({"dump", (dir / "other.db").string(), "-o", (dir / "o").string()});
    EXPECT_EQ(other.nExit, 1);
    EXPECT_NE(other.Err.find("not a question database (wrong signature)"), std::string::npos) << other.Err;
    EXPECT_FALSE(std::filesystem::exists(dir / "o"));

    const TToolResult missing = RunTool({"dump", (dir / "none.db").string(), "-o", (dir / "m").string()});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_NE(missing.Err.find("none.db: No such file or directory"), std::string::npos) << missing.Err;
}

// A dump that fails half-way (here bank.json, written last, is larger than a file may grow) leaves
// no folder with some pictures and no source: the retry finds the target as it was.
TEST(DbToolDump, AFailureHalfWayLeavesNothingAndTheRetryWorks)
{
    TTempDir dir;
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    for (int i = 1; i <= 3; ++i)
    {
        db.Questions.push_back(MakeQuestion(i, 1));
        db.Questions.back().Question = std::u16string(900, u'q');
        SetPicture(db.Questions.back());
    }
    WriteFile(dir / "in.db", db.Bytes());
    std::filesystem::create_directory(dir / "empty");
    const std::set<std::string> before = ListFolder(dir.Path());

    // The limit reaches the child; with SIGXFSZ ignored a write past it fails with EFBIG.
    struct rlimit old = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const struct rlimit limit = {2000, old.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const TToolResult failed = RunTool({"dump", (dir / "in.db").string(), "-o", (dir / "new").string()});
    const TToolResult failedEmpty = RunTool({"dump", (dir / "in.db").string(), "-o", (dir / "empty").string()});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    for (const TToolResult* r : {&failed, &failedEmpty})
    {
        EXPECT_EQ(r->nExit, 1);
        EXPECT_NE(r->Err.find("bank.json: File too large"), std::string::npos) << r->Err;
    }
    EXPECT_EQ(ListFolder(dir.Path()), before) << "pictures or a temporary folder were left";

    for (const char* szTarget : {"new", "empty"})
    {
        const TToolResult retry = RunTool({"dump", (dir / "in.db").string(), "-o", (dir / szTarget).string()});
        EXPECT_EQ(retry.nExit, 0) << retry.Err;
        EXPECT_EQ(ListFolder(dir / szTarget), (std::set<std::string>{"bank.json", "pictures", "pictures/q0001.jpg",
                                                                     "pictures/q0002.jpg", "pictures/q0003.jpg"}));
    }
}

} // namespace
