// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

// What the decodings through libjpeg's own interface share: the decoder's measure of how far a
// picture's data carries it, and the import's figures with their scan limit and cancel.

/// A libjpeg source over bytes in memory that notes when they run out; past the end it gives an
/// end-of-image marker, as libjpeg's memory source does. Plain data, for frames that longjmp.
struct TJpegEndSource
{
    jpeg_source_mgr Base;
    bool bEnded;
};

/// Sets Source up over the nSize bytes at pData and makes it the source of pInfo, which
/// jpeg_create_decompress has made.
void UseJpegEndSource(j_decompress_ptr pInfo, TJpegEndSource& Source, const uint8_t* pData, std::size_t nSize);

/// CMYK (and YCCK, which the library turns into CMYK) to RGB: each ink darkens its colour in
/// proportion to the black. bInverted: the inks are stored inverted, as Adobe's files do.
void CmykToRgb(const std::vector<uint8_t>& Cmyk, bool bInverted, std::vector<uint8_t>& Rgb);
