#include "JpegDecoder.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <turbojpeg.h>

namespace
{

struct THandleCloser
{
    void operator()(void* pHandle) const { tjDestroy(pHandle); }
};
using THandle = std::unique_ptr<void, THandleCloser>;

struct TBufferFree
{
    void operator()(unsigned char* pBuffer) const { tjFree(pBuffer); }
};
using TJpegBuffer = std::unique_ptr<unsigned char, TBufferFree>;

// A transform handle decompresses too, so one handle serves the crop and the decoding.
THandle OpenHandle()
{
    THandle handle(tjInitTransform());
    if (!handle)
        throw EInvalidGraphic(std::string("Decodificatore JPEG non disponibile: ") + tjGetErrorStr2(nullptr));
    return handle;
}

[[noreturn]] void Fail(void* pHandle)
{
    throw EInvalidGraphic(std::string("Immagine JPEG non valida: ") + tjGetErrorStr2(pHandle));
}

// A warning (a picture cut short, a damaged block) still leaves a whole picture, grey where data
// was missing: that is shown, as a viewer would. Only errors end the decoding.
void Check(void* pHandle, int nResult)
{
    if (nResult != 0 && tjGetErrorCode(pHandle) != TJERR_WARNING)
        Fail(pHandle);
}

struct THeader
{
    int nWidth = 0;
    int nHeight = 0;
    int nColorspace = 0;
};

THeader ReadHeader(void* pHandle, const uint8_t* Data, std::size_t Size)
{
    THeader header;
    int nSubsamp = 0;
    if (tjDecompressHeader3(pHandle, Data, static_cast<unsigned long>(Size), &header.nWidth, &header.nHeight, &nSubsamp,
                            &header.nColorspace) != 0)
        Fail(pHandle);
    if (header.nWidth > JPEGMAXDIMENSION || header.nHeight > JPEGMAXDIMENSION)
    {
        char szMessage[128];
        std::snprintf(szMessage, sizeof szMessage, "Immagine JPEG non valida: %dx%d pixel, oltre il limite di %dx%d",
                      header.nWidth, header.nHeight, JPEGMAXDIMENSION, JPEGMAXDIMENSION);
        throw EInvalidGraphic(szMessage);
    }
    return header;
}

// Adobe's applications write CMYK inverted (0 is full ink) and say so with an APP14 "Adobe"
// segment; without one the values are plain. Walks the segments before the first scan, the same
// test libjpeg applies, reading only inside the buffer.
bool HasAdobeMarker(const uint8_t* Data, std::size_t Size)
{
    std::size_t nPos = 2; // after SOI
    while (nPos + 4 <= Size && Data[nPos] == 0xFF)
    {
        const uint8_t nMarker = Data[nPos + 1];
        if (nMarker == 0xFF)
        {
            ++nPos; // fill byte
            continue;
        }
        if (nMarker == 0xDA || nMarker == 0xD9)
            break; // the scan data begins: no more header segments
        const std::size_t nLength = (std::size_t{Data[nPos + 2]} << 8) | Data[nPos + 3];
        if (nLength < 2 || nLength > Size - nPos - 2)
            break;
        if (nMarker == 0xEE && nLength >= 2 + 12 && std::memcmp(Data + nPos + 4, "Adobe", 5) == 0)
            return true;
        nPos += 2 + nLength;
    }
    return false;
}

// CMYK (and YCCK, which the library turns into CMYK) to RGB: each ink darkens its colour
// in proportion to the black.
void CmykToRgb(const std::vector<uint8_t>& Cmyk, bool bInverted, std::vector<uint8_t>& Rgb)
{
    const std::size_t nPixels = Cmyk.size() / 4;
    Rgb.resize(nPixels * 3);
    for (std::size_t i = 0; i < nPixels; ++i)
    {
        int c = Cmyk[i * 4], m = Cmyk[i * 4 + 1], y = Cmyk[i * 4 + 2], k = Cmyk[i * 4 + 3];
        if (!bInverted)
        {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        Rgb[i * 3] = static_cast<uint8_t>(c * k / 255);
        Rgb[i * 3 + 1] = static_cast<uint8_t>(m * k / 255);
        Rgb[i * 3 + 2] = static_cast<uint8_t>(y * k / 255);
    }
}

// Decodes the whole of a JPEG whose header was read and accepted. bAdobe tells how CMYK is stored.
TDecodedImage DecodeWhole(void* pHandle, const uint8_t* Data, std::size_t Size, const THeader& Header, bool bAdobe)
{
    const bool bCmyk = Header.nColorspace == TJCS_CMYK || Header.nColorspace == TJCS_YCCK;
    const int nPixelFormat = bCmyk ? TJPF_CMYK : TJPF_RGB;
    TDecodedImage result;
    result.nWidth = Header.nWidth;
    result.nHeight = Header.nHeight;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(Header.nWidth) * Header.nHeight *
                                static_cast<std::size_t>(tjPixelSize[nPixelFormat]));
    Check(pHandle, tjDecompress2(pHandle, Data, static_cast<unsigned long>(Size), pixels.data(), Header.nWidth, 0,
                                 Header.nHeight, nPixelFormat, 0));
    if (bCmyk)
        CmykToRgb(pixels, bAdobe, result.Rgb);
    else
        result.Rgb = std::move(pixels);
    return result;
}

void CheckInput(const uint8_t* Data, std::size_t Size)
{
    if (Data == nullptr || Size == 0)
        throw EInvalidGraphic("Immagine JPEG vuota");
}

} // namespace

TDecodedImage DecodeJpeg(const uint8_t* Data, std::size_t Size)
{
    CheckInput(Data, Size);
    const THandle handle = OpenHandle();
    const THeader header = ReadHeader(handle.get(), Data, Size);
    return DecodeWhole(handle.get(), Data, Size, header, HasAdobeMarker(Data, Size));
}

TDecodedImage DecodeJpegTopLeft(const uint8_t* Data, std::size_t Size, int nAreaWidth, int nAreaHeight)
{
    CheckInput(Data, Size);
    const THandle handle = OpenHandle();
    const THeader header = ReadHeader(handle.get(), Data, Size);
    const bool bAdobe = HasAdobeMarker(Data, Size);
    const int nWidth = std::clamp(nAreaWidth, 1, header.nWidth);
    const int nHeight = std::clamp(nAreaHeight, 1, header.nHeight);
    if (nWidth == header.nWidth && nHeight == header.nHeight)
        return DecodeWhole(handle.get(), Data, Size, header, bAdobe);

    // Cut the top-left part out losslessly, in the compressed data, and decode only that. The
    // cut starts at the origin, which lies on a block boundary in every JPEG.
    tjtransform crop{};
    crop.r = {0, 0, nWidth, nHeight};
    crop.op = TJXOP_NONE;
    crop.options = TJXOPT_CROP | TJXOPT_COPYNONE;
    unsigned char* pCut = nullptr;
    unsigned long nCutSize = 0;
    const int nResult =
        tjTransform(handle.get(), Data, static_cast<unsigned long>(Size), 1, &pCut, &nCutSize, &crop, 0);
    const TJpegBuffer cut(pCut);
    Check(handle.get(), nResult);
    if (!cut || nCutSize == 0)
        Fail(handle.get());
    const THeader cutHeader = ReadHeader(handle.get(), cut.get(), nCutSize);
    return DecodeWhole(handle.get(), cut.get(), nCutSize, cutHeader, bAdobe);
}
