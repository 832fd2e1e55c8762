// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/commdefs.h"
#include "study/TReadiness.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class TDataBanker;
class TFormMain;
class TStudyHistory;
class TStudyRecorder;
class TPlanPanel;

/// "Progressi": how ready the candidate is on the open bank, from the study history. The chance
/// of passing today's exam with its range and what it means, per topic the statements seen,
/// mastered, weak and due with a bar, today's exams so far against the 3-error line, and the
/// days studied. Read only: it computes when it opens and shows what it computed. The chart is for
/// the eye; the table of exams beside it says the same to the keyboard and to a screen reader.
class TFormProgress : public QDialog
{
    Q_OBJECT

public:
    explicit TFormProgress(QWidget* pOwner);

    /// The window, owned by Main, opened by Quiz → Progressi… (Ctrl+Shift+P), from the history
    /// Study keeps (none: no answers) and the bank DataBanker holds.
    static TFormProgress* Attach(TFormMain& Main, TStudyRecorder* pStudy);

    /// The columns of GridTopics.
    enum TColumn
    {
        COLTOPIC,
        COLSTATEMENTS,
        COLSEEN,
        COLMASTERED,
        COLWEAK,
        COLDUE,
        COLCHANCE,
        COLBAR,
        COLUMNS
    };
    /// The item data of a bar cell: the share mastered, 0 to 1.
    static constexpr int SHAREROLE = Qt::UserRole;

    /// Shows Report.
    void ShowReport(const TProgressReport& Report);
    /// Draws Exams' errors over time against the 3-error line.
    void ShowChart(const std::vector<TExamOutcome>& Exams);
    /// Computes the report now, from History (may be null) on Bank, and shows the window.
    void Open(TStudyHistory* pHistory, const TDataBanker& Bank);

    /// The open bank as the estimate sees it.
    static TReadyBank ReadyBankOf(const TDataBanker& Bank);
    /// The same, made once per bank loaded (each statement's fingerprint reads its picture) and
    /// kept until another bank, or the same file changed, is loaded.
    static const TReadyBank& CachedReadyBankOf(const TDataBanker& Bank);
    /// A review of up to nCount statements (bank positions) from History (may be null) on Bank.
    static TVecInt ComposeReview(TStudyHistory* pHistory, const TDataBanker& Bank, int nCount);

    // Components.
    QLabel* LabelChance = nullptr;
    QLabel* LabelSentence = nullptr;
    QLabel* LabelSummary = nullptr;
    TPlanPanel* PanelPlan = nullptr; // the plan to the exam date
    QTableWidget* GridTopics = nullptr;
    QLabel* LabelExams = nullptr;
    QTableWidget* GridExams = nullptr;
    QWidget* ChartExams = nullptr; // the exams' errors over time
    QPushButton* ButtonClose = nullptr;

private:
    void FillTopics(const TProgressReport& Report);
    void FillExams(const TProgressReport& Report);
};
