// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "study/TReadiness.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Simulated candidates made unlike the plan's model, whose true chance on every statement is
// known at every moment. A bank of true/false statements in chapters, each chapter in signs of a
// few statements sharing a figure. A candidate knew part of it before studying; feedback on a
// statement teaches it, its sign and (a little) its chapter's rules, which carry to the sign's and
// the chapter's other statements; memories fade along one of several curves (none of them
// FSRS's), and each spaced answer lays a steadier one; the candidate learns faster as the weeks
// go by; a true/false statement not known is a coin toss, and some candidates mark those.

namespace PlanWorld
{

struct TWorldBank
{
    TReadyBank Bank;
    std::vector<int> SignOf;      // per statement
    std::vector<int> ChapterSize; // per chapter
    int nSigns = 0;
};

/// nChapters chapters of sizes drawn from nSeed, about nStatements in all.
TWorldBank MakeBank(int nChapters, int nStatements, uint64_t nSeed);

class TCandidate
{
public:
    TCandidate(const TWorldBank& World, uint64_t nSeed);

    /// The true chance of a right answer to statement i at nAtMs.
    double TrueChance(std::size_t i, int64_t nAtMs) const;
    /// The true chance of passing today's exam at nAtMs.
    double TruePass(int64_t nAtMs) const;
    /// Answers statement i at nWhenMs, learns from the feedback and records the line.
    void Answer(std::size_t i, int64_t nWhenMs, const std::string& Quiz);
    /// Studies as this candidate does on its own from nFromMs for nDays days.
    void StudyAlone(int64_t nFromMs, int nDays);
    /// nCount statements by the errors first (the last answered wrongly, newest first), then at random.
    std::vector<std::size_t> ErrorsFirst(int nCount);
    /// nCount statements at random.
    std::vector<std::size_t> AtRandom(int nCount);

    double Uniform() { return static_cast<double>(m_Engine() >> 11) * 0x1.0p-53; }

    std::vector<TStudyLine> Lines;

private:
    double Known(std::size_t i, int64_t nAtMs) const;
    double Retention(double fDays, double fStrength) const;
    double Skill(double fLevel, int64_t nSinceMs, int64_t nAtMs) const;

    const TWorldBank& m_World;
    std::mt19937_64 m_Engine;
    int m_nCurve = 0;
    double m_fCurveShape = 1;
    double m_fLearn = 1;
    bool m_bMarksGuesses = false;
    int m_nSeconds = 10;
    int m_nStyle = 0;
    int m_nQuiz = 0;
    int m_nDaysStudied = 0;
    int64_t m_nLastDay = INT64_MIN;
    std::vector<double> m_Prior;
    std::vector<double> m_Strength; // days; 0 until first met
    std::vector<int64_t> m_LastMs;
    std::vector<bool> m_Wrong;
    std::vector<int64_t> m_WrongMs;
    std::vector<double> m_Sign; // sign skill and when it was last raised
    std::vector<int64_t> m_SignMs;
    std::vector<double> m_Chapter;
    std::vector<int64_t> m_ChapterMs;
    std::size_t m_nNext = 0; // where chapter-by-chapter study has got to
};

} // namespace PlanWorld
