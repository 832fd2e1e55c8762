// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TAnswerSheet.h"

#include <gtest/gtest.h>

TEST(AnswerSheet, StatesFollowTheAnswersAndAfterScoringTheVerdicts)
{
    // Four true/false records: true, false, true, false.
    TVecDBRecords records(4);
    for (int i = 0; i < 4; ++i)
    {
        records[i] = TDBRecord{};
        records[i].nId = i + 1;
        records[i].bCorrect[0] = i % 2 == 0 ? 1 : 0;
        records[i].bCorrect[1] = i % 2 == 0 ? 0 : 1;
    }
    TQuizItems items;
    items.Build(records, {0, 1, 2, 3});
    // Item 1 right, item 2 wrong, items 3 and 4 left blank.
    items[0]->bAnswered = true;
    items[0]->bAnswers[0] = true;
    items[1]->bAnswered = true;
    items[1]->bAnswers[0] = true;
    EXPECT_EQ(TAnswerSheet::States(items, false),
              (std::vector<TItemState>{TItemState::Answered, TItemState::Answered, TItemState::Unanswered,
                                       TItemState::Unanswered}));
    EXPECT_EQ(TAnswerSheet::Unanswered(items), 2);
    EXPECT_EQ(TAnswerSheet::States(items, true),
              (std::vector<TItemState>{TItemState::Right, TItemState::Wrong, TItemState::Wrong, TItemState::Wrong}));
    EXPECT_TRUE(TAnswerSheet::States(TQuizItems(), true).empty());
}
