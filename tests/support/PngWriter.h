// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes pictures with libpng itself, so that tests and benchmarks have real PNG files
// without going through the program's converter.

/// Encodes nWidth x nHeight pixels given row by row, nComponents bytes each: 1 grey, 3 RGB, 4 RGBA.
std::string EncodePng(const std::vector<uint8_t>& Pixels, int nWidth, int nHeight, int nComponents);

/// Encodes a palette picture: one index per pixel into Palette, whose entries are RGBA.
std::string EncodePalettePng(const std::vector<uint8_t>& Indices, int nWidth, int nHeight,
                             const std::vector<uint8_t>& Palette);

/// A grey 10 x 10 PNG (value 0x80) whose compressed data goes on with nExtra zero bytes past the
/// picture: a few kilobytes that inflate to as much as one likes.
std::string WithDataPastTheEnd(std::size_t nExtra);
