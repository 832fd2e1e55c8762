#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

/// Decodes a JPEG file image held in memory into a QImage (RGB888). Reads exactly Size bytes.
/// Throws EInvalidGraphic when the bytes are not a decodable JPEG or the picture is too large.
QImage JpegToImage(const uint8_t* Data, std::size_t Size);
