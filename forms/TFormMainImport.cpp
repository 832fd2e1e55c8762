// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's import command: the official list or a sheet becomes a bank, which then opens.
#include "TFormMain.h"

#include "TImportProgress.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SystemError.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString TFormMain::DefaultImportTarget(const QString& SourceName)
{
    const QFileInfo source(SourceName);
    QString folder = source.absolutePath();
    // A list unpacked in a read-only place still gets a bank, in the documents folder.
    if (!QFileInfo(folder).isWritable())
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        folder = documents.isEmpty() ? QDir::homePath() : documents;
    }
    return QDir(folder).filePath(source.completeBaseName() + QStringLiteral(".db"));
}

bool TFormMain::ImportQuestions()
{
    TFileDialogRequest sourceRequest;
    sourceRequest.Title = QStringLiteral("Importa domande");
    sourceRequest.Filter = QStringLiteral("Elenco ufficiale o foglio (JSON, CSV, TSV)|*.json;*.csv;*.tsv;*.txt|"
                                          "Tutti i file|*");
    const std::optional<QString> sourceName = PromptForFileName(sourceRequest);
    if (!sourceName)
        return false;

    TFileDialogRequest targetRequest;
    targetRequest.bSave = true;
    targetRequest.Title = QStringLiteral("Salva il database importato");
    targetRequest.Filter = QStringLiteral("Brivo database|*.db");
    targetRequest.DefaultExt = QStringLiteral("*.db");
    const QString target = DefaultImportTarget(*sourceName);
    targetRequest.InitialDir = QFileInfo(target).absolutePath();
    targetRequest.InitialName = QFileInfo(target).fileName();
    const std::optional<QString> targetName = PromptForFileName(targetRequest);
    if (!targetName)
        return false;

    TImportOptions options;
    options.Source = ToPath(*sourceName);
    options.Output = ToPath(*targetName);
    std::optional<TImportSummary> summary;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try
    {
        summary = TImportProgress::Run(options, this);
    }
    catch (const Exception& e)
    {
        QApplication::restoreOverrideCursor();
        TMessageBoxRequest request;
        request.Title = QStringLiteral("Brivola :");
        // The import words its own faults in Italian; a file the system refused is put in Italian here.
        const auto* pFileError = dynamic_cast<const ESystemFileError*>(&e);
        const std::string message =
            pFileError ? pFileError->FileName() + ": " + FileErrorItalian(*pFileError) : e.Message();
        request.Text = QStringLiteral("Importazione non riuscita:\n") + QString::fromStdString(message);
        request.Icon = TMsgIcon::Error;
        ShowMessageBox(request);
        return false;
    }
    catch (...)
    {
        // Anything else is the command guard's to show; the cursor is ours to restore.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // A cancelled import leaves no file and the open bank as it was.
    if (!summary)
        return false;
    return OpenDatabaseFile(options.Output);
}

void TFormMain::FileImportQuestionsClick()
{
    ImportQuestions();
}
