// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQuizRun.h"

#include <algorithm>
#include <cstdio>

namespace
{

std::string Counted(int64_t nCount, const char* szOne, const char* szMany)
{
    // Only exactly 1 takes the singular, so zero reads "0 minuti".
    return std::to_string(nCount) + " " + (nCount == 1 ? szOne : szMany);
}

} // namespace

void TQuizRun::Begin(int nExamMinutes)
{
    // Negative minutes count as none. The clock takes its limit from m_nExamSeconds when it
    // starts, so Begin must come before StartClock or ResumeClock.
    m_nExamSeconds = std::max(0, nExamMinutes) * 60;
    m_bTimedOut = false;
}

void TQuizRun::End()
{
    Begin(0);
}

void TQuizRun::StartClock(int64_t nNowMs)
{
    m_Clock.Start(nNowMs, m_nExamSeconds);
}

void TQuizRun::ResumeClock(int64_t nNowMs, int64_t nMsGone)
{
    // Backdates the start: at 100000 ms with 30000 ms gone, the clock starts from 70000. A
    // negative nMsGone counts as 0, so the start never lies in the future.
    m_Clock.Start(nNowMs - std::max<int64_t>(0, nMsGone), m_nExamSeconds);
}

TClockFace TQuizRun::Face(int64_t nNowMs) const
{
    const int64_t nShown = m_Clock.SecondsShown(nNowMs);
    TClockFace face{TQuizClock::Hms(nShown), {}};
    // Spoken stays empty unless the clock counts down; 125 seconds left read "2 minuti e 5
    // secondi".
    if (m_Clock.IsCountdown())
        face.Spoken = "Tempo rimasto: " + Counted(nShown / 60, "minuto", "minuti") + " e " +
                      Counted(nShown % 60, "secondo", "secondi");
    return face;
}

bool TQuizRun::TimeOut(bool bResultsShown)
{
    if (!IsTodaysExam() || bResultsShown)
        return false;
    m_bTimedOut = true;
    return true;
}

bool TQuizRun::CorrectsInstantly(bool bSetting) const
{
    return bSetting && !IsTodaysExam();
}

TQuizVerdict TQuizRun::Verdict(const TQuizScore& Score, const TReadThreshold& ReadThreshold) const
{
    char counts[160];
    // The percentage is rounded for display only; passing is decided below from the counts.
    std::snprintf(counts, sizeof counts, "Risultato: %d errori, %d risposte esatte su %d domande [%3.0f %% ].",
                  Score.nErrors, Score.nCorrect, Score.nTotal, Score.Percentage());
    TQuizVerdict verdict{counts, false};
    if (Score.nGuessed > 0)
        verdict.Line += " Indovinate: " + std::to_string(Score.nGuessed) + ".";
    if (IsTodaysExam())
    {
        verdict.bPassed = TQuizRules::IsTodaysExamPassed(Score.nErrors);
        verdict.Line += " Al massimo " + std::to_string(TQuizRules::TODAYSEXAMMAXERRORS) + " errori:";
        if (m_bTimedOut)
            verdict.Line = "Tempo scaduto. " + verdict.Line;
    }
    else
    {
        // ReadThreshold is called only on this branch, so today's exam gets its verdict without
        // reading the setting.
        const TThreshold threshold = ReadThreshold();
        verdict.bPassed = TQuizRules::IsPassed(Score.nCorrect, Score.nTotal, threshold.nMantissa, threshold.nScale);
    }
    verdict.Line += verdict.bPassed ? " Test SUPERATO." : " Test NON SUPERATO.";
    return verdict;
}

TThreshold TQuizRun::TopicThreshold(const TReadThreshold& ReadThreshold) const
{
    // Today's exam's rule as a percentage: 100 * 3 / 30 = 10, with no decimals.
    if (IsTodaysExam())
        return {100 * TQuizRules::TODAYSEXAMMAXERRORS / TQuizRules::TODAYSEXAMSIZE, 0};
    return ReadThreshold();
}
