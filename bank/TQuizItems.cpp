// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQuizItems.h"

#include "platform/core/Assert.h"

void TQuizItems::Build(const TVecDBRecords& Records, const TVecInt& Positions)
{
    for (const int nPos : Positions)
    {
        BRIVO_ASSERT(nPos >= 0 && static_cast<std::size_t>(nPos) < Records.size());
        TXDBRecord& item = m_Items.emplace_back();
        // Items point into the bank's records, which do not change until the items are released.
        item.pDBRecord = const_cast<TDBRecord*>(&Records[static_cast<std::size_t>(nPos)]);
        item.nNumber = static_cast<int32_t>(m_Items.size());
    }
}

void TQuizItems::Build(const TVecQuestions& Questions, const TVecInt& Positions)
{
    for (const int nPos : Positions)
    {
        BRIVO_ASSERT(nPos >= 0 && static_cast<std::size_t>(nPos) < Questions.size());
        TXDBRecord& item = m_Items.emplace_back();
        const TQuestion& question = Questions[static_cast<std::size_t>(nPos)];
        item.pQuestion = &question;
        item.pDBRecord = const_cast<TDBRecord*>(question.pRecord);
        item.nNumber = static_cast<int32_t>(m_Items.size());
    }
}
