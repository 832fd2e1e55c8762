// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolRunner.h"
#include "bank/TDataBanker.h"
#include "bank/TRecordKey.h"
#include "support/DbFixture.h"
#include "support/JpegWriter.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace
{

// Checks the build command of brivo-dbtool from the outside: a test writes a bank.json into a
// temporary folder, runs the real program on it and judges the exit code, the messages, the
// folder's listing and the database. Faulty sources come from the BadSources table and go through
// one parameterised test; good ones are read back with TDataBanker or compared byte for byte. Two
// tests use strace to make system calls fail or to kill the program midway; they change
// ASAN_OPTIONS for the whole test process and put it back at their end.
std::string Repeat(const std::string& Piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += Piece;
    return out;
}

std::string JpegBytes()
{
    const std::vector<uint8_t> jpeg = TinyJpeg();
    return std::string(jpeg.begin(), jpeg.end());
}

// A real picture whose first half holds only its first rows.
std::string StripedJpeg()
{
    // 64 pixels of 3 bytes make a row of 192 bytes, and 96 rows make 18432.
    std::vector<uint8_t> pixels(64 * 96 * 3);
    // i / 192 is the row, so the pattern shifts from row to row: byte 192 opens row 1 and gets
    // 1344 xor 13, which is 77 once cut to 8 bits.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 7) ^ (i / 192 * 13));
    // The encoding is not progressive, so the file stores the picture from the top down and
    // cutting it loses the lower rows. A progressive one would spread each part of the picture
    // over several scans.
    const std::vector<uint8_t> jpeg = EncodeJpeg(pixels, 64, 96, 3, 95);
    return std::string(jpeg.begin(), jpeg.end());
}

// A source with two topics; Questions is the inside of the "questions" array.
std::string Source(const std::string& Questions, const std::string& Topics = R"(["Segnali", "Precedenze"])")
{
    // Expected messages count columns in this exact text. With the default topics 52 characters
    // stand before the first question, and {"id": takes 7 more, so the id's value sits at column
    // 60. A change of spacing here shifts those numbers.
    return R"({"topics": )" + Topics + R"(, "questions": [)" + Questions + "]}";
}

// A good question, for the neighbours of a bad one.
std::string GoodQuestion(int nId)
{
    // The topic is 1, which exists in any list that is not empty, and the id is left to the caller
    // so that two questions in one source can differ.
    return R"({"id": )" + std::to_string(nId) +
           R"(, "topic": 1, "question": "Q", "answers": ["a", "b", "c"], "correct": [1]})";
}

// One faulty source with the message it must bring about. PrintTo and the test's name generator
// both use szName.
struct TBadSource
{
    // It becomes part of a googletest name, so it must be unique in the table and hold just
    // letters and digits.
    const char* szName;
    std::string Json;
    // The key is the file's name under the test's folder. PictureTooLarge pads a good JPEG with
    // zeros to 70000 bytes, above the limit of 65536, so that its size is what fails.
    std::map<std::string, std::string> Files; // beside bank.json
    // Any part of the message will do, so an entry can stop before details that may vary, as
    // PictureCutShort does before the row number.
    std::string Expected;                     // in standard error
};

// Test names and failures show the case by its name, not as bytes.
void PrintTo(const TBadSource& Case, std::ostream* pOut)
{
    *pOut << Case.szName;
}

std::vector<TBadSource> BadSources()
{
    // Question 11 goes in front, so a faulty question 12 has index 1 and the message must tell the
    // id from the position.
    const std::string q12 = GoodQuestion(11) + ", ";
    return {
        {"InvalidJson",
         R"({"topics": ["A"],
  "questions": [}
)",
         {},
         "bank.json: invalid JSON at offset 34 (line 2, column 17): expected a value, found '}'"},
        {"NotAnObject", "[]", {}, "expected a JSON object"},
        {"TopicsMissing", R"({"questions": []})", {}, "\"topics\" missing"},
        {"QuestionsMissing", R"({"topics": []})", {}, "\"questions\" missing"},
        {"AnswersMissing",
         Source(q12 + R"({"id": 12, "topic": 1, "question": "Q", "correct": [1]})"),
         {},
         "question 12 (index 1): \"answers\" missing"},
        {"IdMissing",
         Source(R"({"topic": 1, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "question at index 0: \"id\" missing"},
        // The reader is strict where a lenient one would lose or guess something without a word.
        {"IdNotWhole",
         Source(R"({"id": 1.5, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "(line 1, column 60): 1.5 is not a whole number written as an integer literal"},
        {"IdWithExponent",
         Source(R"({"id": 1e2, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "(line 1, column 60): 1e2 is not a whole number written as an integer literal"},
        {"TopicWithFraction",
         Source(R"({"id": 1, "topic": 1.0, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "1.0 is not a whole number written as an integer literal"},
        {"DuplicatedKeyInAQuestion",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1], "question": "R"})"),
         {},
         "(line 1, column 126): duplicated key \"question\""},
        {"DuplicatedTopLevelKey",
         R"({"topics": ["A"], "questions": [], "topics": ["B"]})",
         {},
         "(line 1, column 36): duplicated key \"topics\""},
        {"DuplicatedKeyInRaw",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1],)"
                R"( "raw": {"nImageSize": 1, "nImageSize": 2}})"),
         {},
         "duplicated key \"nImageSize\""},
        {"RawNewlineInText",
         Source("{\"id\": 1, \"topic\": 1, \"question\": \"two\nlines\", \"answers\": [\"a\"], \"correct\": [1]}"),
         {},
         "(line 1, column 91): control character byte 0x0A written raw in a text"},
        {"RawTabInTopic",
         Source("", "[\"Se\tgnali\"]"),
         {},
         "(line 1, column 16): control character byte 0x09 written raw in a text"},
        {"InvalidUtf8", Source("", "[\"Segnal\xE9\"]"), {}, "(line 1, column 20): invalid UTF-8"},
        {"LeadingZero",
         Source(R"({"id": 01, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "a number may not begin with 0"},
        {"TrailingText", Source("") + " x", {}, "unexpected 'x' after the end of the document"},
        {"IdTooLarge",
         Source(R"({"id": 2147483648, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "\"id\": expected a whole number"},
        {"TopicOutsideList",
         Source(q12 + R"({"id": 12, "topic": 3, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "question 12 (index 1): \"topic\": 3 is not in the topic list (1..2)"},
        {"TopicZero",
         Source(R"({"id": 1, "topic": 0, "question": "Q", "answers": ["a"], "correct": [1]})"),
         {},
         "question 1 (index 0): \"topic\": 0 is not in the topic list"},
        {"QuestionNotText",
         Source(R"({"id": 1, "topic": 1, "question": 5, "answers": ["a"], "correct": [1]})"),
         {},
         "\"question\": expected a text"},
        // 513 characters outside the basic plane take 1026 UTF-16 units.
        {"TextWithNul",
         Source(R"({"id": 1, "topic": 1, "question": "a\u0000b", "answers": ["a"], "correct": [1]})"),
         {},
         "\"question\": text contains a NUL character"},
        {"SixAnswers",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["1","2","3","4","5","6"], "correct": [1]})"),
         {},
         "\"answers\": 6 answers, at most 5"},
        {"CorrectMissing",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"]})"),
         {},
         "\"correct\" missing"},
        {"CorrectNamesEmptyAnswer",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a", "", "c"], "correct": [2]})"),
         {},
         "\"correct\": answer 2 is empty"},
        {"CorrectBeyondAnswers",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a", "b", "c"], "correct": [4]})"),
         {},
         "question 1 (index 0): \"correct\": answer 4 is empty"},
        {"CorrectZero",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "correct": [0]})"),
         {},
         "\"correct\": 0 is not an answer number 1..5"},
        {"CorrectTwice",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1, 1]})"),
         {},
         "\"correct\": answer 1 listed twice"},
        {"UnknownField",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1], "pictrue": "x.jpg"})"),
         {},
         "question 1 (index 0): unknown field \"pictrue\""},
        {"PictureTooLarge",
         Source(R"({"id": 7, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1], "picture": "big.jpg"})"),
         {{"big.jpg", JpegBytes() + std::string(70000 - JpegBytes().size(), '\0')}},
         "question 7 (index 0): \"picture\" \"big.jpg\": 70000 bytes, at most 65536"},
        {"PictureNotJpeg",
         Source(R"({"id": 7, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1], "picture": "p.jpg"})"),
         {{"p.jpg", "GIF89a not a jpeg"}},
         "\"picture\" \"p.jpg\": not a decodable JPEG picture"},
        // The first half of a picture decodes, but to a strip: the rest of the card would be grey.
        {"PictureCutShort",
         Source(R"({"id": 7, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1], "picture": "p.jpg"})"),
         {{"p.jpg", StripedJpeg().substr(0, StripedJpeg().size() / 2)}},
         "question 7 (index 0): \"picture\" \"p.jpg\": not a decodable JPEG picture (Immagine JPEG troncata: i dati "
         "finiscono alla riga "},
        {"PictureMissing",
         Source(R"({"id": 7, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1], "picture": "none.jpg"})"),
         {},
         "\"picture\" \"none.jpg\": cannot read"},
        {"RawSignatureWrong",
         R"({"topics": [], "questions": [], "raw": {"signature": "Some other database"}})",
         {},
         "bank.json: \"raw\": \"signature\": differs from the database signature"},
        {"RawFlagNotByte",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "raw": {"bCorrect": [1, 0, 256, 0, 0]}})"),
         {},
         "question 1 (index 0): \"raw\": \"bCorrect\": expected a byte value from 0 to 255"},
        {"RawFlagsShort",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "raw": {"bCorrect": [1]}})"),
         {},
         "\"bCorrect\": expected an array of 5 byte values"},
        {"TopicAndRawTopic",
         Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "correct": [], "raw": {"nTopicId": 9}})"),
         {},
         "give either \"topic\" or \"raw\".\"nTopicId\", not both"},
    };
}

// Empty, because the cases share nothing: the parameter holds the whole input and the temporary
// folder is made inside the test.
class DbToolBuildError : public testing::TestWithParam<TBadSource>
{
};

TEST_P(DbToolBuildError, NamesThePlaceAndWritesNothing)
{
    const TBadSource& c = GetParam();
    TTempDir dir;
    WriteFile(dir / "bank.json", c.Json);
    for (const auto& [name, bytes] : c.Files)
        WriteFile(dir / name, bytes);
    // Taken after the inputs are in place and before the run, so that a difference later on comes
    // from the tool.
    const std::set<std::string> before = ListFolder(dir.Path());

    const TToolResult r = RunTool({"build", (dir / "bank.json").string(), "-o", (dir / "out.db").string()});
    EXPECT_EQ(r.nExit, 1);
    // rfind with start 0 can match only at the very beginning, so a result of 0 means that the
    // message starts with this text.
    EXPECT_EQ(r.Err.rfind("brivo-dbtool build: " + (dir / "bank.json").string() + ": ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(ListFolder(dir.Path()), before) << "no output and no temporary file";
}

// The generator names tests after szName, as in
// Cases/DbToolBuildError.NamesThePlaceAndWritesNothing/IdMissing; without it they would be
// numbered, and a new entry in the middle would shift the numbers.
INSTANTIATE_TEST_SUITE_P(Cases, DbToolBuildError, testing::ValuesIn(BadSources()),
                         [](const testing::TestParamInfo<TBadSource>& Info) { return std::string(Info.param.szName); });

// What the first format cannot hold, and used to be refused, builds a bank of the second, whole.
TEST(DbToolBuild, WhatTheFirstFormatCannotHoldBuildsTheSecond)
{
    // Each emoji takes two UTF-16 units, so 513 characters pass the 1024 mark though their number
    // is far below it.
    const std::string emoji = Repeat("\xF0\x9F\x9A\x97", 513); // 1026 UTF-16 units
    // Each source breaks one limit of the first format. The topic list joins 16 repeated entries
    // with a last one that has no comma, which makes 17.
    const std::pair<std::string, std::string> sources[] = {
        {"seventeen topics", Source(GoodQuestion(1), "[" + Repeat(R"("T", )", 16) + R"("T"])")},
        {"a long topic name", Source(GoodQuestion(1), "[\"" + Repeat("x", 1025) + "\"]")},
        {"a long question",
         Source(R"({"id": 1, "topic": 1, "question": ")" + emoji + R"(", "answers": ["a"], "correct": [1]})")},
        {"a long answer", Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a", ")" + Repeat("y", 1025) +
                                 R"("], "correct": [1]})")},
    };
    for (const auto& [name, json] : sources)
    {
        SCOPED_TRACE(name);
        // A folder of its own for each source, so that no out.db of the one before can be loaded
        // by mistake.
        TTempDir dir;
        WriteFile(dir / "bank.json", json);
        const TToolResult r = RunTool({"build", (dir / "bank.json").string(), "-o", (dir / "out.db").string()});
        // ASSERT leaves the whole test, so the sources after a failing one are not tried.
        ASSERT_EQ(r.nExit, 0) << r.Err;
        TDataBanker bank;
        ASSERT_TRUE(bank.Load(dir / "out.db"));
        EXPECT_EQ(bank.FileFormat(), 2);
        ASSERT_EQ(bank.GetRecordCount(), 1);
        // The long text must come back uncut, wherever it was: 1025 units for the topic name and
        // the answer, 1026 for the question. The first source has no long text, so its 17 topics
        // stand in with 1025; with any other count that term is 0.
        const std::size_t nLongest =
            std::max({bank.TopicNames().front().size(), bank.GetQuestion(0).Question.size(),
                      bank.GetQuestion(0).Answers[1].size(), std::size_t(bank.TopicNames().size() == 17 ? 1025 : 0)});
        EXPECT_GE(nLongest, 1025u);
    }
}

TEST(DbToolBuild, FailedBuildLeavesTheOlderFileAsItWas)
{
    TTempDir dir;
    // Two good questions come before the faulty one, so the tool is past the start of the list
    // when it fails.
    WriteFile(dir / "bank.json", Source(GoodQuestion(1) + ", " + GoodQuestion(2) + R"(, {"id": 3})"));
    WriteFile(dir / "out.db", "the older database");
    const std::set<std::string> before = ListFolder(dir.Path());

    const TToolResult r = RunTool({"build", dir.Path().string(), "-o", (dir / "out.db").string()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.Err.find("question 3 (index 2): \"topic\" missing"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(dir / "out.db"), "the older database");
    EXPECT_EQ(ListFolder(dir.Path()), before);
}

TEST(DbToolBuild, FailedWriteLeavesNoTemporaryFile)
{
    // The source is good, but the target is a folder: the rename at the end fails.
    TTempDir dir;
    WriteFile(dir / "bank.json", Source(GoodQuestion(1)));
    std::filesystem::create_directory(dir / "out.db");
    // The file keeps the folder from being empty, so neither a rename onto it nor an rmdir can
    // clear it away.
    WriteFile(dir / "out.db" / "keep", "x");
    const std::set<std::string> before = ListFolder(dir.Path());

    const TToolResult r = RunTool({"build", dir.Path().string(), "-o", (dir / "out.db").string()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.Err.find("out.db"), std::string::npos) << r.Err;
    EXPECT_EQ(ListFolder(dir.Path()), before);

    // A folder that does not exist: nothing to create, nothing left.
    const TToolResult r2 = RunTool({"build", dir.Path().string(), "-o", (dir / "missing" / "out.db").string()});
    EXPECT_EQ(r2.nExit, 1);
    // This is the system's text for ENOENT, so the reason given must be the one that the failed
    // call reported.
    EXPECT_NE(r2.Err.find("No such file or directory"), std::string::npos) << r2.Err;
    EXPECT_EQ(ListFolder(dir.Path()), before);
}

TEST(DbToolBuild, ReplacesTheOlderFileWhole)
{
    TTempDir dir;
    WriteFile(dir / "bank.json", Source(GoodQuestion(1)));
    WriteFile(dir / "out.db", std::string(200000, 'x')); // longer than the new file
    const TToolResult r = RunTool({"build", dir.Path().string(), "-o", (dir / "out.db").string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    // One question makes one record of fixed size. The exact length proves that nothing of the
    // 200000 older bytes is left after it.
    EXPECT_EQ(ReadFile(dir / "out.db").size(), static_cast<size_t>(DBHEADERSIZE + sizeof(TDBRecord)));
    EXPECT_EQ(ListFolder(dir.Path()), (std::set<std::string>{"bank.json", "out.db"}));
}

// Every field lands where the format puts it, and every byte the format leaves open is zero.
TEST(DbToolBuild, WritesEachFieldAndZeroesEverythingElse)
{
    TTempDir dir;
    std::filesystem::create_directory(dir / "img");
    WriteFile(dir / "img" / "p.jpg", JpegBytes());
    const std::string longText = Repeat("\xC3\xA8", 1024); // 1024 units, no room for a NUL
    // The values sit on edges: an id below zero and one past 32767, an empty topic name, gaps
    // between the answers, escaped quotes and backslashes, a character written as a surrogate
    // pair, and a question with no correct answer.
    WriteFile(dir / "bank.json", R"({"topics": ["Segnali di pericolo", "Velocità", ""], "questions": [
        {"id": -5, "topic": 2, "question": "Perché?", "answers": ["uno", "", "tre", "", "cinque"], "correct": [1, 5]},
        {"id": 40000, "topic": 3, "question": ")" +
                                     longText + R"(", "answers": ["a\"b\\c", "\ud83d\ude97"],
         "correct": [], "picture": "img/p.jpg"}
    ]})");
    const TToolResult r = RunTool({"build", (dir / "bank.json").string(), "-o", (dir / "out.db").string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    const std::string bytes = ReadFile(dir / "out.db");
    ASSERT_EQ(bytes.size(), DBHEADERSIZE + 2 * sizeof(TDBRecord));

    // Independent of the tool: the same file through the program's reader.
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(dir / "out.db"));
    TVecStrings topics;
    ASSERT_EQ(bank.GetTopics(topics), 3);
    // GetTopics gives one byte per character here: the à that takes two bytes in the UTF-8 source
    // comes back as E0.
    EXPECT_EQ(topics, (TVecStrings{"Segnali di pericolo", "Velocit\xE0", ""}));
    ASSERT_EQ(bank.GetRecordCount(), 2);
    const TDBRecord& a = bank.GetRecords()[0];
    EXPECT_EQ(a.nId, -5);
    EXPECT_EQ(a.nTopicId, 2);
    EXPECT_EQ(DBFieldText(a.wszQuestion), u"Perché?");
    EXPECT_EQ(DBFieldText(a.wszAnswer[0]), u"uno");
    EXPECT_EQ(DBFieldText(a.wszAnswer[1]), u"");
    EXPECT_EQ(DBFieldText(a.wszAnswer[4]), u"cinque");
    // Answers are numbered from 1 in the source and flags from 0 in the record, so correct [1, 5]
    // sets flags 0 and 4.
    EXPECT_EQ(std::vector<uint8_t>(a.bCorrect, a.bCorrect + 5), (std::vector<uint8_t>{1, 0, 0, 0, 1}));
    EXPECT_EQ(a.bHasImage, 0);
    EXPECT_EQ(a.nImageSize, 0);
    const TDBRecord& b = bank.GetRecords()[1];
    EXPECT_EQ(b.nId, 40000);
    // Nothing ends this text but the field's own size, so a length of exactly 1024 shows that
    // reading stops there and does not run into the next field.
    EXPECT_EQ(DBFieldText(b.wszQuestion), std::u16string(1024, u'è'));
    EXPECT_EQ(DBFieldText(b.wszAnswer[0]), u"a\"b\\c");
    // The two escapes d83d and de97 are halves of one character and must be joined into U+1F697.
    EXPECT_EQ(DBFieldText(b.wszAnswer[1]), u"\U0001F697");
    EXPECT_EQ(std::vector<uint8_t>(b.bCorrect, b.bCorrect + 5), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(b.bHasImage, 1);
    ASSERT_EQ(b.nImageSize, static_cast<int32_t>(TinyJpeg().size()));
    EXPECT_EQ(std::vector<uint8_t>(b.ImageData, b.ImageData + b.nImageSize), TinyJpeg());

    // The bytes themselves: signature, counts, and zero wherever no text or value is.
    std::string expected(DBHEADERSIZE + 2 * sizeof(TDBRecord), '\0');
    // The same two questions are described again for the fixture writer, which knows nothing of
    // the JSON. Answers 2 and 4 of the first stay unset here and are empty or blank in the source,
    // so stray bytes in those fields would show up in the comparison.
    TFixtureDb fixture;
    fixture.Topics = {u"Segnali di pericolo", u"Velocità", u""};
    TFixtureQuestion qa;
    qa.nId = -5;
    qa.nTopicId = 2;
    qa.Question = u"Perché?";
    qa.Answers[0] = u"uno";
    qa.Answers[2] = u"tre";
    qa.Answers[4] = u"cinque";
    std::memcpy(qa.bCorrect, "\1\0\0\0\1", 5);
    TFixtureQuestion qb;
    qb.nId = 40000;
    qb.nTopicId = 3;
    qb.Question = std::u16string(1024, u'è');
    qb.Answers[0] = u"a\"b\\c";
    qb.Answers[1] = u"\U0001F697";
    std::memset(qb.bCorrect, 0, 5);
    qb.bHasImage = 1;
    qb.Image = TinyJpeg();
    qb.nImageSize = static_cast<int32_t>(qb.Image.size());
    fixture.Questions = {qa, qb};
    EXPECT_TRUE(fixture.Bytes() == bytes) << "the file differs from the fixture writer's zero-filled layout";

    // Building again gives the same bytes.
    ASSERT_EQ(RunTool({"build", (dir / "bank.json").string(), "-o", (dir / "again.db").string()}).nExit, 0);
    // The second run has another output name, so neither that name nor the time of the run may get
    // into the file.
    EXPECT_TRUE(ReadFile(dir / "again.db") == bytes);
}

TEST(DbToolBuild, TakesAFolderHoldingBankJsonAndPicturesRelativeToIt)
{
    TTempDir dir;
    // Seen from the working folder the picture is src/pictures/a.jpg, but the source calls it
    // pictures/a.jpg; the two differ so that a wrong starting point fails.
    std::filesystem::create_directories(dir / "src" / "pictures");
    WriteFile(dir / "src" / "pictures" / "a.jpg", JpegBytes());
    WriteFile(dir / "src" / "bank.json",
              Source(R"({"id": 1, "topic": 1, "question": "Q", "answers": ["a"], "correct": [1],
                         "picture": "pictures/a.jpg"})"));
    // Run from elsewhere: the picture is found beside bank.json, not in the working folder.
    const TToolResult r = RunTool({"build", "src", "-o", "out.db"}, dir.Path());
    ASSERT_EQ(r.nExit, 0) << r.Err;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(dir / "out.db"));
    ASSERT_EQ(bank.GetRecordCount(), 1);
    EXPECT_EQ(bank.GetRecords()[0].nImageSize, static_cast<int32_t>(TinyJpeg().size()));

    // This folder has only src and out.db in it, so the message must show the bank.json that the
    // tool looked for.
    const TToolResult missing = RunTool({"build", dir.Path().string(), "-o", (dir / "x.db").string()});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_NE(missing.Err.find((dir / "bank.json").string() + ": cannot read"), std::string::npos) << missing.Err;
}

// A call interrupted by a signal (EINTR) is made again, not reported as a failure: every second
// read of the source (odd and even ones), and every second write, pwrite and fsync of the output,
// fails so.
TEST(DbToolBuild, InterruptedCallsAreMadeAgain)
{
    const std::string strace = "/usr/bin/strace";
    if (!std::filesystem::exists(strace))
        GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
    TTempDir dir;
    WriteFile(dir / "bank.json", Source(GoodQuestion(1) + ", " +
                                        R"({"id": 2, "topic": 2, "question": "Q", "answers": ["a", "b", "c"],)"
                                        R"( "correct": [2], "picture": "p.jpg"})"));
    WriteFile(dir / "p.jpg", StripedJpeg());
    ASSERT_EQ(RunTool({"build", dir.Path().string(), "-o", (dir / "ref.db").string()}).nExit, 0);

    // The sanitizers' leak check cannot run under ptrace.
    const char* szAsan = std::getenv("ASAN_OPTIONS");
    // A copy, because setenv may make the pointer from getenv invalid. Later on only whether that
    // pointer was null is used.
    const std::string savedAsan = szAsan ? szAsan : "";
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    const std::vector<std::string> sources = {(dir / "bank.json").string(), (dir / "p.jpg").string()};
    struct
    {
        const char* szCall;
        // "1+2" hits calls 1, 3, 5 and so on, "2+2" calls 2, 4, 6. Two hits never follow each
        // other, so a single retry gets through.
        const char* szWhen;             // strace's "first+step"
        std::vector<std::string> Paths; // only calls on these (the loader does not retry)
    } cases[] = {
        {"read", "1+2", sources},
        // The second read of a file follows bytes already read in the same fread.
        {"read", "2+2", sources},
        {"write", "1+2", {}},
        {"pwrite64", "1+2", {}},
        {"fsync", "1+2", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.szCall) + " " + c.szWhen);
        // -f follows child processes, and -o sends the trace to /dev/null, so that standard error
        // is left to what the tool itself writes.
        std::vector<std::string> args = {"-f", "-qq", "-o", "/dev/null"};
        for (const std::string& path : c.Paths)
            args.insert(args.end(), {"-P", path});
        // An injected error keeps the call from taking place, so the tool must repeat it for its
        // data to get through. The two dashes end strace's own options.
        args.insert(args.end(), {"-e", std::string("trace=") + c.szCall, "-e",
                                 std::string("inject=") + c.szCall + ":error=EINTR:when=" + c.szWhen, "--",
                                 BRIVO_DBTOOL, "build", dir.Path().string(), "-o", (dir / "out.db").string()});
        const TChildResult r = RunChild(strace, args);
        EXPECT_EQ(r.nExit, 0) << r.Err;
        // Equal bytes show that no retry lost or doubled a piece of the data.
        EXPECT_EQ(ReadFile(dir / "out.db"), ReadFile(dir / "ref.db"));
        // Otherwise the next case could pass on this one's output.
        std::filesystem::remove(dir / "out.db");
    }
    // A variable set to nothing and one not set at all both leave savedAsan empty, so the pointer
    // decides between them.
    if (szAsan)
        ::setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
}

// A build killed at any point before its end (kill -9, a power cut) leaves the older database as
// it was and no temporary file: the new one has no name until it is complete.
TEST(DbToolBuild, ABuildKilledHalfWayLeavesNothingBehind)
{
    const std::string strace = "/usr/bin/strace";
    if (!std::filesystem::exists(strace))
        GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
    TTempDir dir;
    WriteFile(dir / "bank.json", Source(GoodQuestion(1) + ", " + GoodQuestion(2) + ", " + GoodQuestion(3)));
    WriteFile(dir / "out.db", "the older database");
    const std::set<std::string> before = ListFolder(dir.Path());
    const char* szAsan = std::getenv("ASAN_OPTIONS");
    const std::string savedAsan = szAsan ? szAsan : "";
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    // The output's writes: the header, then three records; then its sync.
    for (const char* szWhen : {"write:when=1", "write:when=3", "write:when=4", "fsync:when=1"})
    {
        SCOPED_TRACE(szWhen);
        // The text is cut at the colon: "write:when=3" gives "write" and ":when=3", and the option
        // below becomes inject=write:signal=SIGKILL:when=3.
        const std::string call = std::string(szWhen).substr(0, std::string(szWhen).find(':'));
        const std::string when = std::string(szWhen).substr(call.size());
        const TChildResult r = RunChild(strace, {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                                 "inject=" + call + ":signal=SIGKILL" + when, "--", BRIVO_DBTOOL,
                                                 "build", dir.Path().string(), "-o", (dir / "out.db").string()});
        // SIGKILL is 9, so 137 is expected. If the numbered call never came, the build would
        // finish and fail this line, so a case cannot pass without the kill.
        EXPECT_EQ(r.nExit, 128 + SIGKILL) << r.Err;
        EXPECT_EQ(ReadFile(dir / "out.db"), "the older database");
        EXPECT_EQ(ListFolder(dir.Path()), before);
    }
    if (szAsan)
        ::setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
}

} // namespace

// A source that the first format cannot hold builds a bank of the second: more than 16 topics, groups,
// a text past 1024 units, the second format's own fields, a figure shared by two questions. Every
// field is read back, and a dump of it builds the same bytes again.
TEST(DbToolBuild, ASourceThatNeedsTheSecondFormatBuildsItAndDumpsBackByteForByte)
{
    TTempDir dir;
    std::filesystem::create_directories(dir / "pictures");
    const std::vector<uint8_t> jpeg = TinyJpeg();
    WriteFile(dir / "pictures" / "segno.jpg", std::string(jpeg.begin(), jpeg.end()));
    // The first topic uses the object form with groups, the other 16 are plain names: both forms
    // may stand in one list.
    std::string topics = R"({"name": "Segnali di pericolo", "groups": ["curve", "incroci"]})";
    for (int k = 2; k <= 17; ++k)
        topics += ", \"Argomento " + std::to_string(k) + "\"";
    const std::string longText(1500, 'x');
    WriteFile(dir / "bank.json", R"({"topics": [)" + topics + R"(], "questions": [
        {"id": 5, "topic": 1, "group": 2, "question": "Il segnale vale all'incrocio", "answers": ["Vero", "Falso"],
         "correct": [1], "picture": "pictures/segno.jpg", "official": "12-345",
         "explanation": "Perché lo dice il segnale.",
         "translation": {"language": "en", "question": "The sign applies at the crossing", "explanation": "So."},
         "identity": "00112233445566778899aabbccddeeff"},
        {"id": 6, "topic": 17, "question": ")" +
                                     longText + R"(", "answers": ["a", "b", "c"], "correct": [2, 3],
         "picture": "pictures/segno.jpg"}
    ]})");
    const TToolResult built = RunTool({"build", dir.Path().string(), "-o", (dir / "b.db").string()});
    ASSERT_EQ(built.nExit, 0) << built.Err;

    TDataBanker bank;
    ASSERT_TRUE(bank.Load(dir / "b.db"));
    ASSERT_EQ(bank.FileFormat(), 2);
    ASSERT_EQ(bank.TopicNames().size(), 17u);
    EXPECT_EQ(bank.TopicNames()[0], u"Segnali di pericolo");
    // Both questions name the same picture file, and it must be stored once.
    EXPECT_EQ(bank.GetFigureCount(), 1);
    ASSERT_EQ(bank.GetRecordCount(), 2);
    const TQuestion& first = bank.GetQuestion(0);
    EXPECT_EQ(first.nId, 5);
    // Groups count from 1 within their topic, so 2 is "incroci".
    EXPECT_EQ(first.nGroupId, 2);
    EXPECT_EQ(first.OfficialNumber, u"12-345");
    EXPECT_EQ(first.Explanation, u"Perch\u00E9 lo dice il segnale.");
    EXPECT_EQ(first.Translation.Language, u"en");
    EXPECT_EQ(first.Translation.Question, u"The sign applies at the crossing");
    EXPECT_EQ(first.Translation.Explanation, u"So.");
    EXPECT_EQ(TRecordKey::Hex(first.Identity), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(first.Picture, std::string(jpeg.begin(), jpeg.end()));
    const TQuestion& second = bank.GetQuestion(1);
    EXPECT_EQ(second.Question, std::u16string(1500, u'x'));
    EXPECT_EQ(second.nTopicId, 17);
    EXPECT_EQ((std::array<uint8_t, 5>{0, 1, 1, 0, 0}), second.bCorrect);
    // The pointers are compared, not the bytes: both questions must look at a single copy in
    // memory.
    EXPECT_EQ(second.Picture.data(), first.Picture.data());

    const TToolResult dumped = RunTool({"dump", (dir / "b.db").string(), "-o", (dir / "dump").string()});
    ASSERT_EQ(dumped.nExit, 0) << dumped.Err;
    const TToolResult again = RunTool({"build", (dir / "dump").string(), "-o", (dir / "c.db").string()});
    ASSERT_EQ(again.nExit, 0) << again.Err;
    // A stored field that the dump dropped or changed would make the two files differ.
    EXPECT_EQ(ReadFile(dir / "c.db"), ReadFile(dir / "b.db"));

    // A group that its topic does not have is named, as any other fault of the source.
    WriteFile(dir / "bad.json", R"({"topics": [{"name": "A", "groups": ["g"]}], "questions": [
        {"id": 1, "topic": 1, "group": 2, "question": "q", "answers": ["a", "b"], "correct": [1]}]})");
    // The file is named outright, since the folder's own bank.json is the good source from above.
    const TToolResult bad = RunTool({"build", (dir / "bad.json").string(), "-o", (dir / "d.db").string()});
    EXPECT_EQ(bad.nExit, 1);
    EXPECT_NE(bad.Err.find("question 1 (index 0): \"group\": 2 is not a group of topic 1 (1..1)"), std::string::npos)
        << bad.Err;
}
