// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStudyRecorder.h"

#include "TDlgSetup.h"
#include "TFormMain.h"
#include "TFormUtils.h"
#include "bank/TDataBanker.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "study/TBankStatements.h"
#include "study/TStudyCsv.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>

#include <map>
#include <sstream>

namespace
{

// Records quiz answers in a TStudyHistory and lets the user export, import or clear them. Open
// creates the history; QuizStarted then describes a quiz, AnswerScored writes single verdicts as
// they come, and QuizScored writes the remaining answers with the result. A null m_pHistory means
// that nothing is recorded and the commands are disabled. Once the history is open, work on it
// runs inside Guarded, where an EStudyError makes GiveUp drop it, so code that goes on afterwards
// has to test the pointer again.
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

// Any result other than Yes counts as a refusal.
bool Ask(const QString& Question)
{
    TMessageBoxRequest box;
    box.Title = TITLE;
    box.Text = Question;
    box.Icon = TMsgIcon::Warning;
    box.Buttons = TMsgButtons::YesNo;
    return ShowMessageBox(box) == TMsgResult::Yes;
}

// A sheet of a million answers is some 100 MB; anything far larger is not one.
constexpr uint64_t SHEET_LIMIT = uint64_t(1) << 31;

} // namespace

TStudyRecorder::TStudyRecorder(std::filesystem::path Path) : m_Path(std::move(Path)) {}

TStudyRecorder::~TStudyRecorder() = default;

void TStudyRecorder::Open()
{
    // An empty path means no history, and one already open is kept.
    if (m_Path.empty() || m_pHistory)
        return;
    try
    {
        m_pHistory = std::make_unique<TStudyHistory>(m_Path);
    }
    catch (const EStudyError& e)
    {
        // Only damage is met with the offer of a fresh start; other problems end recording with
        // their message.
        if (e.Problem() != TStudyProblem::Damaged)
        {
            GiveUp(Text(e.Message()));
            return;
        }
        // Set before asking, since the question itself tells the user; a later GiveUp then stays
        // silent.
        m_bSaid = true;
        if (!Ask(QStringLiteral("La storia dei progressi \u00E8 danneggiata:\n%1\n\nMetterla da parte (rinominata "
                                "con la data di oggi) e cominciarne una nuova? Altrimenti i progressi non saranno "
                                "ricordati questa volta.")
                     .arg(FromPath(m_Path))))
            return;
        try
        {
            // The damaged file has to be moved first, because the new history opens at the same
            // path.
            const auto aside = TStudyHistory::SetAside(m_Path, TStudyHistory::NowMs());
            m_pHistory = std::make_unique<TStudyHistory>(m_Path);
            Tell(QStringLiteral("La storia danneggiata \u00E8 stata messa da parte come\n%1").arg(FromPath(aside)),
                 TMsgIcon::Information);
        }
        catch (const EStudyError& again)
        {
            // The replacement failing is news, so GiveUp is allowed to speak again.
            m_bSaid = false;
            GiveUp(Text(again.Message()));
        }
    }
    UpdateCommands();
}

void TStudyRecorder::Reopen(std::filesystem::path Path)
{
    m_pHistory.reset();
    m_bQuizOpen = false;
    m_Recorded.clear();
    // A new path may report its own failure once.
    m_bSaid = false;
    m_Path = std::move(Path);
    Open();
    // Open can return early, on an empty path or a refused replacement, without refreshing the
    // commands.
    UpdateCommands();
}

void TStudyRecorder::GiveUp(const QString& Why)
{
    // Dropping the history comes before the test for an earlier message, so a repeated failure is
    // silent but still ends recording.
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
    // Only EStudyError is absorbed here; other exceptions reach the caller. The caller continues
    // normally after a failure and sees it only as a null m_pHistory.
    try
    {
        Work();
    }
    catch (const EStudyError& e)
    {
        GiveUp(Text(e.Message()));
    }
}

void TStudyRecorder::Attach(TFormMain& Main, TDlgSetup& Setup)
{
    m_pExport = new QAction(QStringLiteral("Esporta i &progressi\u2026"), &Main);
    m_pExport->setObjectName(QStringLiteral("FileExportProgress"));
    m_pImport = new QAction(QStringLiteral("Importa i p&rogressi\u2026"), &Main);
    m_pImport->setObjectName(QStringLiteral("FileImportProgress"));
    // Each insertion lands directly above FileExit, which gives export, import, separator, exit.
    Main.File->insertAction(Main.FileExit, m_pExport);
    Main.File->insertAction(Main.FileExit, m_pImport);
    Main.File->insertSeparator(Main.FileExit);
    connect(m_pExport, &QAction::triggered, this, [this] { RunGuarded([this] { ExportProgress(); }); });
    connect(m_pImport, &QAction::triggered, this, [this] { RunGuarded([this] { ImportProgress(); }); });
    connect(Setup.CheckBoxRemember, &QCheckBox::toggled, this, [this](bool bOn) { m_bEnabled = bOn; });
    connect(Setup.ButtonClearProgress, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ClearProgress(); }); });
    // The toggled signal reports changes only, so the initial state is read here.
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
    // Asked again for each answer, so unticking the box in mid-quiz stops the recording from there
    // on.
    return m_pHistory && m_bEnabled;
}

TStudyMode TStudyRecorder::ModeOf(const TDlgSetup& Setup)
{
    // The order decides when several settings hold: a review that is also an exam simulation
    // counts as Ripasso.
    if (Setup.IsTodaysExam())
        return TStudyMode::Esame;
    if (Setup.IsReview())
        return TStudyMode::Ripasso;
    if (Setup.IsExamSimulation())
        return TStudyMode::Simulazione;
    if (Setup.IsIndexFromFile())
        return TStudyMode::Indice;
    return TStudyMode::Argomento;
}

void TStudyRecorder::QuizStarted(const TQuizItems& Items, TStudyMode Mode, int nExamMinutes)
{
    // Reset before the early return, so that answers from a quiz that isn't recorded can't be
    // added to the previous one.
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
    // Without a time limit, nMinutes keeps the value a new TStudyQuiz gives it.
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
    // Topic ids count from 1: id 3 takes m_Topics[2], while 0 or an id past the end leaves the
    // topic unset.
    if (record.nTopicId >= 1 && record.nTopicId <= m_Topics.size())
        answer.Topic = m_Topics[record.nTopicId - 1].toStdString();
    // Answer k sets bit k, so ticks on the first and third answers give 1 + 4 = 5.
    uint8_t nTicks = 0;
    for (int k = 0; k < DBANSWERS; ++k)
        nTicks |= Item.bAnswers[k] ? uint8_t(1u << k) : uint8_t(0);
    answer.nTicks = nTicks;
    // An unanswered item is never right, whatever IsCorrect returns for it.
    answer.bRight = Item.bAnswered && Item.IsCorrect();
    answer.bGuessed = Item.bGuessed;
    answer.Mode = m_Quiz.Mode;
    return answer;
}

void TStudyRecorder::AnswerScored(const TXDBRecord& Item)
{
    // The insertion comes last, so an item is marked only while recording is on; it fails for an
    // item already marked, which keeps a repeated call from writing twice.
    if (!m_bQuizOpen || !IsRecording() || !m_Recorded.insert(&Item).second)
        return;
    const int64_t nNow = TStudyHistory::NowMs();
    TStudyAnswer answer = AnswerOf(Item, nNow);
    // Corrected at once, the time since the last verdict is the time spent on this one.
    answer.nSeconds = static_cast<int32_t>(std::max<int64_t>(0, nNow - m_nLastMs) / 1000);
    // Moved on after the subtraction, so the next answer is timed from this one; the first is
    // timed from the quiz's start. A gap of 12,900 ms is stored as 12 seconds, and a clock set
    // back as 0.
    m_nLastMs = nNow;
    Guarded([&] { m_pHistory->Record(m_Quiz, {answer}); });
}

void TStudyRecorder::QuizScored(const TQuizItems& Items, int nErrors, bool bPassed, bool bTimedOut)
{
    if (!m_bQuizOpen || !IsRecording())
        return;
    // Closed before writing, so a second call records nothing.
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
    // Answers already written by AnswerScored are left out; the others get no time of their own.
    for (const TXDBRecord* pItem : Items)
        if (!m_Recorded.count(pItem))
        {
            TStudyAnswer answer = AnswerOf(*pItem, nNow);
            // The counter starts at 0, so three answers with one fingerprint get nNow, nNow + 1
            // and nNow + 2.
            answer.nWhenMs += seen[answer.Fingerprint]++;
            answers.push_back(answer);
        }
    // The set holds addresses, which later items may reuse.
    m_Recorded.clear();
    Guarded(
        [&]
        {
            m_pHistory->Record(m_Quiz, answers);
            // Reached only when Record succeeded, since an exception leaves the block first.
            m_pHistory->BackUpIfDue(nNow);
        });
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
    TFileDialogRequest request;
    request.bSave = true;
    request.Title = QStringLiteral("Esporta i progressi");
    request.Filter = QStringLiteral("Progressi (CSV)|*.csv");
    request.DefaultExt = QStringLiteral("csv");
    request.InitialName = QStringLiteral("progressi.csv");
    const std::optional<QString> fileName = PromptForFileName(request);
    if (!fileName)
        return;
    std::vector<TStudyLine> lines;
    Guarded([&] { lines = m_pHistory->Lines(); });
    // If reading the lines failed, GiveUp has dropped the history; stopping here avoids writing an
    // empty sheet over the chosen file.
    if (!m_pHistory)
        return;
    std::ostringstream text;
    TStudyCsv::Write(lines, text);
    TFormUtils::SaveFile(*fileName, QByteArray::fromStdString(text.str()));
    Tell(QStringLiteral("Progressi esportati: %1 risposte.").arg(lines.size()), TMsgIcon::Information);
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
    const TFileBytes bytes = ReadRegularFile(sheet, SHEET_LIMIT);
    // Tested apart from the other faults because its message needs no system error number.
    if (bytes.Fault == TFileFault::NotRegular)
        throw EFileError(PathText(sheet) + ": non \u00E8 un file regolare");
    if (bytes.Fault != TFileFault::None)
        throw EFileError(PathText(sheet) + ": " + SystemErrorItalian(bytes.nErrno));
    if (bytes.bTooLarge)
        throw EFileError(PathText(sheet) + ": il file \u00E8 troppo grande per un elenco di risposte");
    const TBankStatements bank(DataBanker->FileName());
    std::vector<TStudyLine> lines;
    try
    {
        // Parsing finishes before Merge is called, so a faulty sheet adds nothing.
        lines = TStudyCsv::Read(bytes.Bytes, bank);
    }
    catch (const TStudyCsv::ECsvError& e)
    {
        Tell(QStringLiteral("%1: %2\nNessuna risposta \u00E8 stata importata.").arg(FromPath(sheet), Text(e.Message())),
             TMsgIcon::Warning);
        return;
    }
    std::size_t nAdded = 0;
    Guarded(
        [&]
        {
            nAdded = m_pHistory->Merge(lines, PathText(DataBanker->FileName()),
                                       TBankStatements::Title(DataBanker->FileName()));
        });
    // After a failed merge the history is null and no success is announced. With 120 lines and 45
    // added, the message reports 45 new and 75 already present.
    if (m_pHistory)
        Tell(QStringLiteral("Progressi importati: %1 risposte nuove, %2 gi\u00E0 presenti.")
                 .arg(nAdded)
                 .arg(lines.size() - nAdded),
             TMsgIcon::Information);
}
