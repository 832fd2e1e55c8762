// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TTopicResults.h"

#include "platform/core/Assert.h"

#include <algorithm>

// Counts a scored quiz by topic and as a whole. The constructor does all the work in one pass over
// the items and then asks the pass rule, so the accessors only hand out stored results. A
// percentage is worked out on demand from the counts: 18 correct of 20 give 90.
double TTopicResult::Percentage() const
{
    return nQuestions > 0 ? static_cast<double>(nCorrect) / nQuestions * 100.0 : 0.0;
}

TTopicResults::TTopicResults(const TVecPtrXDBRecords& Items, int nTopics, const TPassRule& IsPassed)
{
    BRIVO_ASSERT(IsPassed);
    // Slot 0 gathers the unnamed topics, so that slots 1..n are the bank's topics in their order.
    std::vector<TTopicResult> slots(static_cast<std::size_t>(std::max(nTopics, 0)) + 1);
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].nTopicId = static_cast<int>(i);
    for (const TXDBRecord* pItem : Items)
    {
        BRIVO_ASSERT(pItem && (pItem->pDBRecord || pItem->pQuestion));
        const int nTopic = pItem->pQuestion ? pItem->pQuestion->nTopicId : pItem->pDBRecord->nTopicId;
        // With nTopics = 3, the topics 0, -1 and 7 all land in slot 0 instead of indexing outside
        // the vector.
        TTopicResult& slot = (nTopic >= 1 && nTopic <= nTopics) ? slots[static_cast<std::size_t>(nTopic)] : slots[0];
        const bool bCorrect = pItem->IsCorrect();
        for (TTopicResult* pGroup : {&slot, &m_Total})
        {
            ++pGroup->nQuestions;
            ++(bCorrect ? pGroup->nCorrect : pGroup->nErrors);
        }
    }
    // With 3 topics there are 4 slots, and i = 1, 2, 3, 4 visits 1, 2, 3, 0.
    for (std::size_t i = 1; i <= slots.size(); ++i)
    {
        TTopicResult& slot = slots[i % slots.size()]; // the unnamed ones last
        if (slot.nQuestions == 0)
            continue;
        slot.bPassed = IsPassed(slot.nCorrect, slot.nQuestions);
        m_Rows.push_back(slot);
    }
    // The rule is not asked about a total of 0; an empty quiz stays not passed.
    if (m_Total.nQuestions > 0)
        m_Total.bPassed = IsPassed(m_Total.nCorrect, m_Total.nQuestions);
}

const std::vector<TTopicResult>& TTopicResults::Rows() const
{
    return m_Rows;
}

const TTopicResult& TTopicResults::Total() const
{
    return m_Total;
}

bool TTopicResults::IsEmpty() const
{
    return m_Total.nQuestions == 0;
}
