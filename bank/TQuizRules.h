// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TQuestion.h"
#include "TQuizItems.h"
#include "commdefs.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

class TDataBanker;
class TErrorList;

/// Where a quiz's questions come from, as the settings (or a command) ask.
struct TQuizRequest
{
    /// Today's exam: TODAYSEXAMSIZE statements shared among the topics by size. Outranks the rest.
    bool bTodaysExam = false;
    /// The exam's draw: a fixed number of questions from each of the first seven topics.
    bool bExamSimulation = false;
    /// Every record of each number in Ids, in list order (an index file, or the error list drilled).
    bool bByIds = false;
    TVecInt Ids;
    /// -1 all sequential, -2 all random, -3 with a picture sequential, -4 with a picture random,
    /// 1 and up: at random from that topic.
    int nSelector = -2;
    /// How many questions the selector draws.
    int nCount = 0;
};

/// What composing a quiz came to. Composed with no positions means the selection is empty.
enum class TComposeResult
{
    Composed,
    NoTopics, // the exam's draw needs topics and the bank has none
    TooLarge, // the numbers would select more than MAXQUIZITEMS items
};

/// A scored quiz: the counts and the percentage of the result line.
struct TQuizScore
{
    int nCorrect = 0;
    int nErrors = 0;
    int nTotal = 0;
    int nGuessed = 0; // answers the candidate marked as guesses

    /// Correct answers in percent of the questions; 0 for no questions.
    double Percentage() const { return nTotal > 0 ? static_cast<double>(nCorrect) / nTotal * 100.0 : 0.0; }
};

/// Where a move of the cards lands: the item heading the page and the item the keyboard is on.
struct TPageMove
{
    int nFirstIndex = 0;
    int nFocusItem = 0;
};

/// The rules of a quiz that need no window: composing it from the settings, the question index
/// file, the bound on a quiz's size, paging it through the cards, scoring it and the pass rule.
class TQuizRules
{
public:
    /// The questions the exam's draw takes from each topic: {topic, count}.
    static constexpr int EXAMDRAW[7][2] = {{1, 2}, {2, 2}, {3, 4}, {4, 5}, {5, 2}, {6, 4}, {7, 1}};
    /// How far a line move and a page move shift the first shown item.
    static constexpr int LINESTEP = 1;
    static constexpr int PAGESTEP = 2;

    /// The largest question index file read; a list of question numbers is far smaller.
    static constexpr int64_t INDEXFILEMAXBYTES = 16 * 1024 * 1024;
    /// The most items a quiz may hold: far above any real quiz, low enough that its items fit in memory.
    static constexpr int64_t MAXQUIZITEMS = 1'000'000;

    /// Today's exam: how many statements it draws, the minutes it gives by default and at most,
    /// and the most errors (unanswered statements included) that still pass.
    static constexpr int TODAYSEXAMSIZE = 30;
    static constexpr int TODAYSEXAMMINUTES = 20;
    static constexpr int MAXEXAMMINUTES = 999;
    static constexpr int TODAYSEXAMMAXERRORS = 3;
    /// The two answers of a true/false card, as an import writes them.
    static constexpr char16_t TRUEANSWER[] = u"Vero";
    static constexpr char16_t FALSEANSWER[] = u"Falso";

    /// Shares nSeats (at most the sum of Sizes) among groups of the given sizes in proportion to
    /// them: each gets the whole part of its quota, and the seats left go one each to the largest
    /// remainders, a tie to the earlier group. No group gets more seats than it has members.
    static TVecInt ShareSeats(const TVecInt& Sizes, int nSeats);
    /// Appends today's exam to Positions: TODAYSEXAMSIZE distinct records (all of a smaller bank)
    /// shared among topics 1..n by their sizes, as ShareSeats, drawn at random within each topic,
    /// topic 1's first. Records of no known topic form one more group after the last topic.
    static void SelectTodaysExam(const TDataBanker& Bank, TVecInt& Positions);
    /// Today's exam's pass rule: at most TODAYSEXAMMAXERRORS errors, whatever the threshold says.
    static bool IsTodaysExamPassed(int nErrors) { return nErrors <= TODAYSEXAMMAXERRORS; }
    /// True for a true/false statement: answers 1 and 2 read "Vero" and "Falso", answer 3 is empty.
    static bool IsTrueFalse(const TDBRecord& Record);
    static bool IsTrueFalse(const TQuestion& Question);

    /// Appends the question numbers of an index file's text to Out, in file order. Lines end at
    /// CR LF, LF or CR; empty lines, lines holding '#' and lines that are not a whole number
    /// (blanks around it allowed) are skipped.
    static void ParseIndexText(std::string_view Text, TVecInt& Out);

    /// Appends the question numbers of the index file at Path to Out, as ParseIndexText. Throws
    /// EFileError, naming the file as Name, when it is no file, cannot be read, is larger than
    /// INDEXFILEMAXBYTES or holds a NUL byte (no text file does).
    static void ReadIndexFile(const std::filesystem::path& Path, std::string_view Name, TVecInt& Out);

    /// How many quiz items the numbers Ids select in Records (every record of each number, a number
    /// counted as often as it is listed), counted without building them. Counting stops once the
    /// sum passes nLimit, so the result is at most nLimit + 1.
    static int64_t CountItemsByIds(const TVecInt& Ids, const TVecDBRecords& Records, int64_t nLimit);
    static int64_t CountQuestionsByIds(const TVecInt& Ids, const TVecQuestions& Questions, int64_t nLimit);

    /// Appends to Positions the bank positions Request selects. Nothing is appended unless the
    /// result is Composed; Composed with nothing appended is an empty selection.
    static TComposeResult Compose(const TDataBanker& Bank, const TQuizRequest& Request, TVecInt& Positions);

    /// The highest first shown item of a quiz of nItems items (0 for none): the last item may
    /// head the page, so that every item can be brought to the top.
    static int LastFirstIndex(int nItems);
    /// nIndex kept between the first and the last first shown item of a quiz of nItems items.
    static int ClampFirstIndex(int nIndex, int nItems);
    /// How many items the cards show when item nFirstIndex heads the page: up to DBRECORDSPERPAGE.
    static int PageItemCount(int nFirstIndex, int nItems);
    /// Tab (bNext) or Shift+Tab from item nItem, with nFirstIndex heading the page and nOnScreen
    /// cards on screen: the neighbouring item, the page moved a line when that item is off screen.
    /// Nothing past either end of the quiz, where the keyboard leaves the cards.
    static std::optional<TPageMove> TabMove(int nItem, int nFirstIndex, int nOnScreen, int nItems, bool bNext);
    /// End: the last item, with as many items before it on screen as fit (at least the last one).
    static TPageMove EndMove(int nOnScreen, int nItems);

    /// Counts the right and wrong answers of Items (at least one), appending the number of each
    /// wrongly answered question to Errors in item order. The verdict is IsPassed's, apart, so that
    /// the error list stands even when the threshold cannot be read.
    static TQuizScore Score(const TQuizItems& Items, TErrorList& Errors);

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
