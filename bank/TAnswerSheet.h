// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TQuizItems.h"

#include <vector>

/// Where a quiz's item stands, as the exam's overview shows it.
enum class TItemState
{
    Unanswered,
    Answered,
    Right, // after scoring
    Wrong, // after scoring: answered wrongly
    Blank, // after scoring: not answered, an error all the same
};

/// A quiz seen as an answer sheet: which items are answered, and after scoring which are right.
class TAnswerSheet
{
public:
    /// One state per item of Items, in quiz order; Right, Wrong and Blank only when bScored.
    static std::vector<TItemState> States(const TQuizItems& Items, bool bScored);
    /// How many items have no answer.
    static int Unanswered(const TQuizItems& Items);
};
