#include "Picture.h"

#include "platform/core/JpegDecoder.h"

#include <cstring>
#include <new>

namespace
{

QImage ToImage(const TDecodedImage& Decoded)
{
    QImage image(Decoded.nWidth, Decoded.nHeight, QImage::Format_RGB888);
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
