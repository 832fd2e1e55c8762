// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "THistoryCommand.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SameFile.h"
#include "study/TBankStatements.h"
#include "study/TStudyCsv.h"
#include "study/TStudyHistory.h"

#include <sstream>

namespace THistoryCommand
{

std::filesystem::path DefaultStudio()
{
    const std::filesystem::path path = TStudyHistory::DefaultPath();
    if (path.empty())
        throw Exception("il sistema non indica la cartella dei dati dell'utente: indicare --studio FILE");
    return path;
}

void Export(const std::filesystem::path& Out, const std::filesystem::path& Studio, std::ostream& Report)
{
    std::error_code error;
    if (!std::filesystem::exists(Studio, error))
        throw Exception(PathText(Studio) + ": la storia dei progressi non esiste");
    // The sheet must not replace the history it is made from, nor its journal.
    for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
    {
        std::filesystem::path journal = Studio;
        journal += szSuffix;
        if (SameFile(Out, journal))
            throw Exception(PathText(Out) + ": lo stesso file è il foglio da scrivere e la storia dei progressi" +
                            (*szSuffix ? std::string(" (il suo giornale)") : std::string()) +
                            ": nulla è stato scritto");
    }
    TStudyHistory history(Studio, TStudyAccess::Read);
    const auto lines = history.Lines();
    std::ostringstream text;
    TStudyCsv::Write(lines, text);
    WriteFileAtomically(Out, text.str());
    Report << "exported " << lines.size() << " answers\n";
}

void Import(const std::filesystem::path& Log, const std::filesystem::path& Bank, const std::filesystem::path& Studio,
            std::ostream& Report)
{
    const TBankStatements bank(Bank);
    std::vector<TStudyLine> lines;
    try
    {
        lines = TStudyCsv::ReadFile(Log, bank, false);
    }
    catch (const TStudyCsv::ECsvError& e)
    {
        throw Exception(e.Message());
    }
    TStudyHistory history(Studio);
    const std::size_t nAdded = history.Merge(lines, PathText(Bank), TBankStatements::Title(Bank));
    Report << "imported " << nAdded << " answers, " << lines.size() - nAdded << " already there\n";
}

} // namespace THistoryCommand
