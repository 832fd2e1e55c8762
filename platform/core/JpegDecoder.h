// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// A decoded picture: 8-bit RGB, three bytes per pixel, rows top to bottom, no padding.
struct TDecodedImage
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint8_t> Rgb;
};

/// The largest picture, in either dimension, that the decoder agrees to allocate.
constexpr int JPEGMAXDIMENSION = 4096;

/// Decodes a JPEG file image (baseline or progressive; grey-scale, YCbCr, CMYK or YCCK)
/// held in memory into RGB. Reads exactly the Size bytes from Data and nothing beyond.
/// Throws EInvalidGraphic, with a message that says why, when the bytes are not a
/// decodable JPEG or the picture is larger than JPEGMAXDIMENSION in either dimension.
/// Never ends the program.
TDecodedImage DecodeJpeg(const uint8_t* Data, std::size_t Size);

/// As DecodeJpeg, but decodes only what an area of nAreaWidth x nAreaHeight pixels shows of the
/// picture drawn at its own size from its top-left corner: the whole of a picture that fits, else
/// its top-left part, clipped to the area. Only the rows the area shows are decoded, so a picture
/// far larger than the area costs time and memory in proportion to those rows, not to the whole
/// picture. The size limit and the errors are DecodeJpeg's.
TDecodedImage DecodeJpegTopLeft(const uint8_t* Data, std::size_t Size, int nAreaWidth, int nAreaHeight);
