#include "bank/TQuizRules.h"

#include <gtest/gtest.h>
#include <string>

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
