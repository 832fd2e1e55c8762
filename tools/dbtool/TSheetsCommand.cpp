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

// Draws exam sheets from a question bank and prints them with their answer keys as one PDF. Run
// checks the files, loads the bank and names it in the options; Sheets then builds the document,
// one section for each sheet and a last one for the keys. The random generator is shared state,
// seeded afresh for each sheet, so a sheet's questions depend on the bank and its own code, not on
// the sheets before it.
std::u16string Utf16(const std::string& Utf8)
{
    return QString::fromStdString(Utf8).toStdU16String();
}

} // namespace

TPrintDocument TSheetsCommand::Sheets(const TDataBanker& Bank, const TSheetsOptions& Options)
{
    TPrintDocument document;
    TPrintSection keys;
    keys.Kind = TPrintKind::Key;
    keys.Title = u"Chiavi delle risposte";
    keys.Subtitle = Options.BankName;
    keys.bFormLines = false;
    keys.bExplanations = Options.bExplanations;
    keys.Credit = Bank.Credit();
    for (int k = 1; k <= Options.nCount; ++k)
    {
        // Sheet 3 of a run with seed 100 gets the code 102. The sum is unsigned, so after
        // 4294967295 it goes on from 0.
        const uint32_t nSheetSeed = Options.nSeed + static_cast<uint32_t>(k - 1);
        // Must stand right before the draw: anything that took random numbers in between would
        // change which questions a code gives.
        TRandom::Seed(nSheetSeed);
        TVecInt positions;
        TQuizRules::SelectTodaysExam(Bank, positions);
        TPrintSection sheet;
        sheet.Kind = TPrintKind::Sheet;
        sheet.Title = u"Scheda d'esame";
        sheet.Subtitle = u"Scheda " + Utf16(std::to_string(k)) + u" di " + Utf16(std::to_string(Options.nCount)) +
                         u" · codice " + Utf16(std::to_string(nSheetSeed));
        sheet.Bank = Options.BankName;
        sheet.School = Options.School;
        sheet.bAnswerGrid = true;
        if (static_cast<int>(positions.size()) < TQuizRules::TODAYSEXAMSIZE)
            sheet.Notice = SmallBankNotice(static_cast<int>(positions.size()));
        for (std::size_t i = 0; i < positions.size(); ++i)
            sheet.Items.push_back(TPrintData::ItemOf(Bank.GetQuestion(positions[i]), static_cast<int>(i) + 1));
        TPrintKey key;
        key.Label = sheet.Subtitle;
        // Copied before the sheet is moved into the document. The pictures are then dropped from
        // the copy alone, so the sheet keeps its figures and the key goes without.
        key.Items = sheet.Items;
        for (TPrintItem& item : key.Items)
            item.Jpeg.clear();
        keys.Keys.push_back(std::move(key));
        document.Sections.push_back(std::move(sheet));
    }
    // The keys after every sheet, as many to a page as fit: the sheets go to the class as one
    // pile, the keys stay with the teacher.
    document.Sections.push_back(std::move(keys));
    return document;
}

std::u16string TSheetsCommand::SmallBankNotice(int nStatements)
{
    // One number serves both as the bank's size and as the sheet's, and 1 takes the singular: "ha
    // solo 1 domanda", but "ha solo 12 domande".
    return u"Il database ha solo " + Utf16(std::to_string(nStatements)) +
           (nStatements == 1 ? u" domanda" : u" domande") + u": questa scheda ne ha " +
           Utf16(std::to_string(nStatements)) + u" invece delle " + Utf16(std::to_string(TQuizRules::TODAYSEXAMSIZE)) +
           u" di un esame.";
}

// Options is taken by value because the bank's name is filled in here, over whatever the caller
// put there.
void TSheetsCommand::Run(const std::filesystem::path& BankFile, TSheetsOptions Options,
                         const std::filesystem::path& Out, std::ostream& Report)
{
    // The PDF must not replace the bank it is drawn from, under whatever name it is reached.
    if (SameFile(Out, BankFile))
        throw EFileError(PathText(Out) +
                         ": the same file is the bank to read and the PDF to write: nothing was written");
    TDataBanker bank;
    if (!bank.Load(BankFile))
        throw EFileError(PathText(BankFile) + ": not a question database");
    // Stops a bank that loads but is empty before any sheet is drawn or the PDF is written.
    if (!bank.HasRecords())
        throw EFileError(PathText(BankFile) + ": the database holds no statement");
    // Called without an argument, replace_extension removes the extension: patente.db is printed
    // as patente.
    Options.BankName = Utf16(PathText(BankFile.filename().replace_extension()));
    const TPrintDocument document = Sheets(bank, Options);
    TPdfExport::Write(document, u"Schede d'esame", Out);
    Report << "wrote " << Options.nCount << (Options.nCount == 1 ? " sheet" : " sheets") << " and their keys to "
           << PathText(Out) << " (seed " << Options.nSeed << "; sheet k has code seed+k-1)\n";
    if (const int nRecords = static_cast<int>(bank.GetRecords().size()); nRecords < TQuizRules::TODAYSEXAMSIZE)
        Report << "note: the bank holds only " << nRecords << (nRecords == 1 ? " statement" : " statements")
               << ", so each sheet has " << nRecords << " instead of " << TQuizRules::TODAYSEXAMSIZE
               << "; the sheets say so\n";
}
