// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

/// File → Importa domande: asks for a source (the official list or a sheet), for the import's
/// options and for the bank to write, then imports with a progress dialog. Opening the bank is
/// the main window's part.
class TImportCommand
{
public:
    /// Runs the command with pParent as the dialogs' parent. Returns the bank written, or nothing
    /// when the candidate cancelled or the import failed (said in a box).
    static std::optional<std::filesystem::path> Run(QWidget* pParent);

    /// Where an import of SourceName is saved unless the candidate says otherwise: beside the
    /// source with the extension .db, or in the documents folder when the source's is not writable.
    static QString DefaultTarget(const QString& SourceName);
};
