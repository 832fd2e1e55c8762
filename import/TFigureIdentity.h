// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/core/JpegDecoder.h"

#include <array>
#include <cstdint>
#include <string_view>

/// A figure as a picture, not as bytes: the same sign drawn again (another size, format, quality,
/// white margin, a darker grey) gives a signature close to the first; two different signs do not.
/// It is the grey picture with its blank margin trimmed, shrunk to 32 x 32 and normalised to zero
/// mean and unit spread, so that neither the brightness nor the contrast counts, only the drawing.
struct TFigureSignature
{
    static constexpr int SIDE = 32;
    static constexpr int CHROMASIDE = 8;
    std::array<float, SIDE * SIDE> Cells{};
    std::array<float, 2 * CHROMASIDE * CHROMASIDE> Chroma{}; // red and blue against green, per coarse cell
    float fAspect = 1;                                       // width / height of the trimmed drawing
    bool bBlank = true;                                      // nothing is drawn: a blank figure is like no other
    uint64_t nHash = 0; // 64 bits of the signature's coarse shape, for a statement's new identity

    /// The signature of Image.
    static TFigureSignature Of(const TDecodedImage& Image);
    /// The signature of a JPEG; a blank one when it does not decode.
    static TFigureSignature OfJpeg(std::string_view Jpeg);

    /// How far two drawings are apart: 0 for the same pixels; the largest local difference of the
    /// grey cells (in units of the drawing's spread) plus twice the largest of the colours.
    static double Distance(const TFigureSignature& A, const TFigureSignature& B);
    /// True when A and B are the same drawing, by a margin that re-encoding never crosses and a
    /// different sign never reaches.
    static bool Same(const TFigureSignature& A, const TFigureSignature& B);
    /// Distances below this are the same figure.
    /// Our drawn signs redrawn (rescaled, JPEG at quality 30 to 95, margins, darker) stay below 0.25,
    /// figures with fine hatching shrunk and saved at quality 30 below 0.85, and signs that differ only
    /// in their mark above 2. Pairing figures asks more than this bound (TImportNumbers: the closest
    /// each way, twice as close as the next).
    static constexpr double SAMEBELOW = 1.0;
};
