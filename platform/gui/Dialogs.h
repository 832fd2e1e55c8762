// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;

// Message boxes, file dialogs and modal showing. Each has a seam through which a test
// answers in place of a person; with no hook set, the real dialog is shown.

enum class TMsgIcon
{
    Warning,
    Information,
    Error
};

enum class TMsgButtons
{
    Ok,
    YesNo
};

enum class TMsgResult
{
    Ok,
    Yes,
    No
};

struct TMessageBoxRequest
{
    QString Text;
    QString Title;
    TMsgIcon Icon = TMsgIcon::Warning;
    TMsgButtons Buttons = TMsgButtons::Ok;
    bool bTopmost = false;
    /// Yes/No: No is the default button, for a question whose Yes cannot be undone.
    bool bDefaultNo = false;
};

struct TFileDialogRequest
{
    bool bSave = false;
    QString Title;
    QString Filter;      // "Description|*.ext", as the program's dialogs declare it
    QString DefaultExt;  // "*.db" or "db": appended to a typed name that has no extension
    QString InitialName; // file name shown at first ("*.txt" shows none)
    QString InitialDir;  // folder shown at first; empty: the folder last chosen in such a dialog in this run,
                         // else the home folder
};

using TMessageBoxHook = std::function<TMsgResult(const TMessageBoxRequest&)>;
using TFileDialogHook = std::function<std::optional<QString>(const TFileDialogRequest&)>;
using TModalHook = std::function<int(QDialog&)>;

/// Shows a message box without an owner window and returns the button pressed.
TMsgResult ShowMessageBox(const TMessageBoxRequest& Request);
/// Routes every message box to Hook instead of the screen; an empty hook restores the real boxes.
void SetMessageBoxHook(TMessageBoxHook Hook);

/// Asks for a file name; nullopt when the user cancels. A save dialog asks before replacing a file.
/// An empty InitialDir is resolved first (see TFileDialogRequest), so a hook sees the real folder.
std::optional<QString> PromptForFileName(const TFileDialogRequest& Request);
/// Forgets the folder that dialogs without one of their own start in, as at the start of a run.
void ForgetLastFolder();
/// Routes every file dialog to Hook; an empty hook restores the real dialogs.
void SetFileDialogHook(TFileDialogHook Hook);

/// Shows Dialog modally and returns its result code (QDialog::Accepted / Rejected or done()'s value).
int ShowModal(QDialog& Dialog);
/// Routes every modal showing to Hook, which receives the dialog (already shown, not yet in its
/// own event loop) and returns the result; an empty hook restores real modal showing.
void SetModalHook(TModalHook Hook);

/// Turns "Brivo database|*.db" into Qt's "Brivo database (*.db)".
QString QtFilterFromPattern(const QString& Filter);
