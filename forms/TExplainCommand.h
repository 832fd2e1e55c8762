// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QAction;
class TDataBanker;
class TFormMain;

/// File → "Aggiungi spiegazioni…": explains the open bank from the explained list or a sheet
/// (TBankExplainer), saves the result as a new bank and opens it; File → "Informazioni sul
/// database…": what the open bank holds, with the credit its explanations carry.
class TExplainCommand : public QObject
{
public:
    /// Adds both commands to Main's File menu.
    explicit TExplainCommand(TFormMain& Main);

    /// Asks for the source and the bank to write, explains, says how it went and opens the new bank.
    void AddExplanations();
    /// Shows what the open bank holds.
    void ShowBankInformation();
    /// The information's text: the file, its format, statements, chapters, figures, how many are
    /// explained, translated and officially numbered, and the credit.
    static QString BankInformation(const TDataBanker& Bank);

    QAction* FileAddExplanations = nullptr;
    QAction* FileBankInformation = nullptr;

private:
    TFormMain& m_Main;
};
