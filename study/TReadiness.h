// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TFsrs.h"
#include "TStudyHistory.h"
#include "bank/TQuestion.h"
#include "bank/commdefs.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// How ready the candidate is: the chance of answering each statement right now, from the study
// history through FSRS-6, and from it the chance of passing today's exam. Without Qt, so that
// the windows, brivo-dbtool and the printed report give the same figures.

/// A statement of the open bank as the estimate sees it.
struct TReadyStatement
{
    TRecordKey::TFingerprint Fingerprint{};
    int nGroup = 0; // 0 .. n-1 for topics 1 .. n; n for a statement of no known topic
    bool bTrueFalse = false;
};

/// The open bank: its topics and its statements in bank order.
struct TReadyBank
{
    std::vector<std::string> Topics; // UTF-8, topics 1 .. n
    std::vector<TReadyStatement> Statements;

    /// From the records of a bank and its topic names (UTF-8).
    static TReadyBank FromRecords(const TVecDBRecords& Records, std::vector<std::string> Topics);
    /// From the questions of a bank, whatever its file's version, and its topic names (UTF-8).
    static TReadyBank FromQuestions(const TVecQuestions& Questions, std::vector<std::string> Topics);
    /// Reads the bank file at Path. Throws Exception when it cannot be read or is not a bank.
    static TReadyBank Read(const std::filesystem::path& Path);

    /// How many groups there are: the topics, and one more when a statement has no known topic.
    int GroupCount() const;
    /// The statements of each group.
    TVecInt GroupSizes() const;
    /// The statements today's exam takes from each group, shared as Brivola's draw shares them.
    TVecInt Seats() const;
};

/// The chance of passing today's exam.
struct TPassChance
{
    double fPass = 0;
    double fLow = 0;  // the range: the figure with every chance a little lower ...
    double fHigh = 0; // ... and a little higher, the more so the less is known
    double fExpectedErrors = 0;
    std::vector<double> GroupErrors; // expected errors from each group
};

/// The chance that an exam of Seats[g] statements drawn at random, without repeats, from each
/// group g of statements (each right with its chance in Chances[g]), ends with at most
/// nMaxErrors errors. Exact: the draw within a group is followed statement by statement, as a
/// draw that takes each one with the chance of the seats still open among those still left.
double PassProbability(const std::vector<std::vector<double>>& Chances, const TVecInt& Seats, int nMaxErrors);

/// Each statement's chance of a right answer at a moment, from the history.
class TRecallModel
{
public:
    /// The fewest answers to statements seen before that the forgetting speed is fitted on.
    static constexpr int FITMINREVIEWS = 100;
    /// The start of the chance of a statement never seen, as knowledge beyond a guess, and how
    /// many first answers it weighs as.
    static constexpr double STARTKNOWLEDGE = 0.3;
    static constexpr double STARTWEIGHT = 10;
    /// A statement is due once its recall falls below this.
    static constexpr double DUERECALL = 0.9;

    /// Follows every answer of Lines to a statement of Bank, in time order; the rest are not
    /// this bank's. Answers after nUntilMs are left out.
    TRecallModel(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nUntilMs = INT64_MAX);

    /// How many answers were to this bank's statements.
    int64_t Answers() const { return m_nAnswers; }
    /// How much slower than FSRS's defaults this candidate forgets, 1/32 to 8 (1 until fitted).
    double Slowness() const { return m_fSlowness; }
    /// The decay of this candidate's forgetting curve, FSRS's w20 (its default until fitted).
    double Decay() const { return m_fDecay; }
    /// True when statement i (bank order) was answered before.
    bool Seen(std::size_t i) const;
    /// Its recall at nAtMs, nothing for a statement never seen.
    std::optional<double> Recall(std::size_t i, int64_t nAtMs) const;
    /// The chance of a right answer at nAtMs: the recall, plus half of what is forgotten on a
    /// true/false statement, where a guess is right half the time; for a statement never seen,
    /// what the first answers on its topic say.
    double Chance(std::size_t i, int64_t nAtMs) const;
    /// Every statement's chance, in bank order.
    std::vector<double> Chances(int64_t nAtMs) const;
    /// The chance of passing today's exam at nAtMs, with its range.
    TPassChance PassChance(int64_t nAtMs) const;

private:
    struct TState
    {
        TFsrs::TMemory Memory;
        int64_t nLastMs = 0;
        int nAnswers = 0;
    };
    double UnseenChance(std::size_t i) const;

    const TReadyBank& m_Bank;
    std::vector<int> m_StateOf; // per statement, its state, -1 when never seen
    std::vector<TState> m_States;
    std::vector<double> m_GroupKnowledge;
    int64_t m_nAnswers = 0;
    double m_fSlowness = 1;
    double m_fDecay = TFsrs::DEFAULT_WEIGHTS[20];
};

/// One of today's exams, for the chart.
struct TExamOutcome
{
    int64_t nWhenMs = 0;
    int nErrors = 0;
    bool bPassed = false;
};

/// A topic's line of the report.
struct TTopicProgress
{
    std::string Name; // UTF-8; "Senza argomento" for the statements of no known topic
    int nStatements = 0;
    int nSeen = 0;
    int nMastered = 0;  // chance at least MASTEREDCHANCE
    int nWeak = 0;      // seen, chance below WEAKCHANCE
    int nDue = 0;       // seen, recall below the due line
    int nSeats = 0;     // its statements in today's exam
    double fChance = 0; // mean chance over its statements
    double fExpectedErrors = 0;
};

/// Everything the Progressi window, brivo-dbtool progress and the printed report show.
struct TProgressReport
{
    static constexpr int MINANSWERS = 50;
    static constexpr double MASTEREDCHANCE = 0.9;
    static constexpr double WEAKCHANCE = 0.75;

    int64_t nAtMs = 0;
    int64_t nAnswers = 0; // answers to this bank's statements
    int nStatements = 0;
    int nSeen = 0;
    int nMastered = 0;
    int nDue = 0;
    int nDaysStudied = 0; // UTC days with an answer to this bank
    double fSlowness = 1;
    double fDecay = TFsrs::DEFAULT_WEIGHTS[20];
    std::optional<TPassChance> Pass; // nothing while fewer than MINANSWERS answers
    double fExpectedErrors = 0;
    std::vector<TTopicProgress> Topics;
    std::vector<TExamOutcome> Exams; // today's exams on this bank, oldest first
};

/// The report at nAtMs on Bank from the history's Lines and Quizzes. Answers after nAtMs do
/// not count.
TProgressReport MakeProgressReport(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines,
                                   const std::vector<TStudyQuiz>& Quizzes, int64_t nAtMs);

/// What the report says of the chance of passing, in one plain Italian sentence; the request
/// for more answers while it holds too few.
std::string PassSentence(const TProgressReport& Report);

/// The text shown in place of the chance while the history holds too few answers.
inline constexpr std::string_view TOOFEWANSWERSTEXT = "Rispondi ad almeno 50 domande per una stima";

/// A review: up to nCount statements (bank positions), those due first (recall below the due
/// line), the likeliest errors in the exam first (the chance of an error times the share of its
/// topic's statements the exam takes); then statements never seen, in the same order.
TVecInt ReviewSelection(const TReadyBank& Bank, const TRecallModel& Model, int64_t nAtMs, int nCount);
