// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TDataBanker.h"
#include "bank/Utils.h"
#include "support/DbFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// The rule written out the slow, obvious way: a candidate list that loses each drawn entry.
TVecInt ReferenceDraw(TVecInt Candidates, int k)
{
    TVecInt out;
    for (int i = 0; i < k; ++i)
    {
        // The range passed in shrinks with the list, so k must not exceed the number of
        // candidates: an empty list has no entry to read.
        const int p = TRandom::DrawPosition(static_cast<int>(Candidates.size()));
        out.push_back(Candidates[p]);
        // Removal comes after the read because p counts positions in the list as it was drawn
        // from. Later entries move down and keep their order: drawing p = 1 from {1, 4, 7, 10}
        // takes 4 and leaves {1, 7, 10}, so p = 1 would next take 7.
        TUtils::RemoveAt(p, Candidates);
    }
    return out;
}

class Selection : public ::testing::Test
{
protected:
    // 12 records: topics 1,2,3 in turn; pictures on positions 2, 5 and 9; nId = 100 + position,
    // except positions 2 and 9 which share nId 7.
    void SetUp() override
    {
        TFixtureDb db;
        // The fourth topic gets no question, since 1 + i % 3 stops at 3; that gives the tests a
        // topic that exists but is empty.
        db.Topics = {u"A", u"B", u"C", u"D"};
        for (int i = 0; i < 12; ++i)
        {
            TFixtureQuestion q = MakeQuestion(100 + i, 1 + i % 3);
            if (i == 2 || i == 5 || i == 9)
                q.bHasImage = 1;
            db.Questions.push_back(q);
        }
        // Set after the loop so that the shared id replaces the 102 and 109 given there.
        db.Questions[2].nId = 7;
        db.Questions[9].nId = 7;
        ASSERT_TRUE(m_Bank.Load(db.Write(m_Dir / "s.db")));
    }

    TTempDir m_Dir;
    TDataBanker m_Bank;
};

// Takes its argument by value, so the caller's list keeps the order it was drawn in.
TVecInt Sorted(TVecInt v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(Random, GeneratorSequenceAndDrawBoundaries)
{
    TRandom::Seed(1);
    std::vector<int> values;
    for (int i = 0; i < 5; ++i)
        values.push_back(TRandom::Next());
    EXPECT_EQ(values, (std::vector<int>{130, 10982, 1090, 11656, 7117}));

    // The expected values fit r * c / 32767 rounded down and capped at c - 1. For c = 3, 10922
    // gives 32766 / 32767, so 0, and 10923 gives 32769 / 32767, so 1. The cap matters at r =
    // 32767, where the quotient is c itself, one past the last position.
    EXPECT_EQ(TRandom::ScalePosition(0, 7), 0);
    EXPECT_EQ(TRandom::ScalePosition(32767, 7), 6);
    EXPECT_EQ(TRandom::ScalePosition(32767, 1), 0);
    EXPECT_EQ(TRandom::ScalePosition(10922, 3), 0);
    EXPECT_EQ(TRandom::ScalePosition(10923, 3), 1);
    EXPECT_EQ(TRandom::ScalePosition(32767, 2000000000), 1999999999); // no overflow in r * c
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(TRandom::DrawPosition(1), 0);
}

TEST(Utils, ListHelpers)
{
    TVecInt list{1, 2, 3};
    // Positions past the end or below zero must leave the list untouched.
    TUtils::RemoveAt(5, list);
    TUtils::RemoveAt(-1, list);
    EXPECT_EQ(list, (TVecInt{1, 2, 3}));
    TUtils::RemoveAt(1, list);
    EXPECT_EQ(list, (TVecInt{1, 3}));

    EXPECT_TRUE(TUtils::IsUnique({}));
    EXPECT_TRUE(TUtils::IsUnique({4, 1, 9}));
    EXPECT_FALSE(TUtils::IsUnique({3, 5, 3}));
    EXPECT_TRUE(TUtils::Contains(5, {3, 5}));
    EXPECT_FALSE(TUtils::Contains(4, {3, 5}));

    // The old 99 must vanish: Merge replaces what the output held, unlike the bank's selections,
    // which append.
    TVecInt out{99};
    TUtils::Merge({4, 1}, {1, 8, 3}, out);
    EXPECT_EQ(out, (TVecInt{4, 1, 8, 3}));
    TUtils::Merge({4}, {8, 8, 4}, out); // repeats in the second list are kept
    EXPECT_EQ(out, (TVecInt{4, 8, 8}));
}

TEST_F(Selection, SequentialCounts)
{
    struct
    {
        // A count above the 12 records is cut to what there is, and zero or less selects nothing.
        int n;
        TVecInt expected;
    } cases[] = {{3, {0, 1, 2}}, {0, {}}, {-4, {}}, {40, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
    for (const auto& c : cases)
    {
        TVecInt out;
        m_Bank.SelectSequential(out, c.n);
        EXPECT_EQ(out, c.expected) << c.n;
    }
    TVecInt out;
    m_Bank.SelectImagesSequential(out, 2);
    EXPECT_EQ(out, (TVecInt{2, 5}));
    m_Bank.SelectImagesSequential(out, -1); // appends, and a negative count takes all
    EXPECT_EQ(out, (TVecInt{2, 5, 2, 5, 9}));
}

TEST_F(Selection, RandomSelectionsDrawExactlyAsTheRemovalRuleSays)
{
    for (uint32_t seed : {1u, 42u, 123456789u})
    {
        TRandom::Seed(seed);
        TVecInt all;
        m_Bank.SelectRandom(all, 12);
        // Seeding again before the reference draw makes both sides use the same random numbers.
        // Without it the reference would go on from where the selection stopped. An extra or
        // missing draw inside the selection would also show up here as a difference.
        TRandom::Seed(seed);
        EXPECT_EQ(all, ReferenceDraw({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12));
        // Drawing as many as there are records must give each position once, in whatever order.
        EXPECT_EQ(Sorted(all), (TVecInt{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

        TRandom::Seed(seed);
        TVecInt some;
        m_Bank.SelectRandom(some, 5);
        TRandom::Seed(seed);
        EXPECT_EQ(some, ReferenceDraw({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 5));

        TRandom::Seed(seed);
        TVecInt topic;
        m_Bank.SelectTopicRandom(2, topic, 3);
        TRandom::Seed(seed);
        // Topic 2 sits on the positions where i % 3 is 1, and the candidates must start in bank
        // order for the draws to match.
        EXPECT_EQ(topic, ReferenceDraw({1, 4, 7, 10}, 3));
    }
}

TEST_F(Selection, CountsOfTheCandidateSelections)
{
    // Both too large a count and a negative one take all three pictures. SelectRandom differs:
    // there a negative count takes none, as checked below.
    for (int n : {20, -5})
    {
        TVecInt out;
        m_Bank.SelectImagesRandom(out, n);
        EXPECT_EQ(Sorted(out), (TVecInt{2, 5, 9})) << n;
    }
    TVecInt out;
    m_Bank.SelectRandom(out, 0);
    m_Bank.SelectRandom(out, -3);
    m_Bank.SelectTopicRandom(4, out, 10); // a topic without records
    m_Bank.SelectTopicRandom(9, out, 10); // a topic the bank does not have
    m_Bank.SelectImagesRandom(out, 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(Selection, ExamStyleCallsLeaveTheirGroupsInCallOrder)
{
    TVecInt out;
    const int topics[] = {1, 2, 3, 1, 2, 3, 1};
    const int counts[] = {1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 7; ++i)
        m_Bank.SelectTopicRandom(topics[i], out, counts[i]);
    // Stops the test here on a short list, so that the loop below cannot read past its end.
    ASSERT_EQ(out.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m_Bank.GetRecords()[out[i]].nTopicId, topics[i]) << i;
}

TEST_F(Selection, ByIdsRepeatsAndKeepsFileOrder)
{
    TVecInt out;
    m_Bank.SelectByIds({7, 7}, out);
    // Each requested id brings all its records in bank order, and asking twice brings them twice.
    EXPECT_EQ(out, (TVecInt{2, 9, 2, 9}));
    out.clear();
    m_Bank.SelectByIds({111, 5000, 100}, out);
    // The order of the request wins over bank order, and the unknown id 5000 is skipped without
    // leaving a gap.
    EXPECT_EQ(out, (TVecInt{11, 0}));
}
