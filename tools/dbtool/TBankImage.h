// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/commdefs.h"

#include <filesystem>
#include <memory>
#include <vector>

/// A database file in memory, every byte set: what the format does not define stays zero, so
/// the same source always gives the same file.
struct TBankImage
{
    TBankImage();

    std::unique_ptr<TDBHeader> pHeader;
    std::vector<TDBRecord> Records;

    /// Appends a record with every byte zero and returns it.
    TDBRecord& AddRecord();
    /// Writes the file atomically: FileName is either left as it was or replaced as a whole.
    /// Throws EFileError.
    void WriteTo(const std::filesystem::path& FileName) const;
};

/// Copies Text into a fixed UTF-16 field of nUnits units, zero after the text. Text must fit.
void PutFieldText(char16_t* pField, std::size_t nUnits, std::u16string_view Text);
