// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// argv holds the arguments in the ANSI code page, where a letter outside it (the "Ș" of a user's
// folder) arrives as "?"; the UTF-16 command line holds every name whole. The console shows bytes
// in its own code page (850 on an Italian Windows), where UTF-8 comes out garbled.
#include "CommandLine.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>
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

// A stream that shows its UTF-8 on a console as characters (WriteConsoleW), whatever the console's
// code page does with bytes: Wine's console and older Windows consoles decode written bytes by
// another code page than the one set. A sequence cut at the buffer's end waits for its rest.
class TConsoleBuf : public std::streambuf
{
public:
    explicit TConsoleBuf(HANDLE Console) : m_Console(Console) {}

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
        {
            m_Bytes.push_back(traits_type::to_char_type(c));
            if (c == '\n' || m_Bytes.size() >= 4096)
                Flush();
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* pText, std::streamsize nCount) override
    {
        m_Bytes.append(pText, static_cast<std::size_t>(nCount));
        Flush();
        return nCount;
    }
    int sync() override
    {
        Flush();
        return 0;
    }

private:
    void Flush()
    {
        // Up to the last whole sequence: a lead byte whose continuation bytes are not all here stays.
        std::size_t nWhole = m_Bytes.size();
        for (std::size_t nBack = 1; nBack <= 3 && nBack <= m_Bytes.size(); ++nBack)
        {
            const auto byte = static_cast<unsigned char>(m_Bytes[m_Bytes.size() - nBack]);
            if ((byte & 0xC0) == 0x80)
                continue;
            const std::size_t nLength = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (nLength > nBack)
                nWhole = m_Bytes.size() - nBack;
            break;
        }
        if (nWhole == 0)
            return;
        const int nUnits = MultiByteToWideChar(CP_UTF8, 0, m_Bytes.data(), static_cast<int>(nWhole), nullptr, 0);
        std::wstring text(static_cast<std::size_t>(nUnits), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, m_Bytes.data(), static_cast<int>(nWhole), text.data(), nUnits);
        DWORD nWritten = 0;
        WriteConsoleW(m_Console, text.data(), static_cast<DWORD>(text.size()), &nWritten, nullptr);
        m_Bytes.erase(0, nWhole);
    }

    HANDLE m_Console;
    std::string m_Bytes;
};

// The streams' own buffers, put back when the console is let go.
std::unique_ptr<TConsoleBuf> s_pOut, s_pErr;
std::streambuf* s_pCoutBuf = nullptr;
std::streambuf* s_pCerrBuf = nullptr;

} // namespace

TUtf8Console::TUtf8Console()
{
    if (IsConsole(STD_OUTPUT_HANDLE))
    {
        s_pOut = std::make_unique<TConsoleBuf>(GetStdHandle(STD_OUTPUT_HANDLE));
        s_pCoutBuf = std::cout.rdbuf(s_pOut.get());
    }
    if (IsConsole(STD_ERROR_HANDLE))
    {
        s_pErr = std::make_unique<TConsoleBuf>(GetStdHandle(STD_ERROR_HANDLE));
        s_pCerrBuf = std::cerr.rdbuf(s_pErr.get());
    }
    if (!s_pOut && !s_pErr)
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
    if (s_pOut)
    {
        std::cout.flush();
        std::cout.rdbuf(s_pCoutBuf);
        s_pOut.reset();
    }
    if (s_pErr)
    {
        std::cerr.flush();
        std::cerr.rdbuf(s_pCerrBuf);
        s_pErr.reset();
    }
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
