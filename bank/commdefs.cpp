// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commdefs.h"

#include "platform/core/Assert.h"

#include <sys/mman.h>

bool TXDBRecord::IsCorrect() const
{
    BRIVO_ASSERT(pDBRecord);
    for (int k = 0; k < DBANSWERS; ++k)
        if (static_cast<unsigned>(bAnswers[k]) != pDBRecord->bCorrect[k])
            return false;
    return true;
}

std::u16string_view DBFieldText(const char16_t* pField, std::size_t nUnits)
{
    std::size_t n = 0;
    while (n < nUnits && pField[n] != u'\0')
        ++n;
    return {pField, n};
}

namespace
{

constexpr std::size_t HUGEPAGEBYTES = std::size_t(2) << 20;
// Below this the heap serves better: a kernel mapping costs a system call and a whole huge page.
constexpr std::size_t MAPPEDMINBYTES = 2 * HUGEPAGEBYTES;

std::size_t MappedSize(std::size_t nBytes)
{
    return (nBytes + HUGEPAGEBYTES - 1) / HUGEPAGEBYTES * HUGEPAGEBYTES;
}

} // namespace

void* AllocateRecordMemory(std::size_t nBytes)
{
    if (nBytes < MAPPEDMINBYTES)
        return ::operator new(nBytes);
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
    // Only advice: where huge pages are off, the block works with small ones.
    madvise(p, nSize, MADV_HUGEPAGE);
    return p;
}

void FreeRecordMemory(void* p, std::size_t nBytes) noexcept
{
    if (p == nullptr)
        return;
    if (nBytes < MAPPEDMINBYTES)
        ::operator delete(p);
    else
        munmap(p, MappedSize(nBytes));
}
