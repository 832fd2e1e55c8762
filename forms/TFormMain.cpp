// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormMain.h"

#include "TDlgAbout.h"
#include "TDlgSetup.h"
#include "TExamStrip.h"
#include "TFormDBRecord.h"
#include "TFormDBSearch.h"
#include "TFormDebug.h"
#include "TFormHelp.h"
#include "TFormProgress.h"
#include "TFormTopicResults.h"
#include "TFormUtils.h"
#include "TLoadProgress.h"
#include "TStudyRecorder.h"
#include "bank/TAnswerSheet.h"
#include "bank/TDataBanker.h"
#include "bank/TTopicResults.h"
#include "bank/Utils.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

TFormMain* FormMain = nullptr;

namespace
{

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
    BuildReadingCommands();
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
    LabelHint->setText(StartHintText());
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
    SpeedButtonRead->setEnabled(bEnable);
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
    StartNewQuiz();
    EnableCommands(true);
    return true;
}

void TFormMain::ResetDatabase()
{
    BRIVO_ASSERT(DlgSetup);
    BRIVO_ASSERT(DataBanker);
    FreeQuizItems();
    StopCountdown();
    DlgSetup->ResetSettings();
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
    // A large bank takes a moment to read: say so with the cursor, restored however the load ends.
    // The busy cursor, not the wait cursor: the progress dialog's Cancel stays clickable.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    TLoadProgress::TResult result = TLoadProgress::TResult::Rejected;
    try
    {
        result = TLoadProgress::Run(*DataBanker, FileName, this);
    }
    catch (...)
    {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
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
    SetStatusText(QString::asprintf(" Database loaded, %d records.", DataBanker->GetRecordCount()));
    if (OnBankLoaded)
        OnBankLoaded(FileName);
    return true;
}

void TFormMain::ShowStartHint(bool bShow)
{
    LabelHint->setVisible(bShow);
}

void TFormMain::FitInfoFont()
{
    // The whole line must show: a line longer than the window (today's exam's result) gets a smaller
    // font, no smaller than the cards' text.
    constexpr int INFOFONTHEIGHT = 19;
    constexpr int MININFOFONTHEIGHT = 13;
    const int nWidth = LabelInfo->contentsRect().width();
    int nHeight = INFOFONTHEIGHT;
    while (nHeight > MININFOFONTHEIGHT && nWidth > 0 &&
           QFontMetrics(AppFont(nHeight, true)).horizontalAdvance(LabelInfo->text()) > nWidth)
        --nHeight;
    if (LabelInfo->font().pixelSize() != nHeight)
        LabelInfo->setFont(AppFont(nHeight, true));
}

void TFormMain::SetStatusText(const QString& Text)
{
    StatusPanel->setText(Text);
}

void TFormMain::SetInfoText(const QString& Text, QColor Color, const QString& AccessibleName)
{
    QPalette pal = LabelInfo->palette();
    pal.setColor(QPalette::WindowText, Color);
    LabelInfo->setPalette(pal);
    LabelInfo->setText(Text);
    FitInfoFont();
    // Read by its text unless the countdown names it in words. Qt tells every name set, even the
    // same one: set only a change, so that a tick tells one at most.
    if (LabelInfo->accessibleName() != AccessibleName)
        LabelInfo->setAccessibleName(AccessibleName);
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
    if (m_pStudy)
        m_pStudy->QuizStarted(m_pSelRecords, m_DrillIds ? TStudyMode::Errori : TStudyRecorder::ModeOf(*DlgSetup),
                              m_nExamSeconds / 60);
    // An empty selection leaves no cards, and a clock counting up from now.
    if (!Timer->isActive())
        StartClock();
}

void TFormMain::ComposeQuiz()
{
    BRIVO_ASSERT(DataBanker);
    BRIVO_ASSERT(DlgSetup);
    // The settings, the index file and the draw first: a bad value or file stops here, with the
    // current quiz, its answers and its error list untouched.
    TQuizRequest request;
    request.bTodaysExam = !m_DrillIds && DlgSetup->IsTodaysExam();
    const int nExamMinutes = request.bTodaysExam ? DlgSetup->GetExamMinutes() : 0;
    request.bExamSimulation = !m_DrillIds && DlgSetup->IsExamSimulation();
    request.bByIds = m_DrillIds || DlgSetup->IsIndexFromFile();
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
    if (!m_DrillIds && DlgSetup->IsReview())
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
    BuildQuizItems(DataBanker->GetRecords(), RecIds);
    m_nExamSeconds = nExamMinutes * 60;
    m_nFirstIndex = 0;
    ScrollBar->setMinimum(0);
    ScrollBar->setMaximum(TQuizRules::LastFirstIndex(m_nRecords));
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

void TFormMain::FreeQuizItems()
{
    // The cards let go of the items before the items go.
    ClearCards();
    ShowCards(false);
    m_pSelRecords.clear();
    m_nRecords = 0;
    m_pReadOnArrival = nullptr;
    m_ReportedPictures.clear();
    m_Pictures.Clear();
    // The results by topic belong to the quiz that is gone.
    if (FormTopicResults)
        FormTopicResults->ClearResults();
    UpdateLearningCommands();
    if (ExamStrip)
        ExamStrip->hide();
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
            AddError(pItem->pDBRecord->nId);
        if (m_pStudy)
            m_pStudy->AnswerScored(*pItem);
    }
    const auto it = std::find(m_pPagedRecords.begin(), m_pPagedRecords.end(), pCard);
    RefreshExamStrip();
    if (DlgSetup->IsAutoScroll() && it != m_pPagedRecords.end() && it != m_pPagedRecords.begin())
    {
        ScrollDown();
        // Read as at the exam: the keyboard goes on to the question that follows, which is read.
        // Only a question that is on screen: an answer clicked on a card cut off by the edge moves none into view.
        if (DlgSetup->IsReadOnArrival() && pItem->nNumber < m_nRecords &&
            pItem->nNumber - m_nFirstIndex < CardsOnScreen())
        {
            FocusItem(pItem->nNumber);
            ReadOnArrival();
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
    QString line = QString::asprintf("Risultato: %d errori, %d risposte esatte su %d domande [%3.0f %% ].",
                                     score.nErrors, score.nCorrect, score.nTotal, score.Percentage());
    if (score.nGuessed > 0)
        line += QStringLiteral(" Indovinate: %1.").arg(score.nGuessed);
    bool bPassed = false;
    if (IsTodaysExam())
    {
        // Today's exam passes by its count of errors, whatever the threshold says.
        bPassed = TQuizRules::IsTodaysExamPassed(score.nErrors);
        line += QStringLiteral(" Al massimo %1 errori:").arg(TQuizRules::TODAYSEXAMMAXERRORS);
        if (m_bTimedOut)
            line = QStringLiteral("Tempo scaduto. ") + line;
    }
    else
    {
        // Compared exactly, on the threshold as typed.
        const TDecimal threshold = DlgSetup->GetErrorThreshold();
        bPassed = TQuizRules::IsPassed(score.nCorrect, score.nTotal, threshold.nMantissa, threshold.nScale);
    }
    if (bPassed)
        SetInfoText(line + QStringLiteral(" Test SUPERATO."), QColor(clBlue));
    else
        SetInfoText(line + QStringLiteral(" Test NON SUPERATO."), QColor(clRed));
    // The clock changes every second unannounced; the result is said as it appears.
    QAccessibleEvent announce(LabelInfo, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&announce);
    AnnounceResult(LabelInfo->text());
    if (m_pStudy)
        m_pStudy->QuizScored(m_pSelRecords, score.nErrors, bPassed, m_bTimedOut);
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
    // The threshold was read a moment ago for the result line, so both judge alike. Today's exam
    // reads none: a topic passes with the exam's share of errors, 3 in 30.
    const TDecimal threshold = IsTodaysExam()
                                   ? TDecimal{100 * TQuizRules::TODAYSEXAMMAXERRORS / TQuizRules::TODAYSEXAMSIZE, 0}
                                   : DlgSetup->GetErrorThreshold();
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
    m_DrillIds = m_ErrorList.Ids();
    try
    {
        StartNewQuiz();
    }
    catch (...)
    {
        m_DrillIds.reset();
        throw;
    }
    m_DrillIds.reset();
}

void TFormMain::StartClock()
{
    m_Clock.Start(MonotonicMs(), m_nExamSeconds);
    Timer->start();
    // The countdown shows the whole time at once; the elapsed clock starts with its first second.
    if (m_Clock.IsCountdown())
        UpdateClock();
}

void TFormMain::StopClock()
{
    Timer->stop();
}

void TFormMain::UpdateClock()
{
    const int64_t nNow = MonotonicMs();
    if (m_Clock.IsOver(nNow))
    {
        ExamTimeOut();
        return;
    }
    const int64_t nShown = m_Clock.SecondsShown(nNow);
    const QString text = QString::fromStdString(TQuizClock::Hms(nShown));
    if (!m_Clock.IsCountdown())
        return SetInfoText(text, QColor(clBlack));
    // Said in words when a screen reader asks, never announced each second.
    const int nMinutes = static_cast<int>(nShown / 60), nSec = static_cast<int>(nShown % 60);
    SetInfoText(text, QColor(clBlack),
                QStringLiteral("Tempo rimasto: %1 %2 e %3 %4")
                    .arg(nMinutes)
                    .arg(nMinutes == 1 ? QStringLiteral("minuto") : QStringLiteral("minuti"))
                    .arg(nSec)
                    .arg(nSec == 1 ? QStringLiteral("secondo") : QStringLiteral("secondi")));
}

void TFormMain::ExamTimeOut()
{
    if (!IsTodaysExam() || m_bResultsShown)
        return;
    m_bTimedOut = true;
    ShowResults();
    // The result line begins with it; an alert makes a screen reader say it at once.
    QAccessibleEvent alert(LabelInfo, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void TFormMain::StopCountdown()
{
    if (m_nExamSeconds > 0)
        StopClock();
    m_nExamSeconds = 0;
    m_bTimedOut = false;
}

bool TFormMain::CorrectsInstantly() const
{
    BRIVO_ASSERT(DlgSetup);
    return !IsTodaysExam() && DlgSetup->IsCorrectInstantly();
}

void TFormMain::TimerTimer()
{
    UpdateClock();
}

void TFormMain::SaveErrorList()
{
    const std::optional<QString> fileName = PromptForFileName(SaveErrorListDialog);
    if (!fileName)
        return;
    TFormUtils::SaveFile(*fileName, QByteArray::fromStdString(m_ErrorList.FileBytes()));
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFormMain::FileOpenDatabaseClick()
{
    if (OpenDatabase())
    {
        StartNewQuiz();
        EnableCommands(true);
    }
}

void TFormMain::SpeedButtonOpenDBClick()
{
    FileOpenDatabaseClick();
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
    StartNewQuiz();
}

void TFormMain::SpeedButtonNewQuizClick()
{
    StartNewQuiz();
}

void TFormMain::QuizShowResultsClick()
{
    // Today's exam with time left is handed in only when the candidate says so.
    if (IsTodaysExam() && !m_bResultsShown && HasQuizItems() &&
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
