// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a picture: the decoder returns a picture or raises its graphics error, whether it
// decodes the whole picture or only the part a card's area shows (which first cuts the bytes).
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"

#include <algorithm>
#include <cstdlib>

namespace
{

void CheckImage(const TDecodedImage& Image)
{
    if (Image.Rgb.size() != static_cast<size_t>(Image.nWidth) * Image.nHeight * 3)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    try
    {
        const TDecodedImage part = DecodeJpegTopLeft(pData, nSize, 200, 150);
        CheckImage(part);
        if (part.nWidth > 200 || part.nHeight > 150)
            std::abort();
    }
    catch (const EInvalidGraphic&)
    {
    }
    try
    {
        CheckImage(DecodeJpeg(pData, nSize));
    }
    catch (const EInvalidGraphic&)
    {
    }
    return 0;
}
