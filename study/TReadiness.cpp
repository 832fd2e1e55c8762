// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TReadiness.h"

#include "TBankStatements.h"
#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "bank/TDbFileReader.h"
#include "bank/TQuizRules.h"
#include "platform/core/PathText.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <numeric>
#include <thread>
#include <tuple>
#include <unordered_set>

namespace
{

constexpr double DAY_MS = 86400000.0;
constexpr int64_t DAYMS = 86400000;
// The fit looks at this many answers at most, spread over the history, so that it costs the
// same for a history of any length.
constexpr std::size_t FITMAXSAMPLES = 2500;
// The decays the fit tries, around FSRS-6's default 0.1542: a smaller one flattens the curve, so
// that what is known is kept longer.
constexpr double FITDECAYS[] = {0.05, 0.1, 0.1542, 0.25, 0.4, 0.6};
// How far a first right answer shows knowledge from before: the fit tries these.
constexpr double FITPRIORS[] = {0.0, 0.5, 1.0};
// The model's own error on the log-odds, however long the history, and how many standard errors
// either side the range reaches (nine in ten of a normal's mass between).
constexpr double RANGEFLOOR = 0.3;
constexpr double RANGEZ = 1.645;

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

double GuessChance(bool bTrueFalse)
{
    return bTrueFalse ? 0.5 : 0.0;
}

double Logistic(double x)
{
    return 1 / (1 + std::exp(-x));
}

} // namespace

std::optional<std::string_view> FigureKey(const TDBRecord& Record)
{
    if (!Record.bHasImage || Record.nImageSize <= 0)
        return std::nullopt;
    const std::size_t nSize =
        std::min<std::size_t>(static_cast<std::size_t>(Record.nImageSize), sizeof Record.ImageData);
    return std::string_view(reinterpret_cast<const char*>(Record.ImageData), nSize);
}

std::optional<std::string_view> FigureKey(const TQuestion& Question)
{
    // A figure kept once and shared has the same bytes for every statement that shows it.
    if (!Question.ShowsPicture() || Question.Picture.empty())
        return std::nullopt;
    return Question.Picture;
}

namespace
{

// Gives each figure shared by two or more statements its number; a figure of one statement
// joins it to nothing. Key is std::string_view where the records outlive it, else std::string.
template <typename Key> class TFigureNumbers
{
public:
    void Add(const TDBRecord& Record, std::size_t nStatement)
    {
        if (const std::optional<std::string_view> key = FigureKey(Record))
            Add(*key, nStatement);
    }
    // The questions outlive the numbering: a figure the file keeps once is one view shared by its
    // statements, found again by where it lies without hashing its bytes once more.
    void Add(const TQuestion& Question, std::size_t nStatement)
    {
        const std::optional<std::string_view> key = FigureKey(Question);
        if (!key)
            return;
        const auto seen = m_Seen.find(*key);
        if (seen != m_Seen.end())
            seen->second->push_back(nStatement);
        else
            m_Seen.emplace(*key, &Add(*key, nStatement));
    }
    void Apply(TReadyBank& Bank) const
    {
        std::vector<const std::vector<std::size_t>*> shared;
        for (const auto& [key, statements] : m_Of)
            if (statements.size() >= 2)
                shared.push_back(&statements);
        // In bank order, so that the numbers do not hang on the hash table's order.
        std::sort(shared.begin(), shared.end(), [](const auto* a, const auto* b) { return a->front() < b->front(); });
        for (std::size_t f = 0; f < shared.size(); ++f)
            for (const std::size_t i : *shared[f])
                Bank.Statements[i].nFigure = static_cast<int>(f);
    }

private:
    // Looked up by view, so that a figure shared by many statements is copied once.
    struct THash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view Bytes) const { return std::hash<std::string_view>{}(Bytes); }
    };
    std::vector<std::size_t>& Add(std::string_view Bytes, std::size_t nStatement)
    {
        auto it = m_Of.find(Bytes);
        if (it == m_Of.end())
            it = m_Of.emplace(Key(Bytes), std::vector<std::size_t>()).first;
        it->second.push_back(nStatement);
        return it->second;
    }
    struct TPlace
    {
        std::size_t operator()(std::string_view Bytes) const
        {
            return std::hash<const void*>{}(Bytes.data()) ^ (Bytes.size() * 0x9E3779B97F4A7C15ULL);
        }
    };
    struct TSamePlace
    {
        bool operator()(std::string_view a, std::string_view b) const
        {
            return a.data() == b.data() && a.size() == b.size();
        }
    };
    std::unordered_map<Key, std::vector<std::size_t>, THash, std::equal_to<>> m_Of;
    std::unordered_map<std::string_view, std::vector<std::size_t>*, TPlace, TSamePlace> m_Seen;
};

} // namespace

namespace
{

TRecordKey::TFingerprint KeyOf(const TDBRecord& Record)
{
    return TRecordKey::Fingerprint(Record);
}

// What the history knows a question by: the identity a bank of the second format keeps, else its
// fingerprint.
TRecordKey::TFingerprint KeyOf(const TQuestion& Question)
{
    return TRecordKey::Identity(Question);
}

// Every record's fingerprint, which hashes its picture too: on several threads for a large bank,
// so that the first look at a bank of thousands of pictures does not keep the candidate waiting.
template <typename TList> std::vector<TRecordKey::TFingerprint> Fingerprints(const TList& Records)
{
    std::vector<TRecordKey::TFingerprint> out(Records.size());
    const unsigned nThreads = Records.size() < 256 ? 1 : std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    std::vector<std::exception_ptr> failures(nThreads);
    auto work = [&](unsigned t)
    {
        try
        {
            for (std::size_t i = t; i < Records.size(); i += nThreads)
                out[i] = KeyOf(Records[i]);
        }
        catch (...)
        {
            failures[t] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < nThreads; ++t)
        workers.emplace_back(work, t);
    work(0);
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return out;
}

} // namespace

TReadyBank TReadyBank::FromRecords(const TVecDBRecords& Records, std::vector<std::string> Topics)
{
    TVecQuestions questions;
    questions.reserve(Records.size());
    for (const TDBRecord& record : Records)
        questions.push_back(QuestionOfRecord(record));
    return FromQuestions(questions, std::move(Topics));
}

TReadyBank TReadyBank::FromQuestions(const TVecQuestions& Questions, std::vector<std::string> Topics)
{
    TReadyBank bank;
    bank.Topics = std::move(Topics);
    const int nTopics = static_cast<int>(bank.Topics.size());
    bank.Statements.reserve(Questions.size());
    const std::vector<TRecordKey::TFingerprint> fingerprints = Fingerprints(Questions);
    TFigureNumbers<std::string_view> figures;
    for (const TQuestion& record : Questions)
    {
        TReadyStatement statement;
        statement.Fingerprint = fingerprints[bank.Statements.size()];
        statement.nGroup = record.nTopicId >= 1 && record.nTopicId <= nTopics ? record.nTopicId - 1 : nTopics;
        statement.bTrueFalse = TQuizRules::IsTrueFalse(record);
        figures.Add(record, bank.Statements.size());
        bank.Statements.push_back(statement);
    }
    figures.Apply(bank);
    return bank;
}

TReadyBank TReadyBank::Read(const std::filesystem::path& Path)
{
    TDbFileReader reader(Path);
    if (TBankFile2::HasMagic(std::string_view(reinterpret_cast<const char*>(&reader.Header()), reader.HeaderBytes())))
    {
        TDataBanker banker;
        banker.Load(Path);
        std::vector<std::string> topics;
        for (const std::u16string& name : banker.TopicNames())
            topics.push_back(TBankStatements::Utf8(name));
        return FromQuestions(banker.GetQuestions(), std::move(topics));
    }
    if (!reader.SignatureAccepted())
        throw Exception(PathText(Path) + ": non è un database di domande di Brivola");
    TReadyBank bank;
    for (int t = 1; t <= reader.LoadedTopics(); ++t)
        bank.Topics.push_back(TBankStatements::TopicName(reader.Header(), reader.LoadedTopics(), t));
    const int nTopics = static_cast<int>(bank.Topics.size());
    TFigureNumbers<std::string> figures; // the records are read a batch at a time: the keys are copies
    constexpr int64_t BATCH = 512;
    TVecDBRecords batch;
    for (int64_t nFirst = 0; nFirst < reader.LoadedRecords(); nFirst += BATCH)
    {
        batch.resize(static_cast<std::size_t>(std::min(BATCH, reader.LoadedRecords() - nFirst)));
        reader.ReadRecords(nFirst, batch.size(), batch.data());
        const std::vector<TRecordKey::TFingerprint> fingerprints = Fingerprints(batch);
        for (std::size_t k = 0; k < batch.size(); ++k)
        {
            const TDBRecord& record = batch[k];
            TReadyStatement statement;
            statement.Fingerprint = fingerprints[k];
            statement.nGroup = record.nTopicId >= 1 && record.nTopicId <= nTopics ? record.nTopicId - 1 : nTopics;
            statement.bTrueFalse = TQuizRules::IsTrueFalse(record);
            figures.Add(record, bank.Statements.size());
            bank.Statements.push_back(statement);
        }
    }
    figures.Apply(bank);
    return bank;
}

int TReadyBank::GroupCount() const
{
    const int nTopics = static_cast<int>(Topics.size());
    for (const TReadyStatement& statement : Statements)
        if (statement.nGroup == nTopics)
            return nTopics + 1;
    return nTopics;
}

TVecInt TReadyBank::GroupSizes() const
{
    TVecInt sizes(static_cast<std::size_t>(GroupCount()), 0);
    for (const TReadyStatement& statement : Statements)
        ++sizes[static_cast<std::size_t>(statement.nGroup)];
    return sizes;
}

TVecInt TReadyBank::Seats() const
{
    // As the draw: the topics by size, and the statements of no known topic as one more group.
    return TQuizRules::ShareSeats(GroupSizes(), TQuizRules::TODAYSEXAMSIZE);
}

namespace
{

// Errors past the limit share one cell.
std::size_t ErrorCells(int nMaxErrors)
{
    return static_cast<std::size_t>(std::max(0, nMaxErrors)) + 2;
}

// The chance of each number of errors (the last cell: more than the limit) among nSeats of
// Chances drawn at random without repeats, followed statement by statement.
std::vector<double> GroupErrorMass(const std::vector<double>& Chances, int nSeatsWanted, std::size_t nCells)
{
    const std::size_t nCap = nCells - 1;
    const std::size_t nSeats =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, nSeatsWanted)), Chances.size());
    // Mass[k][e]: k statements taken so far, e errors among them.
    std::vector<double> mass((nSeats + 1) * nCells, 0.0);
    auto at = [&](std::size_t k, std::size_t e) -> double& { return mass[k * nCells + e]; };
    at(0, 0) = 1;
    for (std::size_t i = 0; i < Chances.size(); ++i)
    {
        const double fLeft = static_cast<double>(Chances.size() - i);
        const double fRight = std::clamp(Chances[i], 0.0, 1.0);
        // Downwards, so that a statement is taken at most once.
        for (std::size_t kk = std::min(i, nSeats) + 1; kk-- > 0;)
        {
            if (kk == nSeats)
                continue; // every seat is taken: the rest are left out
            const double fTake = static_cast<double>(nSeats - kk) / fLeft;
            for (std::size_t e = nCap + 1; e-- > 0;)
            {
                const double m = at(kk, e);
                if (m == 0)
                    continue;
                at(kk, e) = m * (1 - fTake);
                at(kk + 1, e) += m * fTake * fRight;
                at(kk + 1, std::min(e + 1, nCap)) += m * fTake * (1 - fRight);
            }
        }
    }
    return std::vector<double>(mass.begin() + static_cast<std::ptrdiff_t>(nSeats * nCells), mass.end());
}

// The chance that the groups' errors together stay within the limit.
double PassFromMasses(const std::vector<std::vector<double>>& Masses, std::size_t nCells)
{
    const std::size_t nCap = nCells - 1;
    std::vector<double> total(nCells, 0.0), next(nCells);
    total[0] = 1;
    for (const std::vector<double>& mass : Masses)
    {
        std::fill(next.begin(), next.end(), 0.0);
        for (std::size_t a = 0; a < nCells; ++a)
            for (std::size_t b = 0; b < nCells; ++b)
                next[std::min(a + b, nCap)] += total[a] * mass[b];
        total.swap(next);
    }
    double fPass = 0;
    for (std::size_t e = 0; e < nCap; ++e)
        fPass += total[e];
    return std::clamp(fPass, 0.0, 1.0);
}

} // namespace

double PassProbability(const std::vector<std::vector<double>>& Chances, const TVecInt& Seats, int nMaxErrors)
{
    const std::size_t nCells = ErrorCells(nMaxErrors);
    std::vector<std::vector<double>> masses;
    for (std::size_t g = 0; g < Chances.size() && g < Seats.size(); ++g)
        masses.push_back(GroupErrorMass(Chances[g], Seats[g], nCells));
    return PassFromMasses(masses, nCells);
}

void TRecallModel::TEvidence::Age(int64_t nToMs)
{
    if (nAtMs != INT64_MIN && nToMs > nAtMs)
    {
        const double fFactor = std::exp2(-static_cast<double>(nToMs - nAtMs) / (HALFLIFEDAYS * DAY_MS));
        fKnown *= fFactor;
        fWeight *= fFactor;
    }
    nAtMs = std::max(nAtMs, nToMs);
}

void TRecallModel::TEvidence::Add(int64_t nWhenMs, double fValue)
{
    Age(nWhenMs);
    // An answer older than the evidence (a list out of order) weighs as its age says.
    const double fFactor =
        nWhenMs < nAtMs ? std::exp2(-static_cast<double>(nAtMs - nWhenMs) / (HALFLIFEDAYS * DAY_MS)) : 1.0;
    fKnown += fFactor * fValue;
    fWeight += fFactor;
}

TRecallModel::TRecallModel(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nUntilMs)
    : m_Bank(Bank)
{
    Follow(TStudyDigest::FromLines(Lines, {}), nUntilMs);
}

TRecallModel::TRecallModel(const TReadyBank& Bank, const TStudyDigest& Digest, int64_t nUntilMs) : m_Bank(Bank)
{
    Follow(Digest, nUntilMs);
}

namespace
{

// The answers to statements seen before, as the fit of the forgetting speed reads them.
struct TReview
{
    float fDays, fStability, fGuess, fKnewBefore;
    bool bRight;
};

// An answer in one of today's exams, as the correction reads it: for a statement seen before
// its review, for one never seen the knowledge foretold for it.
struct TExamAnswer
{
    TReview Review;
    float fForetold; // knowledge beyond a guess foretold, for a statement never seen
    bool bSeen;
};

double KnowledgeOf(const TReview& Review, double fSlowness, double fDecay, double fPrior)
{
    const double fRecall =
        TFsrs::RetrievabilityWithDecay(fDecay, Review.fDays, fSlowness * static_cast<double>(Review.fStability));
    return 1 - (1 - fPrior * Review.fKnewBefore) * (1 - fRecall);
}

double RightChance(double fGuess, double fKnown)
{
    return std::clamp(fGuess + (1 - fGuess) * fKnown, 1e-4, 1 - 1e-4);
}

// Knowledge moved by fShift on the log-odds.
double ShiftKnowledge(double fKnown, double fShift)
{
    if (fShift == 0)
        return fKnown;
    const double f = std::clamp(fKnown, 1e-6, 1 - 1e-6);
    return Logistic(std::log(f / (1 - f)) + fShift);
}

// The correction on the log-odds that best foretells the exam answers [nFirst, nEnd) (most
// likely, drawn towards none by a prior of standard deviation SHIFTPRIOR), and its standard
// error. Known holds each answer's chance of a guess and the log-odds of its knowledge foretold.
constexpr double SHIFTPRIOR = 0.5;
// The correction learns from the most recent exam answers only: what the candidate is now.
constexpr std::size_t SHIFTANSWERS = 3000;
std::pair<double, double> FitShift(const std::vector<std::pair<double, double>>& Known,
                                   const std::vector<TExamAnswer>& Answers, std::size_t nEnd, bool bSeen)
{
    const std::size_t nFirst = nEnd > SHIFTANSWERS ? nEnd - SHIFTANSWERS : 0;
    double fShift = 0, fInformation = 0;
    for (int step = 0; step < 8; ++step)
    {
        double fGradient = -fShift / (SHIFTPRIOR * SHIFTPRIOR);
        fInformation = 1 / (SHIFTPRIOR * SHIFTPRIOR);
        for (std::size_t k = nFirst; k < nEnd; ++k)
        {
            if (Answers[k].bSeen != bSeen)
                continue;
            const double fGuess = Known[k].first;
            const double fKnown = Logistic(Known[k].second + fShift);
            const double fRight = RightChance(fGuess, fKnown);
            const double fSlope = (1 - fGuess) * fKnown * (1 - fKnown); // d right / d shift
            fGradient += Answers[k].Review.bRight ? fSlope / fRight : -fSlope / (1 - fRight);
            fInformation += fSlope * fSlope / (fRight * (1 - fRight));
        }
        const double fStep = std::clamp(fGradient / fInformation, -1.0, 1.0);
        fShift = std::clamp(fShift + fStep, -3.0, 3.0);
        if (std::abs(fStep) < 1e-3)
            break;
    }
    return {fShift, 1 / std::sqrt(fInformation)};
}

// Times outside these years are no moment of study: kept inside, so that no difference overflows.
constexpr int64_t EARLIESTMS = 0;
constexpr int64_t LATESTMS = 32503680000000; // 3000-01-01

} // namespace

void TRecallModel::Follow(const TStudyDigest& Digest, int64_t nUntilMs)
{
    nUntilMs = std::clamp(nUntilMs, EARLIESTMS, LATESTMS);
    // One state per content: a statement held twice by the bank is one statement.
    std::unordered_map<TRecordKey::TFingerprint, int, TFingerprintHash> stateOf;
    stateOf.reserve(m_Bank.Statements.size());
    m_StateOf.assign(m_Bank.Statements.size(), -1);
    int nFigures = 0;
    for (std::size_t i = 0; i < m_Bank.Statements.size(); ++i)
    {
        const TReadyStatement& statement = m_Bank.Statements[i];
        const auto [it, bNew] = stateOf.try_emplace(statement.Fingerprint, static_cast<int>(m_States.size()));
        if (bNew)
        {
            m_States.emplace_back();
            m_GuessOf.push_back(GuessChance(statement.bTrueFalse));
            m_GroupOf.push_back(statement.nGroup);
            m_FigureOf.push_back(statement.nFigure);
            nFigures = std::max(nFigures, statement.nFigure + 1);
        }
        m_StateOf[i] = it->second;
    }
    m_Evidence.Topics.assign(static_cast<std::size_t>(m_Bank.GroupCount()), {});
    m_Evidence.TopicFirsts.assign(m_Evidence.Topics.size(), 0);
    m_Evidence.Figures.assign(static_cast<std::size_t>(nFigures), {});

    std::vector<int> stateOfDigest(Digest.Statements.size(), -1);
    for (std::size_t d = 0; d < Digest.Statements.size(); ++d)
        if (const auto it = stateOf.find(Digest.Statements[d]); it != stateOf.end())
            stateOfDigest[d] = it->second;

    struct TStep
    {
        int64_t nWhenMs;
        uint32_t nRow;
    };
    std::vector<TStep> order;
    order.reserve(Digest.Answers.size());
    for (std::size_t r = 0; r < Digest.Answers.size(); ++r)
    {
        const TStudyAnswerRow& row = Digest.Answers[r];
        const int64_t nWhen = std::clamp(row.nWhenMs, EARLIESTMS, LATESTMS);
        if (nWhen > nUntilMs || row.nStatement < 0 ||
            static_cast<std::size_t>(row.nStatement) >= stateOfDigest.size() ||
            stateOfDigest[static_cast<std::size_t>(row.nStatement)] < 0)
            continue;
        order.push_back({nWhen, static_cast<uint32_t>(r)});
    }
    auto byTime = [](const TStep& a, const TStep& b) { return a.nWhenMs < b.nWhenMs; };
    if (!std::is_sorted(order.begin(), order.end(), byTime))
        std::stable_sort(order.begin(), order.end(), byTime);
    m_nAnswers = static_cast<int64_t>(order.size());

    // The exams of today's kind among the quizzes, and the last few of them that were answered
    // on this bank: before each, what would have been foretold.
    auto isExam = [&](int32_t q)
    {
        return q >= 0 && static_cast<std::size_t>(q) < Digest.Quizzes.size() &&
               Digest.Quizzes[static_cast<std::size_t>(q)].Mode == TStudyMode::Esame;
    };
    std::vector<std::size_t> firstStepOf(Digest.Quizzes.size(), SIZE_MAX);
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        const int32_t q = Digest.Answers[order[k].nRow].nQuiz;
        if (isExam(q) && firstStepOf[static_cast<std::size_t>(q)] == SIZE_MAX)
            firstStepOf[static_cast<std::size_t>(q)] = k;
    }
    std::vector<std::size_t> backtested; // quizzes, by their first answer
    for (std::size_t q = 0; q < Digest.Quizzes.size(); ++q)
        if (firstStepOf[q] != SIZE_MAX && Digest.Quizzes[q].nEndMs && *Digest.Quizzes[q].nEndMs <= nUntilMs)
            backtested.push_back(q);
    std::sort(backtested.begin(), backtested.end(),
              [&](std::size_t a, std::size_t b) { return firstStepOf[a] < firstStepOf[b]; });
    if (backtested.size() > static_cast<std::size_t>(BACKTESTEXAMS))
        backtested.erase(backtested.begin(), backtested.end() - BACKTESTEXAMS);
    struct TSnapshot
    {
        std::size_t nQuiz;
        int64_t nAtMs;
        std::vector<TState> States;
        TEvidenceSet Evidence;
        std::size_t nExamAnswers;
    };
    std::vector<TSnapshot> snapshots;
    std::size_t nNextSnapshot = 0;

    std::vector<TReview> reviews;
    std::vector<TExamAnswer> examAnswers;
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        const TStudyAnswerRow& row = Digest.Answers[order[k].nRow];
        const int64_t nWhen = order[k].nWhenMs;
        if (nNextSnapshot < backtested.size() && firstStepOf[backtested[nNextSnapshot]] == k)
        {
            const TStudyQuiz& quiz = Digest.Quizzes[backtested[nNextSnapshot]];
            snapshots.push_back({backtested[nNextSnapshot], std::clamp(quiz.nStartMs, EARLIESTMS, nWhen), m_States,
                                 m_Evidence, examAnswers.size()});
            ++nNextSnapshot;
        }
        const std::size_t s = static_cast<std::size_t>(stateOfDigest[static_cast<std::size_t>(row.nStatement)]);
        TState& state = m_States[s];
        const double fGuess = m_GuessOf[s];
        const bool bKnew = row.bRight && !row.bGuessed;
        // A right guess is no sign of memory: only a right answer not marked as a guess passes.
        const TFsrs::TGrade grade = bKnew ? TFsrs::TGrade::Good : TFsrs::TGrade::Again;
        const bool bExam = isExam(row.nQuiz);
        if (state.nAnswers == 0)
        {
            const double fForetold = UnseenKnowledge(m_Evidence, s, nWhen);
            if (bExam)
                examAnswers.push_back(
                    {{0, 0, static_cast<float>(fGuess), 0, row.bRight}, static_cast<float>(fForetold), false});
            // A first answer tells what the candidate knows of a statement without practice on it.
            const double fValue = ((row.bRight ? 1.0 : 0.0) - fGuess) / (1 - fGuess);
            m_Evidence.All.Add(nWhen, fValue);
            if (m_Evidence.TopicFirsts[static_cast<std::size_t>(m_GroupOf[s])]++ < OPENING)
            {
                m_Evidence.fOpeningKnown += fValue;
                m_Evidence.fOpeningCount += 1;
            }
            m_Evidence.Topics[static_cast<std::size_t>(m_GroupOf[s])].Add(nWhen, fValue);
            if (m_FigureOf[s] >= 0)
                m_Evidence.Figures[static_cast<std::size_t>(m_FigureOf[s])].Add(nWhen, fValue);
            // Right at once: known before, as likely as a right answer is a known one there.
            const double fKnown = std::clamp(fForetold, 0.01, 0.99);
            state.fKnewBefore = bKnew ? static_cast<float>(fKnown / (fKnown + (1 - fKnown) * fGuess)) : 0.0F;
            state.Memory = TFsrs::First(TFsrs::DEFAULT_WEIGHTS, grade);
        }
        else
        {
            const double fDays = static_cast<double>(nWhen - state.nLastMs) / DAY_MS;
            const TReview review{static_cast<float>(fDays), static_cast<float>(state.Memory.fStability),
                                 static_cast<float>(fGuess), state.fKnewBefore, row.bRight};
            reviews.push_back(review);
            if (bExam)
                examAnswers.push_back({review, 0, true});
            if (!bKnew)
                state.fKnewBefore = 0;
            state.Memory = TFsrs::Next(TFsrs::DEFAULT_WEIGHTS, state.Memory, fDays, grade);
        }
        state.nLastMs = nWhen;
        state.bWeak = !bKnew;
        ++state.nAnswers;
    }

    m_Unseen = UnseenKnowledgeAll(m_Evidence);

    // The fit: one factor on every stability, the curve's decay (w20, which FSRS-6 fits to each
    // user) and how far a first right answer shows knowledge from before, the triple whose
    // chances best foretold the answers to statements seen before (least log-loss). Until
    // there are enough such answers, FSRS's defaults stand.
    if (reviews.size() >= static_cast<std::size_t>(FITMINREVIEWS))
    {
        const std::size_t nStride = (reviews.size() + FITMAXSAMPLES - 1) / FITMAXSAMPLES;
        auto loss = [&](double fSlowness, double fDecay, double fPrior)
        {
            // The curve (1 + f t / S)^-decay, its factor f once per pass.
            const double fFactor = (std::pow(0.9, -1.0 / fDecay) - 1) / fSlowness;
            double fLoss = 0;
            for (std::size_t k = 0; k < reviews.size(); k += nStride)
            {
                const TReview& review = reviews[k];
                const double fRecall = std::exp(
                    -fDecay * std::log1p(fFactor * std::max(0.0F, review.fDays) / std::max(0.001F, review.fStability)));
                const double fKnown = 1 - (1 - fPrior * review.fKnewBefore) * (1 - fRecall);
                const double fRight = RightChance(review.fGuess, fKnown);
                fLoss -= std::log(review.bRight ? fRight : 1 - fRight);
            }
            return fLoss;
        };
        // By coordinates, which costs a few dozen passes instead of hundreds: the speed (every
        // fourth quarter octave, then the steps around the best), then the decay, then the prior,
        // then the speed again and the rest once more.
        int nStep = 0;
        std::size_t nDecay = 2, nPrior = 1; // FSRS's decay, half the prior
        double fBest = loss(1, FITDECAYS[nDecay], FITPRIORS[nPrior]);
        auto tryAt = [&](int step, std::size_t d, std::size_t p)
        {
            const double fLoss = loss(std::exp2(step / 4.0), FITDECAYS[d], FITPRIORS[p]);
            if (fLoss < fBest - 1e-9)
            {
                fBest = fLoss;
                nStep = step;
                nDecay = d;
                nPrior = p;
            }
        };
        auto fineSteps = [&]
        {
            const int nCentre = nStep;
            for (int step = std::max(-20, nCentre - 3); step <= std::min(12, nCentre + 3); ++step)
                if (step != nCentre)
                    tryAt(step, nDecay, nPrior);
        };
        for (int step = -20; step <= 12; step += 4)
            tryAt(step, nDecay, nPrior);
        fineSteps();
        for (int round = 0; round < 2; ++round)
        {
            const std::size_t nPrior0 = nPrior;
            for (std::size_t d = 0; d < std::size(FITDECAYS); ++d)
                tryAt(nStep, d, nPrior0);
            const std::size_t nDecay0 = nDecay;
            for (std::size_t p = 0; p < std::size(FITPRIORS); ++p)
                tryAt(nStep, nDecay0, p);
            fineSteps();
        }
        m_fSlowness = std::exp2(nStep / 4.0);
        m_fDecay = FITDECAYS[nDecay];
        m_fPrior = FITPRIORS[nPrior];
    }

    // The correction the past exams teach, and the same as it stood before each backtested exam.
    std::vector<std::pair<double, double>> known(examAnswers.size());
    // Only the answers the fits below read: the last SHIFTANSWERS before the first backtested exam on.
    const std::size_t nOldestEnd = snapshots.empty() ? examAnswers.size() : snapshots.front().nExamAnswers;
    const std::size_t nKnownFrom = nOldestEnd > SHIFTANSWERS ? nOldestEnd - SHIFTANSWERS : 0;
    for (std::size_t k = nKnownFrom; k < examAnswers.size(); ++k)
    {
        const double f =
            std::clamp(examAnswers[k].bSeen ? KnowledgeOf(examAnswers[k].Review, m_fSlowness, m_fDecay, m_fPrior)
                                            : static_cast<double>(examAnswers[k].fForetold),
                       1e-6, 1 - 1e-6);
        known[k] = {examAnswers[k].Review.fGuess, std::log(f / (1 - f))};
    }
    std::tie(m_Backtest.fShiftSeen, m_fSpreadSeen) = FitShift(known, examAnswers, examAnswers.size(), true);
    std::tie(m_Backtest.fShiftUnseen, m_fSpreadUnseen) = FitShift(known, examAnswers, examAnswers.size(), false);
    m_Backtest.nExamAnswers = static_cast<int>(examAnswers.size());
    for (const TSnapshot& snapshot : snapshots)
    {
        const double fSeen = FitShift(known, examAnswers, snapshot.nExamAnswers, true).first;
        const double fUnseen = FitShift(known, examAnswers, snapshot.nExamAnswers, false).first;
        const TStudyQuiz& quiz = Digest.Quizzes[snapshot.nQuiz];
        TBacktest::TForecast forecast;
        forecast.nStartMs = quiz.nStartMs;
        forecast.fPass = PassFrom(snapshot.States, snapshot.Evidence, snapshot.nAtMs, fSeen, fUnseen, false).fPass;
        forecast.bPassed = quiz.bPassed.value_or(TQuizRules::IsTodaysExamPassed(quiz.nErrors));
        m_Backtest.Forecasts.push_back(forecast);
    }
}

std::vector<double> TRecallModel::UnseenKnowledgeAll(const TEvidenceSet& Evidence) const
{
    // As UnseenKnowledge, each group's evidence aged once.
    const int64_t nRef = Evidence.All.nAtMs;
    auto aged = [nRef](const TEvidence& e)
    {
        if (e.nAtMs == INT64_MIN || e.nAtMs >= nRef)
            return std::pair<double, double>(e.fKnown, e.fWeight);
        const double f = std::exp2(-static_cast<double>(nRef - e.nAtMs) / (HALFLIFEDAYS * DAY_MS));
        return std::pair<double, double>(e.fKnown * f, e.fWeight * f);
    };
    const auto [fAllKnown, fAllWeight] = aged(Evidence.All);
    const double fOverall =
        0.5 * (fAllKnown + STARTWEIGHT * STARTKNOWLEDGE) / (fAllWeight + STARTWEIGHT) +
        0.5 * (Evidence.fOpeningKnown + STARTWEIGHT * STARTKNOWLEDGE) / (Evidence.fOpeningCount + STARTWEIGHT);
    std::vector<double> topics(Evidence.Topics.size());
    for (std::size_t g = 0; g < topics.size(); ++g)
    {
        const auto [fKnown, fWeight] = aged(Evidence.Topics[g]);
        topics[g] = (fKnown + TOPICWEIGHT * fOverall) / (fWeight + TOPICWEIGHT);
    }
    std::vector<std::pair<double, double>> figures(Evidence.Figures.size());
    for (std::size_t f = 0; f < figures.size(); ++f)
        figures[f] = aged(Evidence.Figures[f]);
    std::vector<double> out(m_States.size());
    for (std::size_t s = 0; s < out.size(); ++s)
    {
        double fKnown = topics[static_cast<std::size_t>(m_GroupOf[s])];
        if (m_FigureOf[s] >= 0)
        {
            const auto& [fFigureKnown, fFigureWeight] = figures[static_cast<std::size_t>(m_FigureOf[s])];
            fKnown = (fFigureKnown + FIGUREWEIGHT * fKnown) / (fFigureWeight + FIGUREWEIGHT);
        }
        out[s] = std::clamp(fKnown, 0.001, 0.999);
    }
    return out;
}

double TRecallModel::UnseenKnowledge(const TEvidenceSet& Evidence, std::size_t s, int64_t) const
{
    // Every group's evidence as of the newest first answer, so that days without study do not
    // make what is known count less.
    const int64_t nRef = Evidence.All.nAtMs;
    auto aged = [nRef](const TEvidence& e)
    {
        if (e.nAtMs == INT64_MIN || e.nAtMs >= nRef)
            return std::pair<double, double>(e.fKnown, e.fWeight);
        const double f = std::exp2(-static_cast<double>(nRef - e.nAtMs) / (HALFLIFEDAYS * DAY_MS));
        return std::pair<double, double>(e.fKnown * f, e.fWeight * f);
    };
    // A topic little studied is drawn towards the whole record, recent answers weighing more,
    // and towards how the candidate starts a topic, half each.
    const auto [fAllKnown, fAllWeight] = aged(Evidence.All);
    const double fOverall =
        0.5 * (fAllKnown + STARTWEIGHT * STARTKNOWLEDGE) / (fAllWeight + STARTWEIGHT) +
        0.5 * (Evidence.fOpeningKnown + STARTWEIGHT * STARTKNOWLEDGE) / (Evidence.fOpeningCount + STARTWEIGHT);
    const auto [fTopicKnown, fTopicWeight] = aged(Evidence.Topics[static_cast<std::size_t>(m_GroupOf[s])]);
    double fKnown = (fTopicKnown + TOPICWEIGHT * fOverall) / (fTopicWeight + TOPICWEIGHT);
    if (m_FigureOf[s] >= 0)
    {
        const auto [fFigureKnown, fFigureWeight] = aged(Evidence.Figures[static_cast<std::size_t>(m_FigureOf[s])]);
        fKnown = (fFigureKnown + FIGUREWEIGHT * fKnown) / (fFigureWeight + FIGUREWEIGHT);
    }
    return std::clamp(fKnown, 0.001, 0.999);
}

double TRecallModel::SeenKnowledge(const TState& State, int64_t nAtMs) const
{
    const double fDays =
        static_cast<double>(std::max<int64_t>(0, std::clamp(nAtMs, EARLIESTMS, LATESTMS) - State.nLastMs)) / DAY_MS;
    const double fRecall = TFsrs::RetrievabilityWithDecay(m_fDecay, fDays, m_fSlowness * State.Memory.fStability);
    return 1 - (1 - m_fPrior * State.fKnewBefore) * (1 - fRecall);
}

bool TRecallModel::Seen(std::size_t i) const
{
    return m_States[static_cast<std::size_t>(m_StateOf[i])].nAnswers > 0;
}

bool TRecallModel::Weak(std::size_t i) const
{
    const TState& state = m_States[static_cast<std::size_t>(m_StateOf[i])];
    return state.nAnswers > 0 && state.bWeak;
}

std::optional<int64_t> TRecallModel::DueMs(std::size_t i) const
{
    const TState& state = m_States[static_cast<std::size_t>(m_StateOf[i])];
    if (state.nAnswers == 0)
        return std::nullopt;
    if (state.bWeak)
        return state.nLastMs;
    // Knowledge 1 - (1 - prior)(1 - recall) falls to DUERECALL where the recall falls to r.
    const double fPrior = m_fPrior * state.fKnewBefore;
    if (fPrior >= DUERECALL)
        return LATESTMS;
    const double r = 1 - (1 - DUERECALL) / (1 - fPrior);
    const double fFactor = std::pow(0.9, -1.0 / m_fDecay) - 1;
    const double fDays = m_fSlowness * state.Memory.fStability / fFactor * (std::pow(r, -1.0 / m_fDecay) - 1);
    return state.nLastMs + static_cast<int64_t>(std::min(fDays * DAY_MS, static_cast<double>(LATESTMS)));
}

std::optional<double> TRecallModel::Recall(std::size_t i, int64_t nAtMs) const
{
    const TState& state = m_States[static_cast<std::size_t>(m_StateOf[i])];
    if (state.nAnswers == 0)
        return std::nullopt;
    return SeenKnowledge(state, nAtMs);
}

double TRecallModel::StateChance(const std::vector<TState>& States, const TEvidenceSet& Evidence, std::size_t s,
                                 int64_t nAtMs, double fShiftSeen, double fShiftUnseen) const
{
    const TState& state = States[s];
    const double fKnown =
        state.nAnswers > 0
            ? ShiftKnowledge(SeenKnowledge(state, nAtMs), fShiftSeen)
            : ShiftKnowledge(&Evidence == &m_Evidence ? m_Unseen[s] : UnseenKnowledge(Evidence, s, nAtMs),
                             fShiftUnseen);
    return m_GuessOf[s] + (1 - m_GuessOf[s]) * fKnown;
}

double TRecallModel::Chance(std::size_t i, int64_t nAtMs) const
{
    return StateChance(m_States, m_Evidence, static_cast<std::size_t>(m_StateOf[i]), nAtMs, m_Backtest.fShiftSeen,
                       m_Backtest.fShiftUnseen);
}

std::vector<double> TRecallModel::Chances(int64_t nAtMs) const
{
    std::vector<double> out(m_Bank.Statements.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Chance(i, nAtMs);
    return out;
}

TPassChance TRecallModel::PassChance(int64_t nAtMs) const
{
    return PassFrom(m_States, m_Evidence, nAtMs, m_Backtest.fShiftSeen, m_Backtest.fShiftUnseen, true);
}

TPassChance TRecallModel::PassFrom(const std::vector<TState>& States, const TEvidenceSet& Evidence, int64_t nAtMs,
                                   double fShiftSeen, double fShiftUnseen, bool bRange) const
{
    const TVecInt seats = m_Bank.Seats();
    // Each state's knowledge beyond a guess, before the correction.
    std::vector<double> known = &Evidence == &m_Evidence ? m_Unseen : UnseenKnowledgeAll(Evidence);
    for (std::size_t s = 0; s < States.size(); ++s)
        if (States[s].nAnswers > 0)
            known[s] = SeenKnowledge(States[s], nAtMs);
    std::vector<double> logit(States.size());
    for (std::size_t s = 0; s < States.size(); ++s)
    {
        const double f = std::clamp(known[s], 1e-6, 1 - 1e-6);
        logit[s] = std::log(f / (1 - f));
    }
    std::vector<std::vector<std::size_t>> members(seats.size());
    for (std::size_t i = 0; i < m_Bank.Statements.size(); ++i)
        members[static_cast<std::size_t>(m_Bank.Statements[i].nGroup)].push_back(i);
    const std::size_t nCells = ErrorCells(TQuizRules::TODAYSEXAMMAXERRORS);
    auto groupChances = [&](std::size_t g, double fSeen, double fUnseen)
    {
        std::vector<double> chances;
        chances.reserve(members[g].size());
        for (const std::size_t i : members[g])
        {
            const std::size_t s = static_cast<std::size_t>(m_StateOf[i]);
            const double fShift = States[s].nAnswers > 0 ? fSeen : fUnseen;
            chances.push_back(m_GuessOf[s] + (1 - m_GuessOf[s]) * Logistic(logit[s] + fShift));
        }
        return chances;
    };
    std::vector<std::vector<double>> midMasses(seats.size());
    auto passWith = [&](double fSeen, double fUnseen, const std::vector<double>& TopicShift, TPassChance* pOut)
    {
        std::vector<std::vector<double>> masses(seats.size());
        if (pOut)
            pOut->GroupErrors.assign(seats.size(), 0.0);
        for (std::size_t g = 0; g < seats.size(); ++g)
        {
            const std::vector<double> chances = groupChances(g, fSeen, fUnseen + TopicShift[g]);
            masses[g] = GroupErrorMass(chances, seats[g], nCells);
            if (pOut && !chances.empty())
            {
                // Each statement of a group is drawn with the same chance, seats over size.
                double fWrong = 0;
                for (const double f : chances)
                    fWrong += 1 - f;
                pOut->GroupErrors[g] = fWrong * seats[g] / static_cast<double>(chances.size());
                pOut->fExpectedErrors += pOut->GroupErrors[g];
            }
        }
        const double fPass = PassFromMasses(masses, nCells);
        if (pOut)
            midMasses = std::move(masses);
        return fPass;
    };
    // The same with one group's statements never seen moved by fShift more.
    auto passWithTopic = [&](std::size_t g, double fShift)
    {
        std::vector<std::vector<double>> masses = midMasses;
        masses[g] = GroupErrorMass(groupChances(g, fShiftSeen, fShiftUnseen + fShift), seats[g], nCells);
        return PassFromMasses(masses, nCells);
    };
    TPassChance out;
    const std::vector<double> none(seats.size(), 0.0);
    out.fPass = passWith(fShiftSeen, fShiftUnseen, none, &out);
    out.fLow = out.fHigh = out.fPass;
    if (!bRange)
        return out;

    // The range: the chance of passing with what the evidence leaves open moved to either side:
    // the two corrections within their errors, each topic's record of first answers within its
    // own, and the model's own error, RANGEFLOOR on the log-odds.
    const int64_t nRef = Evidence.All.nAtMs;
    auto weightOf = [nRef](const TEvidence& e)
    {
        if (e.nAtMs == INT64_MIN)
            return 0.0;
        return e.nAtMs >= nRef ? e.fWeight
                               : e.fWeight * std::exp2(-static_cast<double>(nRef - e.nAtMs) / (HALFLIFEDAYS * DAY_MS));
    };
    std::vector<double> topicSpread(seats.size(), 0.0);
    {
        std::vector<double> topicKnown(seats.size(), 0.0), topicCount(seats.size(), 0.0);
        for (std::size_t s = 0; s < States.size(); ++s)
            if (States[s].nAnswers == 0)
            {
                topicKnown[static_cast<std::size_t>(m_GroupOf[s])] += known[s];
                topicCount[static_cast<std::size_t>(m_GroupOf[s])] += 1;
            }
        const double fAllWeight = weightOf(Evidence.All) + STARTWEIGHT;
        for (std::size_t g = 0; g < seats.size(); ++g)
        {
            if (topicCount[g] == 0)
                continue;
            const double k = std::clamp(topicKnown[g] / topicCount[g], 0.02, 0.98);
            // A first answer scores knowledge at 1 or -1 on a true/false statement: variance 1 - k^2.
            const double fWeight = weightOf(Evidence.Topics[g]) + TOPICWEIGHT * fAllWeight / (TOPICWEIGHT + fAllWeight);
            topicSpread[g] = std::sqrt((1 - k * k) / fWeight) / (k * (1 - k));
        }
    }
    const double fSeenSpread = std::hypot(m_fSpreadSeen, RANGEFLOOR);
    const double fUnseenSpread = std::hypot(m_fSpreadUnseen, RANGEFLOOR);
    // How far each open quantity moves the log-odds of passing (by differences either side of
    // the estimate), and from those and their errors, taken as independent, the log-odds' own
    // error: the range is nine in ten of a normal on that scale.
    auto logOdds = [](double f)
    {
        const double p = std::clamp(f, 1e-9, 1 - 1e-9);
        return std::log(p / (1 - p));
    };
    constexpr double STEP = 0.25;
    const std::vector<double> none0(seats.size(), 0.0);
    auto slope = [&](double fUp, double fDown) { return (logOdds(fUp) - logOdds(fDown)) / (2 * STEP); };
    double fVariance = std::pow(slope(passWith(fShiftSeen + STEP, fShiftUnseen, none0, nullptr),
                                      passWith(fShiftSeen - STEP, fShiftUnseen, none0, nullptr)) *
                                    fSeenSpread,
                                2) +
                       std::pow(slope(passWith(fShiftSeen, fShiftUnseen + STEP, none0, nullptr),
                                      passWith(fShiftSeen, fShiftUnseen - STEP, none0, nullptr)) *
                                    fUnseenSpread,
                                2);
    for (std::size_t g = 0; g < seats.size(); ++g)
        if (topicSpread[g] > 0 && seats[g] > 0)
            fVariance += std::pow(slope(passWithTopic(g, STEP), passWithTopic(g, -STEP)) * topicSpread[g], 2);
    const double fMid = logOdds(out.fPass), fReach = RANGEZ * std::sqrt(fVariance);
    const double fLow = Logistic(fMid - fReach), fHigh = Logistic(fMid + fReach);
    out.fLow = std::min(out.fPass, fLow);
    out.fHigh = std::max(out.fPass, fHigh);
    return out;
}

TProgressReport MakeProgressReport(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines,
                                   const std::vector<TStudyQuiz>& Quizzes, int64_t nAtMs, int64_t nUtcOffsetMs)
{
    return MakeProgressReport(Bank, TStudyDigest::FromLines(Lines, Quizzes), nAtMs, nUtcOffsetMs);
}

TProgressReport MakeProgressReport(const TReadyBank& Bank, const TStudyDigest& Digest, int64_t nAtMs,
                                   int64_t nUtcOffsetMs)
{
    nAtMs = std::clamp(nAtMs, EARLIESTMS, LATESTMS);
    nUtcOffsetMs = std::clamp<int64_t>(nUtcOffsetMs, -DAYMS, DAYMS);
    const TRecallModel model(Bank, Digest, nAtMs);
    TProgressReport report;
    report.nAtMs = nAtMs;
    report.nAnswers = model.Answers();
    report.nStatements = static_cast<int>(Bank.Statements.size());
    report.fSlowness = model.Slowness();
    report.fDecay = model.Decay();
    report.Backtest = model.Backtest();

    // Today, on the candidate's clock.
    const int64_t nLocal = nAtMs + nUtcOffsetMs;
    const int64_t nDayStart = nLocal - ((nLocal % DAYMS) + DAYMS) % DAYMS - nUtcOffsetMs;
    const int64_t nDayEnd = nDayStart + DAYMS;

    const TVecInt seats = Bank.Seats();
    const TVecInt sizes = Bank.GroupSizes();
    report.Topics.resize(sizes.size());
    for (std::size_t g = 0; g < sizes.size(); ++g)
    {
        report.Topics[g].Name = g < Bank.Topics.size() ? Bank.Topics[g] : "Senza argomento";
        report.Topics[g].nStatements = sizes[g];
        report.Topics[g].nSeats = seats[g];
    }
    for (std::size_t i = 0; i < Bank.Statements.size(); ++i)
    {
        TTopicProgress& topic = report.Topics[static_cast<std::size_t>(Bank.Statements[i].nGroup)];
        const double fChance = model.Chance(i, nAtMs);
        topic.fChance += fChance;
        if (!model.Seen(i))
            continue;
        ++topic.nSeen;
        const bool bWeak = model.Weak(i);
        topic.nWeak += bWeak ? 1 : 0;
        topic.nMastered +=
            !bWeak && fChance >= TProgressReport::MASTEREDCHANCE &&
                    model.Chance(i, nAtMs + TProgressReport::MASTEREDSPAN) >= TProgressReport::MASTEREDCHANCE
                ? 1
                : 0;
        const int64_t nDue = *model.DueMs(i);
        topic.nDue += nDue >= nDayStart && nDue < nDayEnd ? 1 : 0;
        topic.nOverdue += nDue < nDayStart ? 1 : 0;
    }
    const TPassChance pass = model.PassChance(nAtMs);
    for (std::size_t g = 0; g < report.Topics.size(); ++g)
    {
        TTopicProgress& topic = report.Topics[g];
        if (topic.nStatements > 0)
            topic.fChance /= topic.nStatements;
        topic.fExpectedErrors = pass.GroupErrors[g];
        report.nSeen += topic.nSeen;
        report.nMastered += topic.nMastered;
        report.nWeak += topic.nWeak;
        report.nDue += topic.nDue;
        report.nOverdue += topic.nOverdue;
    }
    report.fExpectedErrors = pass.fExpectedErrors;
    if (report.nAnswers >= TProgressReport::MINANSWERS)
        report.Pass = pass;

    // The days studied and today's exams count only what was answered on this bank.
    std::unordered_set<TRecordKey::TFingerprint, TFingerprintHash> statements;
    for (const TReadyStatement& statement : Bank.Statements)
        statements.insert(statement.Fingerprint);
    std::vector<char> ours(Digest.Statements.size(), 0);
    for (std::size_t d = 0; d < Digest.Statements.size(); ++d)
        ours[d] = statements.count(Digest.Statements[d]) > 0 ? 1 : 0;
    std::vector<int64_t> days;
    std::vector<char> quizzes(Digest.Quizzes.size(), 0);
    for (const TStudyAnswerRow& row : Digest.Answers)
    {
        const int64_t nWhen = std::clamp(row.nWhenMs, EARLIESTMS, LATESTMS);
        if (nWhen <= nAtMs && row.nStatement >= 0 && static_cast<std::size_t>(row.nStatement) < ours.size() &&
            ours[static_cast<std::size_t>(row.nStatement)])
        {
            if (days.empty() || days.back() != nWhen / DAYMS)
                days.push_back(nWhen / DAYMS);
            if (row.nQuiz >= 0 && static_cast<std::size_t>(row.nQuiz) < quizzes.size())
                quizzes[static_cast<std::size_t>(row.nQuiz)] = 1;
        }
    }
    std::sort(days.begin(), days.end());
    report.nDaysStudied = static_cast<int>(std::unique(days.begin(), days.end()) - days.begin());
    for (std::size_t q = 0; q < Digest.Quizzes.size(); ++q)
    {
        const TStudyQuiz& quiz = Digest.Quizzes[q];
        // Dated by when it began, as the printed report dates it.
        if (quiz.Mode == TStudyMode::Esame && quiz.nEndMs && *quiz.nEndMs <= nAtMs && quizzes[q])
            report.Exams.push_back(
                {quiz.nStartMs, quiz.nErrors, quiz.bPassed.value_or(TQuizRules::IsTodaysExamPassed(quiz.nErrors))});
    }
    std::stable_sort(report.Exams.begin(), report.Exams.end(),
                     [](const TExamOutcome& a, const TExamOutcome& b) { return a.nWhenMs < b.nWhenMs; });
    return report;
}

std::string PassSentence(const TProgressReport& Report)
{
    if (!Report.Pass)
        return std::string(TOOFEWANSWERSTEXT) + ".";
    auto percent = [](double f) { return std::to_string(static_cast<int>(std::lround(f * 100))); };
    return "Se sostenessi l'esame adesso, lo supereresti circa " + percent(Report.Pass->fPass) + " volte su 100 (tra " +
           percent(Report.Pass->fLow) + " e " + percent(Report.Pass->fHigh) + ").";
}

std::string BacktestSentence(const TProgressReport& Report)
{
    const auto& forecasts = Report.Backtest.Forecasts;
    if (forecasts.empty())
        return {};
    double fSum = 0;
    int nPassed = 0;
    for (const TBacktest::TForecast& forecast : forecasts)
    {
        fSum += forecast.fPass;
        nPassed += forecast.bPassed ? 1 : 0;
    }
    const std::string n = std::to_string(forecasts.size());
    const std::string mean =
        std::to_string(static_cast<int>(std::lround(fSum / static_cast<double>(forecasts.size()) * 100)));
    if (forecasts.size() == 1)
        return "Prima dell'ultimo esame la previsione era " + mean + " %; esame " +
               (nPassed ? "superato." : "non superato.");
    return "Le ultime " + n + " previsioni: " + mean + " % in media; esami superati: " + std::to_string(nPassed) +
           " su " + n + ".";
}

TVecInt ReviewSelection(const TReadyBank& Bank, const TRecallModel& Model, int64_t nAtMs, int nCount)
{
    const TVecInt seats = Bank.Seats();
    const TVecInt sizes = Bank.GroupSizes();
    struct TCandidate
    {
        double fWeight;
        int nPosition;
    };
    std::vector<TCandidate> due, unseen;
    for (std::size_t i = 0; i < Bank.Statements.size(); ++i)
    {
        const std::size_t g = static_cast<std::size_t>(Bank.Statements[i].nGroup);
        const double fShare = static_cast<double>(seats[g]) / std::max(1, sizes[g]);
        const double fWeight = (1 - Model.Chance(i, nAtMs)) * fShare;
        // Due as the report counts it: weak, or fallen below the due line by now.
        const std::optional<int64_t> nDue = Model.DueMs(i);
        if (!nDue)
            unseen.push_back({fWeight, static_cast<int>(i)});
        else if (*nDue <= nAtMs)
            due.push_back({fWeight, static_cast<int>(i)});
    }
    auto likeliestFirst = [](const TCandidate& a, const TCandidate& b) { return a.fWeight > b.fWeight; };
    std::stable_sort(due.begin(), due.end(), likeliestFirst);
    std::stable_sort(unseen.begin(), unseen.end(), likeliestFirst);
    TVecInt out;
    for (const auto* list : {&due, &unseen})
        for (const TCandidate& candidate : *list)
            if (static_cast<int>(out.size()) < nCount)
                out.push_back(candidate.nPosition);
    return out;
}
