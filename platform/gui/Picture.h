// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QPixmap>
#include <cstddef>
#include <cstdint>

/// Decodes a JPEG file image held in memory into a QImage (RGB888). Reads exactly Size bytes.
/// Throws EInvalidGraphic when the bytes are not a decodable JPEG or the picture is too large.
QImage JpegToImage(const uint8_t* Data, std::size_t Size);

/// As JpegToImage, but only what an area of nAreaWidth x nAreaHeight pixels shows of the picture
/// drawn at its own size from its top-left corner (see DecodeJpegTopLeft).
QImage JpegToImageTopLeft(const uint8_t* Data, std::size_t Size, int nAreaWidth, int nAreaHeight);

/// As JpegToImageTopLeft, ready for the screen: the decoder's rows go in one pass into the
/// 32-bit format that a pixmap takes without a further conversion. Needs a QGuiApplication.
QPixmap JpegToPixmapTopLeft(const uint8_t* Data, std::size_t Size, int nAreaWidth, int nAreaHeight);
