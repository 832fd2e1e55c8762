// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// On Windows the voice data travels with the program: espeak-ng-data beside brivo.exe. Without it
// (a build without espeak-ng, a copy that lost the folder) nothing is read, and the reader says why.
#include "BuiltInSpeech.h"

#ifdef BRIVO_HAVE_ESPEAK
#include "EspeakSpeech.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <windows.h>
#endif

#ifdef BRIVO_HAVE_ESPEAK
namespace
{

std::filesystem::path ProgramFolder()
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD nLength = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (nLength == 0)
            return {};
        if (nLength < name.size())
        {
            name.resize(nLength);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

// The Italian voice needs these; a folder without one of them is no voice at all.
bool HasItalianVoice(const std::filesystem::path& Folder)
{
    for (const wchar_t* szFile : {L"phontab", L"phonindex", L"phondata", L"intonations", L"it_dict", L"lang/roa/it"})
    {
        std::error_code error;
        const std::filesystem::path file = Folder / szFile;
        if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) == 0 || error)
            return false;
    }
    return true;
}

// espeak-ng opens its files by names in the ANSI code page: a folder whose name that page cannot
// hold is given by its short (8.3) name, which can. Empty when neither can be given.
std::string AnsiName(const std::filesystem::path& Folder)
{
    std::wstring name = Folder.wstring();
    const DWORD nShort = GetShortPathNameW(name.c_str(), nullptr, 0);
    if (nShort > 0)
    {
        std::wstring shortName(nShort, L'\0');
        const DWORD nLength = GetShortPathNameW(name.c_str(), shortName.data(), nShort);
        if (nLength > 0 && nLength < nShort)
            name = shortName.substr(0, nLength);
    }
    BOOL bLost = FALSE;
    const int nBytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &bLost);
    if (nBytes <= 1 || bLost)
        return {};
    std::string out(static_cast<std::size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, out.data(), nBytes, nullptr, &bLost);
    out.resize(static_cast<std::size_t>(nBytes) - 1);
    return bLost ? std::string() : out;
}

} // namespace
#endif

std::unique_ptr<TSpeechEngine> MakeBuiltInSpeech()
{
#ifdef BRIVO_HAVE_ESPEAK
    const std::filesystem::path folder = ProgramFolder() / L"espeak-ng-data";
    if (HasItalianVoice(folder))
    {
        if (std::string name = AnsiName(folder); !name.empty())
            return std::make_unique<TEspeakSpeech>(std::move(name));
    }
    return std::make_unique<TNoVoice>(MissingVoiceData(true));
#else
    return std::make_unique<TNoVoice>(
        QStringLiteral("Non posso leggere ad alta voce: questa versione per Windows non ha una voce."));
#endif
}
