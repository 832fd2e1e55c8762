// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TDumpFolder.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SystemError.h"
#include "platform/core/WinErrno.h"

#include <random>
#include <string>
#include <windows.h>

namespace
{

// Makes a dump appear under its final name only when it is complete. The constructor creates a
// randomly named folder beside the target, and Commit moves it onto the target's name. Until
// Commit clears m_Path the destructor deletes that folder with all it holds. Windows errors go
// through one thrower, which takes the code by value, so the calls that build the message cannot
// change it.
[[noreturn]] void Fail(const std::filesystem::path& Target, DWORD nError)
{
    throw EFileError(PathText(Target) + ": " + SystemErrorText(ErrnoFromWinError(nError)));
}

} // namespace

TDumpFolder::TDumpFolder(const std::filesystem::path& Target) : m_Target(Target)
{
    std::error_code ec;
    const std::filesystem::path parent = Target.has_parent_path() ? Target.parent_path() : ".";
    std::filesystem::create_directories(parent, ec);
    if (ec)
        throw EFileError(PathText(parent) + ": " + ec.message());
    std::random_device random;
    // A name already taken costs one try; any other error ends the loop at once, since another
    // name would not cure it.
    for (int nTry = 0; nTry < 100; ++nTry)
    {
        const std::filesystem::path name = parent / (L".brivo-" + std::to_wstring(random() % 1000000u));
        if (::CreateDirectoryW(name.c_str(), nullptr))
        {
            m_Path = name;
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            Fail(Target, ::GetLastError());
    }
    Fail(Target, ERROR_ALREADY_EXISTS);
}

TDumpFolder::~TDumpFolder()
{
    if (!m_Path.empty())
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
}

void TDumpFolder::Commit()
{
    // Windows moves a folder only onto a free name: an empty target folder (the caller checked that
    // it is empty) goes first.
    ::RemoveDirectoryW(m_Target.c_str());
    if (!::MoveFileExW(m_Path.c_str(), m_Target.c_str(), MOVEFILE_WRITE_THROUGH))
        Fail(m_Target, ::GetLastError());
    // Cleared only after the move: when it fails m_Path stays set, and the destructor still
    // removes the folder.
    m_Path.clear();
}
