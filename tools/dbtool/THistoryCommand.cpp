// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "THistoryCommand.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "study/TBankStatements.h"
#include "study/TProfiles.h"
#include "study/TStudyCsv.h"
#include "study/TStudyHistory.h"

#include <QSettings>

#include <sstream>

namespace THistoryCommand
{

namespace
{

// A sheet of a million answers is some 100 MB; anything far larger is not one.
constexpr uint64_t LOG_LIMIT = uint64_t(1) << 31;

} // namespace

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
    std::vector<TStudyLine> lines;
    if (std::filesystem::exists(Studio, error))
        lines = TStudyHistory(Studio).Lines();
    else if (!bProfile)
        throw Exception(PathText(Studio) + ": la storia dei progressi non esiste");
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
    const TFileBytes log = ReadRegularFile(Log, LOG_LIMIT);
    if (log.Fault == TFileFault::NotRegular)
        throw Exception(PathText(Log) + ": not a regular file");
    if (log.Fault != TFileFault::None)
        throw Exception(PathText(Log) + ": " + SystemErrorText(log.nErrno));
    if (log.bTooLarge)
        throw Exception(PathText(Log) + ": il file è troppo grande per un elenco di risposte");
    const TBankStatements bank(Bank);
    std::vector<TStudyLine> lines;
    try
    {
        lines = TStudyCsv::Read(log.Bytes, bank, pOnlyProfile);
    }
    catch (const TStudyCsv::ECsvError& e)
    {
        throw Exception(PathText(Log) + ": " + e.Message());
    }
    TStudyHistory history(Studio);
    const std::size_t nAdded = history.Merge(lines, PathText(Bank), TBankStatements::Title(Bank));
    Report << "imported " << nAdded << " answers, " << lines.size() - nAdded << " already there\n";
}

} // namespace THistoryCommand
