// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/gui/Dialogs.h"

#include <QString>
#include <deque>
#include <optional>
#include <vector>

/// Records every message box and answers it; restores the real boxes when destroyed.
class TMessageBoxRecorder
{
public:
    TMessageBoxRecorder();
    ~TMessageBoxRecorder();
    TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
    TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;

    /// Answers for Yes/No boxes, used in order; when none is left the answer is No.
    std::deque<TMsgResult> Answers;
    std::vector<TMessageBoxRequest> Boxes;

    /// The texts of the boxes shown so far.
    std::vector<QString> Texts() const;
};

/// Answers every file dialog from a queue of names (nullopt: cancel); restores the real dialogs when destroyed.
class TFileDialogAnswers
{
public:
    TFileDialogAnswers();
    ~TFileDialogAnswers();
    TFileDialogAnswers(const TFileDialogAnswers&) = delete;
    TFileDialogAnswers& operator=(const TFileDialogAnswers&) = delete;

    std::deque<std::optional<QString>> Names;
    std::vector<TFileDialogRequest> Requests;
};

class TFormMain;
struct TFixtureDb;

/// The nId of each quiz item, in quiz order.
std::vector<int> QuizItemIds(const TFormMain& Main);

/// Builds the whole main window (and with it every other window and the bank) for one test,
/// answering message boxes and file dialogs; tears it down afterwards.
class TStudyRecorder;

class TMainWindowTest
{
public:
    /// pStudy: the study history the window records into; null keeps none.
    explicit TMainWindowTest(TStudyRecorder* pStudy = nullptr);
    ~TMainWindowTest();
    TMainWindowTest(const TMainWindowTest&) = delete;
    TMainWindowTest& operator=(const TMainWindowTest&) = delete;

    /// Writes Db under a temporary folder and opens it through the open command.
    void Open(const TFixtureDb& Db, const QString& Name = QStringLiteral("bank.db"));
    /// A path inside the test's temporary folder.
    QString PathOf(const QString& Name) const;
    /// Shows the main window at its designed height (two cards whole, the third cut off) and makes
    /// it the active window, as keys and shortcuts need; false when it did not become active.
    bool ShowActive();

    TFormMain* pMain = nullptr;
    TMessageBoxRecorder Boxes;
    TFileDialogAnswers Files;

private:
    QString m_Dir;
};
