// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TTopicResults.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{

// Records of the given topics, answer 1 correct; the quiz's items over them, answered right where asked.
struct TQuiz
{
    TVecDBRecords Records;
    TVecPtrXDBRecords Pointers;

    TQuiz(std::initializer_list<std::pair<int, bool>> TopicAndRight)
    {
        // Positions list every record once and in order, so item i of the quiz belongs to pair i
        // of the argument. The answers need a second pass because the items exist only after
        // Build.
        TVecInt positions;
        for (const auto& [nTopic, bRight] : TopicAndRight)
        {
            TDBRecord record{};
            record.nId = static_cast<int32_t>(Records.size()) + 1;
            record.nTopicId = nTopic;
            record.bCorrect[0] = 1;
            positions.push_back(static_cast<int>(Records.size()));
            Records.push_back(record);
        }
        Pointers.Build(Records, positions);
        std::size_t i = 0;
        for (const auto& [nTopic, bRight] : TopicAndRight)
        {
            // A pair marked false leaves its item unanswered, with no box ticked, instead of
            // giving it a wrong answer.
            Pointers[i]->bAnswered = bRight;
            Pointers[i++]->bAnswers[0] = bRight;
        }
    }
};

// Passed at two thirds or more, so that rows of one bank can differ.
bool TwoThirds(int nCorrect, int nTotal)
{
    // Multiplying both sides keeps the comparison in whole numbers: 2 of 3 gives 6 >= 6 and
    // passes, while 6 of 10 gives 18 >= 20 and fails.
    return 3 * nCorrect >= 2 * nTotal;
}

} // namespace

TEST(TopicResults, RowsFollowTheBanksTopicOrderWithUnnamedTopicsLast)
{
    // Quiz order is not topic order; topics 0, 9 and -2 are not among the bank's three.
    const TQuiz quiz{{3, true}, {9, false}, {1, true},  {3, false},  {1, true},
                     {0, true}, {3, true},  {1, false}, {-2, false}, {3, true}};
    const TTopicResults results(quiz.Pointers, 3, TwoThirds);

    // Topic 1 is answered right, right, wrong. Topic 3 has one error in four. Topics 9, 0 and -2
    // share the last row with only topic 0 right, and 1 of 3 gives 3 >= 4 + 2, so it fails.
    struct
    {
        int nTopicId, nQuestions, nCorrect, nErrors;
        bool bPassed;
    } expected[] = {
        {1, 3, 2, 1, true},
        {3, 4, 3, 1, true},
        {TTopicResults::NOTOPIC, 3, 1, 2, false},
    };
    ASSERT_EQ(results.Rows().size(), std::size(expected)); // topic 2 has no item: no row
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        const TTopicResult& row = results.Rows()[i];
        EXPECT_EQ(row.nTopicId, expected[i].nTopicId) << i;
        EXPECT_EQ(row.nQuestions, expected[i].nQuestions) << i;
        EXPECT_EQ(row.nCorrect, expected[i].nCorrect) << i;
        EXPECT_EQ(row.nErrors, expected[i].nErrors) << i;
        EXPECT_EQ(row.bPassed, expected[i].bPassed) << i;
    }
    // Percentages run from 0 to 100, here for 3 right of 4.
    EXPECT_DOUBLE_EQ(results.Rows()[1].Percentage(), 75.0);

    const TTopicResult& total = results.Total();
    EXPECT_EQ(total.nQuestions, 10);
    EXPECT_EQ(total.nCorrect, 6);
    EXPECT_EQ(total.nErrors, 4);
    EXPECT_FALSE(total.bPassed); // 6 of 10 is below two thirds, although two of three rows pass
    EXPECT_DOUBLE_EQ(total.Percentage(), 60.0);
    EXPECT_FALSE(results.IsEmpty());
}

TEST(TopicResults, AnUnansweredItemIsAnErrorAndTheRuleSeesEachRowsOwnCounts)
{
    // Topic 2 comes first in the quiz, so rows built in quiz order would fail the checks below.
    TQuiz quiz{{2, true}, {2, true}, {1, false}};
    quiz.Pointers[2]->bAnswered = false; // never answered
    std::vector<std::pair<int, int>> asked;
    const TTopicResults results(quiz.Pointers, 2,
                                [&](int nCorrect, int nTotal)
                                {
                                    asked.emplace_back(nCorrect, nTotal);
                                    return nCorrect == nTotal;
                                });
    // The rule is asked once for each row in topic order, then once for the total, with the counts
    // of right answers and of items: topic 1, topic 2, then both together.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}, {2, 3}}));
    ASSERT_EQ(results.Rows().size(), 2u);
    EXPECT_FALSE(results.Rows()[0].bPassed);
    EXPECT_TRUE(results.Rows()[1].bPassed);
    EXPECT_EQ(results.Total().nErrors, 1);
}

TEST(TopicResults, ABankWithoutTopicsOrAQuizWithoutItems)
{
    const TQuiz quiz{{1, true}, {2, false}};
    // With no topics in the bank, even ids 1 and 2 count as unnamed and fall into one row.
    const TTopicResults noTopics(quiz.Pointers, 0, TwoThirds);
    ASSERT_EQ(noTopics.Rows().size(), 1u);
    EXPECT_EQ(noTopics.Rows()[0].nTopicId, TTopicResults::NOTOPIC);
    EXPECT_EQ(noTopics.Rows()[0].nQuestions, 2);

    const TTopicResults empty(TVecPtrXDBRecords{}, 3, TwoThirds);
    EXPECT_TRUE(empty.Rows().empty());
    EXPECT_TRUE(empty.IsEmpty());
    // No items must give 0.0, not the undefined result of dividing zero by zero.
    EXPECT_EQ(empty.Total().Percentage(), 0.0);
    EXPECT_TRUE(TTopicResults().IsEmpty());
}
