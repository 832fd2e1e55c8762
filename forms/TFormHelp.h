// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

/// The program's short guide, read from its resources: taking a quiz, the settings, the exam
/// simulation, the error list and the index file, the keys. Shown beside the main window.
class TFormHelp : public QDialog
{
    Q_OBJECT

public:
    explicit TFormHelp(QWidget* pOwner);
    /// Shows the guide for a bank of true/false statements, or of questions with three answers.
    void ShowFor(bool bTrueFalse);

    QTextBrowser* Browser = nullptr;
    QPushButton* ButtonClose = nullptr;

private:
    QString m_Html;
    int m_nShown = -1; // the kind shown: 1 true/false, 0 three answers, -1 none yet
};
