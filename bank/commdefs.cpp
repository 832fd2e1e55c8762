// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commdefs.h"

#include "platform/core/Assert.h"

bool TXDBRecord::IsCorrect() const
{
    BRIVO_ASSERT(pDBRecord);
    for (int k = 0; k < DBANSWERS; ++k)
        if (static_cast<unsigned>(bAnswers[k]) != pDBRecord->bCorrect[k])
            return false;
    return true;
}

std::u16string_view DBFieldText(const char16_t* pField, std::size_t nUnits)
{
    std::size_t n = 0;
    while (n < nUnits && pField[n] != u'\0')
        ++n;
    return {pField, n};
}
