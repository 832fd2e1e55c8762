// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes pictures with libjpeg itself, so that tests and benchmarks have real JPEG files
// without going through the program's decoder.

/// Encodes nWidth x nHeight pixels given row by row without padding, nComponents bytes each:
/// 1 grey, 3 RGB, 4 CMYK (stored as Adobe does, inverted). Quality 1..100. A restart interval
/// above 0 puts a restart marker after every so many MCUs.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& Pixels, int nWidth, int nHeight, int nComponents,
                                int nQuality = 90, bool bProgressive = false, int nRestartInterval = 0);

/// The same JPEG file with its frame header claiming nWidth x nHeight pixels: the scan data
/// then ends long before the picture does, as in a file cut short.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> Jpeg, int nWidth, int nHeight);

/// A progressive JPEG whose last scan is repeated until it has nScans: each repeat makes a decoder
/// go over the whole picture again, as a file built to stall a reader does.
std::string WithScans(const std::string& Jpeg, int nScans);
