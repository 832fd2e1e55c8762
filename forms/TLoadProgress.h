// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

class QProgressDialog;
class QWidget;
class TDataBanker;

/// Loads a database piece by piece from the event loop, so that the windows keep painting
/// through a long load. A load that promises to last longer than about half a second shows a
/// progress dialog with the file's name, the percentage read and Cancel.
class TLoadProgress
{
public:
    enum class TResult
    {
        Loaded,   // the bank holds the file
        Rejected, // not a database of this system; the bank is empty
        Cancelled // the candidate cancelled; the bank is empty
    };

    /// Loads FileName into Bank, with pParent as the dialog's parent. Throws as TDataBanker::Load
    /// does, with the bank empty. The bank ends as after Bank.Load(FileName), or empty.
    static TResult Run(TDataBanker& Bank, const std::filesystem::path& FileName, QWidget* pParent);

    /// Test seams: the bytes read per step and the delay before the dialog shows (restored by
    /// SetPace(0, -1)), and a hook called with the dialog after each step.
    static void SetPace(std::size_t nPieceBytes, int nShowAfterMs);
    using TStepHook = std::function<void(QProgressDialog&)>;
    static void SetStepHook(TStepHook Hook);
};
