// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// argv holds the arguments in the ANSI code page, where a letter outside it (the "Ș" of a user's
// folder) arrives as "?"; the UTF-16 command line holds every name whole. The console shows bytes
// in its own code page (850 on an Italian Windows), where UTF-8 comes out garbled.
#include "CommandLine.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <windows.h>

#include <shellapi.h>

namespace
{

std::string Utf8(const wchar_t* szText)
{
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, szText, -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1)
        return {};
    std::string out(static_cast<std::size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, szText, -1, out.data(), nBytes, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(nBytes) - 1);
    return out;
}

// The user's code page while ours is set; 0 when there is nothing to put back.
std::atomic<UINT> s_nUserCodePage{0};

void RestoreCodePage()
{
    if (const UINT nCodePage = s_nUserCodePage.exchange(0); nCodePage != 0)
        SetConsoleOutputCP(nCodePage);
}

// Ctrl+C, Ctrl+Break, the console closed: the code page goes back before the default handler ends
// the program.
BOOL WINAPI OnConsoleEvent(DWORD /*nEvent*/)
{
    RestoreCodePage();
    return FALSE;
}

bool IsConsole(DWORD nStdHandle)
{
    const HANDLE handle = GetStdHandle(nStdHandle);
    DWORD nMode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &nMode) != 0;
}

} // namespace

TUtf8Console::TUtf8Console()
{
    if (!IsConsole(STD_OUTPUT_HANDLE) && !IsConsole(STD_ERROR_HANDLE))
        return;
    const UINT nCodePage = GetConsoleOutputCP();
    if (nCodePage == 0 || nCodePage == CP_UTF8 || SetConsoleOutputCP(CP_UTF8) == 0)
        return;
    s_nUserCodePage = nCodePage;
    // Also for a way out that skips the destructor.
    std::atexit(RestoreCodePage);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TUtf8Console::~TUtf8Console()
{
    RestoreCodePage();
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    int nCount = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> args(CommandLineToArgvW(GetCommandLineW(), &nCount),
                                                             &LocalFree);
    // Should the system not split the line, the ANSI arguments are still better than none.
    if (!args || nCount != argc)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        out.push_back(Utf8(args.get()[i]));
    return out;
}
