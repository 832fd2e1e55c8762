// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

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

THandle OpenHandle()
{
    THandle handle(tjInitDecompress());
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

// What the segments before the first scan tell beyond the header that TurboJPEG reads.
struct TSegments
{
    bool bAdobe = false;          // an APP14 "Adobe" segment: CMYK is stored inverted, 0 being full ink
    std::size_t nFrameHeight = 0; // offset of the frame header's height field; 0 when not found
};

// Walks the segments from SOI to the first scan, reading only inside the buffer; the same Adobe
// test libjpeg applies.
TSegments ReadSegments(const uint8_t* Data, std::size_t Size)
{
    TSegments found;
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
            found.bAdobe = true;
        // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC): length(2) precision(1) height(2) width(2).
        const bool bFrame = nMarker >= 0xC0 && nMarker <= 0xCF && nMarker != 0xC4 && nMarker != 0xC8 && nMarker != 0xCC;
        if (bFrame && nLength >= 2 + 5 && found.nFrameHeight == 0)
            found.nFrameHeight = nPos + 5;
        nPos += 2 + nLength;
    }
    return found;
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
    return DecodeWhole(handle.get(), Data, Size, header, ReadSegments(Data, Size).bAdobe);
}

TDecodedImage DecodeJpegTopLeft(const uint8_t* Data, std::size_t Size, int nAreaWidth, int nAreaHeight)
{
    CheckInput(Data, Size);
    const THandle handle = OpenHandle();
    const THeader header = ReadHeader(handle.get(), Data, Size);
    const TSegments segments = ReadSegments(Data, Size);
    const int nWidth = std::clamp(nAreaWidth, 1, header.nWidth);
    const int nHeight = std::clamp(nAreaHeight, 1, header.nHeight);
    if ((nWidth == header.nWidth && nHeight == header.nHeight) || segments.nFrameHeight == 0)
        return DecodeWhole(handle.get(), Data, Size, header, segments.bAdobe);

    // Every scan stores the picture's blocks row by row, so a copy whose frame header claims only
    // the rows the area shows is a valid picture of those rows: the decoder stops after them and
    // skips the rest of each scan (a warning, not an error). The rows keep their full width.
    std::vector<uint8_t> cut(Data, Data + Size);
    cut[segments.nFrameHeight] = static_cast<uint8_t>(nHeight >> 8);
    cut[segments.nFrameHeight + 1] = static_cast<uint8_t>(nHeight);
    THeader rows = header;
    rows.nHeight = nHeight;
    TDecodedImage decoded = DecodeWhole(handle.get(), cut.data(), cut.size(), rows, segments.bAdobe);
    if (nWidth == decoded.nWidth)
        return decoded;
    TDecodedImage result;
    result.nWidth = nWidth;
    result.nHeight = nHeight;
    result.Rgb.resize(static_cast<std::size_t>(nWidth) * nHeight * 3);
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(result.Rgb.data() + static_cast<std::size_t>(y) * nWidth * 3,
                    decoded.Rgb.data() + static_cast<std::size_t>(y) * decoded.nWidth * 3,
                    static_cast<std::size_t>(nWidth) * 3);
    return result;
}
