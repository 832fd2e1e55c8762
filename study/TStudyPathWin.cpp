// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the history lives on Windows: the roaming application data folder, which follows the
// user from one computer of a domain to another.
#include "TStudyHistory.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

std::filesystem::path TStudyHistory::DefaultPath()
{
    PWSTR pszFolder = nullptr;
    std::filesystem::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &pszFolder)))
        out = std::filesystem::path(pszFolder) / L"brivola" / L"studio.sqlite";
    CoTaskMemFree(pszFolder);
    return out;
}
