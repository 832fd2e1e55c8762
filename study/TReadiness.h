// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TFsrs.h"
#include "TStudyHistory.h"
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
    int nFigure = -1; // the statements of one figure share it; -1 for a statement alone
};

/// What tells the statements of one figure together: its picture's bytes; nothing for a
/// statement without a picture. Statements with the same key are one group for the estimate.
std::optional<std::string_view> FigureKey(const TDBRecord& Record);

/// The open bank: its topics and its statements in bank order.
struct TReadyBank
{
    std::vector<std::string> Topics; // UTF-8, topics 1 .. n
    std::vector<TReadyStatement> Statements;

    /// From the records of a bank and its topic names (UTF-8).
    static TReadyBank FromRecords(const TVecDBRecords& Records, std::vector<std::string> Topics);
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
    double fLow = 0;  // the range: where nine in ten of the figures the evidence allows lie ...
    double fHigh = 0; // ... wider where it is thin
    double fExpectedErrors = 0;
    std::vector<double> GroupErrors; // expected errors from each group
};

/// What Brivola would have said before each of the candidate's past exams of today's kind, and
/// how they went.
struct TBacktest
{
    struct TForecast
    {
        int64_t nStartMs = 0;
        double fPass = 0; // the chance of passing foretold before it began
        bool bPassed = false;
    };
    std::vector<TForecast> Forecasts; // the last few, oldest first
    int nExamAnswers = 0;             // the answers in past exams the correction was learnt from
    double fShiftSeen = 0;            // the correction on the log-odds of statements seen before ...
    double fShiftUnseen = 0;          // ... and of those never seen
};

/// The chance that an exam of Seats[g] statements drawn at random, without repeats, from each
/// group g of statements (each right with its chance in Chances[g]), ends with at most
/// nMaxErrors errors. Exact: the draw within a group is followed statement by statement, as a
/// draw that takes each one with the chance of the seats still open among those still left.
double PassProbability(const std::vector<std::vector<double>>& Chances, const TVecInt& Seats, int nMaxErrors);

/// Each statement's chance of a right answer at a moment, from the history.
///
/// A statement seen before: FSRS-6's recall of it, with this candidate's forgetting speed fitted,
/// joined to the chance that it was known before any study (a first answer right without a
/// guess, against how often first answers are right there). A statement never seen: what the
/// candidate's first answers show, recent ones weighing more, on its figure, drawn towards its
/// topic's and those towards the whole record while they are few. Both are then corrected on the
/// log-odds by what the candidate's past exams of today's kind showed of them.
class TRecallModel
{
public:
    /// The fewest answers to statements seen before that the forgetting speed is fitted on.
    static constexpr int FITMINREVIEWS = 100;
    /// The start of the chance of a statement never seen, as knowledge beyond a guess, and how
    /// many first answers it weighs as.
    static constexpr double STARTKNOWLEDGE = 0.3;
    static constexpr double STARTWEIGHT = 10;
    /// How many first answers a topic's own record must outweigh before it stands on its own,
    /// and a figure's against its topic.
    static constexpr double TOPICWEIGHT = 10;
    static constexpr double FIGUREWEIGHT = 3;
    /// A first answer counts half as much after this many days.
    static constexpr double HALFLIFEDAYS = 7;
    /// How many first answers on a topic show what was known of it before studying it.
    static constexpr int OPENING = 10;
    /// A statement is due once its recall falls below this.
    static constexpr double DUERECALL = 0.9;
    /// The past exams whose foretold chance is kept.
    static constexpr int BACKTESTEXAMS = 8;

    /// Follows every answer of Lines to a statement of Bank, in time order; the rest are not
    /// this bank's. Answers after nUntilMs are left out.
    TRecallModel(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nUntilMs = INT64_MAX);
    /// The same from the history's digest; Digest.Quizzes tells the exams of today's kind.
    TRecallModel(const TReadyBank& Bank, const TStudyDigest& Digest, int64_t nUntilMs = INT64_MAX);

    /// How many answers were to this bank's statements.
    int64_t Answers() const { return m_nAnswers; }
    /// How much slower than FSRS's defaults this candidate forgets, 1/32 to 8 (1 until fitted).
    double Slowness() const { return m_fSlowness; }
    /// The decay of this candidate's forgetting curve, FSRS's w20 (its default until fitted).
    double Decay() const { return m_fDecay; }
    /// True when statement i (bank order) was answered before.
    bool Seen(std::size_t i) const;
    /// True when its last answer was wrong, blank or a guess: weak until answered right again.
    bool Weak(std::size_t i) const;
    /// When it falls due: when its recall falls below DUERECALL, at once for a weak one;
    /// nothing for a statement never seen.
    std::optional<int64_t> DueMs(std::size_t i) const;
    /// Its recall at nAtMs, nothing for a statement never seen.
    std::optional<double> Recall(std::size_t i, int64_t nAtMs) const;
    /// The chance of a right answer at nAtMs: on a true/false statement what is not known is
    /// guessed, right half the time.
    double Chance(std::size_t i, int64_t nAtMs) const;
    /// Every statement's chance, in bank order.
    std::vector<double> Chances(int64_t nAtMs) const;
    /// The chance of passing today's exam at nAtMs, with its range.
    TPassChance PassChance(int64_t nAtMs) const;
    /// The foretold chances before past exams, and the correction they taught.
    const TBacktest& Backtest() const { return m_Backtest; }

    /// The evidence on a group of first answers: a sum of knowledge beyond a guess and of weights,
    /// each weight halved every HALFLIFEDAYS, as of nAtMs.
    struct TEvidence
    {
        double fKnown = 0, fWeight = 0;
        int64_t nAtMs = INT64_MIN;
        void Age(int64_t nToMs);
        void Add(int64_t nWhenMs, double fKnown);
    };

private:
    struct TState
    {
        TFsrs::TMemory Memory;
        int64_t nLastMs = 0;
        int nAnswers = 0;
        float fKnewBefore = 0; // the chance it was known before any study
        bool bWeak = false;
    };
    struct TEvidenceSet
    {
        TEvidence All;
        std::vector<TEvidence> Topics, Figures;
        // The first OPENING first answers on each topic, unweighted: what the candidate knows of
        // a topic not yet studied, the start of a topic still little studied.
        std::vector<int> TopicFirsts;
        double fOpeningKnown = 0, fOpeningCount = 0;
    };
    void Follow(const TStudyDigest& Digest, int64_t nUntilMs);
    double UnseenKnowledge(const TEvidenceSet& Evidence, std::size_t s, int64_t nAtMs) const;
    std::vector<double> UnseenKnowledgeAll(const TEvidenceSet& Evidence) const;
    double SeenKnowledge(const TState& State, int64_t nAtMs) const;
    double StateChance(const std::vector<TState>& States, const TEvidenceSet& Evidence, std::size_t s, int64_t nAtMs,
                       double fShiftSeen, double fShiftUnseen) const;
    TPassChance PassFrom(const std::vector<TState>& States, const TEvidenceSet& Evidence, int64_t nAtMs,
                         double fShiftSeen, double fShiftUnseen, bool bRange) const;

    const TReadyBank& m_Bank;
    std::vector<int> m_StateOf; // per statement, its state
    std::vector<TState> m_States;
    std::vector<double> m_GuessOf; // per state
    std::vector<int> m_GroupOf, m_FigureOf;
    TEvidenceSet m_Evidence;
    std::vector<double> m_Unseen; // per state, the knowledge m_Evidence gives it unseen
    int64_t m_nAnswers = 0;
    double m_fSlowness = 1;
    double m_fDecay = TFsrs::DEFAULT_WEIGHTS[20];
    double m_fPrior = 0.5;                         // how far a first right answer shows knowledge from before (0 to 1)
    double m_fSpreadSeen = 0, m_fSpreadUnseen = 0; // the corrections' standard errors
    TBacktest m_Backtest;
};

/// One of today's exams, for the chart.
struct TExamOutcome
{
    int64_t nWhenMs = 0; // when it began
    int nErrors = 0;
    bool bPassed = false;
};

/// A topic's line of the report.
struct TTopicProgress
{
    std::string Name; // UTF-8; "Senza argomento" for the statements of no known topic
    int nStatements = 0;
    int nSeen = 0;
    int nMastered = 0;  // seen, not weak, chance at least MASTEREDCHANCE now and a week on
    int nWeak = 0;      // seen, last answered wrongly (or blank, or a guess)
    int nDue = 0;       // seen, falling due today (the day of nAtMs, or weak)
    int nSeats = 0;     // its statements in today's exam
    double fChance = 0; // mean chance over its statements
    double fExpectedErrors = 0;
    int nOverdue = 0; // seen, due since before today and not answered since
};

/// Everything the Progressi window, brivo-dbtool progress and the printed report show.
struct TProgressReport
{
    static constexpr int MINANSWERS = 50;
    static constexpr double MASTEREDCHANCE = 0.9;
    static constexpr int64_t MASTEREDSPAN = 7 * 86400000LL; // ... and still a week on

    int64_t nAtMs = 0;
    int64_t nAnswers = 0; // answers to this bank's statements
    int nStatements = 0;
    int nSeen = 0;
    int nMastered = 0;
    int nWeak = 0;
    int nDue = 0;
    int nOverdue = 0;
    int nDaysStudied = 0; // UTC days with an answer to this bank
    double fSlowness = 1;
    double fDecay = TFsrs::DEFAULT_WEIGHTS[20];
    std::optional<TPassChance> Pass; // nothing while fewer than MINANSWERS answers
    double fExpectedErrors = 0;
    std::vector<TTopicProgress> Topics;
    std::vector<TExamOutcome> Exams; // today's exams on this bank, oldest first
    TBacktest Backtest;
};

/// The report at nAtMs on Bank from the history's Lines and Quizzes. Answers after nAtMs do
/// not count. "Today" is the calendar day of nAtMs on a clock nUtcOffsetMs ahead of UTC.
TProgressReport MakeProgressReport(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines,
                                   const std::vector<TStudyQuiz>& Quizzes, int64_t nAtMs, int64_t nUtcOffsetMs = 0);
/// The same from the history's digest.
TProgressReport MakeProgressReport(const TReadyBank& Bank, const TStudyDigest& Digest, int64_t nAtMs,
                                   int64_t nUtcOffsetMs = 0);

/// What the report says of the chance of passing, in one plain Italian sentence; the request
/// for more answers while it holds too few.
std::string PassSentence(const TProgressReport& Report);

/// What the past exams say of the forecasts, in one plain Italian sentence ("Le ultime 8
/// previsioni: 61 % in media; esami superati: 6 su 8."); empty before any exam.
std::string BacktestSentence(const TProgressReport& Report);

/// The text shown in place of the chance while the history holds too few answers.
inline constexpr std::string_view TOOFEWANSWERSTEXT = "Rispondi ad almeno 50 domande per una stima";

/// A review: up to nCount statements (bank positions), those due first (recall below the due
/// line), the likeliest errors in the exam first (the chance of an error times the share of its
/// topic's statements the exam takes); then statements never seen, in the same order.
TVecInt ReviewSelection(const TReadyBank& Bank, const TRecallModel& Model, int64_t nAtMs, int nCount);
