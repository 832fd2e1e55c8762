// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

/// Where today's exam waits for the candidate: its rules and "Inizia l'esame" in place of the
/// cards, so that the clock starts when the candidate does, not when the bank opens. Enter or a
/// click starts it.
class TExamGate : public QWidget
{
    Q_OBJECT

public:
    explicit TExamGate(QWidget* pParent);
    /// Says the rules of an exam of nStatements statements, nMinutes minutes and at most nMaxErrors errors.
    void SetRules(int nStatements, int nMinutes, int nMaxErrors);

    QLabel* LabelTitle = nullptr;
    QLabel* LabelRules = nullptr;
    QPushButton* ButtonStart = nullptr;

signals:
    void Started();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};
