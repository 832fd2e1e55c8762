// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <ostream>

/// Turns a database file back into its editable source: Folder/bank.json and the pictures in
/// Folder/pictures. Building the result gives back every field the format defines.
class TBankDumper
{
public:
    /// Dumps FileName into Folder, which must not exist or be empty. The dump is written into a
    /// hidden folder beside Folder and renamed to it at the end; a failure removes it, leaving
    /// Folder as it was. What a source cannot keep
    /// (a partial record, bytes missing from a short header) is told on Notes. Throws Exception
    /// (EFileError for file errors); a file the program would reject is not dumped.
    static void Dump(const std::filesystem::path& FileName, const std::filesystem::path& Folder, std::ostream& Notes);
};
