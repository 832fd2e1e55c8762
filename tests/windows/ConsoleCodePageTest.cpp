// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool.exe on a Windows console: its UTF-8 reads right while it runs, the user's code page
// comes back after it, whether it succeeded or failed, and redirected output stays UTF-8 bytes.
// BRIVO_DBTOOL names the program (scripts/test-windows gives the one shipped in the zip).
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <windows.h>

namespace
{

// The code page of a Western European console, whose bytes C8 98 (UTF-8 for "Ș") read as "╚ÿ".
constexpr UINT USERCODEPAGE = 850;

// "Ștefan Nicolò": in no ANSI or OEM code page whole.
const std::wstring WIDEFOLDER = L"\u0218tefan Nicol\u00F2";

std::wstring DbTool()
{
    const wchar_t* szTool = _wgetenv(L"BRIVO_DBTOOL");
    return szTool != nullptr ? szTool : L"brivo-dbtool.exe";
}

// A console of the test's own, with the user's code page.
class Console : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreeConsole();
        ASSERT_TRUE(AllocConsole());
        m_Out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(m_Out, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetConsoleOutputCP(USERCODEPAGE));
        ASSERT_EQ(GetConsoleOutputCP(), USERCODEPAGE);
    }

    void TearDown() override
    {
        if (m_Out != INVALID_HANDLE_VALUE)
            CloseHandle(m_Out);
        FreeConsole();
    }

    // Runs brivo-dbtool with Arguments, its output going to Output (the console when null); the
    // exit status.
    DWORD Run(const std::wstring& Arguments, HANDLE Output = nullptr)
    {
        const HANDLE out = Output != nullptr ? Output : m_Out;
        SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = out;
        std::wstring line = L"\"" + DbTool() + L"\" " + Arguments;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        {
            ADD_FAILURE() << "cannot start brivo-dbtool: error " << GetLastError();
            return 255;
        }
        WaitForSingleObject(process.hProcess, 60000);
        DWORD nStatus = 255;
        GetExitCodeProcess(process.hProcess, &nStatus);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return nStatus;
    }

    // Everything the console shows, as its characters.
    std::wstring Screen() const
    {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(m_Out, &info))
            return {};
        const DWORD nCells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        std::wstring text(nCells, L' ');
        DWORD nRead = 0;
        ReadConsoleOutputCharacterW(m_Out, text.data(), nCells, COORD{0, 0}, &nRead);
        text.resize(nRead);
        return text;
    }

    HANDLE m_Out = INVALID_HANDLE_VALUE;
};

// The screen's text trimmed of the blanks that fill its rows, as UTF-8 for a failure's message.
std::string Narrow(const std::wstring& Screen)
{
    std::wstring text = Screen;
    text.erase(text.find_last_not_of(L' ') + 1);
    const int nBytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), nBytes, nullptr, nullptr);
    return out;
}

std::wstring Quoted(const std::filesystem::path& Path)
{
    return L"\"" + Path.wstring() + L"\"";
}

} // namespace

TEST_F(Console, TheOutputReadsAsUtf8AndTheUsersCodePageComesBackAfterSuccessAndFailure)
{
    TTempDir dir;
    const std::filesystem::path folder = dir.Path() / WIDEFOLDER;
    std::filesystem::create_directory(folder);
    TFixtureDb db;
    db.Topics = {u"Segnali"};
    db.Questions.push_back(MakeQuestion(1, 1));
    const std::filesystem::path bank = db.Write(folder / L"prova \u00E8.db");

    EXPECT_EQ(Run(L"check " + Quoted(bank)), 0u);
    EXPECT_NE(Screen().find(WIDEFOLDER + L"\\prova \u00E8.db"), std::wstring::npos)
        << "the file's name is not on the console whole:\n"
        << Narrow(Screen());
    EXPECT_EQ(GetConsoleOutputCP(), USERCODEPAGE) << "after a run that succeeded";

    const std::filesystem::path missing = folder / L"mancante \u00E8.db";
    EXPECT_EQ(Run(L"check " + Quoted(missing)), 2u);
    EXPECT_NE(Screen().find(L"mancante \u00E8.db"), std::wstring::npos) << "the error does not name the file whole:\n"
                                                                        << Narrow(Screen());
    EXPECT_EQ(GetConsoleOutputCP(), USERCODEPAGE) << "after a run that failed";

    EXPECT_EQ(Run(L"--no-such-option"), 64u);
    EXPECT_EQ(GetConsoleOutputCP(), USERCODEPAGE) << "after wrong usage";
}

TEST_F(Console, RedirectedOutputIsPlainUtf8)
{
    TTempDir dir;
    const std::filesystem::path folder = dir.Path() / WIDEFOLDER;
    std::filesystem::create_directory(folder);
    const std::filesystem::path output = dir.Path() / L"output.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Run(L"check " + Quoted(folder / L"mancante \u00E8.db"), file), 2u);
    CloseHandle(file);
    std::ifstream in(output, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // "Ștefan Nicolò" and "mancante è" as UTF-8, with no byte-order mark in front.
    EXPECT_NE(bytes.find("\xC8\x98tefan Nicol\xC3\xB2"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("mancante \xC3\xA8.db"), std::string::npos) << bytes;
    EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_EQ(GetConsoleOutputCP(), USERCODEPAGE);
}
