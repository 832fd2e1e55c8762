// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commdefs.h"

#include "TQuestion.h"

#include "platform/core/Assert.h"

// Answers questions about a quiz item from its question, or from its stored record when it has
// none, and reads fixed-width texts.
bool TXDBRecord::IsCorrect() const
{
    BRIVO_ASSERT(pDBRecord || pQuestion);
    const uint8_t* pCorrect = pQuestion ? pQuestion->bCorrect.data() : pDBRecord->bCorrect;
    // Stored flags are bytes, so one holding 2 equals neither false nor true and the item never
    // counts as correct.
    for (int k = 0; k < DBANSWERS; ++k)
        if (static_cast<unsigned>(bAnswers[k]) != pCorrect[k])
            return false;
    return true;
}

TQuestion TXDBRecord::View() const
{
    BRIVO_ASSERT(pDBRecord || pQuestion);
    return pQuestion ? *pQuestion : QuestionOfRecord(*pDBRecord);
}

std::u16string_view DBFieldText(const char16_t* pField, std::size_t nUnits)
{
    std::size_t n = 0;
    // The bound is tested first, as a full field has no NUL.
    while (n < nUnits && pField[n] != u'\0')
        ++n;
    return {pField, n};
}
