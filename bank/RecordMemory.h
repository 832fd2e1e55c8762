// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The large blocks of AllocateRecordMemory come straight from the system, one implementation per
// system; smaller ones come from the heap.

#include <cstddef>

/// Blocks of at least this many bytes are mapped; below it the heap serves better (a mapping
/// costs a system call, and on Linux a whole huge page).
constexpr std::size_t RECORDMAPPEDMINBYTES = std::size_t(4) << 20;

/// Maps a block of nBytes (at least RECORDMAPPEDMINBYTES); throws std::bad_alloc.
void* MapRecordMemory(std::size_t nBytes);
/// Returns a block of MapRecordMemory; nBytes as mapped.
void UnmapRecordMemory(void* p, std::size_t nBytes) noexcept;
