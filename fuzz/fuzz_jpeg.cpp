// Any bytes as a picture: the decoder returns a picture or raises its graphics error.
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    try
    {
        const TDecodedImage image = DecodeJpeg(pData, nSize);
        if (image.Rgb.size() != static_cast<size_t>(image.nWidth) * image.nHeight * 3)
            std::abort();
    }
    catch (const EInvalidGraphic&)
    {
    }
    return 0;
}
