// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bank/TQuizRun.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// A monotonic reading far from zero, as a real one is.
constexpr int64_t START = 7'000'000'000'000;

// Begin has to precede StartClock, since the exam length it sets decides whether the clock counts
// down. Tests then pass START plus an offset as the current time.
TQuizRun Started(int nExamMinutes)
{
    TQuizRun run;
    run.Begin(nExamMinutes);
    run.StartClock(START);
    return run;
}

// Stands in for a threshold reader where no read is expected: if it is called, the exception gives
// the call away.
TThreshold Unreadable()
{
    throw std::runtime_error("the threshold was read");
}

} // namespace

// Spoken minutes are not split into hours: 999 minutes show as 16 : 39 : 00 but are spoken as 999.
// Only whole elapsed seconds count, so 59'999 ms into one minute still leaves 60 - 59 = 1 second,
// and the run is over at 60'000.
TEST(QuizRunRules, TheClockShowsTimeLeftInWordsOnlyWhileCountingDown)
{
    struct
    {
        int nExamMinutes;
        int64_t nMsGone;
        const char* szText;
        const char* szSpoken;
        bool bOver;
    } cases[] = {
        {20, 0, "00 : 20 : 00", "Tempo rimasto: 20 minuti e 0 secondi", false},
        {20, 1000, "00 : 19 : 59", "Tempo rimasto: 19 minuti e 59 secondi", false},
        {2, 59'000, "00 : 01 : 01", "Tempo rimasto: 1 minuto e 1 secondo", false},
        {1, 59'999, "00 : 00 : 01", "Tempo rimasto: 0 minuti e 1 secondo", false},
        {1, 60'000, "00 : 00 : 00", "Tempo rimasto: 0 minuti e 0 secondi", true},
        {999, 0, "16 : 39 : 00", "Tempo rimasto: 999 minuti e 0 secondi", false},
        {0, 3'723'000, "01 : 02 : 03", "", false}, // any other quiz counts up and is read by its text
        {-5, 1000, "00 : 00 : 01", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nExamMinutes << " min, " << c.nMsGone << " ms gone");
        const TQuizRun run = Started(c.nExamMinutes);
        // Only a positive length makes today's exam; 0 and -5 both give an ordinary quiz with 0
        // exam seconds and a clock counting up.
        EXPECT_EQ(run.IsTodaysExam(), c.nExamMinutes > 0);
        EXPECT_EQ(run.ExamSeconds(), c.nExamMinutes > 0 ? c.nExamMinutes * 60 : 0);
        const TClockFace face = run.Face(START + c.nMsGone);
        EXPECT_EQ(face.Text, c.szText);
        EXPECT_EQ(face.Spoken, c.szSpoken);
        EXPECT_EQ(run.IsOver(START + c.nMsGone), c.bOver);
    }
}

// A time-out takes effect only for today's exam whose results are not yet shown; in the other
// cases TimeOut returns false and leaves the run unmarked.
TEST(QuizRunRules, OnlyTodaysExamTimesOutOnceAndIsNeverCorrectedAtOnce)
{
    struct
    {
        int nExamMinutes;
        bool bResultsShown;
        bool bTimesOut;
    } cases[] = {{20, false, true}, {20, true, false}, {0, false, false}, {0, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nExamMinutes << " min, results shown " << c.bResultsShown);
        TQuizRun run = Started(c.nExamMinutes);
        EXPECT_EQ(run.TimeOut(c.bResultsShown), c.bTimesOut);
        EXPECT_EQ(run.IsTimedOut(), c.bTimesOut);
        // Instant correction needs both the caller's wish and an ordinary quiz: with false it is
        // off for every case, with true it is still refused to the exam.
        EXPECT_FALSE(run.CorrectsInstantly(false));
        EXPECT_EQ(run.CorrectsInstantly(true), c.nExamMinutes == 0);
    }
    // The next quiz, and the end of one, forget the time-out and the exam.
    TQuizRun run = Started(20);
    ASSERT_TRUE(run.TimeOut(false));
    // Begins again without End and with the same length, so the cleared flag can only be Begin's
    // doing.
    run.Begin(20);
    EXPECT_FALSE(run.IsTimedOut());
    ASSERT_TRUE(run.TimeOut(false));
    run.End();
    EXPECT_FALSE(run.IsTimedOut());
    EXPECT_FALSE(run.IsTodaysExam());
    // Restarting the clock after End shows that the exam length is gone too: the same call that
    // gave a countdown before now counts up.
    run.StartClock(START);
    EXPECT_FALSE(run.Clock().IsCountdown());
}

TEST(QuizRunRules, TheVerdictJudgesTodaysExamByItsErrorsAndAnyOtherQuizByTheThreshold)
{
    struct
    {
        const char* szCase;
        int nExamMinutes;
        bool bTimedOut;
        // In order: correct, errors, total, guessed. The line prints the percentage rounded and
        // padded to three places, so 26 of 30, or 86.67, reads 87 and 1 of 30 reads "  3".
        TQuizScore Score;
        // Allowed errors in percent, as mantissa / 10^scale. {10, 0} is 10, which 2 errors in 20
        // meet exactly; {333, 1} is 33.3, which 1 error in 3, or 33.33, just exceeds. The exam
        // cases carry 0, under which three errors would fail if it were applied.
        TThreshold Threshold;
        const char* szLine;
        bool bPassed;
    } cases[] = {
        {"on the threshold",
         0,
         false,
         {18, 2, 20, 0},
         {10, 0},
         "Risultato: 2 errori, 18 risposte esatte su 20 domande [ 90 % ]. Test SUPERATO.",
         true},
        {"just over it, as typed",
         0,
         false,
         {2, 1, 3, 0},
         {333, 1},
         "Risultato: 1 errori, 2 risposte esatte su 3 domande [ 67 % ]. Test NON SUPERATO.",
         false},
        {"guesses counted",
         0,
         false,
         {3, 0, 3, 2},
         {0, 0},
         "Risultato: 0 errori, 3 risposte esatte su 3 domande [100 % ]. Indovinate: 2. Test SUPERATO.",
         true},
        {"exam, three errors",
         20,
         false,
         {27, 3, 30, 0},
         {0, 0},
         "Risultato: 3 errori, 27 risposte esatte su 30 domande [ 90 % ]. Al massimo 3 errori: Test SUPERATO.",
         true},
        {"exam, four errors",
         20,
         false,
         {26, 4, 30, 1},
         {0, 0},
         "Risultato: 4 errori, 26 risposte esatte su 30 domande [ 87 % ]. Indovinate: 1. Al massimo 3 errori: "
         "Test NON SUPERATO.",
         false},
        {"exam out of time",
         20,
         true,
         {1, 29, 30, 0},
         {0, 0},
         "Tempo scaduto. Risultato: 29 errori, 1 risposte esatte su 30 domande [  3 % ]. Al massimo 3 errori: "
         "Test NON SUPERATO.",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        TQuizRun run = Started(c.nExamMinutes);
        if (c.bTimedOut)
        {
            // Fatal if refused, since the expected line opens with the expired-time notice only
            // for a run that did time out.
            ASSERT_TRUE(run.TimeOut(false));
        }
        int nReads = 0;
        // Counts its calls, so the test can tell a threshold that was read and ignored from one
        // never asked for. The counter starts afresh for each case.
        const auto read = [&]
        {
            ++nReads;
            return c.Threshold;
        };
        const TQuizVerdict verdict = run.Verdict(c.Score, read);
        EXPECT_EQ(verdict.Line, c.szLine);
        EXPECT_EQ(verdict.bPassed, c.bPassed);
        // Today's exam never reads the threshold, whose text may not even be a number.
        EXPECT_EQ(nReads, c.nExamMinutes > 0 ? 0 : 1);
    }
}

TEST(QuizRunRules, TopicsOfTodaysExamAreJudgedByTheExamsShareOfErrors)
{
    // Passing the throwing reader proves that the exam's threshold is produced without consulting
    // it. The result, 10 with scale 0, is 10 percent, the same share as 3 errors in 30 questions.
    const TThreshold exam = Started(20).TopicThreshold(Unreadable);
    EXPECT_EQ(exam.nMantissa, 10);
    EXPECT_EQ(exam.nScale, 0);
    // An ordinary quiz gets the reader's value unchanged, scale included: 125 with scale 1 stays
    // 12.5 percent and is not rounded.
    const TThreshold typed = Started(0).TopicThreshold([] { return TThreshold{125, 1}; });
    EXPECT_EQ(typed.nMantissa, 125);
    EXPECT_EQ(typed.nScale, 1);
    // A failing read reaches the caller as its own exception; no default threshold takes its
    // place.
    EXPECT_THROW(Started(0).TopicThreshold(Unreadable), std::runtime_error);
}
