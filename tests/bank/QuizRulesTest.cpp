// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "bank/Utils.h"
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace
{

TDBRecord RecordWithId(int32_t nId)
{
    TDBRecord r{};
    r.nId = nId;
    return r;
}

} // namespace

TEST(QuizRules, PassRuleIsExactForEveryThreshold)
{
    struct
    {
        int nCorrect;
        int nTotal;
        int64_t nMantissa; // the threshold is nMantissa / 10^nScale percent
        int nScale;
        bool bPassed;
    } cases[] = {
        {57, 100, 43, 0, true}, // exactly the pass mark, which floating point loses
        {17, 20, 15, 0, true},
        {16, 20, 15, 0, false},
        {11, 13, 15, 0, false}, // 84.6 prints as 85 but stays below the pass mark
        {7, 8, 125, 1, true},   // 87.5 against 12.5
        {7, 8, 124, 1, false},
        {20, 20, 0, 0, true},
        {19, 20, 0, 0, false},
        {20, 20, -5, 0, false}, // a negative threshold asks for more than everything
        {0, 20, 100, 0, true},
        {0, 20, 1, 36, false}, // 36 decimals: past any fixed-width product
        {20, 20, 1, 36, true},
        {0, 1, 1, 30000, false},
        {1, 3, 666666666666666667, 16, true}, // 66.66666666666666667 >= 200/3
        {1, 3, 666666666666666666, 16, false},
        {0, 2147483647, 99999999999999999, 15, false}, // 99.999999999999999 < 100
        {2147483646, 2147483647, 1, 6, true},          // one error is 4.66e-8 percent
        {2147483646, 2147483647, 4, 8, false},
        {2147483646, 2147483647, 5, 8, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQuizRules::IsPassed(c.nCorrect, c.nTotal, c.nMantissa, c.nScale), c.bPassed)
            << c.nCorrect << " of " << c.nTotal << ", threshold " << c.nMantissa << "e-" << c.nScale;
}

TEST(QuizRules, IndexTextKeepsWholeNumbersInFileOrder)
{
    struct
    {
        std::string Text;
        TVecInt Ids;
    } cases[] = {
        {"5\r\n9\r\n5\r\n2\r\n", {5, 9, 5, 2}}, // a saved error list
        {"5\n9\r5\r\n2", {5, 9, 5, 2}},         // every line end, no final one
        {"\n\r\n\r\n\r", {}},                   // empty lines only
        {"# lista\n12 # dodici\n12\n", {12}},   // '#' anywhere makes a comment
        {"abc\n1 2\n3x\n+\n-\n\n4", {4}},       // not whole numbers
        {" 7 \n\t+8\t\n-9\n\xA0"
         "10\xA0\n\x85"
         "11",
         {7, 8, -9, 10, 11}}, // blanks around a number
        {"2147483647\n2147483648\n-2147483648\n-2147483649", {2147483647, -2147483648}},
        {"007\n-0", {7, 0}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        TVecInt ids{99}; // appended to, never replaced
        TQuizRules::ParseIndexText(c.Text, ids);
        TVecInt expected{99};
        expected.insert(expected.end(), c.Ids.begin(), c.Ids.end());
        EXPECT_EQ(ids, expected) << c.Text;
    }
}

TEST(QuizRules, IndexFileThatIsNoListOfNumbersIsRefusedByName)
{
    TTempDir dir;
    const auto write = [&](const std::string& Name, const std::string& Bytes)
    {
        std::ofstream(dir / Name, std::ios::binary) << Bytes;
        return dir / Name;
    };
    const std::string atBound(TQuizRules::INDEXFILEMAXBYTES - 3, '\n');
    struct
    {
        std::filesystem::path Path;
        std::string Refusal; // empty: read
        TVecInt Ids;
    } cases[] = {
        {write("lista.txt", "4\r\n# no\r\n8"), "", {4, 8}},
        {write("limite.txt", "4\n" + atBound + "8"), "", {4, 8}}, // exactly the largest allowed
        {write("oltre.txt", "4\n" + atBound + "88"), "troppo grande", {}},
        {write("binario.txt", std::string("12\n\0\x01", 5)), "non \u00E8 un file di testo", {}},
        {dir / "manca.txt", "il file o la cartella non esiste", {}},
        {dir.Path(), "non \u00E8 un file regolare", {}},
    };
    for (const auto& c : cases)
    {
        const std::string name = "<" + c.Path.filename().string() + ">";
        TVecInt ids;
        try
        {
            TQuizRules::ReadIndexFile(c.Path, name, ids);
            EXPECT_EQ(c.Refusal, "") << name << " was read";
            EXPECT_EQ(ids, c.Ids) << name;
        }
        catch (const EFileError& e)
        {
            const std::string message = e.what();
            EXPECT_NE(c.Refusal, "") << name << ": " << message;
            EXPECT_NE(message.find(name), std::string::npos) << message;
            EXPECT_NE(message.find(c.Refusal), std::string::npos) << message;
            EXPECT_TRUE(ids.empty()) << name;
        }
    }
}

TEST(QuizRules, ComposedSizeCountsEveryRecordOfEachListedNumberAndStopsPastTheLimit)
{
    TVecDBRecords records;
    for (int32_t nId : {1, 2, 1, 3, 1, 1, 1})
        records.push_back(RecordWithId(nId));
    EXPECT_EQ(TQuizRules::CountItemsByIds({1, 2, 9, 2}, records, 100), 7);
    EXPECT_EQ(TQuizRules::CountItemsByIds({}, records, 100), 0);
    EXPECT_EQ(TQuizRules::CountItemsByIds({9}, {}, 100), 0);

    // The largest index file holds one number about eight million times; with five records of
    // that number the quiz would have forty million items. The count stops just past the limit.
    std::string text(TQuizRules::INDEXFILEMAXBYTES, '\n');
    for (size_t i = 0; i < text.size(); i += 2)
        text[i] = '1';
    TVecInt ids;
    TQuizRules::ParseIndexText(text, ids);
    ASSERT_EQ(ids.size(), static_cast<size_t>(TQuizRules::INDEXFILEMAXBYTES / 2));
    EXPECT_EQ(TQuizRules::CountItemsByIds(ids, records, TQuizRules::MAXQUIZITEMS), TQuizRules::MAXQUIZITEMS + 1);
    const TVecInt exact(TQuizRules::MAXQUIZITEMS / 5, 1);
    EXPECT_EQ(TQuizRules::CountItemsByIds(exact, records, TQuizRules::MAXQUIZITEMS), TQuizRules::MAXQUIZITEMS);
}

TEST(QuizRules, ErrorListKeepsFirstOrderOnceAndWritesCrLfLines)
{
    TErrorList list;
    for (int nId : {5, 9, 5, 2, 9, -3})
        list.Add(nId);
    EXPECT_EQ(list, (TVecInt{5, 9, 2, -3}));
    EXPECT_TRUE(list.Contains(2));
    EXPECT_FALSE(list.Contains(7));
    EXPECT_EQ(list.FileBytes(), "5\r\n9\r\n2\r\n-3\r\n");
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.FileBytes(), "");
    EXPECT_TRUE(list.Add(5)); // forgotten with the list
}

namespace
{

// 24 records: topics 1 to 8 in turn, so each topic holds three; pictures on every fifth
// position; nId = 100 + position, except positions 3 and 20, which share nId 7.
class QuizCompose : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFixtureDb db;
        db.Topics = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"};
        for (int i = 0; i < 24; ++i)
        {
            TFixtureQuestion q = MakeQuestion(100 + i, 1 + i % 8);
            q.bHasImage = i % 5 == 0 ? 1 : 0;
            db.Questions.push_back(q);
        }
        db.Questions[3].nId = 7;
        db.Questions[20].nId = 7;
        ASSERT_TRUE(m_Bank.Load(db.Write(m_Dir / "q.db")));
        TRandom::Seed(11);
    }

    const TDBRecord& At(int nPos) const { return m_Bank.GetRecords()[static_cast<size_t>(nPos)]; }

    TTempDir m_Dir;
    TDataBanker m_Bank;
};

} // namespace

TEST_F(QuizCompose, EachSelectorDrawsWhatItNames)
{
    struct
    {
        int nSelector;
        int nCount;
        size_t nExpected;
        bool bPicturesOnly;
        int nTopic; // 0: any
        bool bInFileOrder;
    } cases[] = {
        {-1, 5, 5, false, 0, true},  {-1, 99, 24, false, 0, true}, {-2, 6, 6, false, 0, false},
        {-2, 0, 0, false, 0, false}, {-3, 3, 3, true, 0, true},    {-4, -1, 5, true, 0, false},
        {4, 2, 2, false, 4, false},  {4, -1, 3, false, 4, false},  {9, 5, 0, false, 9, false},
    };
    for (const auto& c : cases)
    {
        TQuizRequest request;
        request.nSelector = c.nSelector;
        request.nCount = c.nCount;
        TVecInt positions;
        ASSERT_EQ(TQuizRules::Compose(m_Bank, request, positions), TComposeResult::Composed);
        const std::string label = std::to_string(c.nSelector) + " x " + std::to_string(c.nCount);
        EXPECT_EQ(positions.size(), c.nExpected) << label;
        EXPECT_TRUE(TUtils::IsUnique(positions)) << label;
        for (int nPos : positions)
        {
            EXPECT_TRUE(!c.bPicturesOnly || At(nPos).bHasImage) << label << " took " << nPos;
            EXPECT_TRUE(c.nTopic == 0 || At(nPos).nTopicId == c.nTopic) << label << " took " << nPos;
        }
        if (c.bInFileOrder)
        {
            EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << label;
        }
    }
}

TEST_F(QuizCompose, ExamDrawTakesItsCountFromEachOfTheFirstSevenTopicsAndOutranksTheOtherSources)
{
    TQuizRequest request;
    request.bExamSimulation = true;
    request.bByIds = true; // the exam's draw wins over an index file and a selector
    request.Ids = {7};
    request.nSelector = -1;
    request.nCount = 1;
    TVecInt positions;
    ASSERT_EQ(TQuizRules::Compose(m_Bank, request, positions), TComposeResult::Composed);
    std::map<int, int> perTopic;
    for (int nPos : positions)
        ++perTopic[At(nPos).nTopicId];
    // Topics hold three questions each here, so a larger count takes all three.
    EXPECT_EQ(perTopic, (std::map<int, int>{{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 2}, {6, 3}, {7, 1}}));
    EXPECT_TRUE(TUtils::IsUnique(positions));
}

TEST_F(QuizCompose, NumbersComposeEveryRecordOfEachInListOrderUnlessTooMany)
{
    TQuizRequest request;
    request.bByIds = true;
    request.Ids = {105, 7, 999, 105};
    TVecInt positions;
    ASSERT_EQ(TQuizRules::Compose(m_Bank, request, positions), TComposeResult::Composed);
    EXPECT_EQ(positions, (TVecInt{5, 3, 20, 5}));

    // Two records share 7: half the limit plus one listing of it is one item too many, and
    // nothing is selected.
    request.Ids.assign(TQuizRules::MAXQUIZITEMS / 2, 7);
    positions.clear();
    EXPECT_EQ(TQuizRules::Compose(m_Bank, request, positions), TComposeResult::Composed);
    EXPECT_EQ(positions.size(), static_cast<size_t>(TQuizRules::MAXQUIZITEMS));
    request.Ids.push_back(7);
    positions.clear();
    EXPECT_EQ(TQuizRules::Compose(m_Bank, request, positions), TComposeResult::TooLarge);
    EXPECT_TRUE(positions.empty());
}

TEST(QuizRules, ExamDrawNeedsTopics)
{
    TTempDir dir;
    TFixtureDb db;
    for (int i = 0; i < 4; ++i)
        db.Questions.push_back(MakeQuestion(i, 1));
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(db.Write(dir / "n.db")));
    TQuizRequest request;
    request.bExamSimulation = true;
    TVecInt positions;
    EXPECT_EQ(TQuizRules::Compose(bank, request, positions), TComposeResult::NoTopics);
    EXPECT_TRUE(positions.empty());
}

TEST(QuizRules, FirstShownItemStaysInsideTheQuiz)
{
    struct
    {
        int nIndex;
        int nItems;
        int nFirst;
    } cases[] = {
        // No quiz: nothing but 0.
        {0, 0, 0},
        {3, 0, 0},
        {-1, 0, 0},
        // One item never moves.
        {0, 1, 0},
        {1, 1, 0},
        {-2, 1, 0},
        // The last item may head the page, no further.
        {-1, 20, 0},
        {5, 20, 5},
        {19, 20, 19},
        {20, 20, 19},
        {21, 20, 19},
        {2147483647, 20, 19},
        {-2147483647 - 1, 20, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQuizRules::ClampFirstIndex(c.nIndex, c.nItems), c.nFirst) << c.nIndex << " of " << c.nItems;
    EXPECT_EQ(TQuizRules::LastFirstIndex(0), 0);
    EXPECT_EQ(TQuizRules::LastFirstIndex(20), 19);
    // A page shows the cards' worth of items, fewer at the end of the quiz, none past it.
    for (const auto& [nFirst, nItems, nShown] : {std::tuple{0, 0, 0},
                                                 {0, 3, 3},
                                                 {0, 25, DBRECORDSPERPAGE},
                                                 {15, 25, DBRECORDSPERPAGE},
                                                 {16, 25, 9},
                                                 {24, 25, 1},
                                                 {25, 25, 0}})
        EXPECT_EQ(TQuizRules::PageItemCount(nFirst, nItems), nShown) << nFirst << " of " << nItems;
}

TEST(QuizRules, TabWalksTheCardsOnScreenAndMovesThePageALineAtItsEdges)
{
    struct
    {
        int nItem, nFirst, nOnScreen, nItems;
        bool bNext;
        std::optional<TPageMove> Expected;
    } cases[] = {
        // Within the cards on screen the page stays.
        {3, 3, 2, 20, true, TPageMove{3, 4}},
        {4, 3, 2, 20, false, TPageMove{3, 3}},
        // Past the last card on screen, or above the first, the page moves a line.
        {4, 3, 2, 20, true, TPageMove{4, 5}},
        {3, 3, 2, 20, false, TPageMove{2, 2}},
        // A window too low for any whole card still walks, a line at a time.
        {0, 0, 0, 5, true, TPageMove{1, 1}},
        // A focused card left below the screen by a resize: Shift+Tab stays on the page.
        {6, 3, 2, 20, false, TPageMove{3, 5}},
        // Past either end of the quiz the keyboard leaves the cards.
        {19, 18, 2, 20, true, std::nullopt},
        {0, 0, 2, 20, false, std::nullopt},
        {0, 0, 2, 1, true, std::nullopt},
    };
    for (const auto& c : cases)
    {
        const std::optional<TPageMove> move = TQuizRules::TabMove(c.nItem, c.nFirst, c.nOnScreen, c.nItems, c.bNext);
        ASSERT_EQ(move.has_value(), c.Expected.has_value()) << c.nItem << (c.bNext ? " Tab" : " Shift+Tab");
        if (move)
        {
            EXPECT_EQ(move->nFirstIndex, c.Expected->nFirstIndex) << c.nItem << (c.bNext ? " Tab" : " Shift+Tab");
            EXPECT_EQ(move->nFocusItem, c.Expected->nFocusItem) << c.nItem << (c.bNext ? " Tab" : " Shift+Tab");
        }
    }
    // End shows the last item with as many before it as fit; a short quiz starts at its first.
    for (const auto& [nOnScreen, nItems, nFirst, nFocus] :
         {std::tuple{2, 20, 18, 19}, {0, 20, 19, 19}, {3, 2, 0, 1}, {2, 0, 0, 0}})
    {
        const TPageMove move = TQuizRules::EndMove(nOnScreen, nItems);
        EXPECT_EQ(move.nFirstIndex, nFirst) << nOnScreen << " on screen of " << nItems;
        EXPECT_EQ(move.nFocusItem, nFocus) << nOnScreen << " on screen of " << nItems;
    }
}

TEST(QuizRules, ItemsAreNumberedOnAndStayPutWhileMoreAreAppended)
{
    TVecDBRecords records;
    for (int32_t nId : {10, 11, 12})
        records.push_back(RecordWithId(nId));
    TQuizItems items;
    items.Build(records, {2, 0});
    TXDBRecord* pFirst = items[0];
    pFirst->bAnswered = true;
    // Enough appends to make any contiguous store move its items.
    items.Build(records, TVecInt(5000, 1));
    ASSERT_EQ(items.size(), 5002u);
    EXPECT_EQ(items[0], pFirst);
    EXPECT_TRUE(items[0]->bAnswered);
    EXPECT_EQ(items[0]->pDBRecord, &records[2]);
    EXPECT_EQ(items[1]->pDBRecord, &records[0]);
    int32_t nNumber = 0;
    for (const TXDBRecord* pItem : items)
        EXPECT_EQ(pItem->nNumber, ++nNumber);
    items.clear();
    EXPECT_TRUE(items.empty());
}

TEST(QuizRules, ScoreCountsAndListsEachWrongQuestionOnceInItemOrder)
{
    // Record k's only correct answer is answer k % 5; ids 30, 31, 30, 32.
    TVecDBRecords records;
    for (int32_t nId : {30, 31, 30, 32})
    {
        TDBRecord r = RecordWithId(nId);
        r.bCorrect[records.size() % DBANSWERS] = 1;
        records.push_back(r);
    }
    struct
    {
        std::vector<int> Answers; // the answer ticked on each item, -1 for none
        int nCorrect;
        TVecInt Errors;
        int nPercent;
    } cases[] = {
        {{0, 1, 2, 3}, 4, {}, 100},
        {{0, 1, 2, 0}, 3, {32}, 75},
        {{-1, 1, -1, 3}, 2, {30}, 50}, // two wrong items, one number
        {{1, 0, 0, -1}, 0, {30, 31, 32}, 0},
    };
    for (const auto& c : cases)
    {
        TQuizItems items;
        items.Build(records, {0, 1, 2, 3});
        for (size_t i = 0; i < c.Answers.size(); ++i)
            if (c.Answers[i] >= 0)
                items[i]->bAnswers[c.Answers[i]] = true;
        TErrorList errors;
        errors.Add(32); // already listed: kept once, where it was
        const TQuizScore score = TQuizRules::Score(items, errors);
        EXPECT_EQ(score.nTotal, 4);
        EXPECT_EQ(score.nCorrect, c.nCorrect);
        EXPECT_EQ(score.nErrors, 4 - c.nCorrect);
        EXPECT_DOUBLE_EQ(score.Percentage(), c.nPercent);
        TVecInt expected{32};
        for (int nId : c.Errors)
            if (nId != 32)
                expected.push_back(nId);
        EXPECT_EQ(errors, expected);
    }
    EXPECT_EQ(TQuizScore{}.Percentage(), 0.0);
}

TEST(QuizRules, SeatsGoByWholeQuotasThenLargestRemaindersTiesToTheEarlierGroup)
{
    struct
    {
        TVecInt Sizes;
        int nSeats;
        TVecInt Seats;
    } cases[] = {
        {{10, 10, 10}, 30, {10, 10, 10}},
        {{45, 35, 20}, 30, {14, 10, 6}},           // 13.5 and 10.5 tie: the earlier group gets the seat
        {{20, 0, 10, 1, 9}, 30, {15, 0, 7, 1, 7}}, // .75 and .75 beat .5; an empty group gets none
        {{1, 1, 1, 100}, 30, {1, 0, 0, 29}},       // a remainder of .29 beats the large group's .13
        {{100}, 30, {30}},
        {{3, 4}, 30, {3, 4}}, // fewer members than seats: everyone
        {{0, 0}, 30, {0, 0}},
        {{}, 30, {}},
    };
    for (const auto& c : cases)
    {
        const TVecInt seats = TQuizRules::ShareSeats(c.Sizes, c.nSeats);
        EXPECT_EQ(seats, c.Seats) << ::testing::PrintToString(c.Sizes);
    }
}

namespace
{

// A bank whose topics hold the given numbers of records, each record numbered after its topic.
std::filesystem::path WriteTopicBank(const TTempDir& Dir, const std::vector<int>& Sizes, int nStrays = 0)
{
    TFixtureDb db;
    int nId = 1;
    for (std::size_t t = 0; t < Sizes.size(); ++t)
    {
        db.Topics.push_back(u"T");
        for (int k = 0; k < Sizes[t]; ++k)
            db.Questions.push_back(MakeQuestion(nId++, static_cast<int32_t>(t + 1)));
    }
    for (int k = 0; k < nStrays; ++k)
        db.Questions.push_back(MakeQuestion(nId++, 0));
    return db.Write(Dir / "today.db");
}

std::map<int, int> PerTopic(const TDataBanker& Bank, const TVecInt& Positions)
{
    std::map<int, int> perTopic;
    for (int nPos : Positions)
        ++perTopic[Bank.GetRecords()[static_cast<std::size_t>(nPos)].nTopicId];
    return perTopic;
}

} // namespace

TEST(QuizRules, TodaysExamSharesThirtyAmongTheTopicsInTopicOrderDrawnByTheProgramsGenerator)
{
    TTempDir dir;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(WriteTopicBank(dir, {20, 0, 10, 1, 9})));
    TRandom::Seed(5);
    TVecInt positions;
    TQuizRequest request;
    request.bTodaysExam = true;
    request.bExamSimulation = true; // today's exam outranks every other source
    request.nSelector = -1;
    request.nCount = 2;
    ASSERT_EQ(TQuizRules::Compose(bank, request, positions), TComposeResult::Composed);
    ASSERT_EQ(positions.size(), 30u);
    EXPECT_TRUE(TUtils::IsUnique(positions));
    EXPECT_EQ(PerTopic(bank, positions), (std::map<int, int>{{1, 15}, {3, 7}, {4, 1}, {5, 7}}));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end(),
                               [&](int a, int b)
                               {
                                   return bank.GetRecords()[static_cast<std::size_t>(a)].nTopicId <
                                          bank.GetRecords()[static_cast<std::size_t>(b)].nTopicId;
                               }));

    // Topic by topic, the draw is the topic selection's own with the same generator: the seed repeats it.
    TRandom::Seed(5);
    TVecInt expected;
    for (const auto& [nTopic, nCount] : std::vector<std::pair<int, int>>{{1, 15}, {3, 7}, {4, 1}, {5, 7}})
        bank.SelectTopicRandom(nTopic, expected, nCount);
    EXPECT_EQ(positions, expected);
    TRandom::Seed(6);
    TVecInt other;
    TQuizRules::SelectTodaysExam(bank, other);
    EXPECT_NE(other, positions);
}

TEST(QuizRules, TodaysExamOnASmallBankTakesEveryRecordWithOrWithoutTopics)
{
    struct
    {
        std::vector<int> Sizes;
        int nStrays;
        std::size_t nExpected;
    } cases[] = {
        {{12}, 0, 12},     // one topic, fewer than thirty
        {{40}, 0, 30},     // one topic, more
        {{4, 0, 5}, 0, 9}, // an empty topic between two small ones
        {{}, 7, 7},        // no topics at all
        {{}, 45, 30},      //
        {{28}, 5, 30},     // records of no topic share as one more group: 25.45 and 4.55
    };
    for (const auto& c : cases)
    {
        TTempDir dir;
        TDataBanker bank;
        ASSERT_TRUE(bank.Load(WriteTopicBank(dir, c.Sizes, c.nStrays)));
        TRandom::Seed(3);
        TVecInt positions;
        TQuizRules::SelectTodaysExam(bank, positions);
        const std::string label = ::testing::PrintToString(c.Sizes) + " + " + std::to_string(c.nStrays);
        EXPECT_EQ(positions.size(), c.nExpected) << label;
        EXPECT_TRUE(TUtils::IsUnique(positions)) << label;
    }
    TTempDir dir;
    TDataBanker bank;
    ASSERT_TRUE(bank.Load(WriteTopicBank(dir, {28}, 5)));
    TVecInt positions;
    TQuizRules::SelectTodaysExam(bank, positions);
    EXPECT_EQ(PerTopic(bank, positions), (std::map<int, int>{{0, 5}, {1, 25}}));
}

TEST(QuizRules, TrueFalseStatementIsVeroFalsoAndNoThirdAnswer)
{
    struct
    {
        std::u16string Answers[3];
        bool bTrueFalse;
    } cases[] = {
        {{u"Vero", u"Falso", u""}, true},  {{u"Vero", u"Falso", u"Non so"}, false},
        {{u"Falso", u"Vero", u""}, false}, {{u"vero", u"falso", u""}, false},
        {{u"Vero", u"", u""}, false},
    };
    for (const auto& c : cases)
    {
        TDBRecord r{};
        for (int a = 0; a < 3; ++a)
            std::copy(c.Answers[a].begin(), c.Answers[a].end(), r.wszAnswer[a]);
        EXPECT_EQ(TQuizRules::IsTrueFalse(r), c.bTrueFalse)
            << ::testing::PrintToString(std::string(c.Answers[0].begin(), c.Answers[0].end()));
    }
}
