#pragma once

#include "commdefs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

/// The rules of a quiz that need no window: the question index file, the bound on a quiz's
/// size and the pass rule.
class TQuizRules
{
public:
    /// The largest question index file read; a list of question numbers is far smaller.
    static constexpr int64_t INDEXFILEMAXBYTES = 16 * 1024 * 1024;
    /// The most items a quiz may hold: far above any real quiz, low enough that its items fit in memory.
    static constexpr int64_t MAXQUIZITEMS = 1'000'000;

    /// Appends the question numbers of an index file's text to Out, in file order. Lines end at
    /// CR LF, LF or CR; empty lines, lines holding '#' and lines that are not a whole number
    /// (blanks around it allowed) are skipped.
    static void ParseIndexText(std::string_view Text, TVecInt& Out);

    /// How many quiz items the numbers Ids select in Records (every record of each number, a number
    /// counted as often as it is listed), counted without building them. Counting stops once the
    /// sum passes nLimit, so the result is at most nLimit + 1.
    static int64_t CountItemsByIds(const TVecInt& Ids, const TVecDBRecords& Records, int64_t nLimit);

    /// The pass rule: nCorrect of nTotal (nTotal >= 1) pass when correct / total * 100 is at least
    /// 100 minus the error threshold nThresholdMantissa / 10^nThresholdScale (nThresholdScale >= 0).
    /// Compared exactly for every threshold, with no rounding and no overflow.
    static bool IsPassed(int nCorrect, int nTotal, int64_t nThresholdMantissa, int nThresholdScale);
};

/// The numbers of the wrongly answered questions, in the order they went wrong, each once.
/// A set beside the list makes each addition constant time, so scoring a quiz of any size stays linear.
class TErrorList
{
public:
    using value_type = int;
    using const_iterator = TVecInt::const_iterator;
    using iterator = const_iterator;

    /// Appends nId unless the list holds it; true when appended.
    bool Add(int nId);
    /// Empties the list.
    void Clear();
    /// Makes room for nCount numbers, so that scoring a large quiz does not grow the set step by step.
    void Reserve(std::size_t nCount);
    /// True when the list holds nId.
    bool Contains(int nId) const;
    /// The numbers, in list order.
    const TVecInt& Ids() const { return m_Ids; }
    /// The error list file: each number in decimal followed by CR LF, in list order, nothing else.
    std::string FileBytes() const;

    // Read like the list it is.
    std::size_t size() const { return m_Ids.size(); }
    bool empty() const { return m_Ids.empty(); }
    const_iterator begin() const { return m_Ids.begin(); }
    const_iterator end() const { return m_Ids.end(); }
    void clear() { Clear(); }
    operator const TVecInt&() const { return m_Ids; }
    friend bool operator==(const TErrorList& List, const TVecInt& Ids) { return List.m_Ids == Ids; }

private:
    TVecInt m_Ids;
    std::unordered_set<int> m_Held;
};
