// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace
{

// The hook lives in a function's static, so it is built at first use, whatever the order of static
// initialisation. The reference lets SetMessageBoxHook replace the same object that ShowMessageBox
// tests; the two accessors below work alike.
TMessageBoxHook& MessageBoxHook()
{
    static TMessageBoxHook hook;
    return hook;
}

TFileDialogHook& FileDialogHook()
{
    static TFileDialogHook hook;
    return hook;
}

TModalHook& ModalHook()
{
    static TModalHook hook;
    return hook;
}

// Where the last dialog without a folder of its own found its file; kept for this run only.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

// The star goes first, since only then is the dot at the front: "*.db" becomes ".db", then "db". A
// plain "db" stays as it is.
QString ExtensionOf(const QString& DefaultExt)
{
    QString ext = DefaultExt;
    if (ext.startsWith(QLatin1String("*")))
        ext.remove(0, 1);
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}

} // namespace

TMsgResult ShowMessageBox(const TMessageBoxRequest& Request)
{
    // Tested before any widget is built; the hook's answer is returned as it is, even one that
    // does not suit the requested buttons.
    if (MessageBoxHook())
        return MessageBoxHook()(Request);

    QMessageBox box;
    box.setWindowTitle(Request.Title);
    box.setText(Request.Text);
    switch (Request.Icon)
    {
    case TMsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TMsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    if (Request.Buttons == TMsgButtons::YesNo)
    {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(Request.bDefaultNo ? QMessageBox::No : QMessageBox::Yes);
        // Escape and closing the window count as No, also when Yes is the default button.
        box.setEscapeButton(QMessageBox::No);
    }
    else
        box.setStandardButtons(QMessageBox::Ok);
    if (Request.bTopmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Without an owner the box could hide behind the main window; application-modal keeps it in front.
    box.setWindowModality(Qt::ApplicationModal);
    const int nResult = box.exec();
    if (Request.Buttons == TMsgButtons::YesNo)
        return nResult == QMessageBox::Yes ? TMsgResult::Yes : TMsgResult::No;
    // A box with only an OK button gives Ok however it was closed.
    return TMsgResult::Ok;
}

void SetMessageBoxHook(TMessageBoxHook Hook)
{
    MessageBoxHook() = std::move(Hook);
}

// Takes the parts in pairs, description and patterns: "Testo|*.txt;*.csv|Tutti|*.*" becomes "Testo
// (*.txt *.csv);;Tutti (*.*)".
QString QtFilterFromPattern(const QString& Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    // A last description without patterns is dropped, and an empty Filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

// The hook or the real dialog, with the request as it stands.
static std::optional<QString> AskForFileName(const TFileDialogRequest& Request);

// A request with a folder of its own goes straight through and leaves the remembered folder alone.
// Otherwise a copy is completed with a folder before the hook or the dialog sees it.
std::optional<QString> PromptForFileName(const TFileDialogRequest& Request)
{
    if (!Request.InitialDir.isEmpty())
        return AskForFileName(Request);
    // Without a folder of its own the dialog starts where the last such dialog left off, never in
    // whatever the working directory happens to be.
    TFileDialogRequest request = Request;
    request.InitialDir = LastFolder().isEmpty() ? QDir::homePath() : LastFolder();
    std::optional<QString> fileName = AskForFileName(request);
    // Cancelling keeps the earlier folder. A hook's answer is remembered like a person's, so it
    // carries over to later calls until ForgetLastFolder.
    if (fileName && !fileName->isEmpty())
        LastFolder() = QFileInfo(*fileName).absolutePath();
    return fileName;
}

// Empty is the mark for "none yet", so the next dialog without a folder starts in the home folder.
void ForgetLastFolder()
{
    LastFolder().clear();
}

static std::optional<QString> AskForFileName(const TFileDialogRequest& Request)
{
    if (FileDialogHook())
        return FileDialogHook()(Request);

    QFileDialog dialog(nullptr, Request.Title, Request.InitialDir, QtFilterFromPattern(Request.Filter));
    dialog.setAcceptMode(Request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; opening insists on an existing file.
    dialog.setFileMode(Request.bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(ExtensionOf(Request.DefaultExt));
    // A name with a star is a pattern and not a file, so nothing is preselected for it.
    if (!Request.InitialName.isEmpty() && !Request.InitialName.contains(QLatin1Char('*')))
        dialog.selectFile(Request.InitialName);
    // The second test guards constFirst() below, which needs a list that is not empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SetFileDialogHook(TFileDialogHook Hook)
{
    FileDialogHook() = std::move(Hook);
}

// With a hook set, exec() is not called: the dialog is shown without blocking, the hook acts on
// it, and the hook's return value stands as the result, whatever code the dialog itself holds.
int ShowModal(QDialog& Dialog)
{
    if (ModalHook())
    {
        Dialog.show();
        const int nResult = ModalHook()(Dialog);
        // The hook may leave the dialog open, whereas after exec() it would be closed.
        Dialog.hide();
        return nResult;
    }
    return Dialog.exec();
}

// Replaces the earlier hook altogether; an empty std::function tests false in ShowModal, which
// then runs exec() again.
void SetModalHook(TModalHook Hook)
{
    ModalHook() = std::move(Hook);
}
