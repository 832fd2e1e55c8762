// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TFigureIdentity.h"
#include "bank/TRecordKey.h"

#include <array>
#include <string>
#include <string_view>

/// A statement as two editions of the list are compared: what a person would call the same
/// statement is the same key, whatever the typography.
namespace TStatementKey
{

/// Text as compared: Unicode NFC, typographic apostrophes and quotes as the straight ones, every run
/// of blanks one space, none at the ends, before a closing mark or after an opening one.
std::u16string Normalized(std::u16string_view Text);

/// The question's texts, each normalised, and which answers are right: equal for the same statement.
std::string TextKey(const TQuestion& Question);

/// A new statement's identity: from its text key, its figure's coarse shape (none: 0) and how many
/// statements of the same bank came before it with the same two (so that no two share one).
TRecordKey::TFingerprint NewIdentity(const std::string& TextKey, uint64_t nFigureHash, std::size_t nRepeat);

} // namespace TStatementKey
