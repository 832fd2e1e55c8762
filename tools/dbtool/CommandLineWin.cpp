// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// argv holds the arguments in the ANSI code page, where a letter outside it (the "Ș" of a user's
// folder) arrives as "?"; the UTF-16 command line holds every name whole.
#include "CommandLine.h"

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

} // namespace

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
