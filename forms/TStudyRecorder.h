// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TQuizItems.h"
#include "study/TStudyHistory.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

class TFormMain;
class TDlgSetup;
class QAction;
class QPushButton;
class QTimer;

/// What the windows record into the study history: a quiz when it starts, each answer when it is
/// scored, the quiz when its results are shown; the settings' "Ricorda i miei progressi" and
/// "Cancella i progressi…", and File → Esporta i progressi… / Importa i progressi…. A history
/// that cannot be used is said once; the program then works without one. A history another
/// program keeps busy (a large import) is waited for briefly: the answers are kept and written
/// as soon as it frees, never dropped.
class TStudyRecorder : public QObject
{
public:
    /// Path empty: no history is kept this run.
    explicit TStudyRecorder(std::filesystem::path Path);
    ~TStudyRecorder() override;

    /// Opens the history, once the main window shows. A history that cannot be used is said once
    /// in Italian; a damaged one is set aside, and a new one started, when the candidate agrees.
    void Open();
    /// Closes the history and opens the one at Path instead (empty: none), as Open does; the
    /// quiz under way is recorded in neither, since it began in the other.
    void Reopen(std::filesystem::path Path);
    /// The history's file, open or not; empty when none is kept.
    const std::filesystem::path& Path() const { return m_Path; }
    /// Adds the commands to Main's File menu and ties the settings' controls to the history.
    void Attach(TFormMain& Main, TDlgSetup& Setup);

    /// True while answers are recorded: a history is open and the candidate wants one kept.
    bool IsRecording() const;
    /// The open history, or null.
    TStudyHistory* History() const { return m_pHistory.get(); }

    /// A new quiz of Items composed from the bank DataBanker holds.
    void QuizStarted(const TQuizItems& Items, TStudyMode Mode, int nExamMinutes);
    /// Item was scored at once ("Corregge Subito"): its first verdict is recorded.
    void AnswerScored(const TXDBRecord& Item);
    /// The quiz was scored: every answer not yet recorded and the quiz, in one transaction.
    void QuizScored(const TQuizItems& Items, int nErrors, bool bPassed, bool bTimedOut);

    /// The quiz being recorded, if one is.
    std::optional<TStudyQuiz> QuizUnderWay() const;
    /// Items, a quiz cut off before, go on being recorded as the quiz Key begun at nStartMs (a new
    /// key when empty), today's exam of nExamMinutes.
    void ResumeQuiz(const TQuizItems& Items, const std::string& Key, int64_t nStartMs, int nExamMinutes);
    /// Keeps Body as the draft of the quiz under way on the bank Bank; a failure is said as any.
    void SaveDraft(const std::filesystem::path& Bank, const std::string& Body);
    /// The draft kept for the bank Bank, if any.
    std::optional<std::string> DraftFor(const std::filesystem::path& Bank);
    /// Forgets the draft this history holds for the quiz under way: one written, taken up or
    /// offered since the history was opened; a draft of another profile's history is left alone.
    void DiscardDraft();
    /// Writes the answers kept while the history was busy; true when none is left waiting. Tried
    /// again every second while some wait, and once more, waiting longer, when the window closes.
    bool FlushPending();
    /// How many scored batches wait for a busy history.
    std::size_t PendingCount() const { return m_Pending.size(); }
    /// True while a quiz has started and is not scored yet.
    bool IsQuizOpen() const { return m_bQuizOpen; }

    /// How long a window waits for another program's transaction before it keeps the answers
    /// for later.
    static constexpr int WINDOW_BUSY_WAIT_MS = 2000;

    /// Asks first, then forgets every answer of the history.
    void ClearProgress();
    /// Asks for a file and writes the history as a sheet.
    void ExportProgress();
    /// Asks for a file, offering one named after Profile and today, and writes Lines there as a
    /// sheet whose profilo column names Profile; says how many. A file that is History itself, or
    /// its journal, is refused and said. False when nothing was written.
    static bool ExportSheet(const std::vector<TStudyLine>& Lines, const QString& Profile,
                            const std::filesystem::path& History);

    /// The profile whose history this is, for the sheets; empty on a computer of one candidate.
    QString Profile;
    /// Asks for a sheet and merges it, read against the open bank.
    void ImportProgress();

    /// How the settings compose a quiz: today's exam, a simulation, an index file, or topics.
    static TStudyMode ModeOf(const TDlgSetup& Setup);

private:
    TStudyAnswer AnswerOf(const TXDBRecord& Item, int64_t nWhenMs) const;
    /// Keeps a batch for the history in use and writes what waits.
    void Save(const TStudyQuiz& Quiz, std::vector<TStudyAnswer> Answers);
    bool Flush(int nWaitMs);
    /// A damaged history: asks once whether to set it aside and start a new one; true when a new
    /// one is open.
    bool OfferSetAside();
    /// Today's copy; a copy that fails is said once and recording goes on.
    void BackUp(int64_t nNowMs);
    /// Says once why no history is kept, and keeps none from now on.
    void GiveUp(const QString& Why);
    template <typename F> void Guarded(F&& Work);
    void UpdateCommands();

    struct TBatch
    {
        std::filesystem::path Path; // the history it belongs to, also after a switch of profile
        TStudyQuiz Quiz;
        std::vector<TStudyAnswer> Answers;
    };

    std::filesystem::path m_Path;
    std::unique_ptr<TStudyHistory> m_pHistory;
    std::deque<TBatch> m_Pending;
    QTimer* m_pRetry = nullptr;
    bool m_bBackUpSaid = false;
    bool m_bAsked = false;
    bool m_bEnabled = true;
    bool m_bSaid = false;
    // The quiz under way.
    bool m_bQuizOpen = false;
    TStudyQuiz m_Quiz;
    QStringList m_Topics;
    std::set<const TXDBRecord*> m_Recorded;
    int64_t m_nLastMs = 0;
    // The open history holds a draft this run wrote, took up or offered.
    bool m_bDraftOwned = false;
    QAction* m_pExport = nullptr;
    QAction* m_pImport = nullptr;
    QPushButton* m_pClear = nullptr;
};
