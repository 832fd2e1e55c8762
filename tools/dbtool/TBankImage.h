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
