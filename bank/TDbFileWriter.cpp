// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TDbFileWriter.h"

#include "platform/core/Assert.h"

#include <cstring>
#include <iterator>
#include <string>

// Streams a database into a TAtomicFile, the header going out in the constructor so that records
// passed to Write follow it directly.
TDbFileWriter::TDbFileWriter(const std::filesystem::path& FileName, const TDBHeader& Header) : m_File(FileName)
{
    m_File.Write(&Header, sizeof(TDBHeader));
}

void TDbFileWriter::Write(const TDBRecord* pRecords, std::size_t nCount)
{
    m_File.Write(pRecords, nCount * sizeof(TDBRecord));
}

void TDbFileWriter::Commit()
{
    m_File.Commit();
}

std::unique_ptr<TDBHeader> NewDbHeader()
{
    auto pHeader = std::make_unique<TDBHeader>();
    std::memset(pHeader.get(), 0, sizeof(TDBHeader));
    // The - 1 drops the array's closing NUL, which would otherwise count as a character of the
    // signature.
    const std::u16string signature(std::begin(DBSIGNATURE), std::end(DBSIGNATURE) - 1);
    PutFieldText(pHeader->wszSignature, DBSIGNATURELENGTH, signature);
    return pHeader;
}

// A text of exactly nUnits units fills the field and leaves no NUL after it.
void PutFieldText(char16_t* pField, std::size_t nUnits, std::u16string_view Text)
{
    BRIVO_ASSERT(Text.size() <= nUnits);
    std::memset(pField, 0, nUnits * sizeof(char16_t));
    std::memcpy(pField, Text.data(), Text.size() * sizeof(char16_t));
}
