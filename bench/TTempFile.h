// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>

/// A new, empty file in the temporary folder, removed with the object.
class TTempFile
{
public:
    /// Creates the file under a name no other file has; Suffix ends the name (e.g. ".db").
    explicit TTempFile(const char* Suffix);
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    /// The file's path.
    const std::filesystem::path& Path() const { return m_Path; }
    /// Removes the file now (also its cached pages); the destructor then has nothing to do.
    void Remove();

private:
    std::filesystem::path m_Path;
};
