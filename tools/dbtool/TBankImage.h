// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/commdefs.h"

#include <memory>
#include <vector>

/// A database file in memory, every byte set: what the format does not define stays zero, so
/// the same source always gives the same file.
struct TBankImage
{
    TBankImage();

    std::unique_ptr<TDBHeader> pHeader;
    std::vector<TDBRecord> Records;
};

/// Copies Text into a fixed UTF-16 field of nUnits units, zero after the text. Text must fit.
void PutFieldText(char16_t* pField, std::size_t nUnits, std::u16string_view Text);
