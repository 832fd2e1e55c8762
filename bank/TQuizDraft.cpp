// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQuizDraft.h"

#include "TRecordKey.h"

#include <sstream>

namespace
{

// Saves a quiz in progress as lines of text and rebuilds it later. Capture turns the quiz items
// into draft items, Encode writes them, Decode reads them back and Restore makes quiz items again.
// Capture fills Items alone; the minutes, times, first index and key are for the caller to set
// before Encode. Decode checks the text's form, while Restore checks that the bank still holds the
// same statements, so a draft needs both to pass. Encode and Decode must agree on words and order.
constexpr const char* MAGIC = "brivola-bozza 1";
// More than any exam holds; a text claiming more is not one of ours.
constexpr std::size_t MAXITEMS = 1000;

} // namespace

namespace
{

// The place in Questions of the statement Item shows; -1 when it is none of them.
int PositionOf(const TXDBRecord& Item, const TVecQuestions& Questions)
{
    // The range is tested before subtracting, since the distance between pointers is an index only
    // within one array.
    if (Item.pQuestion && Item.pQuestion >= Questions.data() && Item.pQuestion < Questions.data() + Questions.size())
        return static_cast<int>(Item.pQuestion - Questions.data());
    // Items built from a first-format bank's records point at the record alone.
    for (std::size_t i = 0; i < Questions.size(); ++i)
        if (Item.pDBRecord && Questions[i].pRecord == Item.pDBRecord)
            return static_cast<int>(i);
    // Restore refuses a draft holding -1, so one unplaced item makes the whole draft unusable.
    return -1;
}

} // namespace

TQuizDraft TQuizDraft::Capture(const TQuizItems& Items, const TVecQuestions& Questions)
{
    TQuizDraft draft;
    for (const TXDBRecord* pItem : Items)
    {
        TItem item;
        const TQuestion question = pItem->View();
        item.nPosition = PositionOf(*pItem, Questions);
        item.nId = question.nId;
        item.Fingerprint = TRecordKey::Hex(TRecordKey::Identity(question));
        item.bAnswered = pItem->bAnswered;
        // One bit for each answer: the first and third ticked give 1 + 4 = 5.
        for (int k = 0; k < DBANSWERS; ++k)
            item.nTicks |= pItem->bAnswers[k] ? uint8_t(1u << k) : uint8_t(0);
        item.bGuessed = pItem->bGuessed;
        draft.Items.push_back(std::move(item));
    }
    return draft;
}

bool TQuizDraft::Restore(const TVecQuestions& Questions, TQuizItems& Out) const
{
    Out.clear();
    TVecInt positions;
    for (const TItem& item : Items)
    {
        if (item.nPosition < 0 || static_cast<std::size_t>(item.nPosition) >= Questions.size())
            return false;
        const TQuestion& question = Questions[static_cast<std::size_t>(item.nPosition)];
        // The position alone could now hold another statement, so number and content identity must
        // both match.
        if (question.nId != item.nId || TRecordKey::Hex(TRecordKey::Identity(question)) != item.Fingerprint)
            return false;
        positions.push_back(item.nPosition);
    }
    if (positions.empty())
        return false;
    // Built only after every item has passed, so a refusal leaves Out empty. The loop below pairs
    // Out[i] with Items[i] and so relies on Build keeping the order of positions.
    Out.Build(Questions, positions);
    for (std::size_t i = 0; i < Items.size(); ++i)
    {
        TXDBRecord* pItem = Out[i];
        pItem->bAnswered = Items[i].bAnswered;
        for (int k = 0; k < DBANSWERS; ++k)
            pItem->bAnswers[k] = (Items[i].nTicks >> k & 1u) != 0;
        pItem->bGuessed = Items[i].bGuessed;
    }
    return true;
}

std::string TQuizDraft::Encode() const
{
    std::ostringstream out;
    // An empty key is written as "-" because Decode reads word by word and would otherwise take
    // the next line's first word as the key.
    out << MAGIC << '\n'
        << "minuti " << nMinutes << '\n'
        << "trascorsi " << nMsGone << '\n'
        << "primo " << nFirstIndex << '\n'
        << "inizio " << nStartMs << '\n'
        << "quiz " << (QuizKey.empty() ? "-" : QuizKey) << '\n';
    // The int casts matter for nTicks, which as a uint8_t would be written as a character, not a
    // number.
    for (const TItem& item : Items)
        out << "voce " << item.nPosition << ' ' << item.nId << ' ' << item.Fingerprint << ' ' << int(item.bAnswered)
            << ' ' << int(item.nTicks) << ' ' << int(item.bGuessed) << '\n';
    out << "fine\n";
    return out.str();
}

std::optional<TQuizDraft> TQuizDraft::Decode(const std::string& Text)
{
    std::istringstream in(Text);
    std::string line;
    if (!std::getline(in, line) || line != MAGIC)
        return std::nullopt;
    TQuizDraft draft;
    // Reads one name and its value, and fails on another name, so the fields must come in Encode's
    // order.
    const auto field = [&](const char* szName, auto& Value)
    {
        std::string name;
        return static_cast<bool>(in >> name >> Value) && name == szName;
    };
    if (!field("minuti", draft.nMinutes) || !field("trascorsi", draft.nMsGone) || !field("primo", draft.nFirstIndex) ||
        !field("inizio", draft.nStartMs) || !field("quiz", draft.QuizKey))
        return std::nullopt;
    if (draft.QuizKey == "-")
        draft.QuizKey.clear();
    if (draft.nMinutes <= 0 || draft.nMsGone < 0 || draft.nFirstIndex < 0)
        return std::nullopt;
    for (std::string word; in >> word;)
    {
        // Only this word ends a draft successfully; anything after it is not read.
        if (word == "fine")
            return draft.Items.empty() ? std::nullopt : std::optional<TQuizDraft>(draft);
        // Read as int because extraction into a uint8_t takes a single character. The range check
        // below precedes the narrowing, where 256 would turn into 0; with three answers it admits
        // 0 to 7.
        int nAnswered = 0, nTicks = 0, nGuessed = 0;
        TItem item;
        if (word != "voce" || draft.Items.size() >= MAXITEMS ||
            !(in >> item.nPosition >> item.nId >> item.Fingerprint >> nAnswered >> nTicks >> nGuessed) || nTicks < 0 ||
            nTicks >= 1 << DBANSWERS)
            return std::nullopt;
        item.bAnswered = nAnswered != 0;
        item.nTicks = static_cast<uint8_t>(nTicks);
        item.bGuessed = nGuessed != 0;
        draft.Items.push_back(std::move(item));
    }
    return std::nullopt; // cut short: no end line
}
