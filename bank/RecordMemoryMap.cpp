// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The records' memory on Linux: huge-page-aligned anonymous mappings.
#include "RecordMemory.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace
{

constexpr std::size_t HUGEPAGEBYTES = std::size_t(2) << 20;
static_assert(RECORDMAPPEDMINBYTES >= 2 * HUGEPAGEBYTES);

std::size_t MappedSize(std::size_t nBytes)
{
    return (nBytes + HUGEPAGEBYTES - 1) / HUGEPAGEBYTES * HUGEPAGEBYTES;
}

} // namespace

void* MapRecordMemory(std::size_t nBytes)
{
    if (nBytes > SIZE_MAX - 2 * HUGEPAGEBYTES)
        throw std::bad_alloc();
    // Map a huge page more than needed, then give back the unaligned ends, so that the block
    // starts on a 2 MB boundary and every one of its huge pages can be a real one.
    const std::size_t nSize = MappedSize(nBytes);
    const std::size_t nMapped = nSize + HUGEPAGEBYTES;
    void* pMapped = mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto nStart = reinterpret_cast<std::uintptr_t>(pMapped);
    const std::uintptr_t nAligned = (nStart + HUGEPAGEBYTES - 1) / HUGEPAGEBYTES * HUGEPAGEBYTES;
    if (nAligned > nStart)
        munmap(pMapped, nAligned - nStart);
    if (const std::uintptr_t nEnd = nStart + nMapped; nEnd > nAligned + nSize)
        munmap(reinterpret_cast<void*>(nAligned + nSize), nEnd - (nAligned + nSize));
    void* p = reinterpret_cast<void*>(nAligned);
    // Only advice: where huge pages are off, the block works with small ones. Only the huge pages
    // the block fills are asked for: a last one it uses in part would be resident whole, up to
    // 2 MB of nothing, where small pages hold only what the records use.
    if (const std::size_t nWhole = nBytes / HUGEPAGEBYTES * HUGEPAGEBYTES; nWhole > 0)
        madvise(p, nWhole, MADV_HUGEPAGE);
    return p;
}

void UnmapRecordMemory(void* p, std::size_t nBytes) noexcept
{
    munmap(p, MappedSize(nBytes));
}
