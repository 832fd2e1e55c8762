// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlanWorld.h"

#include "StudyTestSupport.h"
#include "bank/TQuizRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PlanWorld
{
namespace
{

// Builds a bank of chapters and signs, and simulates a candidate whose real knowledge can be
// computed at any moment. Knowledge of a statement joins what was known beforehand, the memory of
// its own answers, and skill carried over from its sign and chapter; Known combines them, and
// TrueChance and TruePass derive from it. Answer draws a result from that knowledge, records it in
// Lines, then updates the memory, so answers must be given in order of time. Every random draw of
// a candidate comes from one engine, so adding or moving a draw changes all that follows.
constexpr int64_t DAY_MS = 86400000;

double Logistic(double x)
{
    return 1 / (1 + std::exp(-x));
}

// The distribution is made anew on each call, so no spare value is kept between calls and the
// result depends on the engine alone. The standard does not fix its algorithm, so another library
// may give other numbers for the same seed.
double Normal(std::mt19937_64& Engine)
{
    std::normal_distribution<double> normal(0, 1);
    return normal(Engine);
}

// The top 53 bits fill a double's precision and give a fraction from 0 up to but not including 1,
// which is then stretched to the range from a to b.
double Between(std::mt19937_64& Engine, double a, double b)
{
    return a + (b - a) * (static_cast<double>(Engine() >> 11) * 0x1.0p-53);
}

} // namespace

TWorldBank MakeBank(int nChapters, int nStatements, uint64_t nSeed)
{
    std::mt19937_64 engine(nSeed);
    std::vector<double> weights;
    for (int c = 0; c < nChapters; ++c)
        weights.push_back(Between(engine, 0.3, 2.0));
    double fTotal = 0;
    for (const double w : weights)
        fTotal += w;
    TWorldBank world;
    int n = 0;
    for (int c = 0; c < nChapters; ++c)
    {
        world.Bank.Topics.push_back("Capitolo " + std::to_string(c + 1));
        // A chapter gets its share by weight: weight 1 of a total of 25 with 5000 statements gives
        // 200. Rounding and the minimum of 10 mean that the bank's size can differ a little from
        // nStatements.
        const int nSize =
            std::max(10, static_cast<int>(std::lround(weights[static_cast<std::size_t>(c)] / fTotal * nStatements)));
        // The inner loop advances k. A sign takes 2 to 10 statements, but the last one is cut at
        // the chapter's end, so no sign spans two chapters: in a chapter of 10, a sign of 7
        // followed by one of 5 leaves the second only 3.
        for (int k = 0; k < nSize;)
        {
            const int nSign = 2 + static_cast<int>(engine() % 9);
            for (int j = 0; j < nSign && k < nSize; ++j, ++k)
            {
                world.Bank.Statements.push_back({TestFingerprint(n++), c, true, world.nSigns});
                // SignOf runs parallel to Statements, so both must grow together.
                world.SignOf.push_back(world.nSigns);
            }
            ++world.nSigns;
        }
        world.ChapterSize.push_back(nSize);
    }
    return world;
}

TCandidate::TCandidate(const TWorldBank& World, uint64_t nSeed) : m_World(World), m_Engine(nSeed)
{
    const double fAbility = Between(m_Engine, -1.5, 2.0);
    m_nCurve = static_cast<int>(m_Engine() % 4);
    m_fCurveShape = Between(m_Engine, 0.3, 1.5);
    m_fLearn = Between(m_Engine, 0.5, 2.0);
    m_bMarksGuesses = m_Engine() % 2 == 0;
    m_nSeconds = 5 + static_cast<int>(m_Engine() % 20);
    m_nStyle = static_cast<int>(m_Engine() % 3);
    const std::size_t nChapters = World.Bank.Topics.size();
    std::vector<double> chapterDifficulty, signDifficulty;
    for (std::size_t c = 0; c < nChapters; ++c)
        chapterDifficulty.push_back(0.7 * Normal(m_Engine));
    for (int s = 0; s < World.nSigns; ++s)
        signDifficulty.push_back(0.6 * Normal(m_Engine));
    for (std::size_t i = 0; i < World.Bank.Statements.size(); ++i)
    {
        // Difficulties add up on the logistic scale: ability 1 against difficulty 0 gives a prior
        // of about 0.73, and equal values give 0.5.
        const double fDifficulty = chapterDifficulty[static_cast<std::size_t>(World.Bank.Statements[i].nGroup)] +
                                   signDifficulty[static_cast<std::size_t>(World.SignOf[i])] + 0.5 * Normal(m_Engine);
        m_Prior.push_back(Logistic(fAbility - fDifficulty));
    }
    // A strength of 0 marks a statement never answered; Known and Answer both rely on this.
    m_Strength.assign(m_Prior.size(), 0);
    m_LastMs.assign(m_Prior.size(), 0);
    m_Wrong.assign(m_Prior.size(), false);
    m_WrongMs.assign(m_Prior.size(), 0);
    m_Sign.assign(static_cast<std::size_t>(World.nSigns), 0);
    m_SignMs.assign(m_Sign.size(), 0);
    m_Chapter.assign(nChapters, 0);
    m_ChapterMs.assign(nChapters, 0);
}

// The share still remembered, 1 at once and falling with the time measured in strengths, so
// fStrength must be above 0. Two days at strength 2 give t = 1: about 0.37 on curve 0, 0.5 on
// curve 2 and 0.32 on the last, which mixes a fast and a slow decay.
double TCandidate::Retention(double fDays, double fStrength) const
{
    const double t = std::max(0.0, fDays) / fStrength;
    switch (m_nCurve)
    {
    case 0: return std::exp(-t);
    case 1: return std::pow(1 + t / m_fCurveShape, -m_fCurveShape);
    case 2: return 1 / (1 + std::sqrt(t));
    default: return 0.6 * std::exp(-4 * t) + 0.4 * std::exp(-t / 4);
    }
}

// Skill fades by a factor e every 60 days, so 0.8 becomes about 0.29 after 60 days.
double TCandidate::Skill(double fLevel, int64_t nSinceMs, int64_t nAtMs) const
{
    return fLevel * std::exp(-static_cast<double>(std::max<int64_t>(0, nAtMs - nSinceMs)) / DAY_MS / 60);
}

double TCandidate::Known(std::size_t i, int64_t nAtMs) const
{
    const std::size_t s = static_cast<std::size_t>(m_World.SignOf[i]);
    const std::size_t c = static_cast<std::size_t>(m_World.Bank.Statements[i].nGroup);
    // Chapter skill can carry at most 0.5 and sign skill at most 0.7. With skills of 0.4 and 0.5
    // the carry is 1 - 0.8 * 0.65 = 0.48.
    const double fCarry =
        1 - (1 - 0.5 * Skill(m_Chapter[c], m_ChapterMs[c], nAtMs)) * (1 - 0.7 * Skill(m_Sign[s], m_SignMs[s], nAtMs));
    // The test for 0 also keeps Retention from dividing by it.
    const double fMemory =
        m_Strength[i] > 0 ? Retention(static_cast<double>(nAtMs - m_LastMs[i]) / DAY_MS, m_Strength[i]) : 0;
    // A statement is unknown only if every source fails: prior 0.5, carry 0.48 and memory 0.6 give
    // 1 - 0.5 * 0.52 * 0.4 = 0.896.
    return 1 - (1 - m_Prior[i]) * (1 - fCarry) * (1 - fMemory);
}

// Averages over the draws Answer makes: 0.99 right when known, 0.5 when not, so the chance lies
// between 0.5 and 0.99.
double TCandidate::TrueChance(std::size_t i, int64_t nAtMs) const
{
    const double k = Known(i, nAtMs);
    return 0.99 * k + 0.5 * (1 - k);
}

double TCandidate::TruePass(int64_t nAtMs) const
{
    const TVecInt seats = m_World.Bank.Seats();
    std::vector<std::vector<double>> chances(seats.size());
    for (std::size_t i = 0; i < m_Prior.size(); ++i)
        chances[static_cast<std::size_t>(m_World.Bank.Statements[i].nGroup)].push_back(TrueChance(i, nAtMs));
    return PassProbability(chances, seats, TQuizRules::TODAYSEXAMMAXERRORS);
}

void TCandidate::Answer(std::size_t i, int64_t nWhenMs, const std::string& Quiz)
{
    // Taken before anything below changes, so the answer shows what was known before its
    // correction.
    const double k = Known(i, nWhenMs);
    const bool bKnows = Uniform() < k;
    bool bRight = bKnows ? Uniform() < 0.99 : Uniform() < 0.5;
    const bool bGuessed = !bKnows && m_bMarksGuesses && Uniform() < 0.8;
    TStudyLine line;
    line.Answer.nWhenMs = nWhenMs;
    line.Answer.Fingerprint = m_World.Bank.Statements[i].Fingerprint;
    line.Answer.bRight = bRight;
    line.Answer.bGuessed = bGuessed;
    line.Answer.nSeconds = std::max(1, m_nSeconds + static_cast<int>(m_Engine() % 7) - 3);
    line.QuizKey = Quiz;
    Lines.push_back(line);

    const int64_t nDay = nWhenMs / DAY_MS;
    if (nDay != m_nLastDay)
    {
        m_nLastDay = nDay;
        ++m_nDaysStudied;
    }
    // The feedback teaches, more as the weeks of study go by.
    const double fLearn = m_fLearn * std::min(2.0, 1 + 0.03 * m_nDaysStudied);
    if (m_Strength[i] == 0)
        m_Strength[i] = 0.8 * fLearn;
    else
    {
        // Must be read before m_LastMs is overwritten. A right answer strengthens more the more
        // had faded: strength 2 with 0.6 faded and fLearn 1 becomes 2 * 2.5 + 0.2 = 5.2, but with
        // nothing faded only 2.2. A wrong one moves it halfway to fLearn, here to 1.5.
        const double fFaded = 1 - Retention(static_cast<double>(nWhenMs - m_LastMs[i]) / DAY_MS, m_Strength[i]);
        m_Strength[i] = bRight ? m_Strength[i] * (1 + 2.5 * fFaded * fLearn) + 0.2 : 0.5 * m_Strength[i] + 0.5 * fLearn;
    }
    m_LastMs[i] = nWhenMs;
    m_Wrong[i] = !bRight;
    m_WrongMs[i] = nWhenMs;
    const std::size_t s = static_cast<std::size_t>(m_World.SignOf[i]);
    const std::size_t c = static_cast<std::size_t>(m_World.Bank.Statements[i].nGroup);
    // The old skill is first faded to this moment, since its time is then reset. Each gain is a
    // part of what is missing to 1, so skill cannot pass 1: 0.4 rises to 0.55 at full learning.
    const double fSign = Skill(m_Sign[s], m_SignMs[s], nWhenMs);
    m_Sign[s] = fSign + 0.25 * std::min(1.0, fLearn) * (1 - fSign);
    m_SignMs[s] = nWhenMs;
    const int nChapterSize = m_World.ChapterSize[c];
    const double fChapter = Skill(m_Chapter[c], m_ChapterMs[c], nWhenMs);
    m_Chapter[c] = fChapter + 1.5 / nChapterSize * std::min(1.0, fLearn) * (1 - fChapter);
    m_ChapterMs[c] = nWhenMs;
}

std::vector<std::size_t> TCandidate::AtRandom(int nCount)
{
    std::vector<std::size_t> out;
    const std::size_t n = m_Prior.size();
    // Capped at the bank's size, as distinct statements could not fill a larger count.
    while (static_cast<int>(out.size()) < std::min<int>(nCount, static_cast<int>(n)))
    {
        const std::size_t i = static_cast<std::size_t>(m_Engine() % n);
        if (std::find(out.begin(), out.end(), i) == out.end())
            out.push_back(i);
    }
    return out;
}

// Only the latest answer to a statement decides whether it is an error, and the newest errors come
// first. Random statements fill the rest.
std::vector<std::size_t> TCandidate::ErrorsFirst(int nCount)
{
    std::vector<std::size_t> wrong;
    for (std::size_t i = 0; i < m_Wrong.size(); ++i)
        if (m_Wrong[i])
            wrong.push_back(i);
    std::stable_sort(wrong.begin(), wrong.end(),
                     [&](std::size_t a, std::size_t b) { return m_WrongMs[a] > m_WrongMs[b]; });
    if (static_cast<int>(wrong.size()) > nCount)
        wrong.resize(static_cast<std::size_t>(nCount));
    while (static_cast<int>(wrong.size()) < std::min<int>(nCount, static_cast<int>(m_Prior.size())))
    {
        const std::size_t i = static_cast<std::size_t>(m_Engine() % m_Prior.size());
        if (std::find(wrong.begin(), wrong.end(), i) == wrong.end())
            wrong.push_back(i);
    }
    return wrong;
}

// Some days are skipped, and the others hold whole quizzes until nAmount is reached, so 50 answers
// become 60 with quizzes of 20. The place in the bank's order and the quiz number carry over from
// day to day.
void TCandidate::StudyAlone(int64_t nFromMs, int nDays)
{
    const double fDaily = Between(m_Engine, 0.5, 0.95);
    const int nAmount = 20 + static_cast<int>(m_Engine() % 130);
    const TVecInt seats = m_World.Bank.Seats();
    std::vector<std::vector<std::size_t>> byChapter(seats.size());
    for (std::size_t i = 0; i < m_Prior.size(); ++i)
        byChapter[static_cast<std::size_t>(m_World.Bank.Statements[i].nGroup)].push_back(i);
    for (int d = 0; d < nDays; ++d)
    {
        if (Uniform() >= fDaily)
            continue;
        int64_t nAt = nFromMs + d * DAY_MS + static_cast<int64_t>(Between(m_Engine, 8, 20) * 3600000);
        int nGiven = 0;
        while (nGiven < nAmount)
        {
            const std::string key = "s" + std::to_string(++m_nQuiz);
            std::vector<std::size_t> items;
            const double fKind = Uniform();
            // Style 2 takes mocks 70 % of the time and random quizzes otherwise. The other styles
            // take 10 % mocks, 10 % errors and 80 % their own kind: the bank's order for style 0,
            // random for style 1.
            if (m_nStyle == 2 ? fKind < 0.7 : fKind < 0.1)
            {
                // A mock of today's exam.
                for (std::size_t g = 0; g < seats.size(); ++g)
                    for (int k = 0; k < seats[g]; ++k)
                        items.push_back(byChapter[g][static_cast<std::size_t>(m_Engine() % byChapter[g].size())]);
            }
            else if (fKind < 0.2)
                items = ErrorsFirst(20);
            else if (m_nStyle == 0)
            {
                // Chapter by chapter, in the bank's order.
                for (int k = 0; k < 20; ++k)
                    items.push_back(m_nNext++ % m_Prior.size());
            }
            else
                items = AtRandom(20);
            for (const std::size_t i : items)
                Answer(i, nAt += 1000 * m_nSeconds, key);
            nGiven += static_cast<int>(items.size());
            nAt += 120000;
        }
    }
}

} // namespace PlanWorld
