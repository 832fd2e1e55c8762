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
#include <memory>
#include <numeric>
#include <set>
#include <unordered_set>

namespace
{

constexpr double DAY_MS = 86400000.0;
// The fit looks at this many answers at most, spread over the history, so that it costs the
// same for a history of any length.
constexpr std::size_t FITMAXSAMPLES = 20000;
// The decays the fit tries, around FSRS-6's default 0.1542: a smaller one flattens the curve, so
// that what is known is kept longer.
constexpr double FITDECAYS[] = {0.05, 0.1, 0.1542, 0.25, 0.4, 0.6};
// The range: every chance moved on the scale of knowledge (log-odds) by a step that is
// RANGEFLOOR however long the history (the model is a model), and grows as answers are few.
constexpr double RANGEFLOOR = 0.5;
constexpr double RANGEPERANSWER = 40;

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

// Knowledge beyond a guess moved by fShift on the log-odds scale, back as a chance.
double ShiftChance(double fChance, double fGuess, double fShift)
{
    const double fKnown = std::clamp((fChance - fGuess) / (1 - fGuess), 1e-6, 1 - 1e-6);
    return fGuess + (1 - fGuess) * Logistic(std::log(fKnown / (1 - fKnown)) + fShift);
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
    for (const TQuestion& record : Questions)
    {
        TReadyStatement statement;
        statement.Fingerprint = TRecordKey::Identity(record);
        statement.nGroup = record.nTopicId >= 1 && record.nTopicId <= nTopics ? record.nTopicId - 1 : nTopics;
        statement.bTrueFalse = TQuizRules::IsTrueFalse(record);
        bank.Statements.push_back(statement);
    }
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
    auto pRecord = std::make_unique<TDBRecord>();
    for (int64_t i = 0; i < reader.LoadedRecords(); ++i)
    {
        reader.ReadRecord(i, *pRecord);
        TReadyStatement statement;
        statement.Fingerprint = TRecordKey::Fingerprint(*pRecord);
        statement.nGroup = pRecord->nTopicId >= 1 && pRecord->nTopicId <= nTopics ? pRecord->nTopicId - 1 : nTopics;
        statement.bTrueFalse = TQuizRules::IsTrueFalse(*pRecord);
        bank.Statements.push_back(statement);
    }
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

double PassProbability(const std::vector<std::vector<double>>& Chances, const TVecInt& Seats, int nMaxErrors)
{
    const std::size_t nCap =
        static_cast<std::size_t>(std::max(0, nMaxErrors)) + 1; // errors past the limit share one cell
    std::vector<double> total(nCap + 1, 0.0);
    total[0] = 1;
    for (std::size_t g = 0; g < Chances.size() && g < Seats.size(); ++g)
    {
        const std::vector<double>& chances = Chances[g];
        const std::size_t nSeats =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(0, Seats[g])), chances.size());
        // Mass[k][e]: k statements taken so far, e errors among them.
        std::vector<double> mass((nSeats + 1) * (nCap + 1), 0.0);
        auto at = [&](std::size_t k, std::size_t e) -> double& { return mass[k * (nCap + 1) + e]; };
        at(0, 0) = 1;
        for (std::size_t i = 0; i < chances.size(); ++i)
        {
            const double fLeft = static_cast<double>(chances.size() - i);
            const double fRight = std::clamp(chances[i], 0.0, 1.0);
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
        std::vector<double> next(nCap + 1, 0.0);
        for (std::size_t a = 0; a <= nCap; ++a)
            for (std::size_t b = 0; b <= nCap; ++b)
                next[std::min(a + b, nCap)] += total[a] * at(nSeats, b);
        total = std::move(next);
    }
    double fPass = 0;
    for (std::size_t e = 0; e < nCap; ++e)
        fPass += total[e];
    return std::clamp(fPass, 0.0, 1.0);
}

TRecallModel::TRecallModel(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines, int64_t nUntilMs)
    : m_Bank(Bank), m_StateOf(Bank.Statements.size(), -1)
{
    // One state per content: a statement held twice by the bank is one statement.
    std::unordered_map<TRecordKey::TFingerprint, int, TFingerprintHash> stateOf;
    stateOf.reserve(Bank.Statements.size());
    std::vector<double> guessOf;
    std::vector<int> groupOf;
    for (std::size_t i = 0; i < Bank.Statements.size(); ++i)
    {
        const TReadyStatement& statement = Bank.Statements[i];
        const auto [it, bNew] = stateOf.try_emplace(statement.Fingerprint, static_cast<int>(m_States.size()));
        if (bNew)
        {
            m_States.emplace_back();
            guessOf.push_back(GuessChance(statement.bTrueFalse));
            groupOf.push_back(statement.nGroup);
        }
        m_StateOf[i] = it->second;
    }

    std::vector<std::pair<int64_t, std::size_t>> order; // (when, line) of this bank's answers
    std::vector<int> lineState(Lines.size(), -1);
    for (std::size_t j = 0; j < Lines.size(); ++j)
    {
        const TStudyAnswer& answer = Lines[j].Answer;
        if (answer.nWhenMs > nUntilMs)
            continue;
        const auto it = stateOf.find(answer.Fingerprint);
        if (it == stateOf.end())
            continue;
        lineState[j] = it->second;
        order.emplace_back(answer.nWhenMs, j);
    }
    // The history reads oldest first; a list from elsewhere is put in order.
    if (!std::is_sorted(order.begin(), order.end()))
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_nAnswers = static_cast<int64_t>(order.size());

    const int nGroups = Bank.GroupCount();
    std::vector<double> firstKnown(static_cast<std::size_t>(nGroups), 0.0), firstCount(firstKnown);
    struct TSample
    {
        double fDays, fStability, fGuess;
        bool bRight;
    };
    std::vector<TSample> samples;
    for (const auto& [nWhen, j] : order)
    {
        const TStudyAnswer& answer = Lines[j].Answer;
        const std::size_t s = static_cast<std::size_t>(lineState[j]);
        TState& state = m_States[s];
        // A right guess is no sign of memory: only a right answer not marked as a guess passes.
        const TFsrs::TGrade grade = answer.bRight && !answer.bGuessed ? TFsrs::TGrade::Good : TFsrs::TGrade::Again;
        if (state.nAnswers == 0)
        {
            // A first answer tells what the candidate knew of the topic before studying it.
            const std::size_t g = static_cast<std::size_t>(groupOf[s]);
            firstKnown[g] += ((answer.bRight ? 1.0 : 0.0) - guessOf[s]) / (1 - guessOf[s]);
            firstCount[g] += 1;
            state.Memory = TFsrs::First(TFsrs::DEFAULT_WEIGHTS, grade);
        }
        else
        {
            const double fDays = static_cast<double>(nWhen - state.nLastMs) / DAY_MS;
            samples.push_back({fDays, state.Memory.fStability, guessOf[s], answer.bRight});
            state.Memory = TFsrs::Next(TFsrs::DEFAULT_WEIGHTS, state.Memory, fDays, grade);
        }
        state.nLastMs = nWhen;
        ++state.nAnswers;
    }

    // The fit: one factor on every stability and the curve's decay (w20, which FSRS-6 fits to
    // each user), the pair whose chances best foretold the answers to statements seen before
    // (least log-loss), among factors a quarter octave apart from 1/32 to 8 and the decays of
    // FITDECAYS. Until there are enough such answers, FSRS's defaults stand.
    if (samples.size() >= static_cast<std::size_t>(FITMINREVIEWS))
    {
        const std::size_t nStride = (samples.size() + FITMAXSAMPLES - 1) / FITMAXSAMPLES;
        double fBestLoss = INFINITY;
        for (const double fDecay : FITDECAYS)
            for (int step = -20; step <= 12; ++step)
            {
                const double fSlowness = std::exp2(step / 4.0);
                double fLoss = 0;
                for (std::size_t k = 0; k < samples.size(); k += nStride)
                {
                    const TSample& sample = samples[k];
                    const double fRecall =
                        TFsrs::RetrievabilityWithDecay(fDecay, sample.fDays, fSlowness * sample.fStability);
                    const double fRight = std::clamp(sample.fGuess + (1 - sample.fGuess) * fRecall, 1e-4, 1 - 1e-4);
                    fLoss -= std::log(sample.bRight ? fRight : 1 - fRight);
                }
                if (fLoss < fBestLoss - 1e-9)
                {
                    fBestLoss = fLoss;
                    m_fSlowness = fSlowness;
                    m_fDecay = fDecay;
                }
            }
    }

    // Knowledge of a statement never seen: its topic's first answers, drawn towards those of
    // every topic while they are few, and those towards STARTKNOWLEDGE.
    const double fAllKnown = std::accumulate(firstKnown.begin(), firstKnown.end(), 0.0);
    const double fAllCount = std::accumulate(firstCount.begin(), firstCount.end(), 0.0);
    const double fOverall = (fAllKnown + STARTWEIGHT * STARTKNOWLEDGE) / (fAllCount + STARTWEIGHT);
    m_GroupKnowledge.resize(static_cast<std::size_t>(nGroups));
    for (std::size_t g = 0; g < m_GroupKnowledge.size(); ++g)
        m_GroupKnowledge[g] =
            std::clamp((firstKnown[g] + STARTWEIGHT * fOverall) / (firstCount[g] + STARTWEIGHT), 0.0, 1.0);
}

bool TRecallModel::Seen(std::size_t i) const
{
    return m_States[static_cast<std::size_t>(m_StateOf[i])].nAnswers > 0;
}

std::optional<double> TRecallModel::Recall(std::size_t i, int64_t nAtMs) const
{
    const TState& state = m_States[static_cast<std::size_t>(m_StateOf[i])];
    if (state.nAnswers == 0)
        return std::nullopt;
    const double fDays = static_cast<double>(std::max<int64_t>(0, nAtMs - state.nLastMs)) / DAY_MS;
    return TFsrs::RetrievabilityWithDecay(m_fDecay, fDays, m_fSlowness * state.Memory.fStability);
}

double TRecallModel::UnseenChance(std::size_t i) const
{
    const TReadyStatement& statement = m_Bank.Statements[i];
    const double fGuess = GuessChance(statement.bTrueFalse);
    return fGuess + (1 - fGuess) * m_GroupKnowledge[static_cast<std::size_t>(statement.nGroup)];
}

double TRecallModel::Chance(std::size_t i, int64_t nAtMs) const
{
    const std::optional<double> recall = Recall(i, nAtMs);
    if (!recall)
        return UnseenChance(i);
    const double fGuess = GuessChance(m_Bank.Statements[i].bTrueFalse);
    return *recall + (1 - *recall) * fGuess;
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
    const TVecInt seats = m_Bank.Seats();
    const std::vector<double> chances = Chances(nAtMs);
    const double fShift =
        std::sqrt(RANGEFLOOR * RANGEFLOOR + RANGEPERANSWER / std::max<double>(1, static_cast<double>(m_nAnswers)));
    std::vector<std::vector<double>> mid(seats.size()), low(seats.size()), high(seats.size());
    for (std::size_t i = 0; i < chances.size(); ++i)
    {
        const std::size_t g = static_cast<std::size_t>(m_Bank.Statements[i].nGroup);
        const double fGuess = GuessChance(m_Bank.Statements[i].bTrueFalse);
        mid[g].push_back(chances[i]);
        low[g].push_back(ShiftChance(chances[i], fGuess, -fShift));
        high[g].push_back(ShiftChance(chances[i], fGuess, fShift));
    }
    TPassChance out;
    out.fPass = PassProbability(mid, seats, TQuizRules::TODAYSEXAMMAXERRORS);
    out.fLow = std::min(out.fPass, PassProbability(low, seats, TQuizRules::TODAYSEXAMMAXERRORS));
    out.fHigh = std::max(out.fPass, PassProbability(high, seats, TQuizRules::TODAYSEXAMMAXERRORS));
    // Each statement of a group is drawn with the same chance, seats over size.
    out.GroupErrors.assign(seats.size(), 0.0);
    for (std::size_t g = 0; g < seats.size(); ++g)
    {
        if (mid[g].empty())
            continue;
        double fWrong = 0;
        for (const double f : mid[g])
            fWrong += 1 - f;
        out.GroupErrors[g] = fWrong * seats[g] / static_cast<double>(mid[g].size());
        out.fExpectedErrors += out.GroupErrors[g];
    }
    return out;
}

TProgressReport MakeProgressReport(const TReadyBank& Bank, const std::vector<TStudyLine>& Lines,
                                   const std::vector<TStudyQuiz>& Quizzes, int64_t nAtMs)
{
    const TRecallModel model(Bank, Lines, nAtMs);
    TProgressReport report;
    report.nAtMs = nAtMs;
    report.nAnswers = model.Answers();
    report.nStatements = static_cast<int>(Bank.Statements.size());
    report.fSlowness = model.Slowness();
    report.fDecay = model.Decay();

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
        const bool bMastered = fChance >= TProgressReport::MASTEREDCHANCE;
        topic.nMastered += bMastered ? 1 : 0;
        if (model.Seen(i))
        {
            ++topic.nSeen;
            topic.nWeak += fChance < TProgressReport::WEAKCHANCE ? 1 : 0;
            topic.nDue += *model.Recall(i, nAtMs) < TRecallModel::DUERECALL ? 1 : 0;
        }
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
        report.nDue += topic.nDue;
    }
    report.fExpectedErrors = pass.fExpectedErrors;
    if (report.nAnswers >= TProgressReport::MINANSWERS)
        report.Pass = pass;

    // The days studied and today's exams count only what was answered on this bank.
    std::unordered_set<TRecordKey::TFingerprint, TFingerprintHash> statements;
    for (const TReadyStatement& statement : Bank.Statements)
        statements.insert(statement.Fingerprint);
    std::set<int64_t> days;
    std::unordered_set<std::string> quizzes;
    for (const TStudyLine& line : Lines)
        if (line.Answer.nWhenMs <= nAtMs && statements.count(line.Answer.Fingerprint) > 0)
        {
            days.insert(line.Answer.nWhenMs / static_cast<int64_t>(DAY_MS) - (line.Answer.nWhenMs < 0 ? 1 : 0));
            quizzes.insert(line.QuizKey);
        }
    report.nDaysStudied = static_cast<int>(days.size());
    for (const TStudyQuiz& quiz : Quizzes)
        if (quiz.Mode == TStudyMode::Esame && quiz.nEndMs && *quiz.nEndMs <= nAtMs && quizzes.count(quiz.Key) > 0)
            report.Exams.push_back(
                {*quiz.nEndMs, quiz.nErrors, quiz.bPassed.value_or(TQuizRules::IsTodaysExamPassed(quiz.nErrors))});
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
        const std::optional<double> recall = Model.Recall(i, nAtMs);
        if (!recall)
            unseen.push_back({fWeight, static_cast<int>(i)});
        else if (*recall < TRecallModel::DUERECALL)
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
