// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

/// The FSRS-6 memory model: a statement's stability (the days after which its recall falls to
/// 0.9) and difficulty (1 to 10), moved by each answer, and the recall they give at any moment.
namespace TFsrs
{

/// How an answer went, as FSRS grades a review; Brivola records right or wrong only, so it
/// uses Again (wrong, blank or guessed) and Good (right).
enum class TGrade
{
    Again = 1,
    Hard = 2,
    Good = 3,
    Easy = 4
};

using TWeights = std::array<double, 21>;

/// The published default parameters of FSRS-6, w0 to w20.
inline constexpr TWeights DEFAULT_WEIGHTS = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                             0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                             1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

struct TMemory
{
    double fStability = 0; // days
    double fDifficulty = 0;
};

/// The chance of recall fDays after the last answer, with stability fStability: the power
/// curve (1 + f t / S)^-w20, f chosen so that recall is 0.9 at t = S.
double Retrievability(const TWeights& W, double fDays, double fStability);
/// The same curve with the decay fDecay in place of w20.
double RetrievabilityWithDecay(double fDecay, double fDays, double fStability);

/// The memory after the first answer to a statement.
TMemory First(const TWeights& W, TGrade Grade);

/// The memory after an answer fDays after the previous one. As the model was fitted, the days
/// count whole (rounded); an answer on the same day takes the short-term rule.
TMemory Next(const TWeights& W, const TMemory& Memory, double fDays, TGrade Grade);

/// The difficulty after Grade, before it is drawn back towards that of an easy first answer.
double NextDifficultyRaw(const TWeights& W, double fDifficulty, TGrade Grade);
/// The difficulty after Grade, drawn back and kept within 1 to 10.
double NextDifficulty(const TWeights& W, double fDifficulty, TGrade Grade);
/// Stability after a recalled answer, and after a lapse, with the recall R the answer met.
double StabilityAfterSuccess(const TWeights& W, double fStability, double fDifficulty, double fRecall, TGrade Grade);
double StabilityAfterLapse(const TWeights& W, double fStability, double fDifficulty, double fRecall);

} // namespace TFsrs
