// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TBankImage.h"

#include "platform/core/Assert.h"

#include <cstring>

TBankImage::TBankImage() : pHeader(std::make_unique<TDBHeader>())
{
    std::memset(pHeader.get(), 0, sizeof(TDBHeader));
}

void PutFieldText(char16_t* pField, std::size_t nUnits, std::u16string_view Text)
{
    BRIVO_ASSERT(Text.size() <= nUnits);
    std::memset(pField, 0, nUnits * sizeof(char16_t));
    std::memcpy(pField, Text.data(), Text.size() * sizeof(char16_t));
}
