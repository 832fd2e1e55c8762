// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Picture.h"

#include "platform/core/JpegDecoder.h"

#include <cstring>
#include <new>

namespace
{

// Copies row by row because QImage pads each scan line to a multiple of four bytes, while the
// decoded rows are packed: at a width of 5, a row holds 15 bytes but scan lines lie 16 apart.
QImage ToImage(const TDecodedImage& Decoded)
{
    QImage image(Decoded.nWidth, Decoded.nHeight, QImage::Format_RGB888);
    // QImage reports a failed allocation by a null image, not by throwing, and scanLine needs real
    // pixels.
    if (image.isNull())
        throw std::bad_alloc();
    const size_t nRowBytes = static_cast<size_t>(Decoded.nWidth) * 3;
    for (int y = 0; y < Decoded.nHeight; ++y)
        std::memcpy(image.scanLine(y), Decoded.Rgb.data() + y * nRowBytes, nRowBytes);
    return image;
}

} // namespace

QImage JpegToImage(const uint8_t* Data, std::size_t Size)
{
    return ToImage(DecodeJpeg(Data, Size));
}

QImage JpegToImageTopLeft(const uint8_t* Data, std::size_t Size, int nAreaWidth, int nAreaHeight)
{
    return ToImage(DecodeJpegTopLeft(Data, Size, nAreaWidth, nAreaHeight));
}

QPixmap JpegToPixmapTopLeft(const uint8_t* Data, std::size_t Size, int nAreaWidth, int nAreaHeight)
{
    const TDecodedImage decoded = DecodeJpegTopLeft(Data, Size, nAreaWidth, nAreaHeight);
    // The decoder's buffer is read in place, not copied into an RGB888 image first.
    const QImage rows(decoded.Rgb.data(), decoded.nWidth, decoded.nHeight, static_cast<qsizetype>(decoded.nWidth) * 3,
                      QImage::Format_RGB888);
    // The change of format gives image pixels of its own. rows only borrows the buffer of decoded,
    // so decoded must live until this is done.
    QImage image = rows.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc();
    return QPixmap::fromImage(std::move(image));
}
