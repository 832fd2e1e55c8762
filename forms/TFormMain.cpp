// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormMain.h"

#include "TDlgAbout.h"
#include "TDlgSetup.h"
#include "TExamGate.h"
#include "TExamStrip.h"
#include "TExplainCommand.h"
#include "TFormDBRecord.h"
#include "TFormDBSearch.h"
#include "TFormDebug.h"
#include "TFormHelp.h"
#include "TFormProgress.h"
#include "TFormTopicResults.h"
#include "TFormUtils.h"
#include "TImportCommand.h"
#include "TLoadProgress.h"
#include "TQuizPrinter.h"
#include "TReadingCommands.h"
#include "TStatusNotice.h"
#include "TStudyRecorder.h"
#include "bank/TAnswerSheet.h"
#include "bank/TDataBanker.h"
#include "bank/TQuizDraft.h"
#include "bank/TTopicResults.h"
#include "bank/Utils.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

TFormMain* FormMain = nullptr;

namespace
{

// The error threshold of the settings, read when a quiz is judged by it.
TThreshold SettingsThreshold()
{
    BRIVO_ASSERT(DlgSetup);
    const TDecimal threshold = DlgSetup->GetErrorThreshold();
    return {threshold.nMantissa, threshold.nScale};
}

const char* ErrorMessage(int nErrorCode)
{
    switch (nErrorCode)
    {
    case 100: return "Formato di database non valido";
    case 110: return "Il database e' vuoto";
    case 120: return "La selezione delle domande e` vuota";
    case 130: return "La lista degli errori e` vuota";
    default: return "";
    }
}

} // namespace

TFormMain::TFormMain(TStudyRecorder* pStudy) : QMainWindow(nullptr), m_pStudy(pStudy)
{
    setObjectName(QStringLiteral("FormMain"));
    setAccessibleName(QStringLiteral("Brivola"));
    setFont(AppFont(11));
    BuildLayout();
    BuildMenus();
    Reading = new TReadingCommands(*this);
    Printer = new TQuizPrinter(*this, m_pStudy);
    Explain = new TExplainCommand(*this);
    FormCreate();
    if (m_pStudy)
        m_pStudy->Attach(*this, *DlgSetup);
    FormProgress = TFormProgress::Attach(*this, m_pStudy);
}

TFormMain::~TFormMain()
{
    Timer->stop();
    // The strip asks for the quiz at every change of focus, which the teardown below makes.
    delete ExamStrip;
    ExamStrip = nullptr;
    FreeQuizItems();
    if (DataBanker == m_pOwnedBank.get())
        DataBanker = nullptr;
    if (FormDBSearch && FormDBSearch->parent() == this)
        FormDBSearch = nullptr;
    if (DlgSetup && DlgSetup->parent() == this)
        DlgSetup = nullptr;
    if (DlgAbout && DlgAbout->parent() == this)
        DlgAbout = nullptr;
    for (TFormDebug*& pDebug : FormDebug)
        if (pDebug && pDebug->parent() == this)
            pDebug = nullptr;
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::FormCreate()
{
    setWindowTitle(QStringLiteral("Brivola - Quiz per l'esame di teoria"));

    SizeWindow();
    Image->setVisible(true);
    ScrollBar->setVisible(false);
    PanelScroller->setVisible(false);

    for (int i = 0; i < 2; ++i)
    {
        FormDebug[i] = new TFormDebug(this);
        FormDebug[i]->setGeometry(x() + width(), y() + i * (height() / 2), 380, height() / 2);
        FormDebug[i]->setWindowTitle(QStringLiteral("Debug :  %1").arg(i));
        FormDebug[i]->hide();
    }
    TFormUtils::CenterOnScreen(this);

    m_pOwnedBank = std::make_unique<TDataBanker>();
    DataBanker = m_pOwnedBank.get();
    FormDBSearch = new TFormDBSearch(this);
    DlgSetup = new TDlgSetup(this);
    DlgSetup->hide();
    DlgAbout = new TDlgAbout(this);
    DlgAbout->hide();
    FormTopicResults = new TFormTopicResults(this);
    FormTopicResults->hide();

    CreateCards();
    EnableCommands(false);
    LabelHint->SetKeys(FileOpenDatabase->shortcut(), HelpGuide->shortcut(), SampleFolder());
    ShowStartHint(true);
    // The first thing to do is to open a database: Space does it, not the exit next to it.
    SpeedButtonOpenDB->setFocus();
    TRandom::Seed(GetTickCount());
}

void TFormMain::FormShow() {}

void TFormMain::showEvent(QShowEvent* pEvent)
{
    QMainWindow::showEvent(pEvent);
    FormShow();
}

void TFormMain::EnableCommands(bool bEnable)
{
    Settings->menuAction()->setEnabled(bEnable);
    Quiz->menuAction()->setEnabled(bEnable);
    Tools->menuAction()->setEnabled(bEnable);
    // The items follow their menu, so that their shortcuts cannot run a command the menu refuses.
    Settings->setEnabled(bEnable);
    Quiz->setEnabled(bEnable);
    Tools->setEnabled(bEnable);
    SpeedButtonSetup->setEnabled(bEnable);
    SpeedButtonNewQuiz->setEnabled(bEnable);
    SpeedButtonResults->setEnabled(bEnable);
    Q_EMIT CommandsEnabled(bEnable);
}

void TFormMain::ShowError(int nErrorCode)
{
    TMessageBoxRequest request;
    request.Title = QStringLiteral("Brivola :");
    request.Text = QStringLiteral("Errore :  ") + QString::fromLatin1(ErrorMessage(nErrorCode));
    request.Icon = TMsgIcon::Warning;
    ShowMessageBox(request);
}

void TFormMain::ConfirmExit()
{
    // Leaving today's exam under way is asked as leaving it: one question, the one that matters.
    if (IsExamUnderWay())
    {
        if (ConfirmAbandonExam())
            QCoreApplication::exit(0);
        return;
    }
    TMessageBoxRequest request;
    request.Title = QStringLiteral("Esce da \"Brivola\"");
    request.Text = QStringLiteral("          Confirm Exit?");
    request.Icon = TMsgIcon::Warning;
    request.Buttons = TMsgButtons::YesNo;
    request.bTopmost = true;
    if (ShowMessageBox(request) == TMsgResult::Yes)
        QCoreApplication::exit(0);
}

bool TFormMain::OpenDatabase()
{
    const std::optional<QString> fileName = PromptForFileName(OpenDBDialog);
    if (!fileName)
        return false;
    ResetDatabase();
    return LoadDatabase(ToPath(*fileName));
}

bool TFormMain::OpenDatabaseFile(const std::filesystem::path& FileName)
{
    ResetDatabase();
    if (!LoadDatabase(FileName))
        return false;
    StartFirstQuiz();
    EnableCommands(true);
    return true;
}

void TFormMain::ResetDatabase()
{
    BRIVO_ASSERT(DlgSetup);
    BRIVO_ASSERT(DataBanker);
    FreeQuizItems();
    StopCountdown();
    DiscardDraft();
    DlgSetup->ResetSettings();
    DlgSetup->SetTrueFalseBank(false);
    DataBanker->Clear();
    ClearErrorList();
    PanelScroller->hide();
    m_bResultsShown = false;
    SetInfoText(QString(), QColor(clBlack));
    ResetPaging();
    ShowStartHint(true);
}

bool TFormMain::LoadDatabase(const std::filesystem::path& FileName)
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(DlgSetup);
    // The next open starts where this one was found.
    OpenDBDialog.InitialDir = QFileInfo(FromPath(FileName)).absolutePath();
    // A large bank takes a moment to read: say so with the cursor.
    TLoadProgress::TResult result = TLoadProgress::TResult::Rejected;
    TFormUtils::WithBusyCursor([&] { result = TLoadProgress::Run(*DataBanker, FileName, this); });
    // A cancelled load ends as a rejected one, without a message the candidate did not ask for.
    if (result == TLoadProgress::TResult::Cancelled)
        return false;
    if (result == TLoadProgress::TResult::Rejected)
    {
        ShowError(100);
        return false;
    }
    ScrollBar->show();
    PanelScroller->show();
    ShowStartHint(false);

    TVecInt counts;
    DataBanker->GetTopicCounts(counts);
    DlgSetup->SetTopics(TFormUtils::TopicNames(*DataBanker), counts);
    DlgSetup->EnableQuizControls(true);
    DlgSetup->SetMaxQuizCount(DataBanker->GetRecordCount());
    DlgSetup->CheckBoxExamSimulation->setEnabled(DataBanker->HasTopics());
    DlgSetup->SetTrueFalseBank(TFormUtils::IsTrueFalseBank(*DataBanker));
    SetStatusText(QString::asprintf(" Database loaded, %d records.", DataBanker->GetRecordCount()));
    if (OnBankLoaded)
        OnBankLoaded(FileName);
    return true;
}

void TFormMain::ShowStartHint(bool bShow)
{
    LabelHint->setVisible(bShow);
}

void TFormMain::SetStatusText(const QString& Text)
{
    StatusPanel->setText(Text);
}

void TFormMain::SetInfoText(const QString& Text, QColor Color, const QString& AccessibleName)
{
    LabelInfo->SetLine(Text, Color, AccessibleName);
}

// ---------------------------------------------------------------------------------------------
// Composing a quiz

void TFormMain::StartNewQuiz()
{
    BRIVO_ASSERT(DataBanker);
    if (!DataBanker->HasRecords())
    {
        ShowError(110);
        return;
    }
    ComposeQuiz();
    Q_EMIT QuizComposed(m_DrillIds           ? TStudyMode::Errori
                        : m_PlannedPositions ? TStudyMode::Ripasso
                                             : TStudyRecorder::ModeOf(*DlgSetup),
                        m_Run.ExamSeconds() / 60);
    // An empty selection leaves no cards, and a clock counting up from now; today's exam waiting
    // for the candidate has none yet.
    if (!Timer->isActive() && !m_bExamWaiting)
        StartClock();
}

void TFormMain::ComposeQuiz()
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(DlgSetup);
    // The settings, the index file and the draw first: a bad value or file stops here, with the
    // current quiz, its answers and its error list untouched.
    TQuizRequest request;
    // Today's plan is a review of its own list, untimed, whatever the settings compose.
    request.bTodaysExam = !m_DrillIds && !m_PlannedPositions && DlgSetup->IsTodaysExam();
    const int nExamMinutes = request.bTodaysExam ? DlgSetup->GetExamMinutes() : 0;
    request.bExamSimulation = !m_DrillIds && !m_PlannedPositions && DlgSetup->IsExamSimulation();
    request.bByIds = m_DrillIds || (!m_PlannedPositions && DlgSetup->IsIndexFromFile());
    request.nSelector = DlgSetup->GetTopicSelector();
    request.nCount = DlgSetup->GetQuizCount();
    const QString indexFile = DlgSetup->EditIndexFile->text();
    if (m_DrillIds)
        request.Ids = *m_DrillIds;
    else if (request.bByIds && !request.bExamSimulation)
        ReadIndexFile(indexFile, request.Ids);
    TVecInt RecIds;
    TComposeResult composed = TComposeResult::Composed;
    // A review chooses by the study history, which the bank's rules do not know.
    if (m_PlannedPositions)
        RecIds = *m_PlannedPositions;
    else if (!m_DrillIds && DlgSetup->IsReview())
        RecIds = TFormProgress::ComposeReview(m_pStudy ? m_pStudy->History() : nullptr, *DataBanker, request.nCount);
    else
        composed = TQuizRules::Compose(*DataBanker, request, RecIds);
    if (composed == TComposeResult::TooLarge)
        throw EFileError(QStringLiteral("Il file degli indici \"%1\" comporrebbe un quiz di oltre %2 domande")
                             .arg(indexFile)
                             .arg(TQuizRules::MAXQUIZITEMS)
                             .toStdString());

    // The old quiz's clock stops before anything can be shown: it never times the new one.
    StopClock();
    m_bResultsShown = false;
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->EnableAnswers(true);
    ResetPaging();
    FreeQuizItems();
    StopCountdown();
    ClearErrorList();
    Image->hide();
    // The background never shows again once a quiz is on: its pixels go.
    Image->clear();
    if (composed == TComposeResult::NoTopics)
    {
        TMessageBoxRequest box;
        box.Title = QStringLiteral("Error:");
        box.Text = QStringLiteral("Exam Simulation fault :  no topics !");
        box.Icon = TMsgIcon::Information;
        box.bTopmost = true;
        ShowMessageBox(box);
    }
    if (RecIds.empty())
    {
        ShowError(120);
        return;
    }
    BuildQuizItems(DataBanker->GetQuestions(), RecIds);
    m_Run.Begin(nExamMinutes);
    // As at the real exam: no card explains or translates until it is handed in.
    TCardNotesSwitch::Instance().SetExamUnderWay(m_Run.IsTodaysExam());
    m_nFirstIndex = 0;
    ScrollBar->setMinimum(0);
    ScrollBar->setMaximum(TQuizRules::LastFirstIndex(m_nRecords));
    // The first exam of a bank waits until the candidate has sat down.
    if (m_Run.IsTodaysExam() && m_bGateExam)
    {
        ShowExamGate(true);
        return;
    }
    // The clock starts with the cards, before anything they bring (a voice, a picture) can speak.
    StartClock();
    // A new quiz starts with the keyboard on its first question.
    MoveTo(0, 0);
}

void TFormMain::SelectExamSimulation(TVecInt& RecIds)
{
    BRIVO_ASSERT(DataBanker);
    TQuizRequest request;
    request.bExamSimulation = true;
    TQuizRules::Compose(*DataBanker, request, RecIds);
}

void TFormMain::ReadIndexFile(const QString& FileName, TVecInt& Out)
{
    TQuizRules::ReadIndexFile(ToPath(FileName), FileName.toStdString(), Out);
}

void TFormMain::BuildQuizItems(const TVecDBRecords& Records, const TVecInt& Indices)
{
    BRIVO_ASSERT(Records.size());
    BRIVO_ASSERT(Indices.size());
    m_pSelRecords.Build(Records, Indices);
    m_nRecords = static_cast<int>(m_pSelRecords.size());
}

void TFormMain::BuildQuizItems(const TVecQuestions& Records, const TVecInt& Indices)
{
    BRIVO_ASSERT(Records.size());
    BRIVO_ASSERT(Indices.size());
    m_pSelRecords.Build(Records, Indices);
    m_nRecords = static_cast<int>(m_pSelRecords.size());
}

void TFormMain::FreeQuizItems()
{
    // The cards let go of the items before the items go.
    ClearCards();
    ShowCards(false);
    m_pSelRecords.clear();
    m_nRecords = 0;
    Q_EMIT QuizItemsFreed();
    m_ReportedPictures.clear();
    m_Pictures.Clear();
    // The results by topic belong to the quiz that is gone.
    if (FormTopicResults)
        FormTopicResults->ClearResults();
    UpdateLearningCommands();
    if (ExamStrip)
        ExamStrip->hide();
    ShowExamGate(false);
}

// ---------------------------------------------------------------------------------------------
// Scoring

bool TFormMain::event(QEvent* pEvent)
{
    if (pEvent->type() == TAnswerClickedEvent::EventType())
    {
        auto* pMessage = static_cast<TAnswerClickedEvent*>(pEvent);
        RunGuarded([&] { OnAnswerClicked(pMessage->pCard, pMessage->pItem); });
        return true;
    }
    return QMainWindow::event(pEvent);
}

void TFormMain::OnAnswerClicked(TFormDBRecord* pCard, TXDBRecord* pItem)
{
    BRIVO_ASSERT(pCard);
    BRIVO_ASSERT(pItem);
    BRIVO_ASSERT(DlgSetup);
    if (CorrectsInstantly())
    {
        if (!pCard->MarkResult())
            AddError(pItem->View().nId);
        Q_EMIT AnswerCorrected(*pItem);
    }
    const auto it = std::find(m_pPagedRecords.begin(), m_pPagedRecords.end(), pCard);
    RefreshExamStrip();
    SaveDraftIfDue();
    if (DlgSetup->IsAutoScroll() && it != m_pPagedRecords.end() && it != m_pPagedRecords.begin())
    {
        ScrollDown();
        // Read as at the exam: the keyboard goes on to the question that follows, which is read.
        // Only a question that is on screen: an answer clicked on a card cut off by the edge moves none into view.
        if (DlgSetup->IsReadOnArrival() && pItem->nNumber < m_nRecords &&
            pItem->nNumber - m_nFirstIndex < CardsOnScreen())
        {
            FocusItem(pItem->nNumber);
            Q_EMIT FocusArrived();
        }
    }
}

void TFormMain::ShowResults()
{
    BRIVO_ASSERT(DataBanker);
    if (!DataBanker->HasRecords())
    {
        ShowError(110);
        return;
    }
    // Nothing was selected: there is nothing to score.
    if (!HasQuizItems())
    {
        ShowError(120);
        return;
    }
    StopClock();
    ComputeResults();
    m_bResultsShown = true;
    // Handed in: the exam is in the history as scored, no longer a draft.
    if (m_Run.IsTodaysExam())
        DiscardDraft();
    TCardNotesSwitch::Instance().SetExamUnderWay(false);
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->EnableAnswers(false);
    RefreshTopicResults();
    UpdateLearningCommands();
    RefreshExamStrip();
}

void TFormMain::ComputeResults()
{
    BRIVO_ASSERT(HasQuizItems());
    BRIVO_ASSERT(DlgSetup);
    ClearErrorList();
    // The cards tell screen readers of their results once, together with the result line below.
    struct TQuietCards
    {
        const TVecPtrFormDBRecords& Cards;
        explicit TQuietCards(const TVecPtrFormDBRecords& C) : Cards(C)
        {
            for (TFormDBRecord* pCard : Cards)
                pCard->SetSpeaking(false);
        }
        ~TQuietCards()
        {
            for (TFormDBRecord* pCard : Cards)
                pCard->SetSpeaking(true);
        }
        TQuietCards(const TQuietCards&) = delete;
        TQuietCards& operator=(const TQuietCards&) = delete;
    } quiet(m_pPagedRecords);
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->MarkResult();
    const TQuizScore score = TQuizRules::Score(m_pSelRecords, m_ErrorList);
    UpdateLearningCommands();
    const TQuizVerdict verdict = m_Run.Verdict(score, SettingsThreshold);
    SetInfoText(QString::fromStdString(verdict.Line), QColor(verdict.bPassed ? clBlue : clRed));
    // The clock changes every second unannounced; the result is said as it appears.
    LabelInfo->Announce(false);
    AnnounceResult(LabelInfo->text());
    Q_EMIT QuizScored(score.nErrors, verdict.bPassed, m_Run.IsTimedOut());
}

void TFormMain::AnnounceResult(const QString& Text)
{
    // This Qt has no announcement event: the focused card, or the first card on screen, takes the result
    // into its name, before its own verdict, and the focus steps onto the result line and back, so that
    // screen readers read both. Without a card on screen the focus stays on the result line.
    TFormDBRecord* pCard = FocusedCard();
    if (pCard == nullptr && HasQuizItems())
    {
        FocusItem(m_nFirstIndex);
        pCard = FocusedCard();
    }
    if (pCard == nullptr)
    {
        LabelInfo->setFocus(Qt::OtherFocusReason);
        return;
    }
    pCard->Announce(Text);
    pCard->Retell(LabelInfo);
}

void TFormMain::AddError(int nId)
{
    m_ErrorList.Add(nId);
    UpdateLearningCommands();
}

void TFormMain::ClearErrorList()
{
    m_ErrorList.clear();
    UpdateLearningCommands();
}

void TFormMain::UpdateLearningCommands()
{
    QuizTopicResults->setEnabled(m_bResultsShown && HasQuizItems());
    QuizDrillErrors->setEnabled(!m_ErrorList.empty());
}

void TFormMain::RefreshTopicResults()
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(DlgSetup);
    const QStringList topicNames = TFormUtils::TopicNames(*DataBanker);
    // The threshold was read a moment ago for the result line, so both judge alike.
    const TThreshold threshold = m_Run.TopicThreshold(SettingsThreshold);
    const TTopicResults results(
        m_pSelRecords, static_cast<int>(topicNames.size()),
        [&](int nCorrect, int nTotal)
        { return TQuizRules::IsPassed(nCorrect, nTotal, threshold.nMantissa, threshold.nScale); });
    FormTopicResults->SetResults(results, topicNames, LabelInfo->text());
}

void TFormMain::ShowTopicResults()
{
    BRIVO_ASSERT(FormTopicResults);
    if (!m_bResultsShown || !HasQuizItems())
        return;
    FormTopicResults->show();
    FormTopicResults->raise();
    FormTopicResults->activateWindow();
}

void TFormMain::DrillErrors()
{
    if (m_ErrorList.empty())
    {
        ShowError(130);
        return;
    }
    StartNewQuizFrom(m_DrillIds, m_ErrorList.Ids());
}

void TFormMain::StartPlannedReview(const TVecInt& Positions)
{
    // Today's plan is a new quiz like any: today's exam under way is not thrown away unasked.
    if (!DataBanker || Positions.empty() || !ConfirmAbandonExam())
        return;
    StartNewQuizFrom(m_PlannedPositions, Positions);
}

void TFormMain::StartNewQuizFrom(std::optional<TVecInt>& Slot, const TVecInt& Values)
{
    // Read instead of the settings' selection while the quiz composes, and gone after, also when
    // composing fails.
    Slot = Values;
    struct TClear
    {
        std::optional<TVecInt>& Slot;
        ~TClear() { Slot.reset(); }
    } clear{Slot};
    StartNewQuiz();
}

void TFormMain::StartClock()
{
    m_Run.StartClock(MonotonicMs());
    Timer->start();
    // The countdown shows the whole time at once; the elapsed clock starts with its first second.
    if (m_Run.IsTodaysExam())
        UpdateClock();
}

void TFormMain::StopClock()
{
    Timer->stop();
}

void TFormMain::UpdateClock()
{
    const int64_t nNow = MonotonicMs();
    if (m_Run.IsOver(nNow))
        return ExamTimeOut();
    // The countdown is said in words when a screen reader asks, never announced each second.
    const TClockFace face = m_Run.Face(nNow);
    SetInfoText(QString::fromStdString(face.Text), QColor(clBlack), QString::fromStdString(face.Spoken));
}

void TFormMain::ExamTimeOut()
{
    if (!m_Run.TimeOut(m_bResultsShown))
        return;
    ShowResults();
    // The result line begins with it; an alert makes a screen reader say it at once.
    LabelInfo->Announce(true);
}

void TFormMain::StopCountdown()
{
    if (m_Run.IsTodaysExam())
        StopClock();
    m_Run.End();
    TCardNotesSwitch::Instance().SetExamUnderWay(false);
}

bool TFormMain::CorrectsInstantly() const
{
    BRIVO_ASSERT(DlgSetup);
    return m_Run.CorrectsInstantly(DlgSetup->IsCorrectInstantly());
}

void TFormMain::TimerTimer()
{
    // An exam waiting for the candidate has no clock running yet.
    if (m_bExamWaiting)
        return;
    UpdateClock();
    SaveDraftIfDue();
}

void TFormMain::SaveErrorList()
{
    const std::optional<QString> fileName = PromptForFileName(SaveErrorListDialog);
    if (!fileName)
        return;
    TFormUtils::SaveFile(*fileName, QByteArray::fromStdString(m_ErrorList.FileBytes()));
    // Said where the quiz goes on, without a box to close.
    StatusNotice->Tell(QStringLiteral("Lista degli errori salvata in %1").arg(QDir::toNativeSeparators(*fileName)));
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFormMain::FileOpenDatabaseClick()
{
    if (!ConfirmAbandonExam())
        return;
    if (OpenDatabase())
    {
        StartFirstQuiz();
        EnableCommands(true);
    }
}

void TFormMain::SpeedButtonOpenDBClick()
{
    FileOpenDatabaseClick();
}

bool TFormMain::ImportQuestions()
{
    if (!ConfirmAbandonExam())
        return false;
    const std::optional<std::filesystem::path> bank = TImportCommand::Run(this);
    return bank && OpenDatabaseFile(*bank);
}

void TFormMain::FileImportQuestionsClick()
{
    ImportQuestions();
}

void TFormMain::FileSaveErrorListClick()
{
    if (m_ErrorList.empty())
        ShowError(130);
    else
        SaveErrorList();
}

void TFormMain::FileExitClick()
{
    ConfirmExit();
}

void TFormMain::SpeedButtonExitClick()
{
    ConfirmExit();
}

void TFormMain::SettingsSetupClick()
{
    BRIVO_ASSERT(DlgSetup);
    ShowModal(*DlgSetup);
}

void TFormMain::SpeedButtonSetupClick()
{
    SettingsSetupClick();
}

void TFormMain::NewQuizClick()
{
    // Waiting behind the gate, the new quiz asked for is the exam shown.
    if (m_bExamWaiting && DlgSetup && DlgSetup->IsTodaysExam())
        return BeginExam();
    if (!ConfirmAbandonExam())
        return;
    StartNewQuiz();
}

void TFormMain::SpeedButtonNewQuizClick()
{
    NewQuizClick();
}

void TFormMain::QuizShowResultsClick()
{
    // An exam not yet started has nothing to hand in.
    if (m_bExamWaiting)
        return;
    // Today's exam with time left is handed in only when the candidate says so.
    if (m_Run.IsTodaysExam() && !m_bResultsShown && HasQuizItems() &&
        !TExamStrip::ConfirmHandIn(TAnswerSheet::Unanswered(m_pSelRecords)))
        return;
    ShowResults();
}

void TFormMain::QuizTopicResultsClick()
{
    ShowTopicResults();
}

void TFormMain::QuizDrillErrorsClick()
{
    DrillErrors();
}

void TFormMain::SpeedButtonResultsClick()
{
    QuizShowResultsClick();
}

void TFormMain::ToolsSearchClick()
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(FormDBSearch);
    // The search lists every answer with its mark: not while today's exam is not handed in.
    if (IsExamUnanswered())
    {
        StatusNotice->Tell(
            QStringLiteral("La ricerca mostra le risposte giuste: si apre dopo la consegna dell'esame."));
        return;
    }
    if (DataBanker->HasRecords())
        ShowModal(*FormDBSearch);
    else
        ShowError(110);
}

void TFormMain::HelpGuideClick()
{
    // Shown beside the quiz, so that the candidate can read and try at once.
    TFormHelp* pHelp = findChild<TFormHelp*>();
    if (pHelp == nullptr)
        pHelp = new TFormHelp(this);
    pHelp->ShowFor(DataBanker && TFormUtils::IsTrueFalseBank(*DataBanker));
    pHelp->show();
    pHelp->raise();
    pHelp->activateWindow();
}

void TFormMain::HelpAboutClick()
{
    BRIVO_ASSERT(DlgAbout);
    ShowModal(*DlgAbout);
}

void TFormMain::SpeedButtonAboutClick()
{
    HelpAboutClick();
}

// ---------------------------------------------------------------------------------------------
// Today's exam as the real one: asked before it is thrown away, started by the candidate, kept
// through a crash

bool TFormMain::IsExamUnderWay() const
{
    return m_Run.IsTodaysExam() && !m_bResultsShown && HasQuizItems() && !m_bExamWaiting;
}

bool TFormMain::IsExamUnanswered() const
{
    return m_Run.IsTodaysExam() && !m_bResultsShown && HasQuizItems();
}

void TFormMain::closeEvent(QCloseEvent* pEvent)
{
    if (IsExamUnderWay() && !ConfirmAbandonExam())
    {
        pEvent->ignore();
        return;
    }
    QMainWindow::closeEvent(pEvent);
}

bool TFormMain::ConfirmAbandonExam()
{
    if (!IsExamUnderWay())
        return true;
    TMessageBoxRequest request;
    request.Title = QStringLiteral("Brivola :");
    request.Text = QStringLiteral("Abbandonare l'esame in corso? Le risposte date andranno perse.");
    request.Icon = TMsgIcon::Warning;
    request.Buttons = TMsgButtons::YesNo;
    request.bDefaultNo = true;
    if (ShowMessageBox(request) != TMsgResult::Yes)
        return false;
    DiscardDraft();
    return true;
}

bool TFormMain::StartQuizOf(const TVecInt& Ids)
{
    if (Ids.empty() || !ConfirmAbandonExam())
        return false;
    StartNewQuizFrom(m_DrillIds, Ids);
    return HasQuizItems();
}

void TFormMain::StartFirstQuiz()
{
    if (OfferResume())
        return;
    m_bGateExam = true;
    try
    {
        StartNewQuiz();
    }
    catch (...)
    {
        m_bGateExam = false;
        throw;
    }
    m_bGateExam = false;
}

void TFormMain::ShowExamGate(bool bShow)
{
    if (!m_pExamGate)
        return;
    m_bExamWaiting = bShow;
    if (!bShow)
    {
        m_pExamGate->hide();
        return;
    }
    m_pExamGate->SetRules(m_nRecords, m_Run.ExamSeconds() / 60, TQuizRules::TODAYSEXAMMAXERRORS);
    ScrollBar->hide();
    m_pExamGate->show();
    m_pExamGate->raise();
    SetInfoText(QString::fromStdString(TQuizClock::Hms(m_Run.ExamSeconds())), QColor(clBlack));
    m_pExamGate->ButtonStart->setFocus(Qt::OtherFocusReason);
}

void TFormMain::BeginExam()
{
    if (!m_bExamWaiting)
        return;
    ShowExamGate(false);
    ScrollBar->show();
    StartClock();
    MoveTo(0, 0);
}

void TFormMain::SaveDraftIfDue()
{
    if (!m_pStudy || !m_pStudy->IsRecording() || !IsExamUnderWay() || !DataBanker)
        return;
    const int64_t nNow = MonotonicMs();
    if (m_bDraftKept && nNow - m_nDraftSavedMs < 1000)
        return;
    TQuizDraft draft = TQuizDraft::Capture(m_pSelRecords, DataBanker->GetQuestions());
    draft.nMinutes = m_Run.ExamSeconds() / 60;
    draft.nMsGone = m_Run.Clock().MsGone(nNow);
    draft.nFirstIndex = m_nFirstIndex;
    if (const std::optional<TStudyQuiz> quiz = m_pStudy->QuizUnderWay())
    {
        draft.QuizKey = quiz->Key;
        draft.nStartMs = quiz->nStartMs;
    }
    m_pStudy->SaveDraft(DataBanker->FileName(), draft.Encode());
    m_nDraftSavedMs = nNow;
    m_bDraftKept = true;
}

void TFormMain::DiscardDraft()
{
    if (!m_bDraftKept)
        return;
    m_bDraftKept = false;
    if (m_pStudy)
        m_pStudy->DiscardDraft();
}

bool TFormMain::OfferResume()
{
    BRIVO_ASSERT(DataBanker);
    if (!m_pStudy || !DataBanker->HasRecords())
        return false;
    const std::optional<std::string> body = m_pStudy->DraftFor(DataBanker->FileName());
    if (!body)
        return false;
    const std::optional<TQuizDraft> draft = TQuizDraft::Decode(*body);
    TMessageBoxRequest request;
    request.Title = QStringLiteral("Brivola :");
    request.Icon = TMsgIcon::Warning;
    request.Buttons = TMsgButtons::YesNo;
    request.Text = QStringLiteral("\u00C8 rimasto un esame a met\u00E0: riprenderlo?");
    if (!draft || ShowMessageBox(request) != TMsgResult::Yes)
    {
        m_pStudy->DiscardDraft();
        return false;
    }
    StopClock();
    m_bResultsShown = false;
    for (TFormDBRecord* pCard : m_pPagedRecords)
        pCard->EnableAnswers(true);
    ResetPaging();
    FreeQuizItems();
    StopCountdown();
    ClearErrorList();
    if (!draft->Restore(DataBanker->GetQuestions(), m_pSelRecords))
    {
        m_pStudy->DiscardDraft();
        TMessageBoxRequest box;
        box.Title = QStringLiteral("Brivola :");
        box.Text = QStringLiteral("L'esame rimasto a met\u00E0 non corrisponde pi\u00F9 a questo database: "
                                  "non si pu\u00F2 riprendere.");
        box.Icon = TMsgIcon::Warning;
        ShowMessageBox(box);
        return false;
    }
    m_nRecords = static_cast<int>(m_pSelRecords.size());
    Image->hide();
    // The background never shows again once a quiz is on: its pixels go.
    Image->clear();
    m_Run.Begin(std::clamp(draft->nMinutes, 1, TQuizRules::MAXEXAMMINUTES));
    // An exam taken up again is still under way: nothing explained or translated before handing in.
    TCardNotesSwitch::Instance().SetExamUnderWay(m_Run.IsTodaysExam());
    ScrollBar->setMinimum(0);
    ScrollBar->setMaximum(TQuizRules::LastFirstIndex(m_nRecords));
    m_pStudy->ResumeQuiz(m_pSelRecords, draft->QuizKey, draft->nStartMs, m_Run.ExamSeconds() / 60);
    // The clock goes on from where it stopped, with the time that was left.
    m_Run.ResumeClock(MonotonicMs(), draft->nMsGone);
    Timer->start();
    m_bDraftKept = true;
    m_nDraftSavedMs = MonotonicMs();
    const int nFirst = std::clamp(draft->nFirstIndex, 0, TQuizRules::LastFirstIndex(m_nRecords));
    MoveTo(nFirst, nFirst);
    // No time left: scored at once, as at the end of its time.
    UpdateClock();
    return true;
}
