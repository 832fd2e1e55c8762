// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolRunner.h"
#include "support/Bank2Fixture.h"
#include "support/DbFixture.h"
#include "support/JpegWriter.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// The first two thirds of a real picture: it decodes, with warnings, to its first rows only.
std::vector<uint8_t> PictureCutInItsRows()
{
    // 64 pixels of 3 bytes make a row of 192 bytes, so i / 192 in the fill below is the row number
    // and the pattern changes from row to row.
    std::vector<uint8_t> pixels(64 * 96 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 7) ^ (i / 192 * 13));
    // A busy pattern at quality 95 codes into much row data, so that the cut below can fall inside
    // the rows and leave the tables before them whole.
    std::vector<uint8_t> jpeg = EncodeJpeg(pixels, 64, 96, 3, 95);
    // The product is taken before the division: size * 2 / 3 keeps 6 bytes of 10, while size * (2
    // / 3) would keep none, as 2 / 3 is 0 in integers.
    jpeg.resize(jpeg.size() * 2 / 3);
    return jpeg;
}

// Two topics, four questions, one picture: a file with nothing to report.
TFixtureDb CleanDb()
{
    // The fault cases start from this bank and name its records by index, so changing the order,
    // the topics or the record with the picture here changes the lines they expect.
    TFixtureDb db;
    db.Topics = {u"Segnali", u"Precedenze"};
    // Ids run from 1 and topics alternate: ids 1 and 3 go to topic 1, ids 2 and 4 to topic 2. Each
    // topic thus has two questions and loses neither its last nor its report line when one record
    // is moved.
    for (int i = 1; i <= 4; ++i)
        db.Questions.push_back(MakeQuestion(i, 1 + (i + 1) % 2));
    // The picture takes three fields that must agree: the flag, the bytes and their length. Cases
    // that damage the picture change some of them on this same record, index 1 (id 2).
    db.Questions[1].bHasImage = 1;
    db.Questions[1].Image = TinyJpeg();
    db.Questions[1].nImageSize = static_cast<int32_t>(db.Questions[1].Image.size());
    return db;
}

// Runs check on a file with exactly these bytes. The folder lives until the return, so the file is
// there for the whole run, and callers work on the captured output alone.
TToolResult CheckBytes(const std::string& Bytes)
{
    TTempDir dir;
    WriteFile(dir / "in.db", Bytes);
    return RunTool({"check", (dir / "in.db").string()});
}

// Counts the lines that start with Prefix by looking for it right after a newline. The first line
// of Text has no newline before it and is therefore not counted.
int CountLines(const std::string& Text, const std::string& Prefix)
{
    int n = 0;
    // Stepping one character past a match is enough to move on and still catches the next line: in
    // "\nwarning: a\nwarning: b" the matches are at 0 and 11.
    for (size_t pos = 0; (pos = Text.find("\n" + Prefix, pos)) != std::string::npos; ++pos)
        ++n;
    return n;
}

TEST(DbToolCheck, ReportsACleanFile)
{
    // The expected size line ties the layout down: (148072 - 33288) / 4 gives 28696 bytes a
    // record. A change of header or record size in the fixture shows up here first.
    const TToolResult r = CheckBytes(CleanDb().Bytes());
    EXPECT_EQ(r.nExit, 0) << r.Out;
    EXPECT_EQ(r.Err, "");
    for (const char* line : {"size: 148072 bytes = header 33288 + 4 whole records\n", "signature: ok\n",
                             "header: nRecords 4, nTopics 2\n", "records read by the program: 4, 1 with a picture\n",
                             "  1 \"Segnali\": 2 questions\n", "  2 \"Precedenze\": 2 questions\n", "result: clean\n"})
        EXPECT_NE(r.Out.find(line), std::string::npos) << line << "\n" << r.Out;
    // Looks for the word anywhere in the report, not just at the start of a line.
    EXPECT_EQ(r.Out.find("warning"), std::string::npos) << r.Out;
}

// One damaged file and what check must say of it. Faults() builds the table and the parameterised
// test below runs it row by row.
struct TFault
{
    const char* szName;
    // A function and not the bytes themselves: the file is built when its test runs, not while the
    // cases are being registered.
    std::function<std::string()> Bytes;
    // In these cases 0 means accepted with no warning, 1 accepted with warnings, and 2 rejected.
    int nExit;
    std::string Expected; // a line, or part of one, of the report
};

// Test names and failures show the case by its name, not as bytes.
void PrintTo(const TFault& Case, std::ostream* pOut)
{
    *pOut << Case.szName;
}

// Applies Change to one question of the clean bank and returns the file's bytes. nIndex counts
// from 0 while ids count from 1, so index 1 is id 2; it must be within 0..3, since the access is
// unchecked.
std::string WithQuestion(int nIndex, const std::function<void(TFixtureQuestion&)>& Change)
{
    TFixtureDb db = CleanDb();
    Change(db.Questions[static_cast<size_t>(nIndex)]);
    return db.Bytes();
}

// The same for changes to the header, the topics or several questions at once. A header count set
// here does not change the records written: nRecords = 2 still gives a file with four of them.
std::string WithDb(const std::function<void(TFixtureDb&)>& Change)
{
    TFixtureDb db = CleanDb();
    Change(db);
    return db.Bytes();
}

// Expected holds one telling part of the report, not the whole of it, because one change may cause
// more than one warning. The test compares the number of warnings with the summary separately.
std::vector<TFault> Faults()
{
    return {
        {"PartialTail", [] { return CleanDb().Bytes() + std::string(1000, 'x'); }, 1,
         "warning: 1000 bytes after the last whole record: a partial record, which the program drops"},
        {"TruncatedLastRecord",
         []
         {
             // 100 bytes are less than the 28696 of a record, so three records stay whole and the
             // fourth is left 28596 bytes long.
             auto b = CleanDb().Bytes();
             return b.substr(0, b.size() - 100);
         },
         1, "warning: the header says 4 records but the file holds 3 whole records: the program reads 3"},
        {"MoreRecordsThanCounted", [] { return WithDb([](TFixtureDb& d) { d.nRecords = 2; }); }, 1,
         "warning: the file holds 4 whole records but the header says 2: the program ignores the last 2"},
        {"NegativeRecordCount", [] { return WithDb([](TFixtureDb& d) { d.nRecords = -1; }); }, 1,
         "warning: nRecords is negative (-1): the program reads no record of the 4 in the file"},
        {"TwentyTopics", [] { return WithDb([](TFixtureDb& d) { d.nTopics = 20; }); }, 1,
         "warning: nTopics is 20, more than the 16 name slots: the program reads 16 topics"},
        {"NegativeTopics", [] { return WithDb([](TFixtureDb& d) { d.nTopics = -3; }); }, 1,
         "warning: nTopics is negative (-3): the program reads no topic"},
        {"TopicNine", [] { return WithQuestion(1, [](TFixtureQuestion& q) { q.nTopicId = 9; }); }, 1,
         "warning: record at index 1 (id 2): topic 9 is outside 1..2: the question belongs to no topic"},
        {"TopicLeftEmpty",
         []
         {
             return WithDb(
                 [](TFixtureDb& d)
                 {
                     // All four questions move to topic 1, so topic 2 keeps its name in the header
                     // but has nobody pointing at it.
                     for (auto& q : d.Questions)
                         q.nTopicId = 1;
                 });
         },
         1, "warning: topic 2 \"Precedenze\" has no question"},
        {"FlagByteTwo", [] { return WithQuestion(2, [](TFixtureQuestion& q) { q.bCorrect[1] = 2; }); }, 1,
         "warning: record at index 2 (id 3): the correct flag of answer 2 is 2, not 0 or 1"},
        {"NoCorrectAmongThree",
         []
         {
             return WithQuestion(3,
                                 [](TFixtureQuestion& q)
                                 {
                                     // The fourth answer needs a text as well as its flag, so that
                                     // the case is about its position and not about a mark on an
                                     // empty answer.
                                     q.Answers[3] = u"Quarta";
                                     // Copied with an explicit length because the bytes include
                                     // zeros, at which a string copy would stop. Of the five flags
                                     // just the fourth is set, which leaves answers 1-3 with none.
                                     std::memcpy(q.bCorrect, "\0\0\0\1\0", 5);
                                 });
         },
         1, "warning: record at index 3 (id 4): no correct answer among answers 1-3 (the ones a card shows)"},
        {"CorrectFourthAnswer",
         []
         {
             return WithQuestion(3,
                                 [](TFixtureQuestion& q)
                                 {
                                     // Unlike the case above, the flags of answers 1-3 stay as the
                                     // clean bank has them, so a card still has a correct answer
                                     // and the extra one is what gets reported.
                                     q.Answers[3] = u"Quarta";
                                     q.bCorrect[3] = 1;
                                 });
         },
         1, "warning: record at index 3 (id 4): answer 4 is marked correct, but a card shows only answers 1-3"},
        // The statements card of an import may end early, but not leave a hole.
        {"StatementsCardWithAHole",
         []
         {
             return WithQuestion(0,
                                 [](TFixtureQuestion& q)
                                 {
                                     q.Question = u"Quali affermazioni sono vere?";
                                     // Answer 3 keeps its text, so emptying answer 2 leaves a gap
                                     // between two written answers.
                                     q.Answers[1].clear();
                                     std::memcpy(q.bCorrect, "\0\0\0\0\0", 5);
                                 });
         },
         1, "warning: record at index 0 (id 1): answer 2 is empty but answer 3 is written"},
        // "Vero" and "Falso" with a third answer is a question like any other.
        {"TrueFalseWithAThirdAnswer",
         []
         {
             return WithQuestion(0,
                                 [](TFixtureQuestion& q)
                                 {
                                     // Answer 3 keeps the text it was made with. With all flags
                                     // cleared below, the missing correct answer must be reported
                                     // as for other questions.
                                     q.Answers[0] = u"Vero";
                                     q.Answers[1] = u"Falso";
                                     std::memcpy(q.bCorrect, "\0\0\0\0\0", 5);
                                 });
         },
         1, "warning: record at index 0 (id 1): no correct answer among answers 1-3"},
        {"OneAnswerOnly",
         []
         {
             return WithQuestion(0,
                                 [](TFixtureQuestion& q)
                                 {
                                     // Both go, so that answer 1 stands alone with no gap:
                                     // clearing just answer 2 would make the hole of the case
                                     // further up.
                                     q.Answers[1].clear();
                                     q.Answers[2].clear();
                                 });
         },
         1, "warning: record at index 0 (id 1): 1 of answers 1-3 written, and a question needs two to choose from"},
        {"PictureSize20000", [] { return WithQuestion(1, [](TFixtureQuestion& q) { q.nImageSize = 20000; }); }, 1,
         "warning: record at index 1 (id 2): picture flag set but nImageSize is 20000, outside 1..16384"},
        {"PictureSizeMinusOne", [] { return WithQuestion(1, [](TFixtureQuestion& q) { q.nImageSize = -1; }); }, 1,
         "warning: record at index 1 (id 2): picture flag set but nImageSize is -1, outside 1..16384"},
        {"PictureSizeZero", [] { return WithQuestion(1, [](TFixtureQuestion& q) { q.nImageSize = 0; }); }, 1,
         "nImageSize is 0, outside 1..16384"},
        {"PictureNotJpeg",
         []
         {
             return WithQuestion(1,
                                 [](TFixtureQuestion& q)
                                 {
                                     // 300 lies within 1..16384 and matches the bytes held, so the
                                     // size gives no cause for a warning and the decoder has to
                                     // find the fault.
                                     q.Image.assign(300, 'x');
                                     q.nImageSize = 300;
                                 });
         },
         1, "warning: record at index 1 (id 2): the picture does not decode as JPEG ("},
        {"PictureCutShort", [] { return WithQuestion(1, [](TFixtureQuestion& q) { q.nImageSize /= 2; }); }, 1,
         "the picture does not decode as JPEG"},
        {"PictureCutInItsRows",
         []
         {
             return WithQuestion(1,
                                 [](TFixtureQuestion& q)
                                 {
                                     // Here the bytes themselves are cut and the size follows
                                     // them. PictureCutShort does the reverse: it keeps the bytes
                                     // and halves the size.
                                     q.Image = PictureCutInItsRows();
                                     q.nImageSize = static_cast<int32_t>(q.Image.size());
                                 });
         },
         1, "warning: record at index 1 (id 2): the picture does not decode as JPEG (Immagine JPEG troncata: "},
        {"RepeatedId", [] { return WithQuestion(3, [](TFixtureQuestion& q) { q.nId = 1; }); }, 1,
         "warning: id 1 is used by 2 records (indexes 0, 3)"},
        {"TopicNameOutsideCodePage", [] { return WithDb([](TFixtureDb& d) { d.Topics[0] = u"Ελληνικά"; }); }, 1,
         "characters outside Windows-1252 show as '?'"},
        {"HeaderCutShort", [] { return CleanDb().Bytes().substr(0, 600); }, 1,
         "warning: the file ends inside its header (600 of 33288 bytes): the missing bytes read as zero"},
        {"SignatureInOtherCase",
         []
         {
             return WithDb(
                 [](TFixtureDb& d)
                 {
                     // Lowercase letters a-z move to uppercase by subtracting 32, as 'a' (97)
                     // becomes 'A' (65); other characters stay. The result differs from the real
                     // signature in case alone and must still exit with 0.
                     for (char16_t& c : d.Signature)
                         c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
                 });
         },
         0, "signature: accepted (differs only in letter case)"},
        {"WrongSignature", [] { return WithDb([](TFixtureDb& d) { d.Signature = u"Some other database"; }); }, 2,
         "signature: wrong: \"Some other database\"\nresult: rejected"},
        {"SignatureWithOneMoreCharacter", [] { return WithDb([](TFixtureDb& d) { d.Signature += u"x"; }); }, 2,
         "result: rejected"},
        {"EmptyFile", [] { return std::string(); }, 2, "result: rejected"},
        {"EmptyDatabase",
         []
         {
             // A fixture left at its defaults is a valid file and passes with 0, while the file of
             // zero bytes in the case above is rejected with 2.
             TFixtureDb d;
             return d.Bytes();
         },
         0, "result: clean"},
    };
}

// Adds nothing of its own: it gives TEST_P the parameter type and the suite its name.
class DbToolCheckFault : public testing::TestWithParam<TFault>
{
};

// Builds the file of one case, runs check on it and compares the exit status, the expected text
// and the summary.
TEST_P(DbToolCheckFault, IsReportedWithItsExitStatus)
{
    const TFault& c = GetParam();
    const TToolResult r = CheckBytes(c.Bytes());
    EXPECT_EQ(r.nExit, c.nExit) << r.Out << r.Err;
    EXPECT_NE(r.Out.find(c.Expected), std::string::npos) << r.Out;
    // The summary counts exactly the warnings listed.
    const int nWarnings = CountLines(r.Out, "warning: ");
    // Status 1 requires a summary with the right number and the right plural. The newline is part
    // of the text, so "1 warning" cannot match the start of "1 warnings". With status 0 or 2 no
    // warning line may appear.
    if (c.nExit == 1)
        EXPECT_NE(r.Out.find("result: " + std::to_string(nWarnings) + (nWarnings == 1 ? " warning\n" : " warnings\n")),
                  std::string::npos)
            << r.Out;
    else
        EXPECT_EQ(nWarnings, 0) << r.Out;
}

// GoogleTest builds the test names from szName, so these must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DbToolCheckFault, testing::ValuesIn(Faults()),
                         [](const testing::TestParamInfo<TFault>& Info) { return std::string(Info.param.szName); });

// Puts many faults into one file to show that finding one does not stop the search for the others,
// nor hide them.
TEST(DbToolCheck, ReportsEveryFaultOfOneDamagedFile)
{
    TFixtureDb db = CleanDb();
    // 20 topics are read as 16, which is why the range expected below for topic ids is 1..16 and
    // not 1..2.
    db.nTopics = 20;
    db.nRecords = 9;
    // Index 2 still belongs to topic 1, and indexes 1 and 3 to topic 2, so moving this question
    // empties neither. That keeps the count of empty topics below at 14.
    db.Questions[0].nTopicId = 9 + 20; // outside even the 16 topics read
    db.Questions[1].nImageSize = 20000;
    db.Questions[2].bCorrect[0] = 2;
    db.Questions[3].nId = 1;
    TFixtureQuestion hidden = MakeQuestion(5, 1);
    hidden.Answers[4] = u"Quinta";
    // The fifth answer is the sole one marked, so this record must give two warnings: none correct
    // among 1-3, and answer 5 marked.
    std::memcpy(hidden.bCorrect, "\0\0\0\0\1", 5);
    TFixtureQuestion notJpeg = MakeQuestion(6, 2);
    notJpeg.bHasImage = 1;
    // 50 bytes that are no picture, with a matching size below: the fault is in the content alone.
    notJpeg.Image.assign(50, 'j');
    notJpeg.nImageSize = 50;
    db.Questions.push_back(hidden);
    db.Questions.push_back(notJpeg);
    // Five bytes after six whole records: the header's count of 9 and the partial tail are
    // separate faults, and both are expected.
    const TToolResult r = CheckBytes(db.Bytes() + std::string(5, '\0'));
    EXPECT_EQ(r.nExit, 1);
    for (const char* expected :
         {"the header says 9 records but the file holds 6 whole records", "5 bytes after the last whole record",
          "nTopics is 20", "record at index 0 (id 1): topic 29 is outside 1..16",
          "record at index 1 (id 2): picture flag set but nImageSize is 20000",
          "record at index 2 (id 3): the correct flag of answer 1 is 2",
          "record at index 4 (id 5): no correct answer among answers 1-3",
          "record at index 4 (id 5): answer 5 is marked correct",
          "record at index 5 (id 6): the picture does not decode as JPEG", "id 1 is used by 2 records (indexes 0, 3)",
          "topic 3 \"\" has no question", "topic 16 \"\" has no question"})
        EXPECT_NE(r.Out.find(expected), std::string::npos) << expected << "\n" << r.Out;
    // Topics 3..16 are empty and read: 14 of them, listed in full (the cap is 20 a kind).
    EXPECT_EQ(CountLines(r.Out, "warning: topic "), 14) << r.Out;
    // The total is taken from the report itself, so this checks that the list and the summary
    // agree, not how many warnings this file should give.
    const int nWarnings = CountLines(r.Out, "warning: ");
    EXPECT_NE(r.Out.find("result: " + std::to_string(nWarnings) + " warnings\n"), std::string::npos) << r.Out;
}

// 30 faults of one kind pass the cap of 20: the report must list 20, say that 10 more follow, and
// still count all 30 in its result.
TEST(DbToolCheck, ListsTwentyOfAKindAndCountsTheRest)
{
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    for (int i = 0; i < 30; ++i)
    {
        // The bank has one topic, so topic 9 is out of range for all 30 questions and topic 1
        // stays empty.
        db.Questions.push_back(MakeQuestion(i + 1, 9));
        // Correct answers spread over the three positions, so that only the topic faults are reported.
        std::memcpy(db.Questions.back().bCorrect, i % 3 == 0 ? "\1\0\0" : i % 3 == 1 ? "\0\1\0" : "\0\0\1", 3);
    }
    const TToolResult r = CheckBytes(db.Bytes());
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(CountLines(r.Out, "warning: record at index "), 20) << r.Out;
    EXPECT_NE(r.Out.find("warning: ... and 10 more of the kind above\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("  (no topic): 30 questions\n"), std::string::npos) << r.Out;
    // 30 topic faults and the empty topic 1.
    EXPECT_NE(r.Out.find("result: 31 warnings\n"), std::string::npos) << r.Out;
}

// A bank whose questions have the given correct answers among 1-3, e.g. {"1", "23", "123"}.
TFixtureDb BankWithCorrect(const std::vector<std::string>& Sets)
{
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    for (size_t i = 0; i < Sets.size(); ++i)
    {
        TFixtureQuestion q = MakeQuestion(static_cast<int32_t>(i + 1), 1);
        // Drops a mark MakeQuestion may have put on answer 1; left there, the set "23" would count
        // as "123".
        q.bCorrect[0] = 0;
        // Each digit gives a flag's index: '1' is 0 and '3' is 2. The index is not checked, so a
        // set may hold no other characters than digits of existing answers.
        for (char c : Sets[i])
            q.bCorrect[c - '1'] = 1;
        db.Questions.push_back(q);
    }
    return db;
}

// n must not be negative: the cast would turn it into a huge size.
std::vector<std::string> Repeat(const std::string& Set, int n)
{
    return std::vector<std::string>(static_cast<size_t>(n), Set);
}

// Joins two lists so that the cases below read as sums. The left one is taken by value, so the
// arguments stay unchanged and sums can be chained. It is found by ordinary lookup, which means
// its callers must stay in this namespace.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Counts each position on its own over all questions. A warning needs a share above 60 % and
// enough questions: 9 of 9 on answer 1 stays silent, while 7 of 10 does not.
TEST(DbToolCheck, WarnsWhenOnePositionHoldsMostCorrectAnswers)
{
    struct TCase
    {
        const char* szName;
        std::vector<std::string> Sets;
        std::vector<std::string> Warnings; // the positions' warning lines, in order
    };
    // The limit itself is allowed: 6 of 10 gives no warning. Shares need not add up to 100 %,
    // since a question may have several correct answers; in the last case each position is correct
    // in 5 of 10.
    const std::vector<TCase> cases = {
        {"seven of ten on answer 1",
         Repeat("1", 7) + Repeat("2", 2) + Repeat("3", 1),
         {"answer 1 is correct in 7 of 10 questions (70 %, more than 60 %)"}},
        {"six of ten is still fair", Repeat("1", 6) + Repeat("2", 2) + Repeat("3", 2), {}},
        {"two correct everywhere",
         Repeat("12", 9) + Repeat("3", 1),
         {"answer 1 is correct in 9 of 10 questions (90 %", "answer 2 is correct in 9 of 10 questions (90 %"}},
        {"every answer correct everywhere",
         Repeat("123", 12),
         {"answer 1 is correct in 12 of 12", "answer 2 is correct in 12 of 12", "answer 3 is correct in 12 of 12"}},
        {"the last position too",
         Repeat("3", 8) + Repeat("1", 1) + Repeat("2", 1),
         {"answer 3 is correct in 8 of 10 questions (80 %"}},
        {"too few questions to judge", Repeat("1", 9), {}},
        {"spread over every combination", {"1", "2", "3", "12", "13", "23", "123", "1", "2", "3"}, {}},
    };
    for (const TCase& c : cases)
    {
        const TToolResult r = CheckBytes(BankWithCorrect(c.Sets).Bytes());
        EXPECT_EQ(r.nExit, c.Warnings.empty() ? 0 : 1) << c.szName << "\n" << r.Out;
        // An exact count, so a warning of another kind or on another position fails the case too.
        EXPECT_EQ(CountLines(r.Out, "warning: "), static_cast<int>(c.Warnings.size())) << c.szName << "\n" << r.Out;
        size_t pos = 0;
        for (const std::string& w : c.Warnings)
        {
            // The search goes on from the last match, which also checks the order of the lines.
            // After a miss pos is npos, so the remaining warnings of that case are reported as
            // missing as well.
            pos = r.Out.find("\nwarning: " + w, pos);
            EXPECT_NE(pos, std::string::npos) << c.szName << ": " << w << "\n" << r.Out;
        }
    }
}

TEST(DbToolCheck, TrustsTheFileSizeNotTheHeaderCount)
{
    // A header that claims two billion records over one record: reported, and nothing is allocated for it.
    TFixtureDb db = CleanDb();
    db.nRecords = 2147483647;
    // Keeps the first question alone, which has no picture. The largest 32-bit count now stands
    // over a single record, and the report must use the singular "1 whole record".
    db.Questions.resize(1);
    const TToolResult r = CheckBytes(db.Bytes());
    EXPECT_EQ(r.nExit, 1) << r.Err;
    EXPECT_NE(r.Out.find("the header says 2147483647 records but the file holds 1 whole record: the program reads 1"),
              std::string::npos)
        << r.Out;
}

TEST(DbToolCheck, QuotesTextsFromTheFileSafely)
{
    // Names go to a terminal: control characters are escaped, never written raw.
    TFixtureDb db = CleanDb();
    // The hex escape ends at '[', which is no hex digit, so the name holds the single character
    // 0x1B followed by "[31m" and a newline.
    db.Topics[0] = u"Segnali\x1B[31m\n";
    const TToolResult r = CheckBytes(db.Bytes());
    // In the raw string the backslashes are plain characters: the report must show the escapes
    // spelled out, inside the quotes.
    EXPECT_NE(r.Out.find(R"("Segnali\u001b[31m\n")"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find('\x1B'), std::string::npos);
}

// These files fail before any content is read: the exit status is 2, as for a rejected file, but
// the reason goes to the error output and not to the report.
TEST(DbToolCheck, AFileThatCannotBeReadIsRejected)
{
    TTempDir dir;
    const TToolResult missing = RunTool({"check", (dir / "none.db").string()});
    EXPECT_EQ(missing.nExit, 2);
    EXPECT_NE(missing.Err.find("none.db: No such file or directory"), std::string::npos) << missing.Err;

    // The temporary folder itself serves as a path that exists but holds no file content.
    const TToolResult folder = RunTool({"check", dir.Path().string()});
    EXPECT_EQ(folder.nExit, 2);
    EXPECT_NE(folder.Err.find("not a regular file"), std::string::npos) << folder.Err;

    // A pipe with no writer would block a plain open for ever.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Should check ever wait for a writer here, the test would hang rather than fail.
    const TToolResult pipe = RunTool({"check", (dir / "pipe").string()});
    EXPECT_EQ(pipe.nExit, 2);
    EXPECT_NE(pipe.Err.find("pipe: not a regular file"), std::string::npos) << pipe.Err;
}

} // namespace

// A bank of the second format: check reports its chapters, figures and oddities; a later version, or
// a file cut short, is rejected by check and by dump alike, never read as something else.
TEST(DbToolCheck, ReadsTheSecondFormatAndRejectsALaterOrCutOne)
{
    TTempDir dir;
    TFixture2Bank bank;
    // The second chapter is left without statements on purpose: it brings one of the two warnings
    // expected.
    bank.Chapters = {{u"Segnali di pericolo", {u"curve"}}, {u"Vuoto", {}}};
    const std::vector<uint8_t> jpeg = TinyJpeg();
    bank.Figures.push_back({std::string(jpeg.begin(), jpeg.end()), 8, 8});
    for (int i = 1; i <= 3; ++i)
    {
        TFixture2Statement s;
        // The ids come out as 1, 2, 2, hence the repeated id at indexes 1 and 2.
        s.nId = i == 3 ? 2 : i; // a repeated number
        // -1 means no figure and 0 is the index of the one figure, which statements 2 and 3 share:
        // two with a picture, but one figure in the report.
        s.nFigure = i == 1 ? -1 : 0;
        s.Texts = {u"Una frase nostra", u"Vero", u"Falso"};
        bank.Statements.push_back(s);
    }
    // Writes a file into the test's folder and returns its path, so that a file can be made right
    // where a command or a table needs its name.
    const auto write = [&](const std::string& Name, const std::string& Bytes)
    {
        WriteFile(dir / Name, Bytes);
        return (dir / Name).string();
    };
    const TToolResult good = RunTool({"check", write("buona.db", bank.Bytes())});
    EXPECT_EQ(good.nExit, 1) << good.Out; // warnings: the repeated number and the empty chapter
    for (const char* szLine :
         {"format: 2, version 2\n", "statements: 3, 2 with a picture, 1 figure\n", "chapters: 2\n",
          "  1 \"Segnali di pericolo\": 3 questions\n", "warning: id 2 is used by 2 records (indexes 1, 2)",
          "warning: topic 2 \"Vuoto\" has no question"})
        EXPECT_NE(good.Out.find(szLine), std::string::npos) << szLine << "\n" << good.Out;

    // A copy that differs in its version number alone, so the rejection can have no other cause.
    TFixture2Bank later = bank;
    later.nVersion = 3;
    const std::string bytes = bank.Bytes();
    const std::pair<std::string, std::string> rejected[] = {
        {write("nuova.db", later.Bytes()), "versione 3, pi\u00F9 recente"},
        {write("tagliata.db", bytes.substr(0, bytes.size() - 7)), "database danneggiato"},
    };
    for (const auto& [path, expected] : rejected)
    {
        SCOPED_TRACE(path);
        // The two commands refuse the same file in different ways: check exits with 2 and gives
        // the reason in its report, dump exits with 1 and gives it on the error output.
        const TToolResult check = RunTool({"check", path});
        EXPECT_EQ(check.nExit, 2);
        EXPECT_NE(check.Out.find("result: rejected: "), std::string::npos) << check.Out;
        EXPECT_NE(check.Out.find(expected), std::string::npos) << check.Out;
        const TToolResult dump = RunTool({"dump", path, "-o", (dir / "d").string()});
        EXPECT_EQ(dump.nExit, 1);
        EXPECT_NE(dump.Err.find(expected), std::string::npos) << dump.Err;
        // dump must refuse before it creates its output folder. Both files name the same folder,
        // so one left by the first would also fail the second.
        EXPECT_FALSE(std::filesystem::exists(dir / "d"));
    }
}
