// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The recall model and the chance of passing today's exam, on small histories whose figures can
// be worked out by hand.
#include "StudyTestSupport.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "bank/Utils.h"
#include "study/TReadiness.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int64_t DAY_MS = 86400000;
constexpr int64_t T0 = 1797465600000; // 2026-12-17 00:00 UTC

using TFsrs::TGrade;

// A bank of true/false statements: Sizes[g] of topic g + 1, then nStrays of no known topic.
TReadyBank MakeBank(const std::vector<int>& Sizes, int nStrays = 0)
{
    TReadyBank bank;
    int n = 0;
    for (std::size_t g = 0; g < Sizes.size(); ++g)
    {
        bank.Topics.push_back("Argomento " + std::to_string(g + 1));
        for (int i = 0; i < Sizes[g]; ++i)
            bank.Statements.push_back({TestFingerprint(n++), static_cast<int>(g), true});
    }
    for (int i = 0; i < nStrays; ++i)
        bank.Statements.push_back({TestFingerprint(n++), static_cast<int>(Sizes.size()), true});
    return bank;
}

TStudyLine Answer(int nStatement, int64_t nWhenMs, bool bRight, bool bGuessed = false, const std::string& Quiz = "q")
{
    TStudyLine line;
    line.Answer.nWhenMs = nWhenMs;
    line.Answer.Fingerprint = TestFingerprint(nStatement);
    line.Answer.bRight = bRight;
    line.Answer.bGuessed = bGuessed;
    line.QuizKey = Quiz;
    return line;
}

// The chance of at most nMax errors over the statements Chances, every one of them answered.
double PoissonBinomialAtMost(const std::vector<double>& Chances, int nMax)
{
    std::vector<double> errors(1, 1.0);
    for (const double p : Chances)
    {
        std::vector<double> next(errors.size() + 1, 0.0);
        for (std::size_t e = 0; e < errors.size(); ++e)
        {
            next[e] += errors[e] * p;
            next[e + 1] += errors[e] * (1 - p);
        }
        errors = next;
    }
    double f = 0;
    for (int e = 0; e <= nMax && e < static_cast<int>(errors.size()); ++e)
        f += errors[static_cast<std::size_t>(e)];
    return f;
}

} // namespace

// Reference values of the FSRS-6 model with its default parameters, from the tests of the
// open-spaced-repetition fsrs-rs crate (src/model_v6.rs), computed there in single precision.
TEST(Fsrs, ForgettingCurveGivesTheReferenceValues)
{
    const struct
    {
        double fDays, fStability, fRecall;
    } cases[] = {{0, 1, 1.0}, {1, 2, 0.9403443}, {2, 3, 0.9253786}, {3, 4, 0.9185229}, {4, 4, 0.9}, {5, 2, 0.8261359}};
    for (const auto& c : cases)
        EXPECT_NEAR(TFsrs::Retrievability(TFsrs::DEFAULT_WEIGHTS, c.fDays, c.fStability), c.fRecall, 1e-5)
            << c.fDays << " days, stability " << c.fStability;
}

TEST(Fsrs, TwoAnswersGiveTheReferenceMemory)
{
    // The same grade twice, the second after the given days.
    const struct
    {
        TGrade Grade;
        double fDays, fStability, fDifficulty;
    } cases[] = {{TGrade::Again, 1, 0.10088589, 8.806304},  {TGrade::Hard, 1, 3.2494123, 6.7404594},
                 {TGrade::Good, 1, 7.3153, 2.1112142},      {TGrade::Easy, 1, 18.014914, 1.0},
                 {TGrade::Again, 2, 0.112798266, 8.806304}, {TGrade::Hard, 2, 4.4694576, 6.7404594}};
    for (const auto& c : cases)
    {
        const TFsrs::TMemory first = TFsrs::First(TFsrs::DEFAULT_WEIGHTS, c.Grade);
        const TFsrs::TMemory second = TFsrs::Next(TFsrs::DEFAULT_WEIGHTS, first, c.fDays, c.Grade);
        EXPECT_NEAR(second.fStability, c.fStability, 1e-5 * c.fStability)
            << static_cast<int>(c.Grade) << " " << c.fDays;
        EXPECT_NEAR(second.fDifficulty, c.fDifficulty, 1e-5 * c.fDifficulty) << static_cast<int>(c.Grade);
    }
}

TEST(Fsrs, StabilityAndDifficultyStepsGiveTheReferenceValues)
{
    const TFsrs::TWeights& w = TFsrs::DEFAULT_WEIGHTS;
    const TGrade grades[] = {TGrade::Again, TGrade::Hard, TGrade::Good, TGrade::Easy};
    const double successes[] = {25.602541, 28.226582, 58.656002, 127.226685};
    const double lapses[] = {1.0525396, 1.1894329, 1.3680838, 1.584989};
    const double sameDay[] = {1.596818, 5.0, 5.0, 8.12961};
    const double rawDifficulty[] = {8.354889, 6.6774445, 5.0, 3.3225555};
    const double difficulty[] = {8.341763, 6.6659956, 4.990228, 3.3144615};
    for (int k = 0; k < 4; ++k)
    {
        const double fDifficulty = k + 1, fRecall = 0.9 - 0.1 * k;
        EXPECT_NEAR(TFsrs::StabilityAfterSuccess(w, 5, fDifficulty, fRecall, grades[k]), successes[k], 1e-4) << k;
        EXPECT_NEAR(TFsrs::StabilityAfterLapse(w, 5, fDifficulty, fRecall), lapses[k], 1e-5) << k;
        EXPECT_NEAR(TFsrs::Next(w, {5, 5}, 0.2, grades[k]).fStability, sameDay[k], 1e-5) << k;
        EXPECT_NEAR(TFsrs::NextDifficultyRaw(w, 5, grades[k]), rawDifficulty[k], 1e-5) << k;
        EXPECT_NEAR(TFsrs::NextDifficulty(w, 5, grades[k]), difficulty[k], 1e-5) << k;
    }
}

TEST(PassProbability, IsExactInClosedCases)
{
    const TVecInt one = {30};
    EXPECT_DOUBLE_EQ(PassProbability({std::vector<double>(30, 1.0)}, one, 3), 1.0);
    EXPECT_NEAR(PassProbability({std::vector<double>(30, 0.9)}, one, 3), 0.6474392, 1e-7);
    // A bank of 20: every statement is drawn, a binomial of 20.
    EXPECT_NEAR(PassProbability({std::vector<double>(20, 0.9)}, {20}, 3), 0.8670467, 1e-7);
    // Certain errors: four of them fail, three pass, wherever they lie among the topics.
    EXPECT_DOUBLE_EQ(PassProbability({{0, 0, 1, 1}, {0, 1}, {0, 1}}, {4, 2, 2}, 3), 0.0);
    EXPECT_DOUBLE_EQ(PassProbability({{0, 0, 1, 1}, {1, 1}, {0, 1}}, {4, 2, 2}, 3), 1.0);
    // One seat among two statements, one sure and one hopeless: half the exams hold an error.
    EXPECT_DOUBLE_EQ(PassProbability({{1, 0}}, {1}, 0), 0.5);
}

// The exact figure over every draw agrees with Brivola's own draw of today's exam, repeated:
// the average over the drawn exams of their exact chance of passing.
TEST(PassProbability, AgreesWithTheDrawOfTodaysExam)
{
    TTempDir dir;
    TFixtureDb db;
    db.Topics = {u"Primo", u"Secondo", u"Terzo"};
    const int sizes[] = {20, 12, 8};
    int nId = 1;
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < sizes[t]; ++i, ++nId)
            db.Questions.push_back(MakeQuestion(nId, t + 1));
    for (int i = 0; i < 4; ++i, ++nId)
        db.Questions.push_back(MakeQuestion(nId, 9)); // no such topic
    TDataBanker banker;
    ASSERT_TRUE(banker.Load(db.Write(dir / "banca.db")));
    const TReadyBank bank = TReadyBank::FromRecords(banker.GetRecords(), {"Primo", "Secondo", "Terzo"});
    ASSERT_EQ(bank.GroupCount(), 4);

    std::vector<double> chances;
    std::vector<std::vector<double>> byGroup(4);
    for (std::size_t i = 0; i < bank.Statements.size(); ++i)
    {
        chances.push_back(0.6 + 0.4 * static_cast<double>((i * 37) % 41) / 40);
        byGroup[static_cast<std::size_t>(bank.Statements[i].nGroup)].push_back(chances.back());
    }
    const double fExact = PassProbability(byGroup, bank.Seats(), TQuizRules::TODAYSEXAMMAXERRORS);

    TRandom::Seed(4242);
    constexpr int DRAWS = 20000;
    double fSum = 0;
    for (int d = 0; d < DRAWS; ++d)
    {
        TVecInt positions;
        TQuizRules::SelectTodaysExam(banker, positions);
        ASSERT_EQ(positions.size(), 30u);
        std::vector<double> drawn;
        for (const int p : positions)
            drawn.push_back(chances[static_cast<std::size_t>(p)]);
        fSum += PoissonBinomialAtMost(drawn, TQuizRules::TODAYSEXAMMAXERRORS);
    }
    EXPECT_NEAR(fExact, fSum / DRAWS, 0.003);
    EXPECT_GT(fExact, 0.05);
    EXPECT_LT(fExact, 0.95);
}

TEST(RecallModel, FollowsEachStatementsAnswers)
{
    const TReadyBank bank = MakeBank({4});
    const std::vector<TStudyLine> lines = {
        Answer(0, T0, true),          // right: stability 2.3065
        Answer(1, T0, true, true),    // a right guess is a lapse: 0.212
        Answer(2, T0, false),         // wrong: 0.212
        Answer(2, T0 + DAY_MS, false) // after the moment asked
    };
    std::vector<TStudyLine> withStranger = lines;
    withStranger.push_back(Answer(99, T0, true));
    const TRecallModel model(bank, withStranger, T0 + DAY_MS / 2);
    EXPECT_EQ(model.Answers(), 3); // the stranger, and the answer after the moment asked, left out
    EXPECT_DOUBLE_EQ(model.Slowness(), 1.0);
    // FSRS's recall 0.9468475, joined to the chance it was known before: a first right answer
    // where first answers are worth 0.3 beyond a guess is a known one 0.3 / (0.3 + 0.7 / 2)
    // of the time, trusted half until the fit says otherwise.
    const double fBefore = 0.5 * 0.3 / (0.3 + 0.7 * 0.5);
    EXPECT_NEAR(*model.Recall(0, T0 + DAY_MS), 1 - (1 - fBefore) * (1 - 0.9468475), 1e-6);
    EXPECT_NEAR(model.Chance(0, T0 + DAY_MS), 0.5 + 0.5 * (1 - (1 - fBefore) * (1 - 0.9468475)), 1e-6);
    EXPECT_NEAR(model.Chance(1, T0 + 3 * DAY_MS), 0.8297516, 1e-6);
    EXPECT_NEAR(model.Chance(2, T0 + 3 * DAY_MS), 0.8297516, 1e-6);
    EXPECT_FALSE(model.Recall(3, T0));
    EXPECT_TRUE(model.Seen(2));
    EXPECT_FALSE(model.Seen(3));
    // Right after an answer nothing is forgotten yet.
    EXPECT_DOUBLE_EQ(*model.Recall(2, T0), 1.0);
}

TEST(RecallModel, AStatementNeverSeenTakesItsTopicsFirstAnswers)
{
    // Topic 1: ten first answers, eight right; topic 2: none.
    const TReadyBank bank = MakeBank({12, 3});
    std::vector<TStudyLine> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(Answer(i, T0 + i * 1000, i < 8));
    lines.push_back(Answer(0, T0 + 20000, false)); // a second answer says nothing of the topic
    const TRecallModel model(bank, lines);
    // Knowledge beyond a guess: 6 of 10 (right +1, wrong -1); every topic: (6 + 10 * 0.3) / 20;
    // topic 1: (6 + 10 * 0.45) / 20 = 0.525; topic 2 has only the overall figure.
    // (The answers seconds apart weigh all but the same: a half-life of days.)
    EXPECT_NEAR(model.Chance(11, T0), 0.5 + 0.5 * 0.525, 1e-5);
    EXPECT_NEAR(model.Chance(13, T0), 0.5 + 0.5 * 0.45, 1e-5);
    // With no history, the start value.
    const TRecallModel empty(bank, std::vector<TStudyLine>());
    EXPECT_NEAR(empty.Chance(13, T0), 0.5 + 0.5 * TRecallModel::STARTKNOWLEDGE, 1e-12);
    // A statement that is not true/false has no guess to fall back on.
    TReadyBank written = bank;
    written.Statements[13].bTrueFalse = false;
    EXPECT_NEAR(TRecallModel(written, lines).Chance(13, T0), 0.45, 1e-5);
}

TEST(RecallModel, FitsHowFastThisCandidateForgets)
{
    // 150 statements answered right, and again three weeks later: right every time for one
    // candidate, wrong every time for another.
    const TReadyBank bank = MakeBank({150});
    auto history = [](bool bRemembers, int nStatements)
    {
        std::vector<TStudyLine> lines;
        for (int i = 0; i < nStatements; ++i)
            lines.push_back(Answer(i, T0 + i * 1000, true));
        for (int i = 0; i < nStatements; ++i)
            lines.push_back(Answer(i, T0 + 21 * DAY_MS + i * 1000, bRemembers));
        return lines;
    };
    const TRecallModel remembers(bank, history(true, 150)), forgets(bank, history(false, 150));
    EXPECT_GT(remembers.Slowness(), 2.0);
    EXPECT_LT(remembers.Decay(), TFsrs::DEFAULT_WEIGHTS[20]);
    EXPECT_LT(forgets.Slowness(), 0.5);
    EXPECT_GT(forgets.Decay(), TFsrs::DEFAULT_WEIGHTS[20]);
    // Too few answers to statements seen before: FSRS's own figures.
    const TRecallModel few(bank, history(false, TRecallModel::FITMINREVIEWS - 1));
    EXPECT_DOUBLE_EQ(few.Slowness(), 1.0);
    EXPECT_DOUBLE_EQ(few.Decay(), TFsrs::DEFAULT_WEIGHTS[20]);
    // The order of the list does not matter.
    std::vector<TStudyLine> shuffled = history(true, 150);
    std::reverse(shuffled.begin(), shuffled.end());
    EXPECT_DOUBLE_EQ(TRecallModel(bank, shuffled).Slowness(), TRecallModel(bank, history(true, 150)).Slowness());
}

TEST(ProgressReport, GivesTheChanceOnlyFromFiftyAnswersOn)
{
    const TReadyBank bank = MakeBank({40, 20});
    std::vector<TStudyLine> lines;
    for (int i = 0; i < TProgressReport::MINANSWERS - 1; ++i)
        lines.push_back(Answer(i, T0 + i * 1000, true));
    const int64_t nAt = T0 + DAY_MS;
    TProgressReport report = MakeProgressReport(bank, lines, {}, nAt);
    EXPECT_FALSE(report.Pass);
    EXPECT_EQ(PassSentence(report), "Rispondi ad almeno 50 domande per una stima.");
    lines.push_back(Answer(49, T0 + 49000, true));
    report = MakeProgressReport(bank, lines, {}, nAt);
    ASSERT_TRUE(report.Pass);
    EXPECT_LE(report.Pass->fLow, report.Pass->fPass);
    EXPECT_GE(report.Pass->fHigh, report.Pass->fPass);
    EXPECT_LT(report.Pass->fLow, report.Pass->fHigh);
    EXPECT_EQ(report.nAnswers, 50);
    EXPECT_EQ(report.nSeen, 50);
    EXPECT_EQ(report.nDaysStudied, 1);
    ASSERT_EQ(report.Topics.size(), 2u);
    EXPECT_EQ(report.Topics[0].nSeen, 40);
    EXPECT_EQ(report.Topics[1].nSeen, 10);
    EXPECT_EQ(report.Topics[0].nSeats + report.Topics[1].nSeats, 30);
    EXPECT_EQ(report.Topics[0].nSeats, 20);
    // A day after one right answer the chance is 0.973: mastered, not weak, not yet due.
    EXPECT_EQ(report.Topics[0].nMastered, 40);
    EXPECT_EQ(report.Topics[0].nWeak, 0);
    EXPECT_EQ(report.nDue, 0);
    EXPECT_NEAR(report.fExpectedErrors, report.Topics[0].fExpectedErrors + report.Topics[1].fExpectedErrors, 1e-12);
}

TEST(ProgressReport, ListsTodaysExamsOnThisBankAndTheDaysStudied)
{
    const TReadyBank bank = MakeBank({30});
    auto quiz = [](const std::string& Key, TStudyMode Mode, int64_t nEnd, int nErrors)
    {
        TStudyQuiz q;
        q.Key = Key;
        q.Mode = Mode;
        q.nStartMs = nEnd - 60000;
        q.nEndMs = nEnd;
        q.nErrors = nErrors;
        return q;
    };
    const std::vector<TStudyQuiz> quizzes = {
        quiz("e1", TStudyMode::Esame, T0 + 100000, 5), quiz("p1", TStudyMode::Argomento, T0 + DAY_MS, 0),
        quiz("e2", TStudyMode::Esame, T0 + 2 * DAY_MS + 100000, 2),
        quiz("other", TStudyMode::Esame, T0 + 2 * DAY_MS, 0), quiz("later", TStudyMode::Esame, T0 + 9 * DAY_MS, 0)};
    const std::vector<TStudyLine> lines = {
        Answer(0, T0 + 50000, false, false, "e1"), Answer(1, T0 + DAY_MS, true, false, "p1"),
        Answer(2, T0 + 2 * DAY_MS + 50000, true, false, "e2"), Answer(500, T0 + 2 * DAY_MS, true, false, "other"),
        Answer(3, T0 + 9 * DAY_MS, true, false, "later")};
    const TProgressReport report = MakeProgressReport(bank, lines, quizzes, T0 + 3 * DAY_MS);
    ASSERT_EQ(report.Exams.size(), 2u);
    EXPECT_EQ(report.Exams[0].nErrors, 5);
    EXPECT_FALSE(report.Exams[0].bPassed);
    EXPECT_EQ(report.Exams[1].nErrors, 2);
    EXPECT_TRUE(report.Exams[1].bPassed);
    EXPECT_EQ(report.nDaysStudied, 3);
    EXPECT_EQ(report.nAnswers, 3);
}

TEST(ReviewSelection, TakesDueStatementsLikeliestErrorsFirstThenUnseen)
{
    // The exam shares its seats by size, by largest remainder: topic 1's 31 statements get 28 of
    // them, topic 2's two statements both, so an error there weighs a little more.
    const TReadyBank bank = MakeBank({31, 2});
    ASSERT_EQ(bank.Seats(), (TVecInt{28, 2}));
    const int64_t nAt = T0 + 30 * DAY_MS;
    const std::vector<TStudyLine> lines = {
        Answer(0, T0, true),           // due a month on, recall about 0.67
        Answer(1, T0, false),          // due, recall about 0.47
        Answer(31, T0, false),         // as low, in the weightier topic 2
        Answer(11, nAt - 60000, true), // answered a minute ago: not due
        Answer(2, T0, true),           // answered again a moment ago: not due
        Answer(2, nAt - 1000, true),
    };
    const TRecallModel model(bank, lines);
    const TVecInt review = ReviewSelection(bank, model, nAt, 8);
    ASSERT_EQ(review.size(), 8u);
    EXPECT_EQ(TVecInt(review.begin(), review.begin() + 3), (TVecInt{31, 1, 0}));
    // Then the unseen: topic 2's other statement, whose first answers went worse, then topic 1's.
    EXPECT_EQ(TVecInt(review.begin() + 3, review.end()), (TVecInt{32, 3, 4, 5, 6}));
    // Every statement but the two answered a moment ago.
    EXPECT_EQ(ReviewSelection(bank, model, nAt, 100).size(), 31u);
}

// The counts on small histories: seen, weak, mastered and due are each a part of seen, and
// say what their names say.
TEST(ProgressReport, CountsSayWhatTheirNamesSay)
{
    const int64_t nAt = T0 + 30 * DAY_MS + 12 * 3600000; // 12:00 UTC
    const int64_t MINUTE = 60000;
    const struct
    {
        const char* szCase;
        std::vector<TStudyLine> Lines;
        int nSeen, nWeak, nMastered, nDue, nOverdue;
    } cases[] = {
        {"never answered: nothing mastered", {}, 0, 0, 0, 0, 0},
        {"wrong a minute ago: weak, to review today", {Answer(0, nAt - MINUTE, false)}, 1, 1, 0, 1, 0},
        {"a right guess is no knowledge", {Answer(0, nAt - MINUTE, true, true)}, 1, 1, 0, 1, 0},
        {"wrong, then right two days later: no longer weak, and held a week on",
         {Answer(0, nAt - 2 * DAY_MS, false), Answer(0, nAt - MINUTE, true)},
         1,
         0,
         1,
         0,
         0},
        {"right, then wrong: weak again",
         {Answer(0, nAt - 2 * DAY_MS, true), Answer(0, nAt - MINUTE, false)},
         1,
         1,
         0,
         1,
         0},
        {"wrong three days ago and not since: overdue", {Answer(0, nAt - 3 * DAY_MS, false)}, 1, 1, 0, 0, 1},
        {"right five times, weeks apart: mastered",
         {Answer(0, nAt - 29 * DAY_MS, true), Answer(0, nAt - 25 * DAY_MS, true), Answer(0, nAt - 18 * DAY_MS, true),
          Answer(0, nAt - 9 * DAY_MS, true), Answer(0, nAt - MINUTE, true)},
         1,
         0,
         1,
         0,
         0},
        {"right long ago: its review is overdue, not today's", {Answer(0, nAt - 29 * DAY_MS, true)}, 1, 0, 0, 0, 1},
    };
    const TReadyBank bank = MakeBank({40});
    for (const auto& c : cases)
    {
        const TProgressReport report = MakeProgressReport(bank, c.Lines, {}, nAt);
        EXPECT_EQ(report.nSeen, c.nSeen) << c.szCase;
        EXPECT_EQ(report.nWeak, c.nWeak) << c.szCase;
        EXPECT_EQ(report.nMastered, c.nMastered) << c.szCase;
        EXPECT_EQ(report.nDue, c.nDue) << c.szCase;
        EXPECT_EQ(report.nOverdue, c.nOverdue) << c.szCase;
        EXPECT_EQ(report.Topics[0].nMastered, report.nMastered) << c.szCase;
    }

    // A day's work: after a ten-day gap everything seen is overdue, and today's review is what
    // falls due today; a statement falling due this evening is today's, one falling due
    // tomorrow is not.
    const int64_t HOUR = 3600000;
    std::vector<TStudyLine> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back(Answer(i, nAt - 12 * DAY_MS + i * MINUTE, true));
    // How long a first right answer about then holds, on this history.
    std::vector<TStudyLine> probe = lines;
    probe.push_back(Answer(31, nAt - 3 * DAY_MS, true));
    const int64_t nInterval = *TRecallModel(bank, probe).DueMs(31) - (nAt - 3 * DAY_MS);
    ASSERT_GT(nInterval, DAY_MS);
    lines.push_back(Answer(30, nAt - nInterval + 20 * HOUR, true)); // due at about 08:00 tomorrow
    lines.push_back(Answer(31, nAt - nInterval + 4 * HOUR, true));  // due at about 16:00 today
    const TProgressReport report = MakeProgressReport(bank, lines, {}, nAt);
    EXPECT_EQ(report.nSeen, 32);
    EXPECT_EQ(report.nOverdue, 30);
    EXPECT_EQ(report.nDue, 1);
    // On a clock ten hours ahead, 12:00 UTC is 22:00: 16:00 UTC falls due tomorrow there.
    EXPECT_EQ(MakeProgressReport(bank, lines, {}, nAt, 10 * HOUR).nDue, 0);
    for (const TTopicProgress& topic : report.Topics)
    {
        EXPECT_LE(topic.nMastered + topic.nWeak, topic.nSeen);
        EXPECT_LE(topic.nDue + topic.nOverdue, topic.nSeen);
    }
}

// Before each past exam of today's kind: what the history up to then foretold, the exams'
// outcomes, and the correction their answers teach.
TEST(Backtest, ForetellsEachPastExamFromWhatCameBefore)
{
    const TReadyBank bank = MakeBank({600, 300});
    // First some practice, nine right in ten; then one exam a day for ten days on statements
    // never seen, every one right but the last exam's four.
    std::vector<TStudyLine> lines;
    std::vector<TStudyQuiz> quizzes;
    for (int i = 0; i < 60; ++i)
        lines.push_back(Answer(i * 5, T0 + i * 20000, i % 10 != 0, false, "pratica"));
    TStudyQuiz practice;
    practice.Key = "pratica";
    practice.Mode = TStudyMode::Argomento;
    practice.nStartMs = T0;
    practice.nEndMs = T0 + 60 * 20000;
    quizzes.push_back(practice);
    int nNext = 300;
    for (int e = 0; e < 10; ++e)
    {
        TStudyQuiz exam;
        exam.Key = "esame" + std::to_string(e);
        exam.Mode = TStudyMode::Esame;
        exam.nStartMs = T0 + (e + 1) * DAY_MS;
        exam.nEndMs = exam.nStartMs + 30 * 20000;
        exam.nErrors = e == 9 ? 4 : 0;
        quizzes.push_back(exam);
        for (int k = 0; k < 30; ++k, ++nNext)
            lines.push_back(Answer(nNext, exam.nStartMs + k * 20000, !(e == 9 && k < 4), false, exam.Key));
    }
    const int64_t nAt = T0 + 12 * DAY_MS;
    const TProgressReport report = MakeProgressReport(bank, lines, quizzes, nAt);
    const TBacktest& backtest = report.Backtest;
    ASSERT_EQ(backtest.Forecasts.size(), static_cast<std::size_t>(TRecallModel::BACKTESTEXAMS));
    EXPECT_EQ(backtest.nExamAnswers, 300);
    // Each forecast is what the history before that exam gives, corrected by the exams before it.
    for (std::size_t k = 0; k < backtest.Forecasts.size(); ++k)
    {
        const TBacktest::TForecast& forecast = backtest.Forecasts[k];
        EXPECT_EQ(forecast.nStartMs, T0 + static_cast<int64_t>(k + 3) * DAY_MS);
        EXPECT_EQ(forecast.bPassed, k + 1 < backtest.Forecasts.size());
        EXPECT_GT(forecast.fPass, 0.0);
        EXPECT_LT(forecast.fPass, 1.0);
    }
    // The exams went better than the practice foretold: the correction on statements never seen
    // is upwards, and the forecasts rise as the exams teach it.
    EXPECT_GT(backtest.fShiftUnseen, 0.2);
    EXPECT_GT(backtest.Forecasts.back().fPass, backtest.Forecasts.front().fPass);
    // The first forecast kept is what a report made the moment that exam began would have said
    // (the forgetting speed aside, which is fitted once on the whole history: here it stays at
    // its default, too few answers to statements seen before).
    std::vector<TStudyLine> before;
    for (const TStudyLine& line : lines)
        if (line.Answer.nWhenMs < backtest.Forecasts.front().nStartMs)
            before.push_back(line);
    const TProgressReport then = MakeProgressReport(bank, before, quizzes, backtest.Forecasts.front().nStartMs - 1);
    ASSERT_TRUE(then.Pass);
    EXPECT_NEAR(backtest.Forecasts.front().fPass, then.Pass->fPass, 1e-3);

    const std::string sentence = BacktestSentence(report);
    EXPECT_EQ(sentence.rfind("Le ultime 8 previsioni: ", 0), 0u) << sentence;
    EXPECT_NE(sentence.find(" % in media; esami superati: 7 su 8."), std::string::npos) << sentence;
    EXPECT_EQ(BacktestSentence(MakeProgressReport(bank, lines, {}, nAt)), "");
}

// Statements of one figure share what is known of it: a first answer on the figure moves the
// chance of its other statements more than that of the rest of the topic.
TEST(RecallModel, KnowledgeCarriesAcrossAFiguresStatements)
{
    TReadyBank bank = MakeBank({40});
    for (int i = 0; i < 5; ++i)
        bank.Statements[static_cast<std::size_t>(i)].nFigure = 0;
    std::vector<TStudyLine> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(Answer(i, T0 + i * 1000, false));
    for (int i = 10; i < 30; ++i)
        lines.push_back(Answer(i, T0 + i * 1000, true));
    const TRecallModel model(bank, lines);
    EXPECT_LT(model.Chance(4, T0 + DAY_MS), model.Chance(35, T0 + DAY_MS) - 0.1);
}

// Impossible times neither overflow nor end the program: they count as the earliest or the
// latest moment kept.
TEST(RecallModel, ImpossibleTimesAreKeptInRange)
{
    const TReadyBank bank = MakeBank({40});
    const std::vector<TStudyLine> lines = {Answer(0, INT64_MIN, true), Answer(0, INT64_MAX, false), Answer(1, -1, true),
                                           Answer(1, T0, true)};
    const TProgressReport report = MakeProgressReport(bank, lines, {}, INT64_MAX);
    EXPECT_EQ(report.nSeen, 2);
    EXPECT_EQ(report.nAnswers, 4);
    EXPECT_EQ(MakeProgressReport(bank, lines, {}, INT64_MIN).nAnswers, 2);
}
