// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TFsrs.h"
#include "TReadiness.h"
#include "TStudyHistory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A plan to the exam date: how ready the candidate will be on the day for the answers they give
// each day until then, which statements today's answers should go to, and how many a day reach a
// target chance. Without Qt, so that the Progressi window and brivo-dbtool plan say the same.

/// What the plan takes from the estimate of today: each statement's chance of a right answer and
/// the chance of passing, now. The plan moves these forward; it never replaces them, so a better
/// estimate makes a better forecast without a change here.
class TPlanEstimate
{
public:
    virtual ~TPlanEstimate() = default;
    /// Every statement's chance of a right answer at nAtMs, in bank order.
    virtual std::vector<double> Chances(int64_t nAtMs) const = 0;
    /// The chance of passing today's exam at nAtMs, with its range.
    virtual TPassChance PassChance(int64_t nAtMs) const = 0;
    /// The estimate as it stood at nUntilMs, from the answers given until then: the backtest's start.
    virtual std::unique_ptr<TPlanEstimate> Before(int64_t nUntilMs) const = 0;
};

/// The estimate of TRecallModel, from the history's answers and quizzes until nUntilMs; Bank must
/// outlive it.
class TRecallEstimate : public TPlanEstimate
{
public:
    TRecallEstimate(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines,
                    const std::vector<TStudyQuiz>& Quizzes, int64_t nUntilMs = INT64_MAX);
    TRecallEstimate(const TReadyBank& Bank, std::shared_ptr<const TStudyDigest> Digest, int64_t nUntilMs);
    std::vector<double> Chances(int64_t nAtMs) const override;
    TPassChance PassChance(int64_t nAtMs) const override;
    std::unique_ptr<TPlanEstimate> Before(int64_t nUntilMs) const override;

private:
    const TReadyBank& m_Bank;
    std::shared_ptr<const TStudyDigest> m_pDigest;
    TRecallModel m_Model;
};

/// The forecast for one daily amount.
struct TPlanForecast
{
    int nPerDay = 0;  // answers a day from tomorrow on
    int nToday = 0;   // answers still to give today
    int nDays = 0;    // study days left, today included
    double fExam = 0; // the chance of passing on the exam day
    double fLow = 0;  // its range
    double fHigh = 0;
};

/// What the candidate's own history says of the forecast: from the state two weeks ago, how well
/// the forecast foretold the answers given since.
struct TPlanBacktest
{
    int nAnswers = 0;       // answers given since then, to this bank
    double fPredicted = 0;  // their right answers foretold, as a share
    double fActual = 0;     // ... and given
    double fScale = 1;      // how much of the model's moves of each chance the forecast takes
    double fScaleError = 0; // its uncertainty
};

/// How the candidate learns and forgets, as fitted on their history.
struct TLearningFigures
{
    double fSlowness = 1;    // on every stability, against FSRS's defaults
    double fDecay = 0;       // the forgetting curve's
    double fCarry = 0;       // a topic's unseen statements, on the log-odds, from none of it seen to all
    double fFigureCarry = 0; // the same for a figure
    double fGrowth = 0;      // on the log-odds, a day of study
};

/// The plan on Bank at nNowMs, from the history's Lines and today's Estimate.
class TStudyPlan
{
public:
    /// The most answers a day a plan asks for.
    static constexpr int MAXPERDAY = 600;
    /// The target chance of passing when the candidate chooses none.
    static constexpr double DEFAULTTARGET = 0.9;
    /// The days back the backtest starts from.
    static constexpr int BACKTESTDAYS = 14;

    TStudyPlan(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, const TPlanEstimate& Estimate,
               int64_t nNowMs);
    ~TStudyPlan();
    TStudyPlan(const TStudyPlan&) = delete;
    TStudyPlan& operator=(const TStudyPlan&) = delete;

    /// Today's statements: nCount bank positions, the most useful for the exam on nExamMs first;
    /// the review of what would be forgotten by then, statements not yet met and the weak ones,
    /// each by how much an answer now raises its chance on the exam day.
    TVecInt Today(int64_t nExamMs, int nCount) const;
    /// The chance of passing on the exam at nExamMs when nToday more answers are given today and
    /// nPerDay on each later day before it, chosen as Today chooses them.
    TPlanForecast Forecast(int64_t nExamMs, int nToday, int nPerDay) const;
    /// The fewest answers a day (today's less nDoneToday already given) that bring the forecast to
    /// fTarget; nothing when MAXPERDAY a day does not.
    std::optional<int> PerDayFor(double fTarget, int64_t nExamMs, int nDoneToday) const;
    /// The chance of passing now, the estimate's.
    TPassChance PassToday() const;
    const TPlanBacktest& Backtest() const;
    TLearningFigures Learning() const;

    /// The answers given on the day that started at nDayStartMs, to this bank.
    static int AnswersSince(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nDayStartMs,
                            int64_t nNowMs);
    /// The mean answers a day over the last nDays days before nNowMs, to this bank.
    static double RecentPace(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nNowMs,
                             int nDays = 14);
    /// The median seconds per answer where the history knows them; nothing otherwise.
    static std::optional<double> SecondsPerAnswer(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines);

    class TModel;

private:
    const TReadyBank& m_Bank;
    const TPlanEstimate& m_Estimate;
    int64_t m_nNowMs;
    std::unique_ptr<TModel> m_pModel;
    std::vector<double> m_Anchor; // the estimate's chances now
    TPlanBacktest m_Backtest;
    double m_fRangeShift = 0; // the estimate's range now, as a shift on the log-odds
};
