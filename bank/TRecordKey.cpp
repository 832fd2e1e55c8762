// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TRecordKey.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Names a statement by a hash of its content. A record or question is laid out as its texts in
// UTF-16, then its answer flags, then its picture bytes, and the first half of the SHA-256 digest
// of that is the fingerprint. Sha256With splits and pads the input and hands whole blocks to a
// compress function, which is either plain C++ or the processor's own instructions; both must give
// the same digest. Stored fingerprints depend on every byte of the layout, so its order and
// separators must not change. Hex and FromHex turn a fingerprint into text and back.
#define BRIVO_SHA_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace TRecordKey
{

namespace
{

constexpr uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31: for 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
uint32_t Rotate(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Mixes one 64-byte block into State, which carries the hash from block to block, so blocks must
// come in order.
void Compress(uint32_t State[8], const unsigned char* pBlock)
{
    uint32_t w[64];
    // SHA-256 reads its words big-endian whatever the processor: the bytes 61 62 63 80 give
    // 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(pBlock[4 * i]) << 24 | uint32_t(pBlock[4 * i + 1]) << 16 | uint32_t(pBlock[4 * i + 2]) << 8 |
               uint32_t(pBlock[4 * i + 3]);
    // The 16 words of the block are stretched to one per round, each from words 2, 7, 15 and 16
    // places back; sums wrap at 32 bits, as the standard wants.
    for (int i = 16; i < 64; ++i)
    {
        const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4], f = State[5], g = State[6],
             h = State[7];
    for (int i = 0; i < 64; ++i)
    {
        const uint32_t t1 =
            h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + ROUND_CONSTANTS[i] + w[i];
        const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move down from h to a, so that each is copied before it is overwritten; t1
        // and t2 are taken first because they need the old values.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the rounds' result to the state before them, rather than replacing it, is part of the
    // algorithm and makes the step hard to run backwards.
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
    State[4] += e;
    State[5] += f;
    State[6] += g;
    State[7] += h;
}

void CompressPortable(uint32_t State[8], const unsigned char* pBlocks, std::size_t nBlocks)
{
    for (; nBlocks > 0; --nBlocks, pBlocks += 64)
        Compress(State, pBlocks);
}

#ifdef BRIVO_SHA_X86
// The processor's SHA instructions, several times faster: a bank's fingerprints hash megabytes of
// pictures. The same rounds, four at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressShaNi(uint32_t State[8], const unsigned char* pBlocks,
                                                               std::size_t nBlocks)
{
    // Reverses the bytes within each 32-bit word, the big-endian read of Compress for four words
    // at once.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The round instruction wants the state as a, b, e, f and c, d, g, h, highest word first, not
    // as a to d and e to h. Until the blend below, cdgh really holds e, f, g, h, so abef must be
    // built before it.
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0xB1);
    __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, cdgh, 8);
    cdgh = _mm_blend_epi16(cdgh, cdab, 0xF0);
    for (; nBlocks > 0; --nBlocks, pBlocks += 64)
    {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[16];
        for (int i = 0; i < 16; ++i)
        {
            // The first four vectors are the block itself, the other twelve the schedule of
            // Compress, four words at a time. The alignr picks the words 7 places back: for i = 4,
            // words 9 to 12 out of w[2] and w[3].
            if (i < 4)
                w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlocks + 16 * i)), byteSwap);
            else
                w[i] = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(w[i - 4], w[i - 3]), _mm_alignr_epi8(w[i - 1], w[i - 2], 4)),
                    w[i - 1]);
            __m128i words =
                _mm_add_epi32(w[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(ROUND_CONSTANTS + 4 * i)));
            // Each call does two rounds with the low two words and returns the new a, b, e, f; the
            // old a, b, e, f serve as the new c, d, g, h. The variables thus swap roles after the
            // first call and swap back after the second, which takes the high two words moved down
            // by the shuffle.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the reordering, so that State is again a to h, as CompressPortable leaves it.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(State + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// CompressShaNi is compiled for SSSE3, SSE4.1 and SHA whatever the rest of the build targets, so
// all three must be found before it is called; otherwise it could stop the program with an illegal
// instruction.
bool HasShaInstructions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
        return false;
    // Fails on processors without leaf 7, which therefore count as having no SHA instructions.
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return (b & (1U << 29)) != 0; // SHA
}
#endif

using TCompressBlocks = void (*)(uint32_t[8], const unsigned char*, std::size_t);

TCompressBlocks FastestCompress()
{
#ifdef BRIVO_SHA_X86
    if (HasShaInstructions())
        return CompressShaNi;
#endif
    return CompressPortable;
}

std::array<uint8_t, 32> Sha256With(TCompressBlocks CompressBlocks, std::string_view Bytes)
{
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
    // Whole blocks are hashed in place without a copy; only the 0 to 63 bytes left over go through
    // the tail buffer.
    const std::size_t nBlocks = Bytes.size() / 64, nLeft = Bytes.size() % 64;
    CompressBlocks(state, p, nBlocks);
    p += nBlocks * 64;
    // The tail, a one bit, zeros and the length in bits fill one or two last blocks.
    unsigned char tail[128] = {};
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (nLeft > 0)
        std::memcpy(tail, p, nLeft);
    tail[nLeft] = 0x80;
    // The 0x80 byte and the 8-byte length need 9 bytes: 55 left over still fit one block, 56 take
    // two.
    const std::size_t nTail = nLeft + 9 <= 64 ? 64 : 128;
    const uint64_t nBits = uint64_t(Bytes.size()) * 8;
    // The length goes big-endian into the last 8 bytes: for 3 bytes of input nBits is 24, so
    // tail[63] = 24 and the seven before it stay 0.
    for (int i = 0; i < 8; ++i)
        tail[nTail - 1 - i] = static_cast<unsigned char>(nBits >> (8 * i));
    CompressBlocks(state, tail, nTail / 64);
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = static_cast<uint8_t>(state[i] >> (24 - 8 * j));
    return out;
}

} // namespace

std::array<uint8_t, 32> Sha256(std::string_view Bytes)
{
    // The processor is asked once, on the first call; the initialisation of a local static is
    // thread-safe.
    static const TCompressBlocks compress = FastestCompress();
    return Sha256With(compress, Bytes);
}

std::array<uint8_t, 32> Sha256Portable(std::string_view Bytes)
{
    return Sha256With(CompressPortable, Bytes);
}

std::string Texts(const TDBRecord& Record)
{
    // DBFieldText stops at the first NUL, so whatever a field holds behind its text does not
    // count. The closing NULs keep "ab", "c" apart from "a", "bc".
    std::u16string texts(DBFieldText(Record.wszQuestion));
    texts += u'\0';
    for (const auto& answer : Record.wszAnswer)
        texts.append(DBFieldText(answer)).push_back(u'\0');
    return std::string(reinterpret_cast<const char*>(texts.data()), texts.size() * sizeof(char16_t));
}

std::string_view Picture(const TDBRecord& Record)
{
    // The size comes from the file and may be anything; the bounds keep the view inside ImageData.
    // The view points into Record and is good only as long as Record lives.
    if (Record.bHasImage == 0 || Record.nImageSize <= 0 || Record.nImageSize > DBMAXIMAGESIZE)
        return {};
    return {reinterpret_cast<const char*>(Record.ImageData), static_cast<std::size_t>(Record.nImageSize)};
}

TFingerprint Fingerprint(const TQuestion& Question)
{
    // These steps must append the same bytes in the same order as the overload for TDBRecord, or
    // one statement would get two fingerprints.
    std::u16string texts(Question.Question);
    texts += u'\0';
    for (const std::u16string_view answer : Question.Answers)
        texts.append(answer).push_back(u'\0');
    std::string bytes(reinterpret_cast<const char*>(texts.data()), texts.size() * sizeof(char16_t));
    bytes.append(reinterpret_cast<const char*>(Question.bCorrect.data()), DBANSWERS);
    // As a record's picture counts: only when its size is in bounds and not zero.
    if (Question.ShowsPicture())
        bytes.append(Question.Picture);
    const auto digest = Sha256(bytes);
    TFingerprint out{};
    std::memcpy(out.data(), digest.data(), out.size());
    return out;
}

TFingerprint Identity(const TQuestion& Question)
{
    // One byte that is not zero is enough to count as a kept identity; all zeros mean that there
    // is none, and the content decides.
    for (const uint8_t byte : Question.Identity)
        if (byte != 0)
            return Question.Identity;
    return Fingerprint(Question);
}

TFingerprint Fingerprint(const TDBRecord& Record)
{
    std::string bytes = Texts(Record);
    bytes.append(reinterpret_cast<const char*>(Record.bCorrect), DBANSWERS);
    bytes.append(Picture(Record));
    const auto digest = Sha256(bytes);
    TFingerprint out{};
    std::memcpy(out.data(), digest.data(), out.size());
    return out;
}

std::string Hex(const TFingerprint& Fingerprint)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t byte : Fingerprint)
    {
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 15];
    }
    return out;
}

std::optional<TFingerprint> FromHex(std::string_view Text)
{
    // Two digits for each of the 16 bytes; the exact length also keeps the indexing below within
    // Text.
    if (Text.size() != 32)
        return std::nullopt;
    const auto digit = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    TFingerprint out{};
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const int hi = digit(Text[2 * i]), lo = digit(Text[2 * i + 1]);
        // Tested before the digits are joined, since -1 would otherwise spoil the byte; "1f" gives
        // 1 << 4 | 15 = 31.
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return out;
}

} // namespace TRecordKey
