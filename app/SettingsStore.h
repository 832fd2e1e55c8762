// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "forms/TDlgSetup.h"

#include <filesystem>
#include <optional>

/// The settings kept from one run to the next, through QSettings in the platform's place for them
/// (a file under ~/.config on Linux, the registry on Windows): the settings dialog's choices and
/// the last bank opened.
class TSettingsStore
{
public:
    /// The choices kept for Profile (empty: the first profile, the history in the data folder),
    /// each over its value in Defaults; nullopt when none were kept. A value that is not what its
    /// field takes (edited by hand, or from another version) keeps the default.
    static std::optional<TSetupValues> Values(const TSetupValues& Defaults, const QString& Profile = {});
    static void SaveValues(const TSetupValues& Values, const QString& Profile = {});
    /// A profile renamed or deleted takes its kept choices along, or away.
    static void RenameProfileValues(const QString& From, const QString& To);
    static void ForgetProfileValues(const QString& Profile);
    /// The bank opened last, when one was kept.
    static std::optional<std::filesystem::path> LastBank();
    static void SaveLastBank(const std::filesystem::path& Path);
    /// The profile used last; empty when none was kept.
    static QString LastProfile();
    static void SaveLastProfile(const QString& Name);
    /// The name the profile of the history in the data folder itself goes by; empty when never named.
    static QString MainProfileName();
    static void SaveMainProfileName(const QString& Name);
    /// The school's name printed on the sheets, one for the computer; empty when never set.
    static QString School();
    static void SaveSchool(const QString& Name);
    /// Forgets every setting kept. Which profile was used, the first profile's name and the school
    /// stay: they say whose history is whose and whose computer it is, not how a quiz is set.
    static void Forget();
};
