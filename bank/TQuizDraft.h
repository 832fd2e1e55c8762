// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TQuestion.h"
#include "TQuizItems.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Today's exam as it stands while the candidate answers it: which statements, what is ticked
/// and marked as a guess, and how long its clock has run. Kept as a short text, so that an exam
/// cut off by a crash can be taken up again where it stopped.
struct TQuizDraft
{
    /// One statement of the exam: its place in the bank and its number and fingerprint there,
    /// which must still match for the draft to be taken up again.
    struct TItem
    {
        int nPosition = 0;
        int nId = 0;
        std::string Fingerprint; // TRecordKey::Hex of the statement's identity
        bool bAnswered = false;
        uint8_t nTicks = 0; // bit k: answer k+1 ticked
        bool bGuessed = false;
    };

    int nMinutes = 0;     // the exam's minutes
    int64_t nMsGone = 0;  // how long its clock had run
    int nFirstIndex = 0;  // the first statement on screen
    std::string QuizKey;  // the study history's key of the quiz, empty when none is kept
    int64_t nStartMs = 0; // when it began, UTC milliseconds
    std::vector<TItem> Items;

    /// Items as they stand, drawn from the bank's Questions.
    static TQuizDraft Capture(const TQuizItems& Items, const TVecQuestions& Questions);
    /// Builds the items of the draft from Questions into Out (emptied first), with their ticks and
    /// guesses. False, with Out empty, when a statement is no longer where the draft found it.
    bool Restore(const TVecQuestions& Questions, TQuizItems& Out) const;

    /// The draft as text, and back; nothing for a text that is not a whole draft.
    std::string Encode() const;
    static std::optional<TQuizDraft> Decode(const std::string& Text);
};
