// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFsrs.h"

#include <algorithm>
#include <cmath>

namespace TFsrs
{
namespace
{

// Computes how one statement's stability and difficulty move with each answer, as pure functions
// of the weights and the previous memory. First starts the pair; Next then applies the same-day
// rule or, from one whole day on, works out the recall the answer met and passes it to the success
// or the lapse formula. Nothing is stored here, so the caller keeps the returned memory and feeds
// answers oldest first.
constexpr double S_MIN = 0.001;
constexpr double S_MAX = 36500;
constexpr double D_MIN = 1;
constexpr double D_MAX = 10;

double Rating(TGrade Grade)
{
    return static_cast<double>(static_cast<int>(Grade));
}

// Not kept within 1 to 10: the mean reversion aims at the raw value of an easy start.
double InitialDifficultyRaw(const TWeights& W, TGrade Grade)
{
    return W[4] - std::exp(W[5] * (Rating(Grade) - 1)) + 1;
}

} // namespace

double Retrievability(const TWeights& W, double fDays, double fStability)
{
    return RetrievabilityWithDecay(W[20], fDays, fStability);
}

double RetrievabilityWithDecay(double fDecay, double fDays, double fStability)
{
    // With the decay 0.1542 the factor is about 0.98, so at fDays = fStability the curve gives
    // 1.98^-0.1542 = 0.9.
    const double fFactor = std::pow(0.9, -1.0 / fDecay) - 1;
    return std::pow(1 + fFactor * std::max(0.0, fDays) / std::max(S_MIN, fStability), -fDecay);
}

TMemory First(const TWeights& W, TGrade Grade)
{
    // Grades start at 1, so Again reads W[0] and Easy W[3]. By default Good gives difficulty
    // 6.4133 - e^1.6668 + 1, about 2.12.
    return {W[static_cast<int>(Grade) - 1], std::clamp(InitialDifficultyRaw(W, Grade), D_MIN, D_MAX)};
}

double NextDifficultyRaw(const TWeights& W, double fDifficulty, TGrade Grade)
{
    const double fDelta = -W[6] * (Rating(Grade) - 3);
    // The step shrinks as difficulty nears 10: by default Again adds 6.04 at 1 but half that,
    // 3.02, at 5.5. Good adds nothing.
    return fDifficulty + (10 - fDifficulty) / 9 * fDelta;
}

double NextDifficulty(const TWeights& W, double fDifficulty, TGrade Grade)
{
    const double fRaw = NextDifficultyRaw(W, fDifficulty, Grade);
    return std::clamp(W[7] * InitialDifficultyRaw(W, TGrade::Easy) + (1 - W[7]) * fRaw, D_MIN, D_MAX);
}

double StabilityAfterSuccess(const TWeights& W, double fStability, double fDifficulty, double fRecall, TGrade Grade)
{
    const double fHard = Grade == TGrade::Hard ? W[15] : 1.0;
    const double fEasy = Grade == TGrade::Easy ? W[16] : 1.0;
    const double fGrowth = std::exp(W[8]) * (11 - fDifficulty) * std::pow(fStability, -W[9]) *
                           (std::exp((1 - fRecall) * W[10]) - 1) * fHard * fEasy;
    return std::clamp(fStability * (fGrowth + 1), S_MIN, S_MAX);
}

double StabilityAfterLapse(const TWeights& W, double fStability, double fDifficulty, double fRecall)
{
    const double fNew =
        W[11] * std::pow(fDifficulty, -W[12]) * (std::pow(fStability + 1, W[13]) - 1) * std::exp((1 - fRecall) * W[14]);
    // A lapse never leaves a statement steadier than a lapse on the same day would.
    const double fCap = fStability / std::exp(W[17] * W[18]);
    return std::clamp(std::min(fNew, fCap), S_MIN, S_MAX);
}

TMemory Next(const TWeights& W, const TMemory& Memory, double fDays, TGrade Grade)
{
    // 0.4 days counts as the same day, 0.5 as a whole one; a clock set back gives 0.
    const double fWhole = std::round(std::max(0.0, fDays));
    TMemory out;
    out.fDifficulty = NextDifficulty(W, Memory.fDifficulty, Grade);
    if (fWhole == 0)
    {
        // Only a lapse may lower the stability on the same day, as in the fitted model.
        const double fGrowth = std::exp(W[17] * (Rating(Grade) - 3 + W[18])) * std::pow(Memory.fStability, -W[19]);
        out.fStability =
            std::clamp(Memory.fStability * (Grade >= TGrade::Hard ? std::max(fGrowth, 1.0) : fGrowth), S_MIN, S_MAX);
        return out;
    }
    const double fRecall = Retrievability(W, fWhole, Memory.fStability);
    // Both formulas take the difficulty from before this answer, not the one just put in out.
    out.fStability = Grade == TGrade::Again
                         ? StabilityAfterLapse(W, Memory.fStability, Memory.fDifficulty, fRecall)
                         : StabilityAfterSuccess(W, Memory.fStability, Memory.fDifficulty, fRecall, Grade);
    return out;
}

} // namespace TFsrs
