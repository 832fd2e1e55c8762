// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TQuestion.h"
#include "bank/commdefs.h"
#include "study/TStudyHistory.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;
class TDataBanker;
class TFormMain;
class TFormProgress;
class TStudyRecorder;

/// The exams sat, in Progressi: "Rivedi" opens one read only (each statement, the answer given,
/// the right one, the explanation where the bank has one), "Ripeti gli errori" makes a quiz of its
/// errors, "Elimina" takes it out of the history (asking first); "Le più sbagliate" lists the
/// statements most often wrong, with a quiz of them. It hangs on the window's table of exams and
/// keeps each row's quiz in the row.
class TExamArchive : public QObject
{
public:
    /// Adds the buttons below Form's table of exams; quizzes are started on Main.
    static TExamArchive* Attach(TFormProgress& Form, TFormMain& Main, TStudyRecorder* pStudy);

    /// The item data of a row's first cell that holds its quiz's key.
    static constexpr int KEYROLE = Qt::UserRole + 7;
    /// How many statements "Le più sbagliate" lists at most.
    static constexpr int MOSTWRONG = 20;

    /// The explanation of a statement, empty where the bank has none. Empty by default: a bank
    /// that carries explanations sets it.
    static std::function<QString(const TQuestion&)> ExplanationOf;

    /// Matches the table's rows with the exams of the history on the open bank.
    void Refresh();
    /// The exam of the current row, or an empty key.
    std::string CurrentKey() const;

    void ReviewClick();
    void DrillClick();
    void RemoveClick();
    void MostWrongClick();

    QPushButton* ButtonReview = nullptr;
    QPushButton* ButtonDrill = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QPushButton* ButtonMostWrong = nullptr;

private:
    TExamArchive(TFormProgress& Form, TFormMain& Main, TStudyRecorder* pStudy);
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void UpdateButtons();
    TStudyHistory* History() const;
    /// The answers of the quiz Key, in the order given.
    std::vector<TStudyAnswer> AnswersOf(const std::string& Key) const;
    /// The record of the open bank with Fingerprint, or null.
    const TQuestion* RecordOf(const TRecordKey::TFingerprint& Fingerprint) const;

    TFormProgress& m_Form;
    TFormMain& m_Main;
    TStudyRecorder* const m_pStudy;
    QTableWidget* m_pGrid = nullptr;
};
