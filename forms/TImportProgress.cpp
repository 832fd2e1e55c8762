// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImportProgress.h"

#include "TFormUtils.h"
#include "platform/gui/Conversions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace
{

// Ties the question import to a progress dialog. The import reports its counts to a callback,
// which moves the bar, lets pending events run and answers whether to go on. The delay is read
// once as a run starts and the hook at every step; both are shared by all runs and stay set until
// changed.
constexpr int DEFAULTSHOWAFTERMS = 500;
int g_nShowAfterMs = DEFAULTSHOWAFTERMS;
TImportProgress::TStepHook g_StepHook;

} // namespace

void TImportProgress::SetShowAfter(int nMs)
{
    g_nShowAfterMs = nMs >= 0 ? nMs : DEFAULTSHOWAFTERMS;
}

void TImportProgress::SetStepHook(TStepHook Hook)
{
    g_StepHook = std::move(Hook);
}

std::optional<TImportSummary> TImportProgress::Run(const TImportOptions& Options, QWidget* pParent)
{
    QProgressDialog dialog(pParent);
    TFormUtils::SetUpProgress(
        dialog, QStringLiteral("ImportProgressDialog"), QStringLiteral("Importazione delle domande"),
        QStringLiteral("Importazione di \"%1\" ...").arg(QFileInfo(FromPath(Options.Source)).fileName()),
        g_nShowAfterMs);

    return TQuestionImport::Run(Options,
                                [&](std::size_t nDone, std::size_t nTotal)
                                {
                                    // Multiplying first keeps the integer division useful: 37 of
                                    // 120 gives 3700 / 120 = 30, where dividing first would give
                                    // 0. A total of zero shows 0.
                                    dialog.setValue(nTotal > 0 ? static_cast<int>(nDone * 100 / nTotal) : 0);
                                    // The hook runs before the cancel check, so a cancel it makes
                                    // on the dialog counts in the same step.
                                    if (g_StepHook)
                                        g_StepHook(dialog);
                                    // As while a bank loads: no command may start until the dialog
                                    // shows, and once shown it is modal.
                                    QCoreApplication::processEvents(dialog.isVisible()
                                                                        ? QEventLoop::AllEvents
                                                                        : QEventLoop::ExcludeUserInputEvents);
                                    // Read after the events have run, since they deliver the click
                                    // on Annulla.
                                    return !dialog.wasCanceled();
                                });
}
