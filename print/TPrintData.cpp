// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TPrintData.h"

#include "bank/TQuizRules.h"

// Turns a bank record, a question or an answered quiz item into one self-contained TPrintItem,
// copying texts and picture bytes so that printing no longer depends on the source. The
// conversions stack: the scored one adds ticks and verdict to the result of another, and a
// question that carries a record is converted through that record. KeyText words the right answer
// from the finished item, and GridKeyText reshapes that wording for narrow cells.
TPrintItem TPrintData::ItemOf(const TDBRecord& Record, int nNumber)
{
    TPrintItem item;
    item.nNumber = nNumber;
    item.nId = Record.nId;
    item.Question = std::u16string(DBFieldText(Record.wszQuestion));
    for (std::size_t k = 0; k < item.Answers.size(); ++k)
    {
        item.Answers[k] = std::u16string(DBFieldText(Record.wszAnswer[k]));
        item.Correct[k] = Record.bCorrect[k] != 0;
    }
    item.bTrueFalse = TQuizRules::IsTrueFalse(Record);
    // A size outside the field is a damaged record: printed without its picture rather than read past it.
    if (Record.bHasImage && Record.nImageSize > 0 && Record.nImageSize <= DBMAXIMAGESIZE)
        item.Jpeg.assign(Record.ImageData, Record.ImageData + Record.nImageSize);
    return item;
}

TPrintItem TPrintData::ItemOf(const TQuestion& Question, int nNumber)
{
    // On this path Explanation and Official stay empty, since the record conversion does not fill
    // them.
    if (Question.pRecord)
        return ItemOf(*Question.pRecord, nNumber);
    TPrintItem item;
    item.nNumber = nNumber;
    item.nId = Question.nId;
    item.Question = std::u16string(Question.Question);
    for (std::size_t k = 0; k < item.Answers.size(); ++k)
    {
        item.Answers[k] = std::u16string(Question.Answers[k]);
        item.Correct[k] = Question.bCorrect[k] != 0;
    }
    item.bTrueFalse = TQuizRules::IsTrueFalse(Question);
    // The whole figure: the printed page has room for more than a card.
    if (Question.ShowsPicture())
        item.Jpeg.assign(Question.Picture.begin(), Question.Picture.end());
    item.Explanation = std::u16string(Question.Explanation);
    item.Official = std::u16string(Question.OfficialNumber);
    return item;
}

TPrintItem TPrintData::ItemOf(const TXDBRecord& Item)
{
    TPrintItem item = ItemOf(Item.View(), Item.nNumber);
    for (std::size_t k = 0; k < item.Ticked.size(); ++k)
        item.Ticked[k] = Item.bAnswers[k];
    item.bAnswered = Item.bAnswered;
    item.bRight = Item.IsCorrect();
    item.bGuessed = Item.bGuessed;
    return item;
}

std::u16string TPrintData::KeyText(const TPrintItem& Item)
{
    // Exactly one of the first two slots must be right to print a letter; both or neither falls
    // through to the numbers.
    if (Item.bTrueFalse && Item.Correct[0] != Item.Correct[1])
        return Item.Correct[0] ? u"V" : u"F";
    std::u16string text;
    // Numbers follow the slot, not the count of filled answers: right answers in slots 1 and 3
    // give "1, 3" even when slot 2 is blank.
    for (std::size_t k = 0; k < Item.Answers.size(); ++k)
        if (Item.Correct[k] && !Item.Answers[k].empty())
            text += (text.empty() ? u"" : u", ") + std::u16string(1, static_cast<char16_t>(u'1' + k));
    return text.empty() ? u"nessuna" : text;
}

std::u16string TPrintData::GridKeyText(const TPrintItem& Item)
{
    std::u16string text = KeyText(Item);
    for (std::size_t nAt = text.find(u", "); nAt != std::u16string::npos; nAt = text.find(u", ", nAt))
        text.replace(nAt, 2, u" ");
    return text;
}
