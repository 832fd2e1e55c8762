// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TAnswerSheet.h"
#include "bank/TQuizDraft.h"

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
              (std::vector<TItemState>{TItemState::Right, TItemState::Wrong, TItemState::Blank, TItemState::Blank}));
    EXPECT_TRUE(TAnswerSheet::States(TQuizItems(), true).empty());
}

// A draft taken and read back gives the same quiz; one whose statements moved is refused.
TEST(QuizDraft, ReadsBackTheSameQuizAndRefusesOneWhoseStatementsMoved)
{
    TVecDBRecords records(3);
    for (int i = 0; i < 3; ++i)
    {
        records[i] = TDBRecord{};
        records[i].nId = 10 + i;
        records[i].bCorrect[0] = 1;
        records[i].wszQuestion[0] = static_cast<char16_t>(u'a' + i);
    }
    TVecQuestions questions;
    for (const TDBRecord& record : records)
        questions.push_back(QuestionOfRecord(record));
    TQuizItems items;
    items.Build(questions, {2, 0});
    items[0]->bAnswered = true;
    items[0]->bAnswers[1] = true;
    items[1]->bGuessed = true;
    TQuizDraft draft = TQuizDraft::Capture(items, questions);
    draft.nMinutes = 20;
    draft.nMsGone = 90500;
    draft.QuizKey = "2026-12-18T06:00:00Z-0000abcd";
    const std::optional<TQuizDraft> read = TQuizDraft::Decode(draft.Encode());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->nMsGone, 90500);
    EXPECT_EQ(read->QuizKey, draft.QuizKey);
    TQuizItems again;
    ASSERT_TRUE(read->Restore(questions, again));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->pDBRecord, &records[2]);
    EXPECT_TRUE(again[0]->bAnswered && again[0]->bAnswers[1] && !again[0]->bAnswers[0]);
    EXPECT_TRUE(!again[1]->bAnswered && again[1]->bGuessed);

    // The bank changed under the draft: another statement at that place is not taken for it.
    records[2].wszQuestion[0] = u'z';
    questions[2] = QuestionOfRecord(records[2]);
    EXPECT_FALSE(read->Restore(questions, again));
    EXPECT_TRUE(again.empty());
    // A draft cut short or of another kind is none.
    const std::string text = draft.Encode();
    for (const std::string& bad : {text.substr(0, text.size() - 5), std::string("altro\n"), std::string()})
        EXPECT_FALSE(TQuizDraft::Decode(bad).has_value()) << bad;
}
