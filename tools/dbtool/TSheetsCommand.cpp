// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TSheetsCommand.h"

#include "bank/TDataBanker.h"
#include "bank/TQuizRules.h"
#include "bank/Utils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SameFile.h"
#include "print/TPdfExport.h"

#include <QString>

#include <string>

namespace
{

std::u16string Utf16(const std::string& Utf8)
{
    return QString::fromStdString(Utf8).toStdU16String();
}

} // namespace

TPrintDocument TSheetsCommand::Sheets(const TDataBanker& Bank, const std::u16string& BankName, int nCount,
                                      uint32_t nSeed, bool bExplanations)
{
    TPrintDocument document;
    std::vector<TPrintSection> keys;
    for (int k = 1; k <= nCount; ++k)
    {
        const uint32_t nSheetSeed = nSeed + static_cast<uint32_t>(k - 1);
        TRandom::Seed(nSheetSeed);
        TVecInt positions;
        TQuizRules::SelectTodaysExam(Bank, positions);
        const std::u16string code = u"codice " + Utf16(std::to_string(nSheetSeed));
        TPrintSection sheet;
        sheet.Kind = TPrintKind::Sheet;
        sheet.Title = u"Scheda d'esame";
        sheet.Subtitle = BankName + u" · Scheda " + Utf16(std::to_string(k)) + u" di " + Utf16(std::to_string(nCount)) +
                         u" · " + code;
        for (std::size_t i = 0; i < positions.size(); ++i)
            sheet.Items.push_back(TPrintData::ItemOf(Bank.GetQuestion(positions[i]), static_cast<int>(i) + 1));
        TPrintSection key = sheet;
        key.Kind = TPrintKind::Key;
        key.Title = u"Chiave delle risposte";
        key.bFormLines = false;
        key.bExplanations = bExplanations;
        key.Credit = Bank.Credit();
        for (TPrintItem& item : key.Items)
            item.Jpeg.clear();
        document.Sections.push_back(std::move(sheet));
        keys.push_back(std::move(key));
    }
    // The keys after every sheet: the sheets go to the class as one pile, the keys stay with the teacher.
    for (TPrintSection& key : keys)
        document.Sections.push_back(std::move(key));
    return document;
}

void TSheetsCommand::Run(const std::filesystem::path& BankFile, int nCount, uint32_t nSeed,
                         const std::filesystem::path& Out, std::ostream& Report, bool bExplanations)
{
    // The PDF must not replace the bank it is drawn from, under whatever name it is reached.
    if (SameFile(Out, BankFile))
        throw EFileError(PathText(Out) +
                         ": the same file is the bank to read and the PDF to write: nothing was written");
    TDataBanker bank;
    if (!bank.Load(BankFile))
        throw EFileError(PathText(BankFile) + ": not a question database");
    if (!bank.HasRecords())
        throw EFileError(PathText(BankFile) + ": the database holds no statement");
    const std::u16string name = Utf16(PathText(BankFile.filename().replace_extension()));
    const TPrintDocument document = Sheets(bank, name, nCount, nSeed, bExplanations);
    TPdfExport::Write(document, u"Schede d'esame", Out);
    Report << "wrote " << nCount << (nCount == 1 ? " sheet" : " sheets") << " and their keys to " << PathText(Out)
           << " (seed " << nSeed << "; sheet k has code seed+k-1)\n";
}
