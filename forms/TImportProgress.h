// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "import/TQuestionImport.h"

#include <functional>
#include <optional>

class QProgressDialog;
class QWidget;

/// Runs an import from the event loop's thread, with a progress dialog (the source's name, the
/// percentage done, Annulla) once it promises to last longer than about half a second.
class TImportProgress
{
public:
    /// Imports as TQuestionImport::Run does, with pParent as the dialog's parent. Returns
    /// nullopt when the candidate cancelled: nothing is written then. Throws Exception.
    static std::optional<TImportSummary> Run(const TImportOptions& Options, QWidget* pParent);

    /// Test seams: the delay before the dialog shows (-1 restores it), and a hook called with the
    /// dialog after each step.
    static void SetShowAfter(int nMs);
    using TStepHook = std::function<void(QProgressDialog&)>;
    static void SetStepHook(TStepHook Hook);
};
