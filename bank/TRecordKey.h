// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TQuestion.h"
#include "bank/commdefs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// What makes two records the same statement, wherever they are stored: the import keeps a
/// statement's number across editions of the list by it, and the study history follows a
/// statement by it, so that both agree on what "the same statement" is.
namespace TRecordKey
{

/// 16 bytes that name a statement by its content.
using TFingerprint = std::array<uint8_t, 16>;

/// The record's texts as the program reads them (question, then the five answers), each closed
/// by a NUL, which no text holds, as UTF-16LE bytes.
std::string Texts(const TDBRecord& Record);

/// The record's picture bytes; empty when it has none or its size is out of bounds.
std::string_view Picture(const TDBRecord& Record);

/// The fingerprint of Record: the first 16 bytes of SHA-256 over its texts, its five
/// correct-answer flags and its picture. A reworded statement, a changed answer or a changed
/// picture gives another fingerprint; the number and topic play no part.
TFingerprint Fingerprint(const TDBRecord& Record);

/// The same over a question: for a record's question, the record's fingerprint.
TFingerprint Fingerprint(const TQuestion& Question);

/// What the study history and the numbers of a later edition know the statement by: the identity
/// the file keeps for it (the second format keeps one, carried from edition to edition by the
/// import), or else its fingerprint, so that a bank of the first format and every history recorded
/// on it go on naming their statements as they always did.
TFingerprint Identity(const TQuestion& Question);

/// The fingerprint as 32 lower-case hexadecimal digits.
std::string Hex(const TFingerprint& Fingerprint);

/// The fingerprint written by Hex (either case); nothing for any other text.
std::optional<TFingerprint> FromHex(std::string_view Text);

/// SHA-256 of Bytes, with the processor's SHA instructions where it has them.
std::array<uint8_t, 32> Sha256(std::string_view Bytes);

/// The same in plain C++ on every processor, to check the two agree.
std::array<uint8_t, 32> Sha256Portable(std::string_view Bytes);

} // namespace TRecordKey
