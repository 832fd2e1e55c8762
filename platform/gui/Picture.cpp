#include "Picture.h"

#include "platform/core/JpegDecoder.h"

#include <cstring>

QImage JpegToImage(const uint8_t* Data, std::size_t Size)
{
    const TDecodedImage decoded = DecodeJpeg(Data, Size);
    QImage image(decoded.nWidth, decoded.nHeight, QImage::Format_RGB888);
    if (image.isNull())
        throw std::bad_alloc();
    const size_t nRowBytes = static_cast<size_t>(decoded.nWidth) * 3;
    for (int y = 0; y < decoded.nHeight; ++y)
        std::memcpy(image.scanLine(y), decoded.Rgb.data() + y * nRowBytes, nRowBytes);
    return image;
}
