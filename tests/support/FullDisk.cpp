// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FullDisk.h"

#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace
{

// Makes writes fail for lack of room, in one of two ways settled by the constructor. With a tmpfs
// mounted, Fill() writes the filler file until nothing more fits; without one, it replaces the
// write function of TAtomicFile. The replacement is set on the class, not on one folder, and lasts
// until the destructor takes it back.
const char FILLER[] = "filler";

ssize_t FailLikeAFullDisk(int, const void*, std::size_t)
{
    errno = ENOSPC;
    return -1;
}

} // namespace

TFullDisk::TFullDisk()
{
    if (geteuid() == 0)
    {
        m_bMounted = ::mount("tmpfs", m_Dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
        if (!m_bMounted)
            std::fprintf(stderr, "TFullDisk: cannot mount a tmpfs (%s); write failures are injected instead\n",
                         std::strerror(errno));
    }
}

TFullDisk::~TFullDisk()
{
    if (m_bInjected)
        TAtomicFile::SetWriteFunction(nullptr);
    // Detaching works even while a file there is still open. It must happen here, before m_Dir is
    // destroyed and removes the folder.
    if (m_bMounted)
        ::umount2(m_Dir.Path().c_str(), MNT_DETACH);
}

void TFullDisk::Fill()
{
    if (!m_bMounted)
    {
        TAtomicFile::SetWriteFunction(&FailLikeAFullDisk);
        m_bInjected = true;
        return;
    }
    const int nFd = ::open((m_Dir / FILLER).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (nFd < 0)
        throw std::runtime_error("TFullDisk: cannot create the filler");
    static const char block[512] = {};
    while (::write(nFd, block, sizeof(block)) > 0)
    {
    }
    // Saved at once, because close() may change errno. The filler stays in the folder and keeps
    // its space.
    const int nErr = errno;
    ::close(nFd);
    if (nErr != ENOSPC)
        throw std::runtime_error("TFullDisk: the filler stopped without filling the disk");
}

std::vector<std::string> TFullDisk::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
        if (entry.path().filename() != FILLER)
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}
