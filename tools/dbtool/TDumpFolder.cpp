// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TDumpFolder.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Gives a dump a temporary folder that becomes the target in one rename. The constructor creates
// it next to the target, the caller fills Path(), and Commit moves it; m_Path stays set until then
// and tells the destructor what to remove.
TDumpFolder::TDumpFolder(const std::filesystem::path& Target) : m_Target(Target)
{
    std::error_code ec;
    const std::filesystem::path parent = Target.has_parent_path() ? Target.parent_path() : ".";
    std::filesystem::create_directories(parent, ec);
    if (ec)
        throw EFileError(PathText(parent) + ": " + ec.message());
    std::string pattern = (parent / ".brivo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw EFileError(PathText(Target) + ": " + SystemErrorText(errno));
    m_Path = pattern;
    // mkdtemp gives 0700; the dump gets the permissions of a folder made the usual way.
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    ::chmod(m_Path.c_str(), 0777 & ~nMask);
}

TDumpFolder::~TDumpFolder()
{
    if (!m_Path.empty())
    {
        // A destructor must not throw, so a failed removal is ignored.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
}

void TDumpFolder::Commit()
{
    if (std::rename(m_Path.c_str(), m_Target.c_str()) != 0)
        throw EFileError(PathText(m_Target) + ": " + SystemErrorText(errno));
    // Cleared only after the rename succeeded: the destructor then has nothing to remove, while a
    // failed rename leaves the folder to it.
    m_Path.clear();
    const std::filesystem::path parent = m_Target.has_parent_path() ? m_Target.parent_path() : ".";
    // The new name is an entry of the parent folder, so that is what gets synced; a failure here
    // is not reported.
    const int nFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd >= 0)
    {
        while (::fsync(nFd) != 0 && errno == EINTR)
        {
        }
        ::close(nFd);
    }
}
