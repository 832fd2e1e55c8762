// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/commdefs.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A statement's text in another language, where the bank has one.
struct TQuestionTranslation
{
    std::u16string_view Language; // a language tag such as "en" or "de"; empty: none
    std::u16string_view Question;
    std::u16string_view Explanation;
};

/// One question as the program uses it, whatever the version of the file it came from. Its texts
/// and picture are views into the bank that holds it: valid while that bank stays loaded, the way a
/// record's address is.
struct TQuestion
{
    int32_t nId = 0;      // the number the bank's author gave it
    int32_t nTopicId = 0; // the chapter, 1-based
    int32_t nGroupId = 0; // the group within the chapter, 1-based; 0: none
    std::u16string_view Question;
    std::array<std::u16string_view, DBANSWERS> Answers;
    std::array<uint8_t, DBANSWERS> bCorrect{}; // as stored: 1 right, 0 wrong (a damaged file may hold others)
    bool bHasImage = false;
    /// The picture's JPEG bytes. A record of the first format may claim a size outside its field:
    /// then bHasImage holds and bPictureInBounds does not, and no byte is shown.
    bool bPictureInBounds = false;
    std::string_view Picture;
    int nFigure = -1; // the shared figure's index in its bank, -1 when the bank keeps none apart
    /// True when the picture may be larger than a card and is fitted into it; false for the first
    /// format, whose pictures a card shows from the top left, as they were made.
    bool bFitToCard = false;
    std::u16string_view OfficialNumber; // the number the ministry gives the statement; empty: none
    std::u16string_view Explanation;
    TQuestionTranslation Translation;
    /// What the study history and the numbers of a later edition know the statement by; all zero
    /// when the file keeps none (see TRecordKey::Identity).
    std::array<uint8_t, 16> Identity{};
    /// The record as stored, in a bank of the first format; null otherwise.
    const TDBRecord* pRecord = nullptr;

    /// True when the card has a picture to show.
    bool ShowsPicture() const { return bHasImage && bPictureInBounds; }
};

using TVecQuestions = std::vector<TQuestion>;

/// The question a record of the first format holds, as views into the record.
TQuestion QuestionOfRecord(const TDBRecord& Record);

/// The question's number, chapter, texts and picture in a record of the first format: texts cut to
/// their fields, the picture left out when it does not fit its field. Returns false when anything
/// had to be cut or left out.
bool RecordOfQuestion(const TQuestion& Question, TDBRecord& Record);
