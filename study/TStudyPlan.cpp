// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStudyPlan.h"

#include "bank/TQuizRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <unordered_map>

namespace
{

constexpr int64_t DAY_MS = 86400000;
constexpr double EPS = 1e-4;
// The forecast follows this many studies drawn at random and takes their mean chance of passing.
constexpr int RUNS = 4;
// The carry-over rates the fit tries: a chapter's knowledge of its unseen statements on the
// log-odds scale moves by this much from none of it seen to all of it.
constexpr double CARRIES[] = {0, 1, 2, 4, 6};
// How much the candidate's knowledge of what they have not met grows with each day of study, on
// the log-odds: they get better at the whole subject as the weeks go by.
constexpr double GROWTHS[] = {0, 0.02};
// The same for a figure: from none of its statements seen to all of them.
constexpr double FIGURECARRIES[] = {0, 1.5, 3};
constexpr double FITDECAYS[] = {0.05, 0.1, 0.1542, 0.25, 0.4, 0.6};
constexpr std::size_t FITMAXSAMPLES = 2500;
// The chapters' starting knowledge is drawn towards the candidate's whole record with the
// weight of this many first answers (a Gaussian prior on the log-odds).
constexpr double CHAPTERPRIOR = 2.5;
// The backtest's correction is drawn towards none with the weight of a prior of this spread.
constexpr double SHIFTPRIORSPREAD = 0.5;
// The fewest answers before the backtest's start, and after it, that it is run on.
constexpr std::size_t BACKTESTBEFORE = 200;
constexpr std::size_t BACKTESTAFTER = 100;
// What the forecast cannot know grows with the days ahead: a log-odds spread of this much a
// square root of a day.
constexpr double SPREADPERDAY = 0.08;
// The least uncertainty of the scale on the model's moves: the candidate's past study, which the
// backtest saw, is not the plan's.
constexpr double MOVESPREADFLOOR = 0.25;

double Logistic(double x)
{
    return 1 / (1 + std::exp(-x));
}

double Logit(double p)
{
    const double f = std::clamp(p, EPS, 1 - EPS);
    return std::log(f / (1 - f));
}

double GuessOf(bool bTrueFalse)
{
    return bTrueFalse ? 0.5 : 0.0;
}

// Knowledge beyond a guess, as a share.
double KnownOf(double fChance, double fGuess)
{
    return std::clamp((fChance - fGuess) / (1 - fGuess), 0.0, 1.0);
}

double ChanceOf(double fKnown, double fGuess)
{
    return fGuess + (1 - fGuess) * fKnown;
}

double Shifted(double fChance, double fGuess, double fShift)
{
    return ChanceOf(Logistic(Logit(KnownOf(fChance, fGuess)) + fShift), fGuess);
}

struct TFingerprintHash
{
    std::size_t operator()(const TRecordKey::TFingerprint& F) const
    {
        std::size_t h = 0;
        for (std::size_t i = 0; i < sizeof h; ++i)
            h = h << 8 | F[i];
        return h;
    }
};

} // namespace

TRecallEstimate::TRecallEstimate(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines,
                                 const std::vector<TStudyQuiz>& Quizzes, int64_t nUntilMs)
    : TRecallEstimate(Bank, std::make_shared<const TStudyDigest>(TStudyDigest::FromLines(Lines, Quizzes)), nUntilMs)
{
}

TRecallEstimate::TRecallEstimate(const TReadyBank& Bank, std::shared_ptr<const TStudyDigest> Digest, int64_t nUntilMs)
    : m_Bank(Bank), m_pDigest(std::move(Digest)), m_Model(Bank, *m_pDigest, nUntilMs)
{
}

std::vector<double> TRecallEstimate::Chances(int64_t nAtMs) const
{
    return m_Model.Chances(nAtMs);
}

TPassChance TRecallEstimate::PassChance(int64_t nAtMs) const
{
    return m_Model.PassChance(nAtMs);
}

std::unique_ptr<TPlanEstimate> TRecallEstimate::Before(int64_t nUntilMs) const
{
    return std::make_unique<TRecallEstimate>(m_Bank, m_pDigest, nUntilMs);
}

// How this candidate learns and forgets, fitted on their history: a statement met for the first
// time is known with the chance its chapter's first answers show, which grows as more of the
// chapter is studied (what carries over); once answered, FSRS-6 follows its memory, with this
// candidate's forgetting speed and curve, over a floor of what the chapter gives anyway.
class TStudyPlan::TModel
{
public:
    struct TItem
    {
        TFsrs::TMemory Memory;
        int64_t nLastMs = 0;
        bool bSeen = false;
    };
    struct TState
    {
        std::vector<TItem> Items;
        std::vector<int> GroupSeen;
        std::vector<int> FigureSeen;
        int nDays = 0; // the days studied so far
        int64_t nLastDay = INT64_MIN;
    };

    TModel(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nUntilMs);

    std::vector<int> ItemOf;     // per bank position
    std::vector<int> PositionOf; // per item, its first position
    std::vector<int> GroupOf;    // per item
    std::vector<double> Guess;   // per item
    std::vector<int> GroupSize;  // distinct items per group
    std::vector<int> FigureOf;   // per item, -1 for one of no figure
    std::vector<int> FigureSize; // distinct items per figure
    std::vector<double> Share;   // per group: its seats over its statements
    std::vector<double> Start;   // per group: the log-odds of knowing an unseen statement with none seen
    double fCarry = 0;
    double fGrowth = 0;
    double fFigureCarry = 0;
    double fSlowness = 1;
    double fDecay = TFsrs::DEFAULT_WEIGHTS[20];
    TState Now;               // after every answer until nUntilMs
    std::size_t nAnswers = 0; // how many that was

    double Floor(int nGroup, int nSeen, int nFigure, int nFigureSeen, int nDays) const
    {
        const std::size_t g = static_cast<std::size_t>(nGroup);
        const double fFigure =
            nFigure < 0 ? 0.0 : static_cast<double>(nFigureSeen) / FigureSize[static_cast<std::size_t>(nFigure)];
        return Logistic(Start[g] + fCarry * nSeen / std::max(1, GroupSize[g]) + fFigureCarry * fFigure +
                        fGrowth * nDays);
    }
    double FloorOf(const TState& State, std::size_t s) const
    {
        const int f = FigureOf[s];
        return Floor(GroupOf[s], State.GroupSeen[static_cast<std::size_t>(GroupOf[s])], f,
                     f < 0 ? 0 : State.FigureSeen[static_cast<std::size_t>(f)], State.nDays);
    }
    double Recall(const TItem& Item, int64_t nAtMs) const
    {
        if (!Item.bSeen)
            return 0;
        const double fDays = static_cast<double>(std::max<int64_t>(0, nAtMs - Item.nLastMs)) / DAY_MS;
        return TFsrs::RetrievabilityWithDecay(fDecay, fDays, fSlowness * Item.Memory.fStability);
    }
    // Knowledge beyond a guess of item s at nAtMs.
    double Known(const TState& State, std::size_t s, int64_t nAtMs) const
    {
        return KnownAs(State, s, State.Items[s], nAtMs);
    }
    // The same, were its memory Item.
    double KnownAs(const TState& State, std::size_t s, const TItem& Item, int64_t nAtMs) const
    {
        const double fFloor = FloorOf(State, s);
        return 1 - (1 - fFloor) * (1 - Recall(Item, nAtMs));
    }
    static TItem Answered(const TItem& Item, int64_t nAtMs, bool bGood)
    {
        const TFsrs::TGrade grade = bGood ? TFsrs::TGrade::Good : TFsrs::TGrade::Again;
        TItem out;
        out.bSeen = true;
        out.nLastMs = nAtMs;
        out.Memory = Item.bSeen ? TFsrs::Next(TFsrs::DEFAULT_WEIGHTS, Item.Memory,
                                              static_cast<double>(nAtMs - Item.nLastMs) / DAY_MS, grade)
                                : TFsrs::First(TFsrs::DEFAULT_WEIGHTS, grade);
        return out;
    }
    void Apply(TState& State, std::size_t s, int64_t nAtMs, bool bGood) const
    {
        if (!State.Items[s].bSeen)
        {
            ++State.GroupSeen[static_cast<std::size_t>(GroupOf[s])];
            if (FigureOf[s] >= 0)
                ++State.FigureSeen[static_cast<std::size_t>(FigureOf[s])];
        }
        const int64_t nDay = nAtMs / DAY_MS - (nAtMs < 0 ? 1 : 0);
        if (nDay != State.nLastDay)
        {
            State.nLastDay = nDay;
            ++State.nDays;
        }
        State.Items[s] = Answered(State.Items[s], nAtMs, bGood);
    }

private:
    void FitStart(const std::vector<std::array<double, 6>>& Firsts, int nGroups);
};

TStudyPlan::TModel::TModel(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nUntilMs)
{
    std::unordered_map<TRecordKey::TFingerprint, int, TFingerprintHash> itemOf;
    const int nGroups = Bank.GroupCount();
    GroupSize.assign(static_cast<std::size_t>(nGroups), 0);
    for (std::size_t i = 0; i < Bank.Statements.size(); ++i)
    {
        const TReadyStatement& statement = Bank.Statements[i];
        const auto [it, bNew] = itemOf.try_emplace(statement.Fingerprint, static_cast<int>(PositionOf.size()));
        if (bNew)
        {
            PositionOf.push_back(static_cast<int>(i));
            GroupOf.push_back(statement.nGroup);
            Guess.push_back(GuessOf(statement.bTrueFalse));
            ++GroupSize[static_cast<std::size_t>(statement.nGroup)];
            FigureOf.push_back(statement.nFigure);
            if (statement.nFigure >= 0)
            {
                if (FigureSize.size() <= static_cast<std::size_t>(statement.nFigure))
                    FigureSize.resize(static_cast<std::size_t>(statement.nFigure) + 1, 0);
                ++FigureSize[static_cast<std::size_t>(statement.nFigure)];
            }
        }
        ItemOf.push_back(it->second);
    }
    const TVecInt seats = Bank.Seats();
    const TVecInt sizes = Bank.GroupSizes();
    for (std::size_t g = 0; g < seats.size(); ++g)
        Share.push_back(static_cast<double>(seats[g]) / std::max(1, sizes[g]));
    Now.Items.assign(PositionOf.size(), TItem());
    Now.GroupSeen.assign(static_cast<std::size_t>(nGroups), 0);
    Now.FigureSeen.assign(FigureSize.size(), 0);

    std::vector<std::pair<int64_t, int>> order; // (when, item) of this bank's answers
    std::vector<std::size_t> lineOf;
    for (std::size_t j = 0; j < Lines.size(); ++j)
    {
        const TStudyAnswer& answer = Lines[j].Answer;
        if (answer.nWhenMs > nUntilMs)
            continue;
        const auto it = itemOf.find(answer.Fingerprint);
        if (it == itemOf.end())
            continue;
        order.emplace_back(answer.nWhenMs, static_cast<int>(j));
    }
    if (!std::is_sorted(order.begin(), order.end()))
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    nAnswers = order.size();

    // First answers: (group, share of it seen before, right, guess); later ones for the forgetting.
    std::vector<std::array<double, 6>> firsts;
    struct TSample
    {
        double fDays, fStability, fGuess;
        int nGroup, nSeen, nFigure, nFigureSeen, nDays;
        bool bRight;
    };
    std::vector<TSample> samples;
    for (const auto& [nWhen, j] : order)
    {
        const TStudyAnswer& answer = Lines[static_cast<std::size_t>(j)].Answer;
        const std::size_t s = static_cast<std::size_t>(itemOf.at(answer.Fingerprint));
        const std::size_t g = static_cast<std::size_t>(GroupOf[s]);
        TItem& item = Now.Items[s];
        if (!item.bSeen)
            firsts.push_back({static_cast<double>(g), static_cast<double>(Now.GroupSeen[g]) / std::max(1, GroupSize[g]),
                              answer.bRight ? 1.0 : 0.0, Guess[s], static_cast<double>(Now.nDays),
                              FigureOf[s] < 0
                                  ? 0.0
                                  : static_cast<double>(Now.FigureSeen[static_cast<std::size_t>(FigureOf[s])]) /
                                        FigureSize[static_cast<std::size_t>(FigureOf[s])]});
        else
            samples.push_back({static_cast<double>(nWhen - item.nLastMs) / DAY_MS, item.Memory.fStability, Guess[s],
                               GroupOf[s], Now.GroupSeen[g], FigureOf[s],
                               FigureOf[s] < 0 ? 0 : Now.FigureSeen[static_cast<std::size_t>(FigureOf[s])], Now.nDays,
                               answer.bRight});
        Apply(Now, s, nWhen, answer.bRight && !answer.bGuessed);
    }
    FitStart(firsts, nGroups);

    // The forgetting: one factor on every stability and the curve's decay, as the estimate of
    // today fits them, here over the floor the chapter gives.
    if (samples.size() >= static_cast<std::size_t>(TRecallModel::FITMINREVIEWS))
    {
        const std::size_t nStride = (samples.size() + FITMAXSAMPLES - 1) / FITMAXSAMPLES;
        // The floor does not depend on the forgetting: worked out once per sample.
        std::vector<double> floors;
        for (std::size_t k = 0; k < samples.size(); k += nStride)
        {
            const TSample& sample = samples[k];
            floors.push_back(Floor(sample.nGroup, sample.nSeen, sample.nFigure, sample.nFigureSeen, sample.nDays));
        }
        auto loss = [&](double fTryDecay, int nStep)
        {
            const double fTrySlowness = std::exp2(nStep / 4.0);
            double fLoss = 0;
            for (std::size_t k = 0, n = 0; k < samples.size(); k += nStride, ++n)
            {
                const TSample& sample = samples[k];
                const double fRecall =
                    TFsrs::RetrievabilityWithDecay(fTryDecay, sample.fDays, fTrySlowness * sample.fStability);
                const double fRight =
                    std::clamp(ChanceOf(1 - (1 - floors[n]) * (1 - fRecall), sample.fGuess), EPS, 1 - EPS);
                fLoss -= std::log(sample.bRight ? fRight : 1 - fRight);
            }
            return fLoss;
        };
        // Factors an octave apart first, then the quarter octaves around the best of them.
        double fBest = INFINITY;
        for (const double fTryDecay : FITDECAYS)
        {
            int nBest = 0;
            double fBestHere = INFINITY;
            for (int step = -20; step <= 12; step += 4)
                if (const double f = loss(fTryDecay, step); f < fBestHere - 1e-9)
                {
                    fBestHere = f;
                    nBest = step;
                }
            for (const int step : {nBest - 3, nBest - 2, nBest - 1, nBest, nBest + 1, nBest + 2, nBest + 3})
            {
                if (step < -20 || step > 12)
                    continue;
                const double f = step == nBest ? fBestHere : loss(fTryDecay, step);
                if (f < fBest - 1e-9)
                {
                    fBest = f;
                    fSlowness = std::exp2(step / 4.0);
                    fDecay = fTryDecay;
                }
            }
        }
    }
}

void TStudyPlan::TModel::FitStart(const std::vector<std::array<double, 6>>& Firsts, int nGroups)
{
    std::vector<std::vector<std::array<double, 5>>> byGroup(static_cast<std::size_t>(nGroups));
    for (const auto& first : Firsts)
        byGroup[static_cast<std::size_t>(first[0])].push_back({first[1], first[2], first[3], first[4], first[5]});
    // For each carry-over rate: the whole record's start by Newton's method, then each chapter's,
    // drawn towards it; the rate whose starts foretell the first answers best is kept.
    auto fit = [&](double fRate, double fTrend, double fFigureRate, std::vector<double>& Starts) -> double
    {
        // The log-likelihood's slope and curvature at a over the first answers of Group.
        auto step = [&](double a, const std::vector<std::array<double, 5>>& Group, double& fGradient,
                        double& fCurvature, double* pLoss)
        {
            for (const auto& first : Group)
            {
                const double k = Logistic(a + fRate * first[0] + fTrend * first[3] + fFigureRate * first[4]);
                const double fGuess = first[2];
                const double p = std::clamp(ChanceOf(k, fGuess), EPS, 1 - EPS);
                const double dp = (1 - fGuess) * k * (1 - k);
                fGradient += first[1] > 0.5 ? dp / p : -dp / (1 - p);
                fCurvature += dp * dp / (p * (1 - p));
                if (pLoss)
                    *pLoss -= std::log(first[1] > 0.5 ? p : 1 - p);
            }
        };
        auto newton = [&](double fPrior, double fPriorWeight, int nGroup) -> double
        {
            double a = fPrior;
            for (int iteration = 0; iteration < 6; ++iteration)
            {
                double fGradient = -fPriorWeight * (a - fPrior), fCurvature = fPriorWeight;
                if (nGroup >= 0)
                    step(a, byGroup[static_cast<std::size_t>(nGroup)], fGradient, fCurvature, nullptr);
                else
                    for (const auto& group : byGroup)
                        step(a, group, fGradient, fCurvature, nullptr);
                a += std::clamp(fGradient / fCurvature, -2.0, 2.0);
            }
            return a;
        };
        const double fAll = newton(Logit(TRecallModel::STARTKNOWLEDGE), 1.0, -1);
        Starts.assign(static_cast<std::size_t>(nGroups), fAll);
        double fLoss = 0;
        for (int g = 0; g < nGroups; ++g)
        {
            const double a = newton(fAll, CHAPTERPRIOR, g);
            Starts[static_cast<std::size_t>(g)] = a;
            double fGradient = 0, fCurvature = 0;
            step(a, byGroup[static_cast<std::size_t>(g)], fGradient, fCurvature, &fLoss);
        }
        return fLoss;
    };
    double fBest = INFINITY;
    const bool bFigures = !FigureSize.empty();
    for (const double fTrend : GROWTHS)
        for (const double fFigureRate : FIGURECARRIES)
        {
            if (fFigureRate > 0 && !bFigures)
                break;
            for (const double fRate : CARRIES)
            {
                std::vector<double> starts;
                const double fLoss = fit(fRate, fTrend, fFigureRate, starts);
                if (fLoss < fBest - 1e-9)
                {
                    fBest = fLoss;
                    fCarry = fRate;
                    fGrowth = fTrend;
                    fFigureCarry = fFigureRate;
                    Start = std::move(starts);
                }
                if (Firsts.empty())
                    return;
            }
        }
}

namespace
{

// The forecast of one statement: the estimate's chance now, moved on the log-odds as the model's
// knowledge moves from now to then.
double Moved(double fAnchor, double fGuess, double fKnownNow, double fKnownThen, double fScale)
{
    return Shifted(fAnchor, fGuess, fScale * (Logit(fKnownThen) - Logit(fKnownNow)));
}

} // namespace

TStudyPlan::TStudyPlan(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, const TPlanEstimate& Estimate,
                       int64_t nNowMs)
    : m_Bank(Bank), m_Estimate(Estimate), m_nNowMs(nNowMs), m_pModel(std::make_unique<TModel>(Bank, Lines, nNowMs)),
      m_Anchor(Estimate.Chances(nNowMs))
{
    // The estimate's range as one shift of every chance, found by bisection.
    const TPassChance today = Estimate.PassChance(nNowMs);
    if (today.fLow < today.fPass - 1e-9)
    {
        const TVecInt seats = Bank.Seats();
        double fFrom = 0, fTo = 6;
        for (int k = 0; k < 16; ++k)
        {
            const double fMid = (fFrom + fTo) / 2;
            std::vector<std::vector<double>> chances(seats.size());
            for (std::size_t i = 0; i < m_Anchor.size(); ++i)
                chances[static_cast<std::size_t>(Bank.Statements[i].nGroup)].push_back(
                    Shifted(m_Anchor[i], GuessOf(Bank.Statements[i].bTrueFalse), -fMid));
            (PassProbability(chances, seats, TQuizRules::TODAYSEXAMMAXERRORS) > today.fLow ? fFrom : fTo) = fMid;
        }
        m_fRangeShift = (fFrom + fTo) / 2;
    }

    // The backtest: the estimate and the model as they stood two weeks ago, the answers since
    // followed with those figures, and each foretold.
    const int64_t nCutMs = nNowMs - BACKTESTDAYS * DAY_MS;
    const std::unique_ptr<TPlanEstimate> before = Estimate.Before(nCutMs);
    const TModel then(Bank, Lines, nCutMs);
    const std::vector<double> anchor = before->Chances(nCutMs);
    std::vector<double> knownThen(then.PositionOf.size());
    for (std::size_t s = 0; s < knownThen.size(); ++s)
        knownThen[s] = then.Known(then.Now, s, nCutMs);
    struct TForetold
    {
        double fKnown, fMove, fGuess;
        bool bRight;
    };
    std::vector<TForetold> foretold;
    std::vector<std::pair<int64_t, std::size_t>> order;
    std::unordered_map<TRecordKey::TFingerprint, int, TFingerprintHash> itemOf;
    for (std::size_t s = 0; s < then.PositionOf.size(); ++s)
        itemOf.emplace(Bank.Statements[static_cast<std::size_t>(then.PositionOf[s])].Fingerprint, static_cast<int>(s));
    for (std::size_t j = 0; j < Lines.size(); ++j)
        if (Lines[j].Answer.nWhenMs > nCutMs && Lines[j].Answer.nWhenMs <= nNowMs &&
            itemOf.count(Lines[j].Answer.Fingerprint))
            order.emplace_back(Lines[j].Answer.nWhenMs, j);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TModel::TState state = then.Now;
    for (const auto& [nWhen, j] : order)
    {
        const TStudyAnswer& answer = Lines[j].Answer;
        const std::size_t s = static_cast<std::size_t>(itemOf.at(answer.Fingerprint));
        const double fGuess = then.Guess[s];
        foretold.push_back({KnownOf(anchor[static_cast<std::size_t>(then.PositionOf[s])], fGuess),
                            Logit(then.Known(state, s, nWhen)) - Logit(knownThen[s]), fGuess, answer.bRight});
        then.Apply(state, s, nWhen, answer.bRight && !answer.bGuessed);
    }
    // How far the model's moves are to be trusted: the scale on them that foretold these answers
    // best, drawn towards 1.
    m_Backtest.nAnswers = static_cast<int>(foretold.size());
    // A shift of every chance is fitted beside the scale, so that what the estimate of two weeks
    // ago got wrong on its own is not taken for the model's moves; only the scale is kept.
    auto loss = [&](double fScale, double fShift)
    {
        double f = (fScale - 1) * (fScale - 1) / (2 * SHIFTPRIORSPREAD * SHIFTPRIORSPREAD);
        for (const TForetold& t : foretold)
        {
            const double p =
                std::clamp(ChanceOf(Logistic(Logit(t.fKnown) + fShift + fScale * t.fMove), t.fGuess), EPS, 1 - EPS);
            f -= std::log(t.bRight ? p : 1 - p);
        }
        return f;
    };
    double fPredicted = 0, fActual = 0;
    for (const TForetold& t : foretold)
    {
        fPredicted += ChanceOf(Logistic(Logit(t.fKnown) + t.fMove), t.fGuess);
        fActual += t.bRight ? 1 : 0;
    }
    if (!foretold.empty())
    {
        m_Backtest.fPredicted = fPredicted / static_cast<double>(foretold.size());
        m_Backtest.fActual = fActual / static_cast<double>(foretold.size());
    }
    // A history that began inside the two weeks has nothing to foretell from: the model's moves
    // stand as they are. The scale stays within half and one and a half: studying does something,
    // and not everything.
    m_Backtest.fScale = 1;
    m_Backtest.fScaleError = SHIFTPRIORSPREAD;
    if (then.nAnswers < BACKTESTBEFORE || foretold.size() < BACKTESTAFTER)
        return;
    double fBest = INFINITY, fBestShift = 0;
    for (int k = 10; k <= 30; ++k)
        for (int j = -8; j <= 8; ++j)
        {
            const double fScale = k / 20.0, fShift = j / 4.0;
            const double f = loss(fScale, fShift);
            if (f < fBest - 1e-9)
            {
                fBest = f;
                m_Backtest.fScale = fScale;
                fBestShift = fShift;
            }
        }
    // Its uncertainty from the loss's curvature.
    const double h = 0.05;
    const double fCurvature = (loss(m_Backtest.fScale + h, fBestShift) - 2 * loss(m_Backtest.fScale, fBestShift) +
                               loss(m_Backtest.fScale - h, fBestShift)) /
                              (h * h);
    m_Backtest.fScaleError = fCurvature > 0 ? 1 / std::sqrt(fCurvature) : SHIFTPRIORSPREAD;
}

TStudyPlan::~TStudyPlan() = default;

TPassChance TStudyPlan::PassToday() const
{
    return m_Estimate.PassChance(m_nNowMs);
}

const TPlanBacktest& TStudyPlan::Backtest() const
{
    return m_Backtest;
}

TLearningFigures TStudyPlan::Learning() const
{
    return {m_pModel->fSlowness, m_pModel->fDecay, m_pModel->fCarry, m_pModel->fFigureCarry, m_pModel->fGrowth};
}

namespace
{

// The projection's view of one moment: the model, where it started from, and the estimate.
struct TProjection
{
    const TStudyPlan::TModel& Model;
    const std::vector<double>& Anchor; // per bank position
    std::vector<double> KnownNow;      // per item, the model's knowledge now
    int64_t nExamMs;
    double fScale; // on the model's moves

    double ExamChance(const TStudyPlan::TModel::TState& State, std::size_t s, std::size_t nPosition) const
    {
        return ExamChanceAs(State, s, nPosition, State.Items[s]);
    }
    // The same with the model's moves taken at fOtherScale.
    double ExamChanceScaled(const TStudyPlan::TModel::TState& State, std::size_t s, std::size_t nPosition,
                            double fOtherScale) const
    {
        return Moved(Anchor[nPosition], Model.Guess[s], KnownNow[s], Model.Known(State, s, nExamMs), fOtherScale);
    }
    double ExamChanceAs(const TStudyPlan::TModel::TState& State, std::size_t s, std::size_t nPosition,
                        const TStudyPlan::TModel::TItem& Item) const
    {
        return Moved(Anchor[nPosition], Model.Guess[s], KnownNow[s], Model.KnownAs(State, s, Item, nExamMs), fScale);
    }
    double ChanceAt(const TStudyPlan::TModel::TState& State, std::size_t s, int64_t nAtMs) const
    {
        return Moved(Anchor[static_cast<std::size_t>(Model.PositionOf[s])], Model.Guess[s], KnownNow[s],
                     Model.Known(State, s, nAtMs), fScale);
    }

    // The items to answer at nAtMs, nCount of them, the most useful first: how much an answer now
    // raises the chance on the exam day, times the share of its chapter the exam takes; a first
    // answer also raises what the chapter carries to its other unseen statements.
    std::vector<std::size_t> Choose(const TStudyPlan::TModel::TState& State, int64_t nAtMs, int nCount) const
    {
        const std::size_t nItems = Model.PositionOf.size();
        if (nCount <= 0 || nItems == 0)
            return {};
        const std::size_t nGroups = State.GroupSeen.size();
        // What one more statement seen in a chapter adds to its unseen ones on the exam day.
        // ... and to its figure's.
        std::vector<double> carry(nGroups, 0.0), figureCarry(State.FigureSeen.size(), 0.0);
        TStudyPlan::TModel::TState more = State, moreFigure = State;
        for (std::size_t g = 0; g < nGroups; ++g)
            ++more.GroupSeen[g];
        for (int& n : moreFigure.FigureSeen)
            ++n;
        for (std::size_t s = 0; s < nItems; ++s)
            if (!State.Items[s].bSeen)
            {
                const std::size_t p = static_cast<std::size_t>(Model.PositionOf[s]);
                const double fNow = ExamChance(State, s, p);
                carry[static_cast<std::size_t>(Model.GroupOf[s])] += ExamChance(more, s, p) - fNow;
                if (Model.FigureOf[s] >= 0)
                    figureCarry[static_cast<std::size_t>(Model.FigureOf[s])] += ExamChance(moreFigure, s, p) - fNow;
            }
        // Unseen items alike in chapter, kind and estimate are worth the same: worked out once.
        std::map<std::tuple<int, int, double, double>, double> unseenGain;
        std::vector<std::pair<double, std::size_t>> gains;
        gains.reserve(nItems);
        for (std::size_t s = 0; s < nItems; ++s)
        {
            const std::size_t g = static_cast<std::size_t>(Model.GroupOf[s]);
            const std::size_t p = static_cast<std::size_t>(Model.PositionOf[s]);
            const TStudyPlan::TModel::TItem& item = State.Items[s];
            auto gainOf = [&]
            {
                const double fRight = ChanceAt(State, s, nAtMs);
                const double fNone = ExamChance(State, s, p);
                const double fIfRight = ExamChanceAs(State, s, p, TStudyPlan::TModel::Answered(item, nAtMs, true));
                const double fIfWrong = ExamChanceAs(State, s, p, TStudyPlan::TModel::Answered(item, nAtMs, false));
                return fRight * fIfRight + (1 - fRight) * fIfWrong - fNone;
            };
            double fGain;
            if (!item.bSeen)
            {
                const auto key = std::make_tuple(static_cast<int>(g), Model.FigureOf[s], Model.Guess[s], Anchor[p]);
                const auto it = unseenGain.find(key);
                fGain = it != unseenGain.end() ? it->second : unseenGain.emplace(key, gainOf()).first->second;
                fGain += carry[g];
                if (Model.FigureOf[s] >= 0)
                    fGain += figureCarry[static_cast<std::size_t>(Model.FigureOf[s])];
            }
            else
                fGain = gainOf();
            gains.emplace_back(Model.Share[g] * fGain, s);
        }
        const std::size_t nTake = std::min(nItems, static_cast<std::size_t>(nCount));
        // The larger gain first. Ties, as among a chapter's unseen statements, go in an order
        // fixed but spread over the chapter: neighbours in a bank share a figure or a rule, and
        // what one of them teaches the others is learnt once.
        auto spread = [](std::size_t s) { return (static_cast<uint64_t>(s) + 1) * 0x9E3779B97F4A7C15ULL; };
        auto better = [&](const auto& a, const auto& b)
        { return a.first > b.first || (a.first == b.first && spread(a.second) < spread(b.second)); };
        std::partial_sort(gains.begin(), gains.begin() + static_cast<std::ptrdiff_t>(nTake), gains.end(), better);
        std::vector<std::size_t> out;
        for (std::size_t k = 0; k < nTake; ++k)
            out.push_back(gains[k].second);
        return out;
    }
};

} // namespace

TVecInt TStudyPlan::Today(int64_t nExamMs, int nCount) const
{
    TProjection projection{*m_pModel, m_Anchor, {}, nExamMs, m_Backtest.fScale};
    projection.KnownNow.resize(m_pModel->PositionOf.size());
    for (std::size_t s = 0; s < projection.KnownNow.size(); ++s)
        projection.KnownNow[s] = m_pModel->Known(m_pModel->Now, s, m_nNowMs);
    TVecInt out;
    for (const std::size_t s : projection.Choose(m_pModel->Now, m_nNowMs, nCount))
        out.push_back(m_pModel->PositionOf[s]);
    return out;
}

TPlanForecast TStudyPlan::Forecast(int64_t nExamMs, int nToday, int nPerDay) const
{
    TPlanForecast out;
    out.nPerDay = std::max(0, nPerDay);
    out.nToday = std::max(0, nToday);
    for (int64_t t = m_nNowMs; t < nExamMs; t += DAY_MS)
        ++out.nDays;
    TProjection projection{*m_pModel, m_Anchor, {}, nExamMs, m_Backtest.fScale};
    projection.KnownNow.resize(m_pModel->PositionOf.size());
    for (std::size_t s = 0; s < projection.KnownNow.size(); ++s)
        projection.KnownNow[s] = m_pModel->Known(m_pModel->Now, s, m_nNowMs);
    const double fDays = static_cast<double>(std::max<int64_t>(0, nExamMs - m_nNowMs)) / DAY_MS;
    // The range: what the estimate of today leaves open, and what the days ahead add, on every
    // chance; and how far the model's moves are to be trusted, on the moves, so that a plan that
    // moves much is the less sure.
    const double fSpread = std::sqrt(m_fRangeShift * m_fRangeShift + SPREADPERDAY * SPREADPERDAY * fDays);
    const double fMoveSpread =
        std::sqrt(m_Backtest.fScaleError * m_Backtest.fScaleError + MOVESPREADFLOOR * MOVESPREADFLOOR);
    const TVecInt seats = m_Bank.Seats();
    for (int run = 0; run < RUNS; ++run)
    {
        std::mt19937_64 engine(0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(run));
        std::uniform_real_distribution<double> uniform(0, 1);
        TModel::TState state = m_pModel->Now;
        for (int d = 0; d < out.nDays; ++d)
        {
            const int64_t nAt = m_nNowMs + d * DAY_MS;
            const int nCount = d == 0 ? out.nToday : out.nPerDay;
            for (const std::size_t s : projection.Choose(state, nAt, nCount))
            {
                const bool bRight = uniform(engine) < projection.ChanceAt(state, s, nAt);
                m_pModel->Apply(state, s, nAt, bRight);
            }
        }
        std::vector<std::vector<double>> mid(seats.size()), low(seats.size()), high(seats.size());
        for (std::size_t i = 0; i < m_Bank.Statements.size(); ++i)
        {
            const std::size_t s = static_cast<std::size_t>(m_pModel->ItemOf[i]);
            const std::size_t g = static_cast<std::size_t>(m_Bank.Statements[i].nGroup);
            const double fChance = projection.ExamChance(state, s, i);
            const double fGuess = m_pModel->Guess[s];
            mid[g].push_back(fChance);
            // A move down (forgetting) is the larger with the larger scale: the lower of the two ends.
            const double fLess =
                projection.ExamChanceScaled(state, s, i, std::max(0.0, m_Backtest.fScale - fMoveSpread));
            const double fMore = projection.ExamChanceScaled(state, s, i, m_Backtest.fScale + fMoveSpread);
            low[g].push_back(Shifted(std::min(fLess, fMore), fGuess, -fSpread));
            high[g].push_back(Shifted(std::max(fLess, fMore), fGuess, fSpread));
        }
        out.fExam += PassProbability(mid, seats, TQuizRules::TODAYSEXAMMAXERRORS) / RUNS;
        out.fLow += PassProbability(low, seats, TQuizRules::TODAYSEXAMMAXERRORS) / RUNS;
        out.fHigh += PassProbability(high, seats, TQuizRules::TODAYSEXAMMAXERRORS) / RUNS;
    }
    out.fLow = std::min(out.fLow, out.fExam);
    out.fHigh = std::max(out.fHigh, out.fExam);
    return out;
}

std::optional<int> TStudyPlan::PerDayFor(double fTarget, int64_t nExamMs, int nDoneToday) const
{
    auto reaches = [&](int nPerDay)
    { return Forecast(nExamMs, std::max(0, nPerDay - nDoneToday), nPerDay).fExam >= fTarget; };
    if (!reaches(MAXPERDAY))
        return std::nullopt;
    if (reaches(0))
        return 0;
    int nFrom = 0, nTo = MAXPERDAY; // fails at nFrom, reaches at nTo
    while (nTo - nFrom > 1)
    {
        const int nMid = (nFrom + nTo) / 2;
        (reaches(nMid) ? nTo : nFrom) = nMid;
    }
    return nTo;
}

int TStudyPlan::AnswersSince(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nDayStartMs,
                             int64_t nNowMs)
{
    std::unordered_map<TRecordKey::TFingerprint, int, TFingerprintHash> statements;
    for (const TReadyStatement& statement : Bank.Statements)
        statements.emplace(statement.Fingerprint, 0);
    int n = 0;
    for (const TStudyLine& line : Lines)
        if (line.Answer.nWhenMs >= nDayStartMs && line.Answer.nWhenMs <= nNowMs &&
            statements.count(line.Answer.Fingerprint))
            ++n;
    return n;
}

double TStudyPlan::RecentPace(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nNowMs, int nDays)
{
    return static_cast<double>(AnswersSince(Bank, Lines, nNowMs - nDays * DAY_MS, nNowMs)) / std::max(1, nDays);
}

std::optional<double> TStudyPlan::SecondsPerAnswer(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines)
{
    std::unordered_map<TRecordKey::TFingerprint, int, TFingerprintHash> statements;
    for (const TReadyStatement& statement : Bank.Statements)
        statements.emplace(statement.Fingerprint, 0);
    std::vector<int32_t> seconds;
    for (const TStudyLine& line : Lines)
        if (line.Answer.nSeconds && *line.Answer.nSeconds > 0 && statements.count(line.Answer.Fingerprint))
            seconds.push_back(*line.Answer.nSeconds);
    if (seconds.empty())
        return std::nullopt;
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2), seconds.end());
    return seconds[seconds.size() / 2];
}
