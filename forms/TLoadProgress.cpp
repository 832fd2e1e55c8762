// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TLoadProgress.h"

#include "TFormUtils.h"
#include "bank/TDataBanker.h"
#include "platform/gui/Conversions.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace
{

// A piece takes a few milliseconds from the page cache and some tens from a disk: short
// enough for the window to answer between two.
constexpr std::size_t DEFAULTPIECEBYTES = std::size_t(4) << 20;
constexpr int DEFAULTSHOWAFTERMS = 500;

std::size_t g_nPieceBytes = DEFAULTPIECEBYTES;
int g_nShowAfterMs = DEFAULTSHOWAFTERMS;
TLoadProgress::TStepHook g_StepHook;

} // namespace

void TLoadProgress::SetPace(std::size_t nPieceBytes, int nShowAfterMs)
{
    g_nPieceBytes = nPieceBytes > 0 ? nPieceBytes : DEFAULTPIECEBYTES;
    g_nShowAfterMs = nShowAfterMs >= 0 ? nShowAfterMs : DEFAULTSHOWAFTERMS;
}

void TLoadProgress::SetStepHook(TStepHook Hook)
{
    g_StepHook = std::move(Hook);
}

TLoadProgress::TResult TLoadProgress::Run(TDataBanker& Bank, const std::filesystem::path& FileName, QWidget* pParent)
{
    if (!Bank.BeginLoad(FileName))
        return TResult::Rejected;

    QProgressDialog dialog(pParent);
    const QString name = FromPath(FileName.filename());
    TFormUtils::SetUpProgress(dialog, QStringLiteral("LoadProgressDialog"), QStringLiteral("Apertura del database"),
                              QStringLiteral("Apertura del database \"%1\" ...").arg(name), g_nShowAfterMs);

    while (!Bank.ContinueLoad(g_nPieceBytes))
    {
        const std::uint64_t nTotal = Bank.BytesToLoad();
        dialog.setValue(nTotal > 0 ? static_cast<int>(Bank.LoadedBytes() * 100 / nTotal) : 0);
        if (g_StepHook)
            g_StepHook(dialog);
        // Until the dialog shows, clicks and keys wait: the window must not start anything
        // while its database is half read. Once it shows, it is modal and takes them itself.
        QCoreApplication::processEvents(dialog.isVisible() ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
        if (dialog.wasCanceled())
        {
            Bank.Clear();
            return TResult::Cancelled;
        }
    }
    return TResult::Loaded;
}
