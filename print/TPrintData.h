// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TQuestion.h"
#include "bank/commdefs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// One statement as it goes on paper: its texts and picture and, once scored, the candidate's answer.
struct TPrintItem
{
    int nNumber = 0; // its place in the quiz, from 1
    int nId = 0;     // the statement's own number
    std::u16string Question;
    /// The three answers a card shows; an empty one is no answer.
    std::array<std::u16string, 3> Answers;
    std::array<bool, 3> Correct{};
    bool bTrueFalse = false;
    std::vector<uint8_t> Jpeg; // the picture; empty for none
    // The candidate's answer, printed only on a scored quiz.
    std::array<bool, 3> Ticked{};
    bool bAnswered = false;
    bool bRight = false;
    bool bGuessed = false;
    /// Why the answer is what it is; a scored quiz prints it under a wrong answer, a key with
    /// explanations under its grid. Empty: none.
    std::u16string Explanation;
    /// The statement's official number; empty: none.
    std::u16string Official;
};

/// What a run of pages shows.
enum class TPrintKind
{
    Sheet,  // statements with empty boxes, for a candidate to answer on paper
    Scored, // statements with the candidate's ticks, the right answers and each verdict
    Key,    // the right answers alone, in a grid
    Report, // a candidate's progress: topics, the chance of passing, the last exams
    Table   // a table on one page, shrunk to fit it: the class
};

/// One topic's line of a progress report.
struct TReportTopic
{
    std::u16string Name;
    int nAnswers = 0;
    int nRight = 0;
};

/// One of the last exams in a progress report.
struct TReportExam
{
    std::u16string When; // as printed
    int nErrors = 0;
    int nSize = 0;
    bool bPassed = false;
    bool bTimedOut = false;
};

/// A progress report's content, computed by the caller from the study history.
struct TPrintReport
{
    std::vector<TReportTopic> Topics;
    /// The chance of passing today's exam now, 0..1; nothing while it is not known.
    std::optional<double> PassChance;
    /// The most errors that still pass, drawn as a line across the chart.
    int nMaxErrors = 0;
    std::vector<TReportExam> Exams; // oldest first
};

/// A table printed whole on one page: a heading row, then a row per line, then notes below it.
struct TPrintTable
{
    std::vector<std::u16string> Heading;
    std::vector<std::vector<std::u16string>> Rows;
    std::vector<double> Shares; // each column's share of the width
    std::vector<bool> Numeric;  // columns aligned right
    std::vector<std::u16string> Notes;
};

/// One sheet's key: its name (the sheet and its code) and its statements.
struct TPrintKey
{
    std::u16string Label;
    std::vector<TPrintItem> Items;
};

/// A run of pages that starts on a page of its own, with a heading on its first page and its
/// own page count in every footer.
struct TPrintSection
{
    TPrintKind Kind = TPrintKind::Sheet;
    std::u16string Title;     // "Scheda d'esame", "Chiave delle risposte", ...
    std::u16string Subtitle;  // the bank, or the code that reprints a class's sheet
    std::u16string Bank;      // the bank, in small type under the title
    std::u16string School;    // printed on the school's line; empty leaves the line to fill in
    std::u16string Candidate; // likewise on the candidate's line, and on every page of a sheet
    std::u16string Date;      // likewise
    std::u16string Result;    // a scored quiz's result line
    std::u16string Notice;    // said in bold above the statements (a sheet shorter than an exam)
    /// The lines for school, candidate and date under the title.
    bool bFormLines = true;
    /// A sheet's grid of answer boxes on its first page, a cell per statement, with room for the
    /// errors and the verdict, where a teacher marks it against the key.
    bool bAnswerGrid = false;
    /// A key prints each statement's explanation after its grid.
    bool bExplanations = false;
    /// Where the explanations come from and their licence, printed in the footer of every page
    /// that carries an explanation.
    std::u16string Credit;
    std::vector<TPrintItem> Items;
    /// A Key section's keys, as many to a page as fit, each laid out as the answer grid.
    std::vector<TPrintKey> Keys;
    TPrintReport Report; // a Report section's content
    TPrintTable Table;   // a Table section's content
};

/// Everything one print or one PDF holds.
struct TPrintDocument
{
    std::vector<TPrintSection> Sections;
};

/// Plain print data made from the bank's records and a quiz's items.
class TPrintData
{
public:
    /// Record as statement number nNumber of a quiz not yet answered.
    static TPrintItem ItemOf(const TDBRecord& Record, int nNumber);
    /// The same for a question, whatever its bank's file version.
    static TPrintItem ItemOf(const TQuestion& Question, int nNumber);
    /// A quiz item with the candidate's answer and its verdict.
    static TPrintItem ItemOf(const TXDBRecord& Item);
    /// The right answer as the key prints it: "V" or "F" for a true/false statement, else the
    /// numbers of the right answers ("1, 3"), or "nessuna".
    static std::u16string KeyText(const TPrintItem& Item);
    /// The right answer as a key beside the answer grid prints it: "V" or "F", else the numbers of
    /// the boxes to be ticked ("1 3"), or "nessuna".
    static std::u16string GridKeyText(const TPrintItem& Item);
};
