// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the atomic writer does the same way on every system: appending through the replaceable
// write function, and failing. Creating, committing and discarding the temporary file are the
// system's (AtomicFile.cpp, AtomicFileWin.cpp).
#include "AtomicFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SystemError.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace
{

std::atomic<TAtomicFile::TWriteFunction> g_WriteFunction{nullptr};
std::atomic<TAtomicFile::TCommitFault> g_CommitFault{nullptr};

} // namespace

void TAtomicFile::SetWriteFunction(TWriteFunction Function)
{
    g_WriteFunction = Function;
}

void TAtomicFile::SetCommitFault(TCommitFault Fault)
{
    g_CommitFault = Fault;
}

void TAtomicFile::Inject(TCommitStep Step)
{
    const TCommitFault fault = g_CommitFault.load();
    if (!fault)
        return;
    if (const int nErrno = fault(Step); nErrno != 0)
        Fail(nErrno);
}

void TAtomicFile::Write(const void* pData, std::size_t nSize)
{
    if (m_nFd < 0)
        Fail(EBADF);
    const TWriteFunction write = g_WriteFunction.load();
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        const ssize_t n = write ? write(m_nFd, p, nSize) : ::write(m_nFd, p, nSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(n < 0 ? errno : EIO);
        p += n;
        nSize -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Fail(int nErrno)
{
    Discard();
    throw EWriteError(PathText(m_FileName), SystemErrorText(nErrno), nErrno);
}

void WriteFileAtomically(const std::filesystem::path& FileName, std::string_view Bytes)
{
    TAtomicFile file(FileName);
    file.Write(Bytes.data(), Bytes.size());
    file.Commit();
}
