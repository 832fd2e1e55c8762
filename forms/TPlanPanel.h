// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/commdefs.h"
#include "study/TReadiness.h"

#include <QDate>
#include <QGroupBox>

#include <filesystem>
#include <functional>
#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class TStudyHistory;

/// Progressi's plan to the exam date: the date (kept per profile, beside its history), the target
/// chance, the chance of passing today and on the exam day at the candidate's recent pace and at
/// the plan's daily amount, the answers a day (and minutes) the target takes, and today's plan,
/// which the button starts as a review.
class TPlanPanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit TPlanPanel(QWidget* pOwner);

    /// The exam date and the target chance of one profile.
    struct TPlanSettings
    {
        std::optional<QDate> ExamDate;
        int nTargetPercent = 90;
    };
    /// The file they are kept in for the history at History: beside it, "studio-piano.txt".
    static std::filesystem::path SettingsPath(const std::filesystem::path& History);
    /// What the file at Path says; the defaults for a missing or unreadable file, or a line that
    /// makes no sense.
    static TPlanSettings ReadSettings(const std::filesystem::path& Path);
    /// Writes Settings to Path atomically. Throws EFileError.
    static void WriteSettings(const std::filesystem::path& Path, const TPlanSettings& Settings);
    /// The moment the plan looks at for an exam on Date: the start of that day, local time, so that
    /// the days of study are the days before it.
    static int64_t ExamMs(const QDate& Date);

    /// Computes the plan now from History (may be null) on Bank, with the exam date and target
    /// kept for that history, and shows it.
    void Refresh(TStudyHistory* pHistory, const TReadyBank& Bank);
    /// The same at nNowMs, the day starting at nDayStartMs (for tests).
    void RefreshAt(TStudyHistory* pHistory, const TReadyBank& Bank, int64_t nNowMs, int64_t nDayStartMs);
    /// Today's statements still to answer (bank positions), the most useful first.
    const TVecInt& TodaysStatements() const { return m_Today; }

    /// Called with today's statements when the candidate starts today's plan.
    std::function<void(const TVecInt&)> OnStart;

    // Components.
    QDateEdit* EditExamDate = nullptr; // its least date reads "nessuna": no exam booked
    QSpinBox* SpinTarget = nullptr;
    QLabel* LabelForecast = nullptr;
    QLabel* LabelPerDay = nullptr;
    QLabel* LabelToday = nullptr;
    QPushButton* ButtonToday = nullptr;

private:
    void Recompute();
    void SaveSettings();
    void SetText(QLabel* pLabel, const QString& Text);

    TStudyHistory* m_pHistory = nullptr;
    TReadyBank m_Bank;
    int64_t m_nNowMs = 0;
    int64_t m_nDayStartMs = 0;
    bool m_bLoading = false;
    TVecInt m_Today;
};
