// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The second simulated world of the chance of passing's calibration, shared by its test
// (CalibrationSecondWorldTest, which only reports on it) and the plan's check (tuned on PlanWorld,
// reported on this one). A bank shaped like a large official list, 7,000 true/false statements in
// 25 topics, 4,000 of them about 400 figures; candidates who knew part before studying, carry
// learning across a figure and a topic, forget along one of four curves (none FSRS's), learn from
// the correction (more after a gap), improve over the weeks, toss a coin on what they do not know,
// and study irregularly.
#include "StudyTestSupport.h"
#include "bank/TQuizRules.h"
#include "study/TReadiness.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace ChanceWorld
{

constexpr int64_t DAY_MS = 86400000;

constexpr int TOPICS = 25;
constexpr int STATEMENTS = 7000;
constexpr int FIGURES = 400;
constexpr int FIGURESTATEMENTS = 4000;

class TDice
{
public:
    explicit TDice(uint64_t nSeed) : m_Engine(nSeed) {}
    double Uniform() { return static_cast<double>(m_Engine() >> 11) * 0x1.0p-53; }
    double Uniform(double a, double b) { return a + (b - a) * Uniform(); }
    int Below(int n) { return std::min(n - 1, static_cast<int>(Uniform() * n)); }
    bool Chance(double p) { return Uniform() < p; }
    double Normal()
    {
        const double u = std::max(Uniform(), 1e-300);
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * Uniform());
    }

private:
    std::mt19937_64 m_Engine;
};

inline double Logistic(double x)
{
    return 1 / (1 + std::exp(-x));
}

// The world's fixed side: the bank, and each topic's, figure's and statement's ease.
struct TWorld
{
    TReadyBank Bank;
    std::vector<std::vector<std::size_t>> OfTopic;
    std::vector<double> TopicEase, FigureEase, StatementEase;

    TWorld()
    {
        TDice dice(77);
        std::vector<int> sizes(TOPICS);
        int nLeft = STATEMENTS;
        for (int t = 0; t < TOPICS; ++t)
        {
            sizes[static_cast<std::size_t>(t)] =
                t + 1 < TOPICS ? static_cast<int>(STATEMENTS / TOPICS * dice.Uniform(0.4, 1.6)) : nLeft;
            nLeft -= sizes[static_cast<std::size_t>(t)];
        }
        OfTopic.resize(TOPICS);
        for (int t = 0; t < TOPICS; ++t)
        {
            Bank.Topics.push_back("Capitolo " + std::to_string(t + 1));
            TopicEase.push_back(0.8 * dice.Normal());
        }
        int n = 0;
        for (int t = 0; t < TOPICS; ++t)
            for (int i = 0; i < sizes[static_cast<std::size_t>(t)]; ++i, ++n)
            {
                OfTopic[static_cast<std::size_t>(t)].push_back(Bank.Statements.size());
                Bank.Statements.push_back({TestFingerprint(n), t, true});
                StatementEase.push_back(0.9 * dice.Normal());
            }
        // The figures: runs of statements within a topic, about ten each.
        int nFigure = 0;
        for (std::size_t i = 0; i < Bank.Statements.size() && nFigure < FIGURES;)
        {
            const std::size_t nRun = 7 + static_cast<std::size_t>(dice.Below(7));
            if (dice.Chance(static_cast<double>(FIGURESTATEMENTS) / STATEMENTS))
            {
                for (std::size_t k = i; k < i + nRun && k < Bank.Statements.size() &&
                                        Bank.Statements[k].nGroup == Bank.Statements[i].nGroup;
                     ++k)
                    Bank.Statements[k].nFigure = nFigure;
                ++nFigure;
            }
            i += nRun;
        }
        FigureEase.resize(static_cast<std::size_t>(nFigure));
        for (double& f : FigureEase)
            f = 0.9 * dice.Normal();
    }
};

enum class TStyle
{
    InOrder,
    Mixed,
    MockExams
};

struct TCandidate
{
    const TWorld& World;
    TDice Dice;
    double fAbility, fGrowth, fCarryFigure, fCarryTopic, fLearn, fMarkGuesses;
    int nCurve;
    TStyle Style;
    double fSkill = 0; // grows with each day of study
    std::vector<double> FigureGain, TopicGain;
    std::vector<double> Strength; // days; 0 until first corrected
    std::vector<int64_t> LastMs;
    std::vector<bool> Wrong;
    std::vector<TStudyLine> Lines;
    std::vector<TStudyQuiz> Quizzes;
    std::size_t nNextInOrder = 0;

    TCandidate(const TWorld& W, uint64_t nSeed) : World(W), Dice(nSeed)
    {
        fAbility = Dice.Uniform(-2.5, 1.5);
        fGrowth = Dice.Uniform(0.0, 0.06);
        fCarryFigure = Dice.Uniform(0.1, 0.5);
        fCarryTopic = Dice.Uniform(0.002, 0.01);
        fLearn = Dice.Uniform(0.5, 2.0);
        fMarkGuesses = Dice.Chance(0.5) ? Dice.Uniform(0.3, 0.9) : 0.0;
        nCurve = Dice.Below(4);
        Style = static_cast<TStyle>(Dice.Below(3));
        FigureGain.assign(World.FigureEase.size(), 0);
        TopicGain.assign(TOPICS, 0);
        Strength.assign(World.Bank.Statements.size(), 0);
        LastMs.assign(World.Bank.Statements.size(), 0);
        Wrong.assign(World.Bank.Statements.size(), false);
    }

    // Knowing it without any memory of this statement: before study, and what its figure and
    // topic taught since.
    double Base(std::size_t i) const
    {
        const TReadyStatement& statement = World.Bank.Statements[i];
        double x = fAbility + fSkill + World.TopicEase[static_cast<std::size_t>(statement.nGroup)] +
                   World.StatementEase[i] + TopicGain[static_cast<std::size_t>(statement.nGroup)];
        if (statement.nFigure >= 0)
            x += World.FigureEase[static_cast<std::size_t>(statement.nFigure)] +
                 FigureGain[static_cast<std::size_t>(statement.nFigure)];
        return Logistic(x);
    }
    double Memory(std::size_t i, int64_t nAtMs) const
    {
        if (Strength[i] == 0)
            return 0;
        const double t = static_cast<double>(std::max<int64_t>(0, nAtMs - LastMs[i])) / DAY_MS / Strength[i];
        switch (nCurve)
        {
        case 0: return std::exp(-t);
        case 1: return 1 / (1 + t);
        case 2: return std::exp(-std::pow(t, 0.6));
        default: return std::pow(1 + t / 3, -0.7);
        }
    }
    double Knows(std::size_t i, int64_t nAtMs) const { return 1 - (1 - Base(i)) * (1 - Memory(i, nAtMs)); }
    double TrueChance(std::size_t i, int64_t nAtMs) const { return 0.5 + 0.5 * Knows(i, nAtMs); }

    bool Answer(std::size_t i, int64_t nWhenMs, const std::string& Quiz)
    {
        const bool bKnows = Dice.Chance(Knows(i, nWhenMs));
        const bool bRight = bKnows || Dice.Chance(0.5);
        TStudyLine line;
        line.Answer.nWhenMs = nWhenMs;
        line.Answer.Fingerprint = World.Bank.Statements[i].Fingerprint;
        line.Answer.bRight = bRight;
        line.Answer.bGuessed = !bKnows && Dice.Chance(fMarkGuesses);
        line.QuizKey = Quiz;
        Lines.push_back(line);
        // The correction teaches this statement, the more after a gap; and a little of its
        // figure and its topic's rules.
        const double fFaded = 1 - Memory(i, nWhenMs);
        Strength[i] = Strength[i] == 0 ? 0.3 * fLearn : Strength[i] * (1.3 + 2.5 * fLearn * fFaded);
        LastMs[i] = nWhenMs;
        Wrong[i] = !bRight;
        const TReadyStatement& statement = World.Bank.Statements[i];
        if (statement.nFigure >= 0)
            FigureGain[static_cast<std::size_t>(statement.nFigure)] += fCarryFigure * (bRight ? 0.3 : 1.0);
        TopicGain[static_cast<std::size_t>(statement.nGroup)] += fCarryTopic;
        return bRight;
    }

    std::vector<std::size_t> MockExam()
    {
        std::vector<std::size_t> items;
        const TVecInt seats = World.Bank.Seats();
        for (std::size_t t = 0; t < seats.size(); ++t)
        {
            std::vector<std::size_t> pool = World.OfTopic[t];
            for (int k = 0; k < seats[t]; ++k)
            {
                const std::size_t p = static_cast<std::size_t>(Dice.Below(static_cast<int>(pool.size())));
                items.push_back(pool[p]);
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(p));
            }
        }
        return items;
    }

    int64_t Session(int64_t nStartMs)
    {
        TStudyQuiz quiz;
        quiz.Key = "q" + std::to_string(Quizzes.size() + 1);
        quiz.nStartMs = nStartMs;
        std::vector<std::size_t> items;
        const double fKind = Dice.Uniform();
        const bool bExam = Style == TStyle::MockExams ? fKind < 0.75 : fKind < 0.1;
        if (bExam)
            items = MockExam();
        else if (fKind < (Style == TStyle::Mixed ? 0.35 : 0.2))
            for (std::size_t i = 0; i < Wrong.size() && items.size() < 30; ++i)
                if (Wrong[i])
                    items.push_back(i);
        if (items.empty())
        {
            if (Style == TStyle::InOrder)
                for (int k = 0; k < 30; ++k)
                    items.push_back(nNextInOrder++ % World.Bank.Statements.size());
            else
                while (items.size() < 30)
                    items.push_back(static_cast<std::size_t>(Dice.Below(STATEMENTS)));
        }
        quiz.Mode = bExam ? TStudyMode::Esame : TStudyMode::Argomento;
        int64_t nWhen = nStartMs;
        for (const std::size_t i : items)
        {
            nWhen += static_cast<int64_t>(Dice.Uniform(8, 40) * 1000);
            quiz.nErrors += Answer(i, nWhen, quiz.Key) ? 0 : 1;
        }
        quiz.nSize = static_cast<int32_t>(items.size());
        quiz.nEndMs = nWhen;
        if (bExam)
            quiz.bPassed = TQuizRules::IsTodaysExamPassed(quiz.nErrors);
        Quizzes.push_back(quiz);
        return nWhen;
    }
};

} // namespace ChanceWorld
