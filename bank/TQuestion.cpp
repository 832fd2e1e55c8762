// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TQuestion.h"

#include <algorithm>
#include <cstring>

// Converts between stored records and the questions the program works with. QuestionOfRecord
// copies numbers and flags but only points at texts and picture, so the record must outlive the
// question. It also keeps the record's address, from which RecordOfQuestion later returns an exact
// copy; a question without one is rebuilt field by field.
TQuestion QuestionOfRecord(const TDBRecord& Record)
{
    TQuestion q;
    q.nId = Record.nId;
    q.nTopicId = Record.nTopicId;
    q.Question = DBFieldText(Record.wszQuestion);
    for (int k = 0; k < DBANSWERS; ++k)
    {
        q.Answers[k] = DBFieldText(Record.wszAnswer[k]);
        q.bCorrect[k] = Record.bCorrect[k];
    }
    q.bHasImage = Record.bHasImage != 0;
    // Both ends are allowed: size 0 gives an empty picture, DBMAXIMAGESIZE a full field.
    q.bPictureInBounds = Record.nImageSize >= 0 && Record.nImageSize <= DBMAXIMAGESIZE;
    if (q.bHasImage && q.bPictureInBounds)
        q.Picture = {reinterpret_cast<const char*>(Record.ImageData), static_cast<std::size_t>(Record.nImageSize)};
    q.pRecord = &Record;
    return q;
}

namespace
{

bool PutCut(char16_t* pField, std::u16string_view Text)
{
    const std::size_t n = std::min<std::size_t>(Text.size(), DBTEXTLENGTH);
    std::memset(pField, 0, DBTEXTLENGTH * sizeof(char16_t));
    std::memcpy(pField, Text.data(), n * sizeof(char16_t));
    return n == Text.size();
}

} // namespace

bool RecordOfQuestion(const TQuestion& Question, TDBRecord& Record)
{
    if (Question.pRecord)
    {
        Record = *Question.pRecord;
        return true;
    }
    // Zeroing first leaves bHasImage and nImageSize at 0 when no picture is stored below.
    std::memset(&Record, 0, sizeof(TDBRecord));
    Record.nId = Question.nId;
    Record.nTopicId = Question.nTopicId;
    bool bWhole = PutCut(Record.wszQuestion, Question.Question);
    for (int k = 0; k < DBANSWERS; ++k)
    {
        // PutCut stands left of && so that it runs even after an earlier text was cut; swapped,
        // the remaining answers would stay empty.
        bWhole = PutCut(Record.wszAnswer[k], Question.Answers[k]) && bWhole;
        Record.bCorrect[k] = Question.bCorrect[k];
    }
    if (Question.ShowsPicture())
    {
        if (Question.Picture.size() <= static_cast<std::size_t>(DBMAXIMAGESIZE))
        {
            Record.bHasImage = 1;
            Record.nImageSize = static_cast<int32_t>(Question.Picture.size());
            std::memcpy(Record.ImageData, Question.Picture.data(), Question.Picture.size());
        }
        else
            bWhole = false;
    }
    return bWhole;
}
