// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "THistoryCommand.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SameFile.h"
#include "study/TBankStatements.h"
#include "study/TProfiles.h"
#include "study/TStudyCsv.h"
#include "study/TStudyHistory.h"

#include <QSettings>

#include <sstream>

namespace THistoryCommand
{

// Carries study answers between a history file and a CSV sheet, and finds which history a profile
// name stands for. Export reads the answers, builds the sheet in memory and hands it to an atomic
// write; Import reads the bank and the whole sheet before it opens the history and merges. The
// names of the main profile and the school are looked up in QSettings, whose organisation and
// application names must stay those the window uses.
std::filesystem::path DefaultStudio()
{
    const std::filesystem::path path = TStudyHistory::DefaultPath();
    if (path.empty())
        throw Exception("il sistema non indica la cartella dei dati dell'utente: indicare --studio FILE");
    return path;
}

std::string MainProfileName()
{
    // Where the window keeps it (its settings' "Profili/Principale"), read, never written.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brivola"),
                             QStringLiteral("Brivola"));
    const QString name = settings.value(QStringLiteral("Profili/Principale")).toString().trimmed();
    return name.isEmpty() ? std::string("Principale") : name.toStdString();
}

std::string SchoolName()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brivola"),
                             QStringLiteral("Brivola"));
    return settings.value(QStringLiteral("Autoscuola")).toString().trimmed().toStdString();
}

std::filesystem::path ProfileHistory(const std::filesystem::path& MainStudio, const std::string& Name)
{
    // The main name is compared first, so it leads to MainStudio even if TProfiles knows a profile
    // called the same.
    const std::string main = MainProfileName();
    if (Name == main)
        return MainStudio;
    const TProfiles profiles(MainStudio.parent_path());
    if (profiles.Exists(Name))
        return profiles.HistoryOf(Name);
    std::string known = main;
    for (const std::string& name : profiles.Names())
        known += ", " + name;
    throw Exception("no profile named '" + Name + "' on this computer (profiles: " + known + ")");
}

void Export(const std::filesystem::path& Out, const std::filesystem::path& Studio, const std::string& Profile,
            bool bProfile, std::ostream& Report)
{
    std::error_code error;
    const bool bExists = std::filesystem::exists(Studio, error);
    if (!bExists && !bProfile)
        throw Exception(PathText(Studio) + ": la storia dei progressi non esiste");
    // The sheet must not replace the history it is made from, nor its journal.
    for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
    {
        // For studio.sqlite this tests the file itself, then studio.sqlite-wal, -shm and -journal,
        // the names SQLite gives its side files. The += appends without a separator, where /=
        // would name something inside a folder.
        std::filesystem::path journal = Studio;
        journal += szSuffix;
        if (SameFile(Out, journal))
            throw Exception(PathText(Out) + ": lo stesso file è il foglio da scrivere e la storia dei progressi" +
                            (*szSuffix ? std::string(" (il suo giornale)") : std::string()) +
                            ": nulla è stato scritto");
    }
    // A profile never used has no history yet: an empty sheet, and none is made.
    std::vector<TStudyLine> lines;
    if (bExists)
        lines = TStudyHistory(Studio, TStudyAccess::Read).Lines();
    // Built in full before Out is touched: a fault while formatting leaves an older sheet as it
    // was.
    std::ostringstream text;
    TStudyCsv::Write(lines, text, Profile);
    WriteFileAtomically(Out, text.str());
    Report << "exported " << lines.size() << " answers";
    if (bProfile && lines.empty())
        Report << ": profile '" << Profile << "' has no answers yet";
    Report << "\n";
}

void Import(const std::filesystem::path& Log, const std::filesystem::path& Bank, const std::filesystem::path& Studio,
            const std::string* pOnlyProfile, std::ostream& Report)
{
    const TBankStatements bank(Bank);
    std::vector<TStudyLine> lines;
    try
    {
        lines = TStudyCsv::ReadFile(Log, bank, false, pOnlyProfile);
    }
    catch (const TStudyCsv::ECsvError& e)
    {
        throw Exception(e.Message());
    }
    // Opened only once the whole sheet has been read, so a faulty sheet never reaches the history.
    TStudyHistory history(Studio);
    const std::size_t nAdded = history.Merge(lines, PathText(Bank), TBankStatements::Title(Bank));
    // What Merge did not add counts as already there: 120 lines with 45 added leave 75.
    Report << "imported " << nAdded << " answers, " << lines.size() - nAdded << " already there\n";
}

} // namespace THistoryCommand
