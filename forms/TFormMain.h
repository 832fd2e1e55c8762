// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TAnswerClickedEvent.h"
#include "TInfoLine.h"
#include "TPictureCache.h"
#include "TStartHint.h"
#include "bank/TQuestion.h"
#include "bank/TQuizRules.h"
#include "bank/TQuizRun.h"
#include "bank/commdefs.h"
#include "platform/gui/Dialogs.h"
#include "study/TStudyHistory.h"

#include <QColor>
#include <QEvent>
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QStatusBar;
class QTimer;
class QToolButton;
class QWheelEvent;
class QKeyEvent;
class TFormDBRecord;
class TFormTopicResults;
class TFormProgress;
class TDataBanker;
class TReadingCommands;
class TStatusNotice;
class TExamGate;
class TExamStrip;
class TStudyRecorder;
class TQuizPrinter;
class TExplainCommand;

/// The main window: the commands, opening a database, composing a quiz, paging it through the
/// ten question cards, scoring it and the error list.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    /// pStudy: the study history the quizzes are recorded into; null keeps none.
    explicit TFormMain(TStudyRecorder* pStudy = nullptr);
    ~TFormMain() override;

    // Start-up and commands.
    void FormCreate();
    void FormShow();
    void EnableCommands(bool bEnable);
    void ShowError(int nErrorCode);
    void ConfirmExit();
    bool OpenDatabase();
    void ResetDatabase();
    bool LoadDatabase(const std::filesystem::path& FileName);
    /// Called at the end of every successful load, before its quiz is composed: the start-up
    /// restores the settings kept from the last run here. Empty in a window built alone.
    std::function<void(const std::filesystem::path&)> OnBankLoaded;
    /// Opens FileName as if it had been chosen in the open dialog, then starts a quiz.
    bool OpenDatabaseFile(const std::filesystem::path& FileName);
    /// Imports a source into a bank (TImportCommand) and opens the bank. False when cancelled or failed.
    bool ImportQuestions();
    void SetStatusText(const QString& Text);
    void SetInfoText(const QString& Text, QColor Color, const QString& AccessibleName = QString());

    // Quiz composition.
    void StartNewQuiz();
    void ComposeQuiz();
    void SelectExamSimulation(TVecInt& RecIds);
    void ReadIndexFile(const QString& FileName, TVecInt& Out);
    void BuildQuizItems(const TVecDBRecords& Records, const TVecInt& Indices);
    void BuildQuizItems(const TVecQuestions& Records, const TVecInt& Indices);
    void FreeQuizItems();

    // Paging.
    void CreateCards();
    void ResetPaging();
    void ClearCards();
    void ShowCards(bool bVisible);
    void BindPage(int nIndex);
    void ShowPage();
    void ScrollUp();
    void ScrollDown();
    void PageUp();
    void PageDown();

    // Scoring.
    void OnAnswerClicked(TFormDBRecord* pCard, TXDBRecord* pItem);
    void ShowResults();
    void ComputeResults();
    /// Says a result to screen readers through the object that has the focus.
    void AnnounceResult(const QString& Text);
    void AddError(int nId);
    void StartClock();
    void StopClock();
    void UpdateClock();
    void SaveErrorList();
    /// Opens the window of the results by topic; it needs the results shown.
    void ShowTopicResults();
    /// Starts a quiz of the questions in the error list, in its order, as an index file holding it would.
    void DrillErrors();
    /// A review of the statements at bank Positions, in that order: today's plan.
    void StartPlannedReview(const TVecInt& Positions);
    /// Today's exam ran out of time: scored as the results command does, the result line saying so.
    void ExamTimeOut();
    /// Starts a quiz of the statements numbered Ids, in their order, as the error drill does; asks
    /// first while today's exam is under way. False when nothing was started.
    bool StartQuizOf(const TVecInt& Ids);
    /// Today's exam started and not yet handed in: its answers are the candidate's alone.
    bool IsExamUnderWay() const;
    /// Today's exam composed and not yet handed in, started or waiting behind "Inizia l'esame":
    /// nothing may show its answers.
    bool IsExamUnanswered() const;

    // Event handlers.
    void FileOpenDatabaseClick();
    void SpeedButtonOpenDBClick();
    void FileImportQuestionsClick();
    void FileSaveErrorListClick();
    void FileExitClick();
    void SpeedButtonExitClick();
    void SettingsSetupClick();
    void SpeedButtonSetupClick();
    void NewQuizClick();
    void SpeedButtonNewQuizClick();
    void QuizShowResultsClick();
    void QuizTopicResultsClick();
    void QuizDrillErrorsClick();
    void SpeedButtonResultsClick();
    void ToolsSearchClick();
    void HelpGuideClick();
    void HelpAboutClick();
    void SpeedButtonAboutClick();
    void TimerTimer();
    void ScrollBarScroll(int nScrollPos);
    void FormKeyDown(QKeyEvent* pEvent);
    void FormMouseWheel(QWheelEvent* pEvent);

    /// Reading aloud: its commands, and which cards they read.
    TReadingCommands* Reading = nullptr;

    // Components.
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr;
    /// What the candidate should know without a box that stops the quiz.
    TStatusNotice* StatusNotice = nullptr;
    /// Today's exam's statements at a glance, one numbered box each.
    TExamStrip* ExamStrip = nullptr;
    QWidget* PanelTop = nullptr;
    QToolButton* SpeedButtonExit = nullptr;
    QToolButton* SpeedButtonOpenDB = nullptr;
    QToolButton* SpeedButtonSetup = nullptr;
    QToolButton* SpeedButtonNewQuiz = nullptr;
    QToolButton* SpeedButtonResults = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton* SpeedButtonAbout = nullptr;
    QWidget* PanelClient = nullptr;
    QLabel* Image = nullptr;
    QWidget* PanelScrollClient = nullptr;
    QWidget* PanelStatus = nullptr;
    TInfoLine* LabelInfo = nullptr;
    TStartHint* LabelHint = nullptr;
    QWidget* PanelScroller = nullptr;
    QScrollBar* ScrollBar = nullptr;
    QMenu* File = nullptr;
    QMenu* Settings = nullptr;
    QMenu* Quiz = nullptr;
    QMenu* Tools = nullptr;
    QMenu* Help = nullptr;
    QAction* FileOpenDatabase = nullptr;
    QAction* FileImportQuestions = nullptr;
    QAction* FileSaveErrorList = nullptr;
    QAction* FileExit = nullptr;
    QAction* SettingsSetup = nullptr;
    QAction* NewQuiz = nullptr;
    QAction* QuizShowResults = nullptr;
    QAction* QuizTopicResults = nullptr;
    QAction* QuizDrillErrors = nullptr;
    QAction* ToolsSearch = nullptr;
    QAction* HelpGuide = nullptr;
    QAction* HelpAbout = nullptr;
    TFileDialogRequest OpenDBDialog;
    TFileDialogRequest SaveErrorListDialog;
    QTimer* Timer = nullptr;
    TFormTopicResults* FormTopicResults = nullptr;
    /// File → Stampa… and Esporta in PDF….
    TQuizPrinter* Printer = nullptr;
    /// File → Aggiungi spiegazioni… and Informazioni sul database….
    TExplainCommand* Explain = nullptr;
    TFormProgress* FormProgress = nullptr; // Quiz → Progressi…

    // State.
    bool m_bResultsShown = false;
    TErrorList m_ErrorList;
    /// Today's exam or not, and the quiz's clock, started when its cards were shown.
    TQuizRun m_Run;
    TVecPtrXDBRecords m_pSelRecords;
    int m_nRecords = 0;
    int m_nFirstIndex = 0;
    TVecPtrFormDBRecords m_pPagedRecords;
    /// The pictures the cards decoded in this quiz, so that paging back decodes nothing.
    TPictureCache m_Pictures;

    /// The folder the open dialog starts in before the first open: the bundled sample bank's.
    static QString SampleFolder();

    /// The sample bank's folder for a program in ProgramDir: data/ beside it (build tree) or the
    /// installed data folder relative to it; empty when neither holds sample.db.
    static QString SampleFolderFor(const QString& ProgramDir);

    /// How many cards the scroller shows whole at its present height.
    int CardsOnScreen() const;
    /// The card that holds the keyboard focus, or null.
    TFormDBRecord* FocusedCard() const;
    /// True when a quiz with at least one item is shown, so that paging has something to move.
    bool HasQuizItems() const;
    /// Lets only the cards on screen take the focus.
    void UpdateCardFocusPolicy();

Q_SIGNALS:
    /// A quiz was composed (it may hold no item): in Mode, of nExamMinutes for today's exam, else 0.
    void QuizComposed(TStudyMode Mode, int nExamMinutes);
    /// Item was corrected at once ("Corregge Subito").
    void AnswerCorrected(const TXDBRecord& Item);
    /// The quiz was scored.
    void QuizScored(int nErrors, bool bPassed, bool bTimedOut);
    /// The cards are let go, or about to show other statements; also Esc: what they read is stale.
    void CardsChanging();
    /// A page moved: nFirstIndex is the first item shown.
    void PageMoved(int nFirstIndex);
    /// A move brought the keyboard focus onto a card (FocusedCard), as reading on arrival follows.
    void FocusArrived();
    /// The quiz's items are gone.
    void QuizItemsFreed();
    /// The commands that need a bank were enabled or disabled.
    void CommandsEnabled(bool bEnabled);

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    bool focusNextPrevChild(bool bNext) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    // The cards' size and place in the scroller: one below the other, the first a gap below its top.
    static constexpr int CARDWIDTH = 850;
    static constexpr int CARDHEIGHT = 270;
    static constexpr int CARDSTEP = 294;
    static constexpr int CARDTOP = 24;

    // The components, menus and shortcuts; the window's size and the start hint's text.
    void BuildLayout();
    void BuildMenus();
    void SizeWindow();
    /// Moves the first shown item to nIndex, kept inside the quiz, and redraws the page. The focus
    /// then goes to the card showing item nFocusItem if it is on screen, else to the first card;
    /// a negative nFocusItem leaves the focus where it is unless a card had it.
    void MoveTo(int nIndex, int nFocusItem);
    void MoveTo(int nIndex);
    /// The quiz item on the focused card, or -1.
    int FocusedItem() const;
    /// Lets only the cards on screen take the focus, and puts it on the card showing nItem, or on
    /// the first card when nItem is not on screen.
    void FocusItem(int nItem);
    void ShowStartHint(bool bShow);
    void HideCard(TFormDBRecord* pCard);
    /// Empties the error list; AddError is the only other change to it.
    void ClearErrorList();
    /// Enables the results by topic while results are shown, and the drill while an error is listed.
    void UpdateLearningCommands();
    /// Counts the scored quiz by topic into FormTopicResults.
    void RefreshTopicResults();
    /// True when a click is corrected at once: as the settings say, except during today's exam.
    bool CorrectsInstantly() const;
    /// Ends today's exam's countdown, as a new quiz or a new database does.
    void StopCountdown();
    /// Shows today's exam's answers and current statement in the strip; hides it for other quizzes.
    void RefreshExamStrip();
    /// Asks before today's exam under way is thrown away, No the default; true when none is under
    /// way or the candidate agrees, and then its draft is forgotten.
    bool ConfirmAbandonExam();
    /// After a bank is loaded: takes up an exam cut off on it, or starts a quiz, today's exam
    /// waiting behind "Inizia l'esame".
    void StartFirstQuiz();
    /// Shows or hides "Inizia l'esame" in place of the cards.
    void ShowExamGate(bool bShow);
    /// The candidate starts the exam waiting behind the gate: its clock and its cards.
    void BeginExam();
    /// Keeps today's exam under way as a draft in the study history, at most once a second.
    void SaveDraftIfDue();
    /// Forgets the draft of today's exam, finished or thrown away.
    void DiscardDraft();
    /// Offers to take up the exam the history kept for the open bank; true when it was taken up.
    bool OfferResume();

    TStudyRecorder* const m_pStudy;
    std::unique_ptr<TDataBanker> m_pOwnedBank;
    // Records whose broken picture was already reported in this quiz: one message per picture, not per move.
    std::set<const void*> m_ReportedPictures; // by the picture's bytes, which shared figures share
    // Set while a drill composes: the numbers it asks for, read instead of the settings' selection.
    std::optional<TVecInt> m_DrillIds;
    TExamGate* m_pExamGate = nullptr;
    // Today's exam composed, its clock not started.
    bool m_bExamWaiting = false;
    // Set while the first quiz of a bank composes: today's exam then waits for the candidate.
    bool m_bGateExam = false;
    // When the draft was last written (monotonic), and whether one is kept for this exam.
    int64_t m_nDraftSavedMs = 0;
    bool m_bDraftKept = false;
    std::optional<TVecInt> m_PlannedPositions; // today's plan, while it is composed
    // Starts a new quiz of Values, held in Slot (m_DrillIds, m_PlannedPositions) while it composes.
    void StartNewQuizFrom(std::optional<TVecInt>& Slot, const TVecInt& Values);
};

// The global FormMain is declared in TAnswerClickedEvent.h, beside the event the cards send it.
