// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportCommand.h"

#include "TFormUtils.h"
#include "TImportProgress.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QPushButton>
#include <QStandardPaths>

namespace
{

// The official list is JSON, an object, the explained list an array; a sheet's header line never
// opens with either. The import tells them the same way; here it only decides what the options
// dialog offers.
bool IsOfficialList(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = file.read(4096);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    for (const char c : head)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c == '{' || c == '[';
    return false;
}

// The choices brivo-dbtool import takes as options: the layout of the official list and what a
// missing figure does. False when the candidate cancelled.
bool AskImportOptions(QWidget* pParent, bool bOfficialList, TImportOptions& Options)
{
    QDialog dialog(pParent);
    dialog.setObjectName(QStringLiteral("ImportOptionsDialog"));
    dialog.setWindowTitle(QStringLiteral("Opzioni di importazione"));
    auto* pLayout = new QComboBox(&dialog);
    pLayout->setObjectName(QStringLiteral("ComboBoxImportLayout"));
    pLayout->addItem(QStringLiteral("Un'affermazione per scheda (Vero / Falso)"),
                     static_cast<int>(TImportLayout::Statements));
    pLayout->addItem(QStringLiteral("Gruppi di affermazioni della stessa figura, fino a tre per scheda"),
                     static_cast<int>(TImportLayout::Groups));
    // A sheet has no groups: its rows are cards as they stand.
    pLayout->setEnabled(bOfficialList);
    auto* pSkip =
        new QCheckBox(QStringLiteral("Importa &senza figura le domande la cui figura manca o non si legge"), &dialog);
    pSkip->setObjectName(QStringLiteral("CheckBoxSkipMissingPictures"));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    pButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* pForm = new QFormLayout(&dialog);
    pForm->addRow(QStringLiteral("&Disposizione dell'elenco ufficiale:"), pLayout);
    pForm->addRow(pSkip);
    pForm->addRow(pButtons);
    if (ShowModal(dialog) != QDialog::Accepted)
        return false;
    if (bOfficialList)
        Options.Layout = static_cast<TImportLayout>(pLayout->currentData().toInt());
    Options.bSkipMissingPictures = pSkip->isChecked();
    return true;
}

} // namespace

QString TImportCommand::DefaultTarget(const QString& SourceName)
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

std::optional<std::filesystem::path> TImportCommand::Run(QWidget* pParent)
{
    TFileDialogRequest sourceRequest;
    sourceRequest.Title = QStringLiteral("Importa domande");
    sourceRequest.Filter = QStringLiteral("Elenco ufficiale o foglio (JSON, CSV, TSV)|*.json;*.csv;*.tsv;*.txt|"
                                          "Tutti i file|*");
    const std::optional<QString> sourceName = PromptForFileName(sourceRequest);
    if (!sourceName)
        return std::nullopt;
    TImportOptions options;
    if (!AskImportOptions(pParent, IsOfficialList(*sourceName), options))
        return std::nullopt;

    TFileDialogRequest targetRequest;
    targetRequest.bSave = true;
    targetRequest.Title = QStringLiteral("Salva il database importato");
    targetRequest.Filter = QStringLiteral("Brivo database|*.db");
    targetRequest.DefaultExt = QStringLiteral("*.db");
    const QString target = DefaultTarget(*sourceName);
    targetRequest.InitialDir = QFileInfo(target).absolutePath();
    targetRequest.InitialName = QFileInfo(target).fileName();
    const std::optional<QString> targetName = PromptForFileName(targetRequest);
    if (!targetName)
        return std::nullopt;

    options.Source = ToPath(*sourceName);
    options.Output = ToPath(*targetName);
    std::optional<TImportSummary> summary;
    try
    {
        TFormUtils::WithBusyCursor([&] { summary = TImportProgress::Run(options, pParent); });
    }
    catch (const Exception& e)
    {
        // The import words every fault in Italian, a file the system refused too; anything that is
        // no Exception is the command guard's to show.
        TMessageBoxRequest request;
        request.Title = QStringLiteral("Brivola :");
        request.Text = QStringLiteral("Importazione non riuscita:\n") + QString::fromStdString(e.Message());
        request.Icon = TMsgIcon::Error;
        ShowMessageBox(request);
        return std::nullopt;
    }
    // A cancelled import leaves no file and the open bank as it was.
    if (!summary)
        return std::nullopt;
    return options.Output;
}
