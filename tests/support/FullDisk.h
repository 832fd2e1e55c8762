// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/DbFixture.h"

#include <filesystem>
#include <string>
#include <vector>

/// A folder whose file system runs out of room on Fill(). Run as root, it is a real 64 KiB tmpfs
/// mounted on a temporary folder and filled with a file; otherwise (or when mounting is refused)
/// the atomic writer's write(2) is replaced by one that fails with ENOSPC, as a full disk does.
class TFullDisk
{
public:
    TFullDisk();
    ~TFullDisk();
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    const std::filesystem::path& Path() const { return m_Dir.Path(); }
    std::filesystem::path operator/(const std::string& Name) const { return m_Dir / Name; }
    /// Takes every byte left; files written before keep theirs.
    void Fill();
    /// True when the folder is a real file system, false when writes are made to fail.
    bool IsRealDevice() const { return m_bMounted; }
    /// The names in the folder other than the filler.
    std::vector<std::string> Names() const;

private:
    TTempDir m_Dir;
    bool m_bMounted = false;
    bool m_bInjected = false;
};
