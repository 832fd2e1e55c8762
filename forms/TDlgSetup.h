// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/commdefs.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Speech.h"

#include <QDialog>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QToolButton;

/// The ways of composing a quiz, of which one is chosen: by the topic box, or by the one mode box
/// that is ticked.
enum class TQuizMode
{
    Topics,
    IndexFile,
    ExamSimulation,
    TodaysExam,
    Review
};

/// Everything the settings dialog lets the candidate choose, as the controls hold it: what
/// Annulla puts back, what Ok hands back and what is kept for each profile.
struct TSetupValues
{
    TQuizMode Mode = TQuizMode::Topics;
    int nTopicSelector = -2; // the topic box's entry, by its selector
    QString IndexFile;
    int nQuizCount = 20;
    QString Threshold; // a decimal, as typed in the user's locale, which says how to read it
    bool bCorrectInstantly = false;
    bool bAutoScroll = false;
    int nExamMinutes = 20;
    int nSpeechRate = static_cast<int>(TSpeechRate::Normal);
    bool bReadOnArrival = false;
    bool bRemember = true;

    bool operator==(const TSetupValues&) const = default;
};

/// The quiz settings dialog. It keeps no copies: the main window reads the controls through the
/// read operations whenever it needs a value, so a change takes effect at the next read.
class TDlgSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgSetup(QWidget* pOwner);

    // Operations the main window calls.
    void ResetSettings();
    void EnableQuizControls(bool bEnable);
    void SetMaxQuizCount(int nCount);
    /// Fills the topic box for a bank just opened: the four ways of drawing from all questions,
    /// the first of them chosen, then each topic with its number of questions.
    void SetTopics(const QStringList& Names, const TVecInt& Counts);
    int GetQuizCount() const;     // throws EConvertError
    int GetTopicSelector() const; // 0 when the topic box is empty
    bool IsExamSimulation() const;
    bool IsIndexFromFile() const;
    bool IsCorrectInstantly() const;
    bool IsAutoScroll() const;
    long double GetPassPercent() const; // throws EConvertError
    TDecimal GetErrorThreshold() const; // the threshold exactly as typed; throws EConvertError

    void ValidateQuizCount();

    // Today's exam: thirty statements against the clock, a way of composing beside the exam simulation.
    /// True while its box is ticked.
    bool IsTodaysExam() const;
    /// The minutes the exam gives, kept to 1..TQuizRules::MAXEXAMMINUTES; throws EConvertError.
    int GetExamMinutes() const;
    /// Brings the minutes typed into 1..TQuizRules::MAXEXAMMINUTES, or says why they are no number.
    void ValidateExamMinutes();
    void CheckBoxTodaysExamClick();
    /// Tells the dialog whether the open bank is made of true/false statements, on which today's
    /// exam is the ministry's own and the exam simulation only a drill.
    void SetTrueFalseBank(bool bTrueFalse);
    // Review: the statements due today, as many as the count asks; a way of composing beside the others.
    /// True while its box is ticked.
    bool IsReview() const;
    void CheckBoxReviewClick();
    // Reading aloud: how fast, and whether each card is read as it arrives. Not quiz parameters:
    // opening another bank leaves them as they are.
    TSpeechRate GetSpeechRate() const;
    bool IsReadOnArrival() const;

    /// The way of composing chosen now.
    TQuizMode GetMode() const;

    /// What the controls hold now.
    TSetupValues Values() const;
    /// Puts Values into the controls through their rules, so that each mode enables what it
    /// enables when ticked by hand; a topic the bank lacks leaves the topic box as it is.
    void SetValues(const TSetupValues& Values);

Q_SIGNALS:
    /// Ok closed the dialog: the settings it hands back, to be kept for the candidate.
    void SettingsAccepted(const TSetupValues& Values);

public:
    // Event handlers.
    void FormCreate();
    /// Closes the dialog only when every number field holds a number; otherwise the first bad
    /// field gets the focus and a box says what it needs.
    void ButtonOkClick();
    /// Annulla, Esc or the title bar's close: the settings go back to what they were on opening.
    void reject() override;
    void EditQuizCountKeyDown(QKeyEvent* pEvent);
    void CheckBoxExamSimulationClick();
    void CheckBoxIndexFromFileClick();
    void SpeedButtonFileOpenClick();
    void ComboBoxTopicIdChange();

    // Components.
    QFrame* Bevel1 = nullptr;
    QLabel* LabelTopic = nullptr;
    QComboBox* ComboBoxTopicId = nullptr;
    QCheckBox* CheckBoxIndexFromFile = nullptr;
    QLineEdit* EditIndexFile = nullptr;
    QToolButton* SpeedButtonFileOpen = nullptr;
    QLabel* LabelQuizCount = nullptr;
    QLineEdit* EditQuizCount = nullptr;
    QLabel* LabelQuizThreshold = nullptr;
    QLineEdit* EditQuizThreshold = nullptr;
    QLabel* LabelPercent = nullptr;
    QCheckBox* CheckBoxCorrectInstantly = nullptr;
    QCheckBox* CheckBoxAutoScroll = nullptr;
    QCheckBox* CheckBoxExamSimulation = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    TFileDialogRequest OpenDialog;
    // Today's exam, in a frame of its own below the quiz parameters.
    QFrame* Bevel2 = nullptr;
    QCheckBox* CheckBoxTodaysExam = nullptr;
    QLabel* LabelExamMinutes = nullptr;
    QLineEdit* EditExamMinutes = nullptr;
    /// "Candidato con DSA": 40 minutes and reading aloud together.
    QCheckBox* CheckBoxDsa = nullptr;
    /// On a true/false bank: today's exam is the ministry's exam.
    QLabel* LabelMinistryExam = nullptr;
    QCheckBox* CheckBoxReview = nullptr;
    QGroupBox* GroupBoxReading = nullptr;
    QLabel* LabelSpeechRate = nullptr;
    QComboBox* ComboBoxSpeechRate = nullptr;
    QCheckBox* CheckBoxReadOnArrival = nullptr;
    QGroupBox* GroupBoxProgress = nullptr;
    QCheckBox* CheckBoxRemember = nullptr;
    QPushButton* ButtonClearProgress = nullptr;

    int m_nMaxQuizCount = 20;
    QString m_IndexFileName;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    /// Today's exam's controls, below the quiz parameters; the dialog grows to hold them.
    void BuildTodaysExam();
    /// Brings the whole number in Edit into nMin..nMax, testing the number read against each bound in
    /// turn; a text that is no whole number stays as typed and an error box names it.
    /// False when it is no whole number. Caption names the field in the box.
    bool ValidateNumberField(QLineEdit* pEdit, const QString& Caption, int nMin, int nMax);
    /// At Ok a field must hold a number: false, with the focus on it, when it does not. A disabled
    /// field, which the candidate cannot mend, gets Default back instead.
    bool AcceptNumberField(QLineEdit* pEdit, const QString& Caption, int nMin, int nMax, int nDefault);
    /// The exam's line names the minutes the field holds.
    void UpdateTodaysExamCaption();
    /// The block "Lettura ad alta voce" below the quiz parameters, from its top edge nTop.
    void BuildReadingControls(int nTop);
    /// The block "Progressi" (the study history) at the dialog's foot, from its top edge nTop.
    void BuildProgressControls(int nTop);
    /// Chains Tab through the controls in the order they are read; returns that order.
    std::vector<QWidget*> ApplyTabOrder();
    /// The mode boxes, each with its way of composing.
    std::vector<std::pair<TQuizMode, QCheckBox*>> ModeBoxes() const;
    /// A mode box's tick changed: ticked, it unticks the others; then the controls follow the mode.
    void ModeBoxToggled(QCheckBox* pBox);
    /// Enables what the chosen way of composing reads, and nothing else.
    void ApplyMode();

    /// Set while a ticked mode box unticks the others, whose own rules then wait for it.
    bool m_bChangingMode = false;

    /// The DSA box set: 40 minutes and reading on arrival, or the usual 20 and no reading.
    void DsaClick(bool bOn);
    /// The DSA box ticked while both its settings hold.
    void UpdateDsa();

    /// The settings as the dialog opened, which Annulla puts back.
    TSetupValues m_Opened;
    /// The topic chosen before a mode set the topic box aside.
    std::optional<int> m_nTopicKept;
    bool m_bSettingDsa = false;
};

extern TDlgSetup* DlgSetup;
