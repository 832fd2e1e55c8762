// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The second format of the bank: read field by field from bytes written by the tests' own fixture,
// written back byte for byte, refused when newer or damaged, never read outside the file.
#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "bank/Utils.h"
#include "platform/core/Exceptions.h"
#include "support/Bank2Fixture.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

std::string JpegBytes()
{
    const std::vector<uint8_t> jpeg = TinyJpeg();
    return std::string(jpeg.begin(), jpeg.end());
}

// More chapters than the first format's sixteen, groups, texts longer than its fields, one figure
// shared by two statements, and every field of a statement set to a value of its own.
TFixture2Bank RichBank()
{
    TFixture2Bank bank;
    for (int c = 1; c <= 25; ++c)
        bank.Chapters.push_back({u"Capitolo \u00E8 " + std::u16string(1, static_cast<char16_t>(u'@' + c)), {}});
    bank.Chapters[1].Groups = {u"Primo gruppo", u"Secondo gruppo"};
    bank.Figures.push_back({JpegBytes(), 8, 8});
    bank.Figures.push_back({JpegBytes() + "x", 8, 8}); // an odd length, padded in the file
    TFixture2Statement first;
    first.nId = 41;
    first.nChapter = 2;
    first.nGroup = 2;
    first.nFigure = 0;
    first.bCorrect = {0, 1, 0, 0, 0};
    first.Identity = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    first.Texts = {
        std::u16string(3000, u'q'), u"Vero",        u"Falso", u"", u"", u"\U0001F697", u"12-0345", u"Perché sì.", u"en",
        u"A true statement",        u"Because yes."};
    TFixture2Statement second;
    second.nId = -7;
    second.nChapter = 25;
    second.nFigure = 0;
    second.Texts[0] = u"La seconda";
    TFixture2Statement third;
    third.nId = 2147483647;
    third.nChapter = 1;
    third.nFigure = 1;
    third.Texts[0] = u"La terza";
    TFixture2Statement plain;
    plain.nId = 3;
    plain.Texts[0] = u"Senza figura";
    bank.Statements = {first, second, third, plain};
    return bank;
}

std::filesystem::path WriteFile(const TTempDir& Dir, const std::string& Bytes)
{
    const std::filesystem::path path = Dir / "bank.db";
    std::ofstream(path, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    return path;
}

TBankFile2::TContent ContentOf(const TFixture2Bank& Bank)
{
    TBankFile2::TContent content;
    for (const auto& c : Bank.Chapters)
        content.Chapters.push_back({c.Name, c.Groups});
    for (const auto& f : Bank.Figures)
        content.Figures.push_back({f.Jpeg, f.nWidth, f.nHeight});
    for (const TFixture2Statement& s : Bank.Statements)
    {
        TBankFile2::TContent::TStatement out;
        out.nId = s.nId;
        out.nTopicId = s.nChapter;
        out.nGroupId = s.nGroup;
        out.nFigure = s.nFigure;
        out.bCorrect = s.bCorrect;
        out.Identity = s.Identity;
        out.Question = s.Texts[0];
        for (int k = 0; k < 5; ++k)
            out.Answers[k] = s.Texts[1 + k];
        out.OfficialNumber = s.Texts[6];
        out.Explanation = s.Texts[7];
        out.TranslationLanguage = s.Texts[8];
        out.TranslationQuestion = s.Texts[9];
        out.TranslationExplanation = s.Texts[10];
        content.Statements.push_back(out);
    }
    return content;
}

} // namespace

TEST(BankFile2, EveryFieldIsReadAsTheFixtureWroteIt)
{
    TTempDir dir;
    const TFixture2Bank fixture = RichBank();
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(WriteFile(dir, fixture.Bytes())));
    EXPECT_EQ(bank.FileFormat(), 2);
    ASSERT_EQ(bank.GetRecordCount(), 4);
    EXPECT_TRUE(bank.GetRecords().empty()); // no record of the first format stands behind them
    ASSERT_EQ(bank.TopicNames().size(), 25u);
    EXPECT_EQ(bank.TopicNames()[24], u"Capitolo \u00E8 Y");
    TVecStrings names;
    EXPECT_EQ(bank.GetTopics(names), 25);
    EXPECT_EQ(names[0], "Capitolo \xE8 A");
    EXPECT_EQ(bank.GetFigureCount(), 2);

    for (std::size_t i = 0; i < fixture.Statements.size(); ++i)
    {
        SCOPED_TRACE(i);
        const TFixture2Statement& s = fixture.Statements[i];
        const TQuestion& q = bank.GetQuestion(static_cast<int>(i));
        EXPECT_EQ(q.nId, s.nId);
        EXPECT_EQ(q.nTopicId, s.nChapter);
        EXPECT_EQ(q.nGroupId, s.nGroup);
        EXPECT_EQ(q.nFigure, s.nFigure);
        EXPECT_EQ(q.bCorrect, s.bCorrect);
        EXPECT_EQ(q.Identity, s.Identity);
        EXPECT_EQ(q.Question, s.Texts[0]);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(q.Answers[k], s.Texts[1 + k]);
        EXPECT_EQ(q.OfficialNumber, s.Texts[6]);
        EXPECT_EQ(q.Explanation, s.Texts[7]);
        EXPECT_EQ(q.Translation.Language, s.Texts[8]);
        EXPECT_EQ(q.Translation.Question, s.Texts[9]);
        EXPECT_EQ(q.Translation.Explanation, s.Texts[10]);
        EXPECT_EQ(q.ShowsPicture(), s.nFigure >= 0);
        EXPECT_EQ(q.pRecord, nullptr);
        if (s.nFigure >= 0)
        {
            EXPECT_EQ(q.Picture, fixture.Figures[static_cast<std::size_t>(s.nFigure)].Jpeg);
        }
    }
    // A shared figure is stored once: both statements view the same bytes.
    EXPECT_EQ(bank.GetQuestion(0).Picture.data(), bank.GetQuestion(1).Picture.data());

    // The queries work on the questions as they do on records.
    TVecInt counts;
    EXPECT_EQ(bank.GetTopicCounts(counts), 4);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[24], 1);
    TVecInt found;
    bank.FindInQuestions("seconda", found, false);
    EXPECT_EQ(found, TVecInt{1});
    found.clear();
    bank.SelectImagesSequential(found, -1);
    EXPECT_EQ(found, (TVecInt{0, 1, 2}));
    found.clear();
    bank.SelectByIds({3, 41}, found);
    EXPECT_EQ(found, (TVecInt{3, 0}));

    // Tools that take records get the question put into one, its long text cut to the field.
    TVecDBRecords records;
    bank.CopyRecords({0}, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nId, 41);
    EXPECT_EQ(DBFieldText(records[0].wszQuestion), std::u16string(DBTEXTLENGTH, u'q'));
    EXPECT_EQ(records[0].bHasImage, 1);
}

TEST(BankFile2, TheWriterWritesTheBytesTheFormatDescribes)
{
    const TFixture2Bank fixture = RichBank();
    EXPECT_EQ(TBankFile2::Bytes(ContentOf(fixture)), fixture.Bytes());
}

TEST(BankFile2, ALaterVersionIsRefusedInItalianAndLeavesTheBankEmpty)
{
    TTempDir dir;
    TFixture2Bank fixture = RichBank();
    fixture.nVersion = 3;
    TDataBanker bank;
    try
    {
        bank.Load(WriteFile(dir, fixture.Bytes()));
        FAIL() << "a later version was read";
    }
    catch (const EFileError& e)
    {
        EXPECT_NE(e.Message().find("versione 3, pi\u00F9 recente"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(bank.GetRecordCount(), 0);
    EXPECT_FALSE(bank.HasTopics());
    EXPECT_EQ(bank.FileFormat(), 0);
}

TEST(BankFile2, ACutOrDamagedFileIsRefusedNeverReadOutsideIt)
{
    TTempDir dir;
    const std::string good = RichBank().Bytes();
    // Every length: the signature cut is no bank of ours; any later cut is a damaged one.
    for (std::size_t n = 0; n < good.size(); n += (n < 200 ? 1 : 97))
    {
        SCOPED_TRACE(n);
        TDataBanker bank;
        const std::filesystem::path path = WriteFile(dir, good.substr(0, n));
        if (n < TBankFile2::MAGICSIZE)
            EXPECT_FALSE(bank.Load(path));
        else
            EXPECT_THROW(bank.Load(path), EFileError);
        EXPECT_EQ(bank.GetRecordCount(), 0);
    }
    // Counts, offsets and a figure index that point past what exists.
    TFixture2Bank badFigure = RichBank();
    badFigure.Statements[2].nFigure = 2;
    std::string hugeCount = good;
    hugeCount[16 + 8 + 3 * 24] = '\xFF'; // the chapter count's low byte
    hugeCount[16 + 8 + 3 * 24 + 3] = '\x7F';
    std::string farSection = good;
    farSection[16 + 8 + 8 + 7] = '\x10'; // the chapters' offset moved past the end
    for (const std::string& bytes : {badFigure.Bytes(), hugeCount, farSection})
    {
        TDataBanker bank;
        try
        {
            bank.Load(WriteFile(dir, bytes));
            ADD_FAILURE() << "a damaged bank was read";
        }
        catch (const EFileError& e)
        {
            EXPECT_NE(e.Message().find("danneggiato"), std::string::npos) << e.Message();
        }
    }
}

// Today's exam over the list's 25 chapters of unequal sizes: each chapter gives the seats its size
// earns by largest remainder, worked out here by hand for this bank.
TEST(BankFile2, TodaysExamIsDrawnOverEveryChapterByLargestRemainder)
{
    TFixture2Bank fixture;
    std::vector<int> sizes;
    for (int c = 1; c <= 25; ++c)
    {
        fixture.Chapters.push_back({u"Capitolo " + std::u16string(1, static_cast<char16_t>(u'@' + c)), {}});
        sizes.push_back(c <= 5 ? 40 : (c <= 15 ? 20 : 10)); // 200 + 200 + 100 = 500 statements
    }
    int nId = 0;
    for (int c = 1; c <= 25; ++c)
        for (int k = 0; k < sizes[static_cast<std::size_t>(c - 1)]; ++k)
        {
            TFixture2Statement s;
            s.nId = ++nId;
            s.nChapter = c;
            s.Texts = {u"Affermazione", u"Vero", u"Falso"};
            fixture.Statements.push_back(s);
        }
    TTempDir dir;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(WriteFile(dir, fixture.Bytes())));
    // Quotas: 40 -> 2.4, 20 -> 1.2, 10 -> 0.6. Whole seats 5 x 2 + 10 x 1 = 20; the ten left go to
    // the largest remainders: the ten chapters of 10 (0.6) before those of 40 (0.4) and of 20 (0.2).
    const auto expected = [](int c) { return c <= 5 ? 2 : 1; };
    for (uint32_t seed : {1u, 2u, 99u})
    {
        TRandom::Seed(seed);
        TVecInt positions;
        TQuizRules::SelectTodaysExam(bank, positions);
        ASSERT_EQ(positions.size(), 30u);
        std::vector<int> perChapter(26, 0);
        for (const int nPos : positions)
            ++perChapter[static_cast<std::size_t>(bank.GetQuestion(nPos).nTopicId)];
        for (int c = 1; c <= 25; ++c)
            EXPECT_EQ(perChapter[static_cast<std::size_t>(c)], expected(c)) << "chapter " << c;
    }
}
