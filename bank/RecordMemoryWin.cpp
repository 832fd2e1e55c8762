// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The records' memory on Windows: large blocks straight from the system, so that closing a big
// bank gives its memory back at once instead of leaving it in the heap.
#include "commdefs.h"

#include <windows.h>

namespace
{

// Below this the heap serves better than a mapping of its own.
constexpr std::size_t MAPPEDMINBYTES = std::size_t(4) << 20;

} // namespace

void* AllocateRecordMemory(std::size_t nBytes)
{
    if (nBytes < MAPPEDMINBYTES)
        return ::operator new(nBytes);
    // Committed pages cost nothing until touched, as with an anonymous mapping.
    void* p = ::VirtualAlloc(nullptr, nBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void FreeRecordMemory(void* p, std::size_t nBytes) noexcept
{
    if (p == nullptr)
        return;
    if (nBytes < MAPPEDMINBYTES)
        ::operator delete(p);
    else
        ::VirtualFree(p, 0, MEM_RELEASE);
}
