// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/core/JpegDecoder.h"

#include <cstdint>
#include <string>
#include <string_view>

/// Turns a figure (PNG or JPEG, told by its bytes) into the picture a record holds: flattened on
/// white, shrunk with its proportions to fit a card's 200 x 150, encoded as a JPEG of at most
/// 16384 bytes.
class TFigureConverter
{
public:
    TFigureConverter();
    ~TFigureConverter();
    TFigureConverter(const TFigureConverter&) = delete;
    TFigureConverter& operator=(const TFigureConverter&) = delete;

    /// The record's picture bytes. Throws EInvalidGraphic, saying why in Italian, when the bytes
    /// are neither a decodable PNG nor JPEG, or the picture is larger than JPEGMAXDIMENSION.
    std::string Convert(std::string_view Bytes);

    /// Decodes a PNG onto a white background. Throws EInvalidGraphic.
    static TDecodedImage DecodePng(std::string_view Bytes);
    /// Area-averaged shrinking so that the picture fits nMaxWidth x nMaxHeight; a picture that
    /// already fits comes back as it is.
    static TDecodedImage FitInto(const TDecodedImage& Image, int nMaxWidth, int nMaxHeight);

    static constexpr int CARDWIDTH = 200;
    static constexpr int CARDHEIGHT = 150;

private:
    std::string Encode(const TDecodedImage& Image);

    void* m_hCompressor = nullptr; // TurboJPEG's handle
};
