// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TQuizClock.h"
#include "TQuizRules.h"

#include <cstdint>
#include <functional>
#include <string>

/// An error threshold exactly as typed: nMantissa / 10^nScale per cent of errors.
struct TThreshold
{
    int64_t nMantissa = 0;
    int nScale = 0;
};

/// What the quiz's clock shows at a moment.
struct TClockFace
{
    /// "hh : mm : ss": the time left of today's exam, else the time gone.
    std::string Text;
    /// The time left in words ("Tempo rimasto: 19 minuti e 5 secondi"), for a screen reader that
    /// asks; empty while the clock counts up, which is read by its text.
    std::string Spoken;
};

/// A scored quiz as the info line says it.
struct TQuizVerdict
{
    /// "Risultato: 2 errori, 18 risposte esatte su 20 domande [ 90 % ]. Test SUPERATO." and the like.
    std::string Line;
    bool bPassed = false;
};

/// The quiz under way as far as its running goes: whether it is today's exam (counted down,
/// corrected only at its end, passed by its own rule), whether its time ran out, what its clock
/// shows and what is said when it is scored. It holds no items and no window.
class TQuizRun
{
public:
    /// A new quiz begins: today's exam of nExamMinutes minutes, or any other quiz for 0. A time-out
    /// of the quiz before is forgotten.
    void Begin(int nExamMinutes);
    /// No quiz is under way any more: not today's exam, not timed out.
    void End();
    /// Starts the clock at nNowMs: down from today's exam's time, or up from 0.
    void StartClock(int64_t nNowMs);
    /// Starts the clock at nNowMs as if nMsGone had already run: a quiz taken up again goes on
    /// with the time it had left.
    void ResumeClock(int64_t nNowMs, int64_t nMsGone);

    /// The quiz is today's exam.
    bool IsTodaysExam() const { return m_nExamSeconds > 0; }
    /// The seconds today's exam gives; 0 for any other quiz.
    int ExamSeconds() const { return m_nExamSeconds; }
    /// Today's exam was scored because its time ran out.
    bool IsTimedOut() const { return m_bTimedOut; }
    const TQuizClock& Clock() const { return m_Clock; }

    /// Today's exam has no time left at nNowMs.
    bool IsOver(int64_t nNowMs) const { return m_Clock.IsOver(nNowMs); }
    /// What the clock shows at nNowMs.
    TClockFace Face(int64_t nNowMs) const;
    /// Today's exam's time ran out: true when it is to be scored now, which the result line then
    /// says; false for any other quiz and for results already shown.
    bool TimeOut(bool bResultsShown);
    /// Whether an answer is corrected as soon as it is ticked: as bSetting says, never during
    /// today's exam, which is corrected only at its end.
    bool CorrectsInstantly(bool bSetting) const;

    /// Reads the error threshold of the settings; it may throw on a threshold that is no number.
    using TReadThreshold = std::function<TThreshold()>;
    /// The result line of Score and whether it passes: today's exam by its count of errors,
    /// whatever the threshold says (which is then not read), any other quiz by the threshold,
    /// compared exactly.
    TQuizVerdict Verdict(const TQuizScore& Score, const TReadThreshold& ReadThreshold) const;
    /// The threshold by which each topic of the scored quiz is judged: today's exam's share of
    /// errors (3 in 30) for today's exam, which reads none, else the settings' threshold.
    TThreshold TopicThreshold(const TReadThreshold& ReadThreshold) const;

private:
    TQuizClock m_Clock;
    int m_nExamSeconds = 0;
    bool m_bTimedOut = false;
};
