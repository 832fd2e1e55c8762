// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/core/AnsiCodePage.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The question database file and the quiz item. The records are read from disk byte for
// byte into TDBRecord, so its layout is the file's layout; the static_asserts keep it so.

constexpr int DBTEXTLENGTH = 1024;     // UTF-16 units in a topic name, question or answer field
constexpr int DBSIGNATURELENGTH = 256; // UTF-16 units in the signature field
constexpr int DBANSWERS = 5;           // answer slots per record
constexpr int DBMAXTOPICS = 16;        // topic name slots in the header
constexpr int DBMAXIMAGESIZE = 16384;  // bytes of the picture field
constexpr int DBHEADERSIZE = 33288;    // bytes of the header
constexpr int DBRECORDSPERPAGE = 10;   // question cards of the main window
constexpr int WM_USER = 0x0400;
constexpr int WM_ANSWERCLICKED = WM_USER + 200; // a card tells the main window about an answer click

/// The signature line that every database file of this system carries.
inline constexpr char DBSIGNATURE[] =
    "Brivola question database - 28696-byte records, UTF-16LE texts, JPEG pictures - format 1.";
static_assert(sizeof(DBSIGNATURE) - 1 == 89);

static_assert(std::endian::native == std::endian::little, "records are read as little-endian bytes");

/// The file header as stored.
struct TDBHeader
{
    char16_t wszSignature[DBSIGNATURELENGTH];
    int32_t nRecords;
    int32_t nTopics;
    char16_t wszTopicNames[DBMAXTOPICS][DBTEXTLENGTH];
};

/// One question exactly as stored in the file. Flags are bytes: a file may hold any value.
struct TDBRecord
{
    int32_t nId;
    int32_t nTopicId;
    char16_t wszQuestion[DBTEXTLENGTH];
    char16_t wszAnswer[DBANSWERS][DBTEXTLENGTH];
    uint32_t nReserved;
    uint8_t bCorrect[DBANSWERS];
    uint8_t bHasImage;
    uint8_t nPadding[2];
    int32_t nImageSize;
    uint8_t ImageData[DBMAXIMAGESIZE];
};

static_assert(offsetof(TDBHeader, wszSignature) == 0);
static_assert(offsetof(TDBHeader, nRecords) == 512);
static_assert(offsetof(TDBHeader, nTopics) == 516);
static_assert(offsetof(TDBHeader, wszTopicNames) == 520);
static_assert(sizeof(TDBHeader) == DBHEADERSIZE);

static_assert(offsetof(TDBRecord, nId) == 0);
static_assert(offsetof(TDBRecord, nTopicId) == 4);
static_assert(offsetof(TDBRecord, wszQuestion) == 8);
static_assert(offsetof(TDBRecord, wszAnswer) == 2056);
static_assert(offsetof(TDBRecord, nReserved) == 12296);
static_assert(offsetof(TDBRecord, bCorrect) == 12300);
static_assert(offsetof(TDBRecord, bHasImage) == 12305);
static_assert(offsetof(TDBRecord, nImageSize) == 12308);
static_assert(offsetof(TDBRecord, ImageData) == 12312);
static_assert(sizeof(TDBRecord) == 28696);
static_assert(std::is_trivially_copyable_v<TDBRecord>);

struct TQuestion;

/// One item of a running quiz: the question it shows and the candidate's answer.
struct TXDBRecord
{
    TDBRecord* pDBRecord = nullptr;       // the record as stored, in a bank of the first format
    const TQuestion* pQuestion = nullptr; // the question, whatever the file's version
    int32_t nNumber = -1;
    bool bAnswered = false;
    bool bAnswers[DBANSWERS] = {false, false, false, false, false};
    bool bGuessed = false; // the candidate marked the answer as a guess

    /// True when each of the five answers equals the record's correct-answer flag.
    bool IsCorrect() const;
    /// The question the item shows: pQuestion, or else the one pDBRecord holds.
    TQuestion View() const;
};

/// Memory for records. Blocks of a few megabytes and more come straight from the kernel,
/// aligned to 2 MB and marked for transparent huge pages: a load then faults in one page per
/// 2 MB instead of one per 4 KB, which is most of what reading a large bank costs. Smaller
/// blocks come from the heap. Throws std::bad_alloc.
void* AllocateRecordMemory(std::size_t nBytes);
/// Returns a block of AllocateRecordMemory; nBytes as allocated.
void FreeRecordMemory(void* p, std::size_t nBytes) noexcept;

/// Allocator that places records with AllocateRecordMemory and leaves them uninitialised on
/// resize: loading reads straight into them, and zeroing hundreds of megabytes first would
/// cost as much as the read.
template <typename T> struct TRecordAllocator
{
    using value_type = T;

    TRecordAllocator() = default;
    template <typename U> TRecordAllocator(const TRecordAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateRecordMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeRecordMemory(p, n * sizeof(T)); }

    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U> bool operator==(const TRecordAllocator<U>&) const noexcept { return true; }
};

class TFormDBRecord;

using TVecDBRecords = std::vector<TDBRecord, TRecordAllocator<TDBRecord>>;
using TVecStrings = std::vector<AnsiString>;
using TVecInt = std::vector<int>;
using TVecPtrFormDBRecords = std::vector<TFormDBRecord*>;

/// The text of a fixed UTF-16 field: up to its first NUL, or the whole field.
std::u16string_view DBFieldText(const char16_t* pField, std::size_t nUnits = DBTEXTLENGTH);
