// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStudyRecorder.h"

#include "TDlgSetup.h"
#include "TFormMain.h"
#include "TFormUtils.h"
#include "bank/TDataBanker.h"
#include "platform/core/PathText.h"
#include "platform/core/SameFile.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "study/TBankStatements.h"
#include "study/TStudyCsv.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <map>
#include <sstream>

namespace
{

const QString TITLE = QStringLiteral("Brivola :");

QString Text(const std::string& Utf8)
{
    return QString::fromStdString(Utf8);
}

void Tell(const QString& Message, TMsgIcon Icon)
{
    TMessageBoxRequest box;
    box.Title = TITLE;
    box.Text = Message;
    box.Icon = Icon;
    ShowMessageBox(box);
}

bool Ask(const QString& Question)
{
    TMessageBoxRequest box;
    box.Title = TITLE;
    box.Text = Question;
    box.Icon = TMsgIcon::Warning;
    box.Buttons = TMsgButtons::YesNo;
    return ShowMessageBox(box) == TMsgResult::Yes;
}

} // namespace

TStudyRecorder::TStudyRecorder(std::filesystem::path Path) : m_Path(std::move(Path))
{
    m_pRetry = new QTimer(this);
    m_pRetry->setInterval(1000);
    connect(m_pRetry, &QTimer::timeout, this, [this] { FlushPending(); });
}

TStudyRecorder::~TStudyRecorder()
{
    // The last chance for answers kept while the history was busy: waiting longer is better
    // than losing them.
    m_pHistory.reset();
    m_bAsked = true; // nothing is asked while the window closes
    m_bSaid = true;
    Flush(TStudyHistory::BUSY_WAIT_MS);
}

void TStudyRecorder::Open()
{
    if (m_Path.empty() || m_pHistory)
        return;
    try
    {
        m_pHistory = std::make_unique<TStudyHistory>(m_Path, TStudyAccess::Write, WINDOW_BUSY_WAIT_MS);
    }
    catch (const EStudyError& e)
    {
        if (e.Problem() != TStudyProblem::Damaged)
        {
            GiveUp(Text(e.Message()));
            return;
        }
        OfferSetAside();
    }
    UpdateCommands();
}

bool TStudyRecorder::OfferSetAside()
{
    m_pHistory.reset();
    UpdateCommands();
    if (m_bAsked)
        return false;
    m_bAsked = true;
    m_bSaid = true;
    if (!Ask(QStringLiteral("La storia dei progressi \u00E8 danneggiata:\n%1\n\nMetterla da parte (rinominata "
                            "con la data di oggi) e cominciarne una nuova? Altrimenti i progressi non saranno "
                            "ricordati questa volta.")
                 .arg(FromPath(m_Path))))
        return false;
    try
    {
        const auto aside = TStudyHistory::SetAside(m_Path, TStudyHistory::NowMs());
        m_pHistory = std::make_unique<TStudyHistory>(m_Path, TStudyAccess::Write, WINDOW_BUSY_WAIT_MS);
        Tell(QStringLiteral("La storia danneggiata \u00E8 stata messa da parte come\n%1").arg(FromPath(aside)),
             TMsgIcon::Information);
    }
    catch (const EStudyError& again)
    {
        m_bSaid = false;
        GiveUp(Text(again.Message()));
    }
    UpdateCommands();
    return m_pHistory != nullptr;
}

void TStudyRecorder::Save(const TStudyQuiz& Quiz, std::vector<TStudyAnswer> Answers)
{
    // Behind batches that wait already, it waits its turn with them: the timer writes them.
    const bool bWaiting = !m_Pending.empty();
    m_Pending.push_back({m_Path, Quiz, std::move(Answers)});
    if (!bWaiting)
        FlushPending();
}

bool TStudyRecorder::FlushPending()
{
    return Flush(WINDOW_BUSY_WAIT_MS);
}

bool TStudyRecorder::Flush(int nWaitMs)
{
    while (!m_Pending.empty())
    {
        const TBatch& batch = m_Pending.front();
        try
        {
            if (m_pHistory && batch.Path == m_Path)
                m_pHistory->Record(batch.Quiz, batch.Answers);
            else
                TStudyHistory(batch.Path, TStudyAccess::Write, nWaitMs).Record(batch.Quiz, batch.Answers);
            m_Pending.pop_front();
        }
        catch (const EStudyError& e)
        {
            if (e.Problem() == TStudyProblem::Busy)
            {
                // Kept, and tried again in a second: another program holds the history.
                if (m_pRetry && !m_pRetry->isActive())
                    m_pRetry->start();
                return false;
            }
            const bool bInUse = batch.Path == m_Path;
            if (e.Problem() == TStudyProblem::Damaged && bInUse && OfferSetAside())
                continue; // into the new history
            m_Pending.pop_front();
            if (bInUse)
                GiveUp(Text(e.Message()));
        }
    }
    if (m_pRetry)
        m_pRetry->stop();
    return true;
}

void TStudyRecorder::BackUp(int64_t nNowMs)
{
    if (!m_pHistory)
        return;
    try
    {
        m_pHistory->BackUpIfDue(nNowMs);
    }
    catch (const EStudyError& e)
    {
        if (e.Problem() == TStudyProblem::Damaged)
        {
            OfferSetAside();
            return;
        }
        // The history itself is whole: a copy that cannot be made stops nothing.
        if (e.Problem() == TStudyProblem::Busy || std::exchange(m_bBackUpSaid, true))
            return;
        Tell(QStringLiteral("La copia di oggi della storia dei progressi non \u00E8 stata fatta:\n%1\n\nI progressi "
                            "continuano a essere ricordati.")
                 .arg(Text(e.Message())),
             TMsgIcon::Warning);
    }
}

void TStudyRecorder::Reopen(std::filesystem::path Path)
{
    FlushPending(); // what waits stays tagged with its own history
    m_pHistory.reset();
    m_bAsked = false;
    m_bBackUpSaid = false;
    m_bQuizOpen = false;
    m_Recorded.clear();
    m_bSaid = false;
    m_bDraftOwned = false;
    m_Path = std::move(Path);
    Open();
    UpdateCommands();
}

void TStudyRecorder::GiveUp(const QString& Why)
{
    m_pHistory.reset();
    m_bQuizOpen = false;
    UpdateCommands();
    if (m_bSaid)
        return;
    m_bSaid = true;
    Tell(QStringLiteral("Brivola non ricorder\u00E0 i progressi questa volta:\n%1").arg(Why), TMsgIcon::Warning);
}

template <typename F> void TStudyRecorder::Guarded(F&& Work)
{
    try
    {
        Work();
    }
    catch (const EStudyError& e)
    {
        if (e.Problem() == TStudyProblem::Busy)
            Tell(QStringLiteral("Non \u00E8 stato possibile ora:\n%1\n\nRiprovare tra poco.").arg(Text(e.Message())),
                 TMsgIcon::Warning);
        else if (e.Problem() == TStudyProblem::Damaged)
            OfferSetAside();
        else
            GiveUp(Text(e.Message()));
    }
}

void TStudyRecorder::Attach(TFormMain& Main, TDlgSetup& Setup)
{
    m_pExport = TFormUtils::AddFileCommand(*Main.File, Main.FileExit, Main, "FileExportProgress",
                                           QStringLiteral("Esporta i &progressi\u2026"), [this] { ExportProgress(); });
    m_pImport = TFormUtils::AddFileCommand(*Main.File, Main.FileExit, Main, "FileImportProgress",
                                           QStringLiteral("Importa i p&rogressi\u2026"), [this] { ImportProgress(); });
    Main.File->insertSeparator(Main.FileExit);
    // What the window's quizzes do is recorded as it happens.
    connect(&Main, &TFormMain::QuizComposed, this,
            [this, &Main](TStudyMode Mode, int nExamMinutes) { QuizStarted(Main.m_pSelRecords, Mode, nExamMinutes); });
    connect(&Main, &TFormMain::AnswerCorrected, this, [this](const TXDBRecord& Item) { AnswerScored(Item); });
    connect(&Main, &TFormMain::QuizScored, this,
            [this, &Main](int nErrors, bool bPassed, bool bTimedOut)
            { QuizScored(Main.m_pSelRecords, nErrors, bPassed, bTimedOut); });
    connect(Setup.CheckBoxRemember, &QCheckBox::toggled, this, [this](bool bOn) { m_bEnabled = bOn; });
    connect(Setup.ButtonClearProgress, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ClearProgress(); }); });
    m_bEnabled = Setup.CheckBoxRemember->isChecked();
    m_pClear = Setup.ButtonClearProgress;
    UpdateCommands();
}

void TStudyRecorder::UpdateCommands()
{
    const bool bOpen = m_pHistory != nullptr;
    for (QAction* pAction : {m_pExport, m_pImport})
        if (pAction)
            pAction->setEnabled(bOpen);
    if (m_pClear)
        m_pClear->setEnabled(bOpen);
}

bool TStudyRecorder::IsRecording() const
{
    return m_pHistory && m_bEnabled;
}

TStudyMode TStudyRecorder::ModeOf(const TDlgSetup& Setup)
{
    switch (Setup.GetMode())
    {
    case TQuizMode::TodaysExam: return TStudyMode::Esame;
    case TQuizMode::Review: return TStudyMode::Ripasso;
    case TQuizMode::ExamSimulation: return TStudyMode::Simulazione;
    // A ticked index-file box with no file composes by topics, as the quiz does.
    case TQuizMode::IndexFile: return Setup.IsIndexFromFile() ? TStudyMode::Indice : TStudyMode::Argomento;
    case TQuizMode::Topics: break;
    }
    return TStudyMode::Argomento;
}

void TStudyRecorder::QuizStarted(const TQuizItems& Items, TStudyMode Mode, int nExamMinutes)
{
    m_bQuizOpen = false;
    m_Recorded.clear();
    if (!IsRecording() || Items.empty() || !DataBanker)
        return;
    const int64_t nNow = TStudyHistory::NowMs();
    m_Quiz = TStudyQuiz();
    // The start and a random tail: no two quizzes share a key, also across computers.
    m_Quiz.Key = TStudyCsv::IsoTime(nNow) + "-" +
                 QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0').toStdString();
    m_Quiz.BankFile = PathText(std::filesystem::absolute(DataBanker->FileName()));
    m_Quiz.BankTitle = TBankStatements::Title(DataBanker->FileName());
    m_Quiz.nStartMs = nNow;
    m_Quiz.Mode = Mode;
    m_Quiz.nSize = static_cast<int32_t>(Items.size());
    if (nExamMinutes > 0)
        m_Quiz.nMinutes = nExamMinutes;
    m_Topics = TFormUtils::TopicNames(*DataBanker);
    m_nLastMs = nNow;
    m_bQuizOpen = true;
}

TStudyAnswer TStudyRecorder::AnswerOf(const TXDBRecord& Item, int64_t nWhenMs) const
{
    const TQuestion record = Item.View();
    TStudyAnswer answer;
    answer.nWhenMs = nWhenMs;
    answer.Fingerprint = TRecordKey::Identity(record);
    answer.nNumber = record.nId;
    if (record.nTopicId >= 1 && record.nTopicId <= m_Topics.size())
        answer.Topic = m_Topics[record.nTopicId - 1].toStdString();
    uint8_t nTicks = 0;
    for (int k = 0; k < DBANSWERS; ++k)
        nTicks |= Item.bAnswers[k] ? uint8_t(1u << k) : uint8_t(0);
    answer.nTicks = nTicks;
    answer.bRight = Item.bAnswered && Item.IsCorrect();
    answer.bGuessed = Item.bGuessed;
    answer.bBlank = !Item.bAnswered;
    answer.Mode = m_Quiz.Mode;
    return answer;
}

void TStudyRecorder::AnswerScored(const TXDBRecord& Item)
{
    if (!m_bQuizOpen || !IsRecording() || !m_Recorded.insert(&Item).second)
        return;
    const int64_t nNow = TStudyHistory::NowMs();
    TStudyAnswer answer = AnswerOf(Item, nNow);
    // Corrected at once, the time since the last verdict is the time spent on this one.
    answer.nSeconds = static_cast<int32_t>(std::max<int64_t>(0, nNow - m_nLastMs) / 1000);
    m_nLastMs = nNow;
    Save(m_Quiz, {answer});
}

void TStudyRecorder::QuizScored(const TQuizItems& Items, int nErrors, bool bPassed, bool bTimedOut)
{
    if (!m_bQuizOpen || !IsRecording())
        return;
    m_bQuizOpen = false;
    const int64_t nNow = TStudyHistory::NowMs();
    m_Quiz.nEndMs = nNow;
    m_Quiz.nErrors = nErrors;
    m_Quiz.bPassed = bPassed;
    m_Quiz.bTimedOut = bTimedOut;
    std::vector<TStudyAnswer> answers;
    // A statement met twice in one quiz is two answers: a millisecond apart, so neither is taken
    // for the other.
    std::map<TRecordKey::TFingerprint, int> seen;
    for (const TXDBRecord* pItem : Items)
        if (!m_Recorded.count(pItem))
        {
            TStudyAnswer answer = AnswerOf(*pItem, nNow);
            answer.nWhenMs += seen[answer.Fingerprint]++;
            answers.push_back(answer);
        }
    m_Recorded.clear();
    Save(m_Quiz, std::move(answers));
    if (m_Pending.empty())
        BackUp(nNow);
}

void TStudyRecorder::ClearProgress()
{
    if (!m_pHistory || !Ask(QStringLiteral("Cancellare tutti i progressi ricordati? Le risposte date e i quiz "
                                           "svolti saranno dimenticati.")))
        return;
    Guarded([&] { m_pHistory->Clear(); });
}

void TStudyRecorder::ExportProgress()
{
    if (!m_pHistory)
        return;
    std::vector<TStudyLine> lines;
    Guarded([&] { lines = m_pHistory->Lines(); });
    if (m_pHistory)
        ExportSheet(lines, Profile, m_Path);
}

bool TStudyRecorder::ExportSheet(const std::vector<TStudyLine>& Lines, const QString& Profile,
                                 const std::filesystem::path& History)
{
    TFileDialogRequest request;
    request.bSave = true;
    request.Title = QStringLiteral("Esporta i progressi");
    request.Filter = QStringLiteral("Progressi (CSV)|*.csv");
    request.DefaultExt = QStringLiteral("csv");
    // Named after the candidate and the day, so that a class's sheets never overwrite each other.
    request.InitialName = TFormUtils::OfferedFileName(
        {QStringLiteral("progressi"), Profile, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
        QStringLiteral("csv"));
    const std::optional<QString> fileName = PromptForFileName(request);
    if (!fileName)
        return false;
    // The sheet must not replace the history, nor its journal.
    for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
    {
        std::filesystem::path journal = History;
        journal += szSuffix;
        if (SameFile(ToPath(*fileName), journal))
        {
            Tell(QStringLiteral("%1 \u00E8 la storia dei progressi stessa: scegliere un altro nome. Nulla \u00E8 stato "
                                "scritto.")
                     .arg(*fileName),
                 TMsgIcon::Warning);
            return false;
        }
    }
    std::ostringstream text;
    TStudyCsv::Write(Lines, text, Profile.toStdString());
    TFormUtils::SaveFile(*fileName, QByteArray::fromStdString(text.str()));
    Tell(QStringLiteral("Progressi esportati: %1 risposte.").arg(Lines.size()), TMsgIcon::Information);
    return true;
}

void TStudyRecorder::ImportProgress()
{
    if (!m_pHistory)
        return;
    if (!DataBanker || !DataBanker->HasRecords())
    {
        Tell(QStringLiteral("Aprire prima il database di domande a cui si riferiscono i numeri dei progressi."),
             TMsgIcon::Information);
        return;
    }
    TFileDialogRequest request;
    request.Title = QStringLiteral("Importa i progressi");
    request.Filter = QStringLiteral("Progressi (CSV)|*.csv");
    request.DefaultExt = QStringLiteral("csv");
    const std::optional<QString> fileName = PromptForFileName(request);
    if (!fileName)
        return;
    const std::filesystem::path sheet = ToPath(*fileName);
    const TBankStatements bank(DataBanker->FileName());
    std::vector<TStudyLine> lines;
    try
    {
        lines = TStudyCsv::ReadFile(sheet, bank, true);
    }
    catch (const TStudyCsv::ECsvError& e)
    {
        Tell(QStringLiteral("%1\nNessuna risposta \u00E8 stata importata.").arg(Text(e.Message())), TMsgIcon::Warning);
        return;
    }
    std::size_t nAdded = 0;
    Guarded(
        [&]
        {
            nAdded = m_pHistory->Merge(lines, PathText(DataBanker->FileName()),
                                       TBankStatements::Title(DataBanker->FileName()));
        });
    if (m_pHistory)
        Tell(QStringLiteral("Progressi importati: %1 risposte nuove, %2 gi\u00E0 presenti.")
                 .arg(nAdded)
                 .arg(lines.size() - nAdded),
             TMsgIcon::Information);
}

std::optional<TStudyQuiz> TStudyRecorder::QuizUnderWay() const
{
    if (!m_bQuizOpen)
        return std::nullopt;
    return m_Quiz;
}

void TStudyRecorder::ResumeQuiz(const TQuizItems& Items, const std::string& Key, int64_t nStartMs, int nExamMinutes)
{
    QuizStarted(Items, TStudyMode::Esame, nExamMinutes);
    if (!m_bQuizOpen || Key.empty())
        return;
    m_Quiz.Key = Key;
    m_Quiz.nStartMs = nStartMs;
}

namespace
{

std::string BankText(const std::filesystem::path& Bank)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(Bank, error);
    return PathText(error ? Bank : absolute);
}

} // namespace

void TStudyRecorder::SaveDraft(const std::filesystem::path& Bank, const std::string& Body)
{
    if (!IsRecording())
        return;
    Guarded(
        [&]
        {
            try
            {
                m_pHistory->SaveDraft({BankText(Bank), TStudyHistory::NowMs(), Body});
            }
            catch (const EStudyError& e)
            {
                // A draft is written again a second later: a busy history only delays it, and a
                // box every second would stop the exam.
                if (e.Problem() != TStudyProblem::Busy)
                    throw;
            }
        });
    m_bDraftOwned = m_pHistory != nullptr;
}

std::optional<std::string> TStudyRecorder::DraftFor(const std::filesystem::path& Bank)
{
    if (!IsRecording())
        return std::nullopt;
    std::optional<TStudyDraft> draft;
    Guarded([&] { draft = m_pHistory->Draft(); });
    if (!draft || draft->BankFile != BankText(Bank))
        return std::nullopt;
    m_bDraftOwned = true;
    return draft->Body;
}

void TStudyRecorder::DiscardDraft()
{
    if (!m_pHistory || !m_bDraftOwned)
        return;
    m_bDraftOwned = false;
    Guarded([&] { m_pHistory->DiscardDraft(); });
}
