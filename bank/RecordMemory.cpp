// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordMemory.h"

#include "commdefs.h"

// Serves a block from the heap or from the system by its size alone; freeing repeats that choice,
// so it must be given the same nBytes.
void* AllocateRecordMemory(std::size_t nBytes)
{
    return nBytes < RECORDMAPPEDMINBYTES ? ::operator new(nBytes) : MapRecordMemory(nBytes);
}

void FreeRecordMemory(void* p, std::size_t nBytes) noexcept
{
    if (p == nullptr)
        return;
    if (nBytes < RECORDMAPPEDMINBYTES)
        ::operator delete(p);
    else
        UnmapRecordMemory(p, nBytes);
}
