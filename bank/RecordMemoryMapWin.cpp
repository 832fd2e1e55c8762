// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The records' memory on Windows: blocks of their own, so that closing a big bank gives its
// memory back at once instead of leaving it in the heap.
#include "RecordMemory.h"

#include <new>
#include <windows.h>

void* MapRecordMemory(std::size_t nBytes)
{
    // Committed pages cost nothing until touched, as with an anonymous mapping.
    void* p = ::VirtualAlloc(nullptr, nBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void UnmapRecordMemory(void* p, std::size_t /*nBytes*/) noexcept
{
    ::VirtualFree(p, 0, MEM_RELEASE);
}
