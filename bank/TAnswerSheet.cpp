// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TAnswerSheet.h"

std::vector<TItemState> TAnswerSheet::States(const TQuizItems& Items, bool bScored)
{
    std::vector<TItemState> states;
    states.reserve(Items.size());
    for (const TXDBRecord* pItem : Items)
    {
        // Scored as the result line scores it, so that the boxes and the count agree.
        if (bScored)
            states.push_back(pItem->IsCorrect() ? TItemState::Right
                             : pItem->bAnswered ? TItemState::Wrong
                                                : TItemState::Blank);
        else
            states.push_back(pItem->bAnswered ? TItemState::Answered : TItemState::Unanswered);
    }
    return states;
}

int TAnswerSheet::Unanswered(const TQuizItems& Items)
{
    int n = 0;
    for (const TXDBRecord* pItem : Items)
        n += pItem->bAnswered ? 0 : 1;
    return n;
}
