// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQuizRules.h"

#include "TDataBanker.h"
#include "Utils.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace
{

// The blanks a number may have around it: ASCII white space and, as the file's bytes are
// Latin-1, the next-line and no-break space characters.
bool IsBlank(unsigned char c)
{
    // The range from '\t' to '\r' also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
}

// A whole number in int, with an optional sign and blanks around it; false for anything else.
bool ParseInt(std::string_view Text, int& nValue)
{
    while (!Text.empty() && IsBlank(static_cast<unsigned char>(Text.front())))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(static_cast<unsigned char>(Text.back())))
        Text.remove_suffix(1);
    bool bNegative = false;
    // One sign at most, with the digits right behind it: "- 5" and "+-5" fail in the digit loop, a
    // lone "-" at the empty test.
    if (!Text.empty() && (Text.front() == '+' || Text.front() == '-'))
    {
        bNegative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    if (Text.empty())
        return false;
    // The negative side of int reaches one further: 2147483648 is accepted after a minus and
    // refused without one. Holding the magnitude in 64 bits lets it be negated afterwards.
    const int64_t nMax = static_cast<int64_t>(std::numeric_limits<int>::max()) + (bNegative ? 1 : 0);
    int64_t n = 0;
    for (const char c : Text)
    {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
        // Tested after every digit, so n cannot overflow however long the line is. nValue is
        // written only on success.
        if (n > nMax)
            return false;
    }
    nValue = static_cast<int>(bNegative ? -n : n);
    return true;
}

// Decimal digits (most significant first, no leading zero) times a factor.
std::string Multiply(const std::string& Digits, uint32_t nFactor)
{
    // Digits are built from the least significant end and reversed at the end. "25" times 30: 5 *
    // 30 = 150 gives '0' and carries 15, 2 * 30 + 15 = 75 gives '5' and carries 7, the carry gives
    // '7', and "057" reversed is "750".
    std::string product;
    uint64_t nCarry = 0;
    for (auto it = Digits.rbegin(); it != Digits.rend(); ++it)
    {
        const uint64_t n = static_cast<uint64_t>(*it - '0') * nFactor + nCarry;
        product.push_back(static_cast<char>('0' + n % 10));
        nCarry = n / 10;
    }
    for (; nCarry != 0; nCarry /= 10)
        product.push_back(static_cast<char>('0' + nCarry % 10));
    // A factor of 0 leaves a row of zeros. Trimming them to one keeps the result free of leading
    // zeros, which NotGreater relies on.
    while (product.size() > 1 && product.back() == '0')
        product.pop_back();
    std::reverse(product.begin(), product.end());
    return product;
}

// Compares two numbers written as decimal digits without leading zeros.
bool NotGreater(const std::string& A, const std::string& B)
{
    // Without leading zeros the longer number is the larger, and at equal length the order of the
    // strings is the order of the numbers.
    if (A.size() != B.size())
        return A.size() < B.size();
    return A <= B;
}

} // namespace

void TQuizRules::ParseIndexText(std::string_view Text, TVecInt& Out)
{
    std::size_t nStart = 0;
    // An empty text, or one that ends in a line break, gives one last empty line here, which is
    // skipped like any other.
    while (nStart <= Text.size())
    {
        std::size_t nEnd = Text.find_first_of("\r\n", nStart);
        if (nEnd == std::string_view::npos)
            nEnd = Text.size();
        const std::string_view line = Text.substr(nStart, nEnd - nStart);
        int nId = 0;
        // A '#' anywhere drops the whole line, so "12 # note" yields no number either.
        if (!line.empty() && line.find('#') == std::string_view::npos && ParseInt(line, nId))
            Out.push_back(nId);
        if (nEnd == Text.size())
            break;
        // The break above leaves nEnd on a line end character, so Text[nEnd] is within the text.
        // CR LF is stepped over as one line end.
        nStart = nEnd + ((Text[nEnd] == '\r' && nEnd + 1 < Text.size() && Text[nEnd + 1] == '\n') ? 2 : 1);
    }
}

void TQuizRules::ReadIndexFile(const std::filesystem::path& Path, std::string_view Name, TVecInt& Out)
{
    const std::string quoted = "Il file degli indici \"" + std::string(Name) + "\"";
    const TFileBytes file = ReadRegularFile(Path, INDEXFILEMAXBYTES);
    switch (file.Fault)
    {
    case TFileFault::Open:
        throw EFileError("Impossibile aprire il file degli indici \"" + std::string(Name) +
                         "\": " + SystemErrorItalian(file.nErrno));
    case TFileFault::NotRegular: throw EFileError(quoted + " " + NOTREGULARFILEITALIAN);
    case TFileFault::Read:
        throw EFileError("Impossibile leggere il file degli indici \"" + std::string(Name) +
                         "\": " + SystemErrorItalian(file.nErrno));
    case TFileFault::None: break;
    }
    // An index file is a list of numbers: anything larger is not one, and reading it whole would stall.
    if (file.bTooLarge)
        throw EFileError(quoted + " \u00E8 troppo grande per essere una lista di numeri di domanda");
    const std::string& bytes = file.Bytes;
    if (bytes.find('\0') != std::string::npos)
        throw EFileError(quoted + " non \u00E8 un file di testo");
    // Every throw comes before this call, so a refused file leaves Out as it was.
    ParseIndexText(bytes, Out);
}

int64_t TQuizRules::CountItemsByIds(const TVecInt& Ids, const TVecDBRecords& Records, int64_t nLimit)
{
    TVecQuestions questions;
    questions.reserve(Records.size());
    // Records are turned into questions first, so that both kinds of bank are counted by the same
    // code.
    for (const TDBRecord& r : Records)
        questions.push_back(QuestionOfRecord(r));
    return CountQuestionsByIds(Ids, questions, nLimit);
}

int64_t TQuizRules::CountQuestionsByIds(const TVecInt& Ids, const TVecQuestions& Questions, int64_t nLimit)
{
    // One pass over the bank tallies the records of each number, so each listed number then costs
    // one lookup instead of a scan. With records 5, 5, 7 and Ids 5, 7, 5 the count is 2 + 1 + 2 =
    // 5.
    std::unordered_map<int32_t, int64_t> recordsOf;
    for (const TQuestion& r : Questions)
        ++recordsOf[r.nId];
    int64_t nItems = 0;
    for (const int nId : Ids)
    {
        const auto it = recordsOf.find(nId);
        if (it == recordsOf.end())
            continue;
        nItems += it->second;
        // The result nLimit + 1 only says that the limit is passed, not by how much. Callers
        // should compare with nLimit and not use it as a count.
        if (nItems > nLimit)
            return nLimit + 1;
    }
    return nItems;
}

TVecInt TQuizRules::ShareSeats(const TVecInt& Sizes, int nSeats)
{
    // Negative sizes count as empty groups, here and in the quotas below; the two must agree, or
    // the shares would not add up.
    int64_t nTotal = 0;
    for (const int n : Sizes)
        nTotal += std::max(0, n);
    TVecInt seats(Sizes.size(), 0);
    const int64_t nToShare = std::min<int64_t>(std::max(0, nSeats), nTotal);
    // Also leaves when every group is empty, before nTotal is used as a divisor.
    if (nToShare == 0)
        return seats;
    // Quotas in whole numbers: seats * size = whole * total + remainder, so nothing is lost to rounding.
    std::vector<int64_t> remainders(Sizes.size(), 0);
    int64_t nGiven = 0;
    for (std::size_t i = 0; i < Sizes.size(); ++i)
    {
        // Sizes 50, 30, 25 with 30 seats: the total is 105 and the quotas are 14 remainder 30, 8
        // remainder 60 and 7 remainder 15. That gives out 29 seats; the last goes to the second
        // group, for 14, 9, 7.
        const int64_t nQuota = nToShare * std::max(0, Sizes[i]);
        seats[i] = static_cast<int>(nQuota / nTotal);
        remainders[i] = nQuota % nTotal;
        nGiven += seats[i];
    }
    std::vector<std::size_t> order(Sizes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The comparison sees remainders only, so the sort must be stable for ties to stay in group
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    // Fewer seats are left than groups with a remainder, so each goes to a group with room for it.
    for (std::size_t k = 0; nGiven < nToShare; ++k, ++nGiven)
        ++seats[order[k]];
    return seats;
}

void TQuizRules::SelectTodaysExam(const TDataBanker& Bank, TVecInt& Positions)
{
    TVecInt sizes;
    const int nInTopics = Bank.GetTopicCounts(sizes);
    const int nTopics = static_cast<int>(sizes.size());
    // Records outside the topics become the last group, so seats.back() is theirs and seats[t]
    // belongs to topic t + 1.
    sizes.push_back(Bank.GetRecordCount() - nInTopics);
    const TVecInt seats = ShareSeats(sizes, TODAYSEXAMSIZE);
    for (int t = 0; t < nTopics; ++t)
        Bank.SelectTopicRandom(t + 1, Positions, seats[static_cast<std::size_t>(t)]);
    // A bank without topics, or with strays, still gives its share: drawn as a topic is.
    TVecInt strays;
    const TVecQuestions& questions = Bank.GetQuestions();
    for (int i = 0; i < static_cast<int>(questions.size()) && seats.back() > 0; ++i)
    {
        const int nTopicId = questions[static_cast<std::size_t>(i)].nTopicId;
        if (nTopicId < 1 || nTopicId > nTopics)
            strays.push_back(i);
    }
    // Each pick is removed from strays, so no position is drawn twice. The draw needs at least
    // seats.back() strays, which holds while GetTopicCounts and the loop above agree on which
    // records belong to a topic.
    for (int k = 0; k < seats.back(); ++k)
    {
        const int nPick = TRandom::DrawPosition(static_cast<int>(strays.size()));
        Positions.push_back(strays[static_cast<std::size_t>(nPick)]);
        TUtils::RemoveAt(nPick, strays);
    }
}

bool TQuizRules::IsTrueFalse(const TDBRecord& Record)
{
    return DBFieldText(Record.wszAnswer[0]) == TRUEANSWER && DBFieldText(Record.wszAnswer[1]) == FALSEANSWER &&
           Record.wszAnswer[2][0] == u'\0';
}

bool TQuizRules::IsTrueFalse(const TQuestion& Question)
{
    return Question.Answers[0] == TRUEANSWER && Question.Answers[1] == FALSEANSWER && Question.Answers[2].empty();
}

TComposeResult TQuizRules::Compose(const TDataBanker& Bank, const TQuizRequest& Request, TVecInt& Positions)
{
    // The order of these tests is the precedence of the request's fields: the selector counts only
    // when none of the three flags is set.
    if (Request.bTodaysExam)
    {
        SelectTodaysExam(Bank, Positions);
        return TComposeResult::Composed;
    }
    if (Request.bExamSimulation)
    {
        // Asked before the first draw, so that NoTopics leaves Positions untouched.
        if (!Bank.HasTopics())
            return TComposeResult::NoTopics;
        for (const auto& topic : EXAMDRAW)
            Bank.SelectTopicRandom(topic[0], Positions, topic[1]);
        return TComposeResult::Composed;
    }
    if (Request.bByIds)
    {
        // A number listed over and over, on records that share it, multiplies: a quiz past any
        // real one is refused before a single item is built.
        if (CountQuestionsByIds(Request.Ids, Bank.GetQuestions(), MAXQUIZITEMS) > MAXQUIZITEMS)
            return TComposeResult::TooLarge;
        Bank.SelectByIds(Request.Ids, Positions);
        return TComposeResult::Composed;
    }
    const std::size_t nBefore = Positions.size();
    switch (Request.nSelector)
    {
    case -1: Bank.SelectSequential(Positions, Request.nCount); break;
    case -2: Bank.SelectRandom(Positions, Request.nCount); break;
    case -3: Bank.SelectImagesSequential(Positions, Request.nCount); break;
    case -4: Bank.SelectImagesRandom(Positions, Request.nCount); break;
    default: Bank.SelectTopicRandom(Request.nSelector, Positions, Request.nCount); break;
    }
    // Checks only what the selector appended, since Positions may have held entries before. The
    // draw by numbers has returned already: there a number listed twice rightly repeats its
    // positions.
    BRIVO_ASSERT(TUtils::IsUnique(TVecInt(Positions.begin() + static_cast<std::ptrdiff_t>(nBefore), Positions.end())));
    return TComposeResult::Composed;
}

int TQuizRules::LastFirstIndex(int nItems)
{
    return std::max(0, nItems - 1);
}

int TQuizRules::ClampFirstIndex(int nIndex, int nItems)
{
    // std::clamp needs its lower bound not above the upper one; LastFirstIndex never goes below 0,
    // which keeps that true for an empty quiz.
    return std::clamp(nIndex, 0, LastFirstIndex(nItems));
}

int TQuizRules::PageItemCount(int nFirstIndex, int nItems)
{
    return std::clamp(nItems - nFirstIndex, 0, DBRECORDSPERPAGE);
}

std::optional<TPageMove> TQuizRules::TabMove(int nItem, int nFirstIndex, int nOnScreen, int nItems, bool bNext)
{
    const int nTarget = bNext ? nItem + 1 : nItem - 1;
    if (nTarget < 0 || nTarget >= nItems)
        return std::nullopt;
    // The page moves only the way the keyboard goes, and only when the item is off that edge.
    const int nCard = nTarget - nFirstIndex;
    // With item 4 heading a page of 2 cards, Tab from item 5 aims at item 6, card 2, which is past
    // the edge: the page moves to head 5. Shift+Tab from item 4 aims at card -1, and the page
    // moves to head 3.
    if (bNext && nCard >= nOnScreen)
        return TPageMove{ClampFirstIndex(nFirstIndex + LINESTEP, nItems), nTarget};
    if (!bNext && nCard < 0)
        return TPageMove{ClampFirstIndex(nFirstIndex - LINESTEP, nItems), nTarget};
    return TPageMove{nFirstIndex, nTarget};
}

TPageMove TQuizRules::EndMove(int nOnScreen, int nItems)
{
    // Ten items with 3 cards on screen give first item 7 and focus 9. With 2 items the difference
    // is -1, which the clamp brings to 0.
    return {ClampFirstIndex(nItems - std::max(1, nOnScreen), nItems), std::max(0, nItems - 1)};
}

TQuizScore TQuizRules::Score(const TQuizItems& Items, TErrorList& Errors)
{
    BRIVO_ASSERT(!Items.empty());
    TQuizScore score;
    score.nTotal = static_cast<int>(Items.size());
    // Room for the worst case, in which every item is wrong.
    Errors.Reserve(Errors.size() + Items.size());
    for (const TXDBRecord* pItem : Items)
    {
        // Guesses are counted beside the verdict: a guessed item also adds to nCorrect or nErrors.
        score.nGuessed += pItem->bGuessed ? 1 : 0;
        if (pItem->IsCorrect())
            ++score.nCorrect;
        else
        {
            ++score.nErrors;
            // Add skips a number already held, so nErrors can exceed the numbers added when a
            // question occurs twice. Items built from plain records have no pQuestion, and their
            // number comes from the record.
            Errors.Add(pItem->pQuestion ? pItem->pQuestion->nId : pItem->pDBRecord->nId);
        }
    }
    return score;
}

bool TQuizRules::IsPassed(int nCorrect, int nTotal, int64_t nThresholdMantissa, int nThresholdScale)
{
    BRIVO_ASSERT(nTotal > 0 && nCorrect >= 0 && nCorrect <= nTotal);
    BRIVO_ASSERT(nThresholdScale >= 0);
    // correct / total * 100 >= 100 - m / 10^s  <=>  100 * errors * 10^s <= m * total.
    // Both sides are written out in decimal digits: a threshold may carry any number of decimals.
    const uint64_t nErrors = static_cast<uint64_t>(nTotal - nCorrect);
    // A threshold of 0 passes only a quiz without errors, a negative one passes nothing. From here
    // on the mantissa is positive and its text is digits only.
    if (nThresholdMantissa <= 0)
        return nThresholdMantissa == 0 && nErrors == 0;
    // Needed before the comparison: zero errors would be written as "0" plus the scale's zeros,
    // and NotGreater allows no leading zeros.
    if (nErrors == 0)
        return true;
    // Appending nThresholdScale zeros multiplies by 10^s. For 3 errors in 30 and a threshold of
    // 10.5 (mantissa 105, scale 1), "3000" is compared with 105 * 30 = "3150" and passes; 4 errors
    // give "4000" and fail.
    const std::string lhs = std::to_string(100 * nErrors) + std::string(static_cast<std::size_t>(nThresholdScale), '0');
    const std::string rhs = Multiply(std::to_string(nThresholdMantissa), static_cast<uint32_t>(nTotal));
    return NotGreater(lhs, rhs);
}

bool TErrorList::Add(int nId)
{
    // The set decides whether the number is new, the list keeps the order. Both must always hold
    // the same numbers, so they change together.
    if (!m_Held.insert(nId).second)
        return false;
    m_Ids.push_back(nId);
    return true;
}

void TErrorList::Clear()
{
    m_Ids.clear();
    m_Held.clear();
}

void TErrorList::Reserve(std::size_t nCount)
{
    m_Ids.reserve(nCount);
    m_Held.reserve(nCount);
}

bool TErrorList::Contains(int nId) const
{
    return m_Held.count(nId) != 0;
}

std::string TErrorList::FileBytes() const
{
    std::string bytes;
    // ParseIndexText reads this text back to the same numbers in the same order.
    for (const int nId : m_Ids)
        bytes += std::to_string(nId) + "\r\n";
    return bytes;
}
