// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the history lives on Linux: the XDG data folder.
#include "TStudyHistory.h"

#include <cstdlib>

std::filesystem::path TStudyHistory::DefaultPath()
{
    // The XDG rules take only an absolute $XDG_DATA_HOME; anything else means the default.
    std::filesystem::path data;
    if (const char* szData = std::getenv("XDG_DATA_HOME"); szData && szData[0] == '/')
        data = szData;
    else if (const char* szHome = std::getenv("HOME"); szHome && szHome[0] != '\0')
        data = std::filesystem::path(szHome) / ".local" / "share";
    else
        return {};
    return data / "brivola" / "studio.sqlite";
}
