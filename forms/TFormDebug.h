// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/gui/Dialogs.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTextEdit;

/// A diagnostic output window: a rich-text pane or a picture pane in the same place, a status bar,
/// and a menu to save the text as RTF, clear it and switch between the two views.
class TFormDebug : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormDebug(QWidget* pOwner);

    /// Removes all text from the text pane.
    void ClearText();
    /// Mode 1 shows the picture pane; any other mode shows the text pane. Both keep their content.
    void SetOpMode(int nMode);

    // Event handlers.
    void FileSaveAsClick();
    void ActionsClearClick();
    void ext1Click();
    void Images1Click();

    // Components; Image and RichEdit are the window's output surfaces.
    QLabel* Image = nullptr;
    QTextEdit* RichEdit = nullptr;
    QStatusBar* StatusBar = nullptr;
    QMenu* MenuFile = nullptr;
    QAction* FileSaveAs = nullptr;
    QMenu* MenuActions = nullptr;
    QAction* ActionsClear = nullptr;
    QMenu* OpMode1 = nullptr;
    QAction* ext1 = nullptr;
    QAction* Images1 = nullptr;
    TFileDialogRequest SaveDialog;
};

/// The two diagnostic windows, created hidden by the main window.
extern TFormDebug* FormDebug[2];
