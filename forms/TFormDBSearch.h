// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QCheckBox;

class QComboBox;
class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QStatusBar;
class QTextEdit;

/// One search mode: bit 1 searches the question texts, bit 2 the answer texts.
struct TagSMChoice
{
    int nMode;
    const char* szDescription; // UTF-8, as shown in the mode box
};

/// The keyword search window: lists every question of the bank whose text or answers contain a
/// keyword, with the answers and the correct ones marked. It reads the bank and changes nothing;
/// its keyword, mode, report and status stay as they were between openings.
class TFormDBSearch : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDBSearch(QWidget* pOwner);

    /// The three modes, in the order of the mode box.
    static const TagSMChoice SMChoices[3];

    void SearchKeyword();

    // Event handlers.
    void FormCreate();
    void ButtonSearchClick();
    void ButtonOkClick();
    void EditKeywordKeyDown(QKeyEvent* pEvent);
    void FormCanResize(int nNewWidth);
    void RichEditSelectionChange();

    // Components.
    QFrame* PanelTop = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditKeyword = nullptr;
    QPushButton* ButtonSearch = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBoxSearch = nullptr;
    /// Also finds the keyword in the statements' explanations, and lists them.
    QCheckBox* CheckBoxExplanations = nullptr;
    QFrame* PanelClient = nullptr;
    QTextEdit* RichEdit = nullptr;
    QFrame* PanelBottom = nullptr;
    QPushButton* ButtonOk = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr; // the status bar's one panel

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
};

extern TFormDBSearch* FormDBSearch;
