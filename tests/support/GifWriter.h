// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Encodes a GIF written here byte by byte, so that tests have real GIF files without any
/// encoder of the program: one index per pixel into Palette (RGB triplets, at most 128 entries),
/// with Transparent as the transparent index when given.
std::string EncodeGif(const std::vector<uint8_t>& Indices, int nWidth, int nHeight, const std::vector<uint8_t>& Palette,
                      std::optional<uint8_t> Transparent = std::nullopt);
