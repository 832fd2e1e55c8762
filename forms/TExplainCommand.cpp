// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TExplainCommand.h"

#include "TFormMain.h"
#include "TFormUtils.h"
#include "bank/TDataBanker.h"
#include "import/TBankExplainer.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

// Adds two entries to the File menu: one runs a chosen file of explanations against the open bank
// and saves the result under a chosen name, the other shows figures about the open bank. Each
// action goes through RunGuarded to its handler, which returns silently if no bank is open.
// AddExplanations asks for source and target, hands the paths to TBankExplainer::Run, reports the
// outcome and then opens the new file in the main window. Cancelling either prompt, or an
// Exception from Run, ends it with the open bank left as it was.
TExplainCommand::TExplainCommand(TFormMain& Main) : QObject(&Main), m_Main(Main)
{
    FileAddExplanations = new QAction(QStringLiteral("Aggiungi s&piegazioni\u2026"), &Main);
    FileAddExplanations->setObjectName(QStringLiteral("FileAddExplanations"));
    FileBankInformation = new QAction(QStringLiteral("I&nformazioni sul database\u2026"), &Main);
    FileBankInformation->setObjectName(QStringLiteral("FileBankInformation"));
    Main.File->insertAction(Main.FileSaveErrorList, FileAddExplanations);
    Main.File->insertAction(Main.FileSaveErrorList, FileBankInformation);
    connect(FileAddExplanations, &QAction::triggered, this, [this] { RunGuarded([this] { AddExplanations(); }); });
    connect(FileBankInformation, &QAction::triggered, this, [this] { RunGuarded([this] { ShowBankInformation(); }); });
    // Both need an open bank; the handlers check again, for a shortcut pressed meanwhile.
    connect(Main.File, &QMenu::aboutToShow, this,
            [this]
            {
                // Worked out at each opening of the menu, so that no other code has to report a
                // bank opened, closed or still loading.
                const bool bOpen = DataBanker && !DataBanker->FileName().empty() && !DataBanker->IsLoading();
                FileAddExplanations->setEnabled(bOpen);
                FileBankInformation->setEnabled(bOpen);
            });
}

// Only builds the text and shows nothing. Each test for a filled field adds 0 or 1, so one
// question can count in all three totals; a translation counts by its question text alone.
QString TExplainCommand::BankInformation(const TDataBanker& Bank)
{
    int nExplained = 0, nTranslated = 0, nOfficial = 0;
    for (const TQuestion& q : Bank.GetQuestions())
    {
        nExplained += !q.Explanation.empty();
        nTranslated += !q.Translation.Question.empty();
        nOfficial += !q.OfficialNumber.empty();
    }
    QStringList lines;
    lines << QStringLiteral("File: %1").arg(QDir::toNativeSeparators(FromPath(Bank.FileName())))
          << QStringLiteral("Formato: %1").arg(Bank.FileFormat())
          << QStringLiteral("Domande: %1").arg(Bank.GetRecordCount())
          << QStringLiteral("Capitoli: %1").arg(Bank.TopicNames().size());
    // For other formats the line is left out rather than showing a zero.
    if (Bank.FileFormat() == 2)
        lines << QStringLiteral("Figure: %1").arg(Bank.GetFigureCount());
    lines << QStringLiteral("Con la spiegazione: %1").arg(nExplained)
          << QStringLiteral("Con la traduzione: %1").arg(nTranslated)
          << QStringLiteral("Con il numero ufficiale: %1").arg(nOfficial);
    // The empty string becomes a blank line in the join, setting the credit apart from the
    // figures.
    if (!Bank.Credit().empty())
        lines << QString() << QStringLiteral("Spiegazioni: ") + TFormUtils::ViewText(Bank.Credit());
    return lines.join(QLatin1Char('\n'));
}

void TExplainCommand::ShowBankInformation()
{
    if (!DataBanker || DataBanker->FileName().empty())
        return;
    TMessageBoxRequest box;
    box.Title = QStringLiteral("Informazioni sul database");
    box.Text = BankInformation(*DataBanker);
    box.Icon = TMsgIcon::Information;
    ShowMessageBox(box);
}

void TExplainCommand::AddExplanations()
{
    if (!DataBanker || DataBanker->FileName().empty())
        return;
    const QString bankName = FromPath(DataBanker->FileName());
    TFileDialogRequest sourceRequest;
    sourceRequest.Title = QStringLiteral("Aggiungi spiegazioni");
    sourceRequest.Filter =
        QStringLiteral("Elenco con le spiegazioni o foglio (JSON, CSV, TSV)|*.json;*.csv;*.tsv;*.txt|"
                       "Tutti i file|*");
    sourceRequest.InitialDir = QFileInfo(bankName).absolutePath();
    const std::optional<QString> sourceName = PromptForFileName(sourceRequest);
    if (!sourceName)
        return;
    TFileDialogRequest targetRequest;
    targetRequest.bSave = true;
    targetRequest.Title = QStringLiteral("Salva il database con le spiegazioni");
    targetRequest.Filter = QStringLiteral("Brivo database|*.db");
    targetRequest.DefaultExt = QStringLiteral("*.db");
    targetRequest.InitialDir = QFileInfo(bankName).absolutePath();
    // completeBaseName drops only the last suffix: "quiz.v2.db" suggests "quiz.v2-spiegato.db", a
    // name other than the open bank's.
    targetRequest.InitialName = QFileInfo(bankName).completeBaseName() + QStringLiteral("-spiegato.db");
    const std::optional<QString> targetName = PromptForFileName(targetRequest);
    if (!targetName)
        return;

    TExplainOptions options;
    // Run gets the bank as a path, not as the loaded object.
    options.Bank = DataBanker->FileName();
    options.Source = ToPath(*sourceName);
    options.Output = ToPath(*targetName);
    // Declared outside the try because the report below still needs it.
    TExplainSummary summary;
    try
    {
        TFormUtils::WithBusyCursor([&] { summary = TBankExplainer::Run(options); });
    }
    catch (const Exception& e)
    {
        TMessageBoxRequest request;
        request.Title = QStringLiteral("Brivola :");
        request.Text = QStringLiteral("Spiegazioni non aggiunte:\n") + QString::fromStdString(e.Message());
        request.Icon = TMsgIcon::Error;
        ShowMessageBox(request);
        // Leaves before the report and before OpenDatabaseFile, so a failed run does not change
        // which bank is open.
        return;
    }
    // The two strings are filled separately, each counting its markers from %1, because arg binds
    // tighter than the plus. The singular depends on the explained questions alone: 1 of 200 gives
    // "Spiegata 1 domanda su 200."
    QString text =
        (summary.nExplained == 1 ? QStringLiteral("Spiegata %1 domanda su %2.")
                                 : QStringLiteral("Spiegate %1 domande su %2."))
            .arg(summary.nExplained)
            .arg(summary.nStatements) +
        QStringLiteral(" Del file: non trovate %1, non certe %2.").arg(summary.nNotFound).arg(summary.nNotCertain);
    // A few of them named, so that a school can mend its sheet; brivo-dbtool's --report lists all.
    constexpr std::size_t SHOWN = 10;
    // The entries carry their reason in English and are put into Italian by matching that exact
    // wording, so a change to it in the explainer has to be made here too.
    for (std::size_t i = 0; i < summary.Unmatched.size() && i < SHOWN; ++i)
        text += QLatin1Char('\n') + QString::fromStdString(summary.Unmatched[i])
                                        .replace(QStringLiteral("not found: "), QStringLiteral("non trovata: "))
                                        .replace(QStringLiteral("not certain: "), QStringLiteral("non certa: "));
    // With 13 entries, ten are listed and the last line says "e altre 3"; with exactly ten there
    // is no such line.
    if (summary.Unmatched.size() > SHOWN)
        text += QStringLiteral("\n\u2026 e altre %1").arg(summary.Unmatched.size() - SHOWN);
    TMessageBoxRequest done;
    done.Title = QStringLiteral("Aggiungi spiegazioni");
    done.Text = text;
    done.Icon = TMsgIcon::Information;
    ShowMessageBox(done);
    // Comes last, once the report has been shown, and makes the file just written the open bank.
    m_Main.OpenDatabaseFile(options.Output);
}
