// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/commdefs.h"
#include "platform/core/AtomicFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

/// The one writer of database files, beside TDbFileReader, for the import and brivo-dbtool alike:
/// the header, then the records in file order, streamed through a TAtomicFile, so that the target
/// keeps its earlier content until Commit and a failed or abandoned write leaves nothing behind.
class TDbFileWriter
{
public:
    /// Starts FileName's new content with Header, which must be complete: its record count is
    /// written as it is. Throws EWriteError.
    TDbFileWriter(const std::filesystem::path& FileName, const TDBHeader& Header);

    /// Appends nCount records. Throws EWriteError.
    void Write(const TDBRecord* pRecords, std::size_t nCount = 1);

    /// Replaces the target with what was written. Throws EWriteError, the target then as it was.
    void Commit();

private:
    TAtomicFile m_File;
};

/// The header of a new database: the signature DBSIGNATURE and every other byte zero, so that the
/// same content always gives the same file.
std::unique_ptr<TDBHeader> NewDbHeader();

/// Copies Text into a fixed UTF-16 field of nUnits units, zero after the text. Text must fit.
void PutFieldText(char16_t* pField, std::size_t nUnits, std::u16string_view Text);
