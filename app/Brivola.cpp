// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Brivola.h"

#include "CommandLine.h"
#include "SettingsStore.h"
#include "StudyOptions.h"

#include "forms/TDlgProfiles.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormMain.h"
#include "forms/TQuizPrinter.h"
#include "forms/TStudyRecorder.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Translation.h"

#include <QApplication>
#include <QIcon>
#include <exception>
#include <filesystem>
#include <iostream>

namespace
{

// Every event handler that can fail runs through RunGuarded already; this catches what a
// Qt-internal path might still let through, so that no exception crosses the event loop.
class TBrivolaApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        try
        {
            return QApplication::notify(pReceiver, pEvent);
        }
        catch (const std::exception& e)
        {
            ShowException(e);
        }
        catch (...)
        {
            ShowUnknownException();
        }
        return false;
    }
};

// The history's file: none with --no-studio, FILE with --studio, else the user's own.
std::filesystem::path StudyPath(char** argv, const TStudyOptions& Options)
{
    if (Options.bNoStudio)
        return {};
    if (Options.nStudioArgument == 0)
        return TStudyHistory::DefaultPath();
    const std::filesystem::path given = ArgumentPath(argv, Options.nStudioArgument);
    return Options.bStudioJoined ? ToPath(FromPath(given).mid(9)) : given;
}

// The profile named on the command line, as the system passed it.
QString ProfileArgument(char** argv, const TStudyOptions& Options)
{
    const QString given = FromPath(ArgumentPath(argv, Options.nProfileArgument));
    return Options.bProfileJoined ? given.mid(10) : given;
}

int RunMainWindow(int argc, char** argv, const TSessionStart& OnStarted)
{
    // Read again now that Qt has taken its own options out of argv.
    const TStudyOptions options = ParseStudyOptions(argc, argv);
    // The history outlives the window, which records into it to the end.
    TStudyRecorder study(StudyPath(argv, options));
    // FormMain is set for the window's whole life; the window clears it as it goes, after its cards
    // were unbound.
    TFormMain mainWindow(&study);
    FormMain = &mainWindow;
    if (options.bReset)
        TSettingsStore::Forget();
    // The settings as the dialog starts: what a profile with none kept starts from.
    const TSetupValues defaults = DlgSetup->Values();
    // Profiles live beside the user's own history; a history named on the command line, or none, has none.
    TDlgProfiles* pProfiles = nullptr;
    // Each profile keeps its own settings; the first profile's are kept where they always were.
    const auto settingsOf = [&pProfiles]
    { return pProfiles && !pProfiles->IsFirst(pProfiles->Current()) ? pProfiles->Current() : QString(); };
    // The choices kept go into the dialog when the first bank has brought its topics, before its
    // quiz is composed; a window built alone, as the tests build it, never reads them.
    bool bBankLoaded = false;
    mainWindow.OnBankLoaded = [&](const std::filesystem::path& Path)
    {
        if (!bBankLoaded)
            if (const std::optional<TSetupValues> kept = TSettingsStore::Values(defaults, settingsOf()))
                DlgSetup->SetValues(*kept);
        bBankLoaded = true;
        TSettingsStore::SaveLastBank(Path);
    };
    // Ok hands the dialog's settings back: they are kept for the profile in use.
    QObject::connect(DlgSetup, &TDlgSetup::SettingsAccepted, &mainWindow,
                     [&](const TSetupValues& Values)
                     { RunGuarded([&] { TSettingsStore::SaveValues(Values, settingsOf()); }); });
    if (!options.bNoStudio && options.nStudioArgument == 0 && !study.Path().empty())
    {
        pProfiles = new TDlgProfiles(mainWindow, study, study.Path().parent_path(), TSettingsStore::MainProfileName());
        pProfiles->OnUsed = [&](const QString& Name)
        {
            TSettingsStore::SaveLastProfile(Name);
            // Another candidate takes the seat: their settings, or the defaults for one with none.
            if (bBankLoaded)
                DlgSetup->SetValues(TSettingsStore::Values(defaults, settingsOf()).value_or(defaults));
        };
        pProfiles->OnRenamed = [](const QString& From, const QString& To)
        { TSettingsStore::RenameProfileValues(From, To); };
        pProfiles->OnDeleted = [](const QString& Name) { TSettingsStore::ForgetProfileValues(Name); };
        pProfiles->OnMainRenamed = [](const QString& Name) { TSettingsStore::SaveMainProfileName(Name); };
        pProfiles->SetSchool(TSettingsStore::School());
        pProfiles->OnSchoolChanged = [](const QString& Name) { TSettingsStore::SaveSchool(Name); };
    }
    else if (mainWindow.Printer)
        mainWindow.Printer->School = TSettingsStore::School();
    mainWindow.show();
    // Opened once the window shows, so that a history it cannot use is said over it: the profile
    // asked for, else the one used last.
    if (pProfiles)
    {
        const bool bNamed = options.nProfileArgument > 0;
        const QString profile = bNamed ? ProfileArgument(argv, options) : TSettingsStore::LastProfile();
        RunGuarded([&] { pProfiles->Start(profile, bNamed); });
    }
    RunGuarded([&] { study.Open(); });

    // A database named on the command line opens exactly as one chosen in the open dialog, its
    // name exactly as the system passed it; else the last one opened, unless it is gone.
    if (options.nBankArgument > 0)
        RunGuarded([&] { mainWindow.OpenDatabaseFile(ArgumentPath(argv, options.nBankArgument)); });
    else if (const std::optional<std::filesystem::path> last = TSettingsStore::LastBank())
    {
        std::error_code error;
        if (std::filesystem::is_regular_file(*last, error))
            RunGuarded([&] { mainWindow.OpenDatabaseFile(*last); });
    }
    if (OnStarted)
        OnStarted(mainWindow);
    return QApplication::exec();
}

} // namespace

int BrivolaMain(int& argc, char** argv, const TSessionStart& OnStarted)
{
    // Help and version answer on a terminal, also where there is no display to open.
    if (const std::optional<int> nStatus = RunInfoOption(argc, argv, std::cout))
        return *nStatus;
    const TStudyOptions options = ParseStudyOptions(argc, argv);
    if (!options.Error.empty())
    {
        std::cerr << "brivo: " << options.Error << "\nProvare 'brivo --help'.\n";
        return 64;
    }
    // Qt takes its own options (-platform, -style, …) out of argc and argv here.
    TBrivolaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brivola"));
    // No display name: Qt would append it to every window title, and the titles are the program's own.
    QApplication::setDesktopFileName(QStringLiteral(BRIVO_APP_ID));
    InstallQtTranslation();
    QIcon icon;
    for (int nSize : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/brivola-%1.png").arg(nSize));
    QApplication::setWindowIcon(icon);
    int nResult = 0;
    try
    {
        RegisterAppFonts();
        nResult = RunMainWindow(argc, argv, OnStarted);
    }
    catch (const std::exception& e)
    {
        ShowException(e);
    }
    catch (...)
    {
        ShowUnknownException();
    }
    FormMain = nullptr;
    return nResult;
}
