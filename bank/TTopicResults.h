// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TQuizItems.h"
#include "commdefs.h"

#include <functional>
#include <vector>

/// The score of one group of quiz items: a topic, or the whole quiz.
struct TTopicResult
{
    int nTopicId = 0; // 1..n for the bank's topics; TTopicResults::NOTOPIC for the questions of no named topic
    int nQuestions = 0;
    int nCorrect = 0;
    int nErrors = 0;
    bool bPassed = false;

    /// The share of correct answers in percent, unrounded; 0 for a group without questions.
    double Percentage() const;
};

/// A scored quiz topic by topic: one row per topic that has an item, in the bank's topic order, then one
/// row for the items whose topic the bank does not name, and the whole quiz counted the same way.
class TTopicResults
{
public:
    /// The pass rule applied to each row: passed when nCorrect of nTotal is enough.
    using TPassRule = std::function<bool(int nCorrect, int nTotal)>;
    /// The topic id of the row that gathers the items of topics the bank does not name.
    static constexpr int NOTOPIC = 0;

    /// No quiz: no row, and a whole quiz of no question.
    TTopicResults() = default;
    /// Counts Items (never answered ones are errors, as in the result line) against a bank that names
    /// topics 1..nTopics; IsPassed decides each row and the whole. Items must point at their records.
    TTopicResults(const TVecPtrXDBRecords& Items, int nTopics, const TPassRule& IsPassed);

    /// The topic rows, in the order described above.
    const std::vector<TTopicResult>& Rows() const;
    /// The whole quiz.
    const TTopicResult& Total() const;
    /// True when there was no item to count.
    bool IsEmpty() const;

private:
    std::vector<TTopicResult> m_Rows;
    TTopicResult m_Total;
};
