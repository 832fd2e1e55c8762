// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JpegDecoder.h"

#include "Exceptions.h"
#include "JpegSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <csetjmp>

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

// A warning (a picture cut short, a damaged block) still gives rows, grey where data was missing;
// only errors end the decoding. Returns true for a warning, after which the rows are judged.
bool Check(void* pHandle, int nResult)
{
    if (nResult != 0 && tjGetErrorCode(pHandle) != TJERR_WARNING)
        Fail(pHandle);
    return nResult != 0;
}

// How far a picture's data carries it. TurboJPEG tells only that something was wrong; libjpeg's
// own interface, fed through a source that notes when the bytes run out, tells where.
struct TCoverage
{
    bool bWhole = true; // the data lasted to the last row of the last scan
    int nRows = 0;      // the rows worth showing: those decoded before the data ran out
};

struct TJumpError
{
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

[[noreturn]] void JumpOnError(j_common_ptr pInfo)
{
    std::longjmp(reinterpret_cast<TJumpError*>(pInfo->err)->Jump, 1);
}

void Silent(j_common_ptr) {}
void SilentMessage(j_common_ptr, int) {}

// Decodes the first nRows rows (all of them for a picture of several scans) and notes where the
// data ran out. Only plain data here: longjmp skips destructors.
void MeasureCoverage(const uint8_t* Data, std::size_t Size, int nRows, TCoverage* pCoverage)
{
    jpeg_decompress_struct info;
    TJumpError error;
    TJpegEndSource source;
    info.err = jpeg_std_error(&error.Base);
    error.Base.error_exit = JumpOnError;
    error.Base.output_message = Silent;
    error.Base.emit_message = SilentMessage;
    pCoverage->bWhole = false;
    pCoverage->nRows = 0;
    if (setjmp(error.Jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    UseJpegEndSource(&info, source, Data, Size);
    jpeg_read_header(&info, TRUE);
    // No upsampling that reads the next rows ahead: a row is then decoded only when it is asked for.
    info.do_fancy_upsampling = FALSE;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    if (jpeg_has_multiple_scans(&info))
    {
        // All scans are read before the first row: a cut in a later scan leaves the whole
        // picture, only coarser, as viewers show it.
        pCoverage->bWhole = !source.bEnded;
        pCoverage->nRows = static_cast<int>(info.output_height);
    }
    else
    {
        JSAMPARRAY row =
            (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                      info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
        const auto nWanted = static_cast<JDIMENSION>(nRows);
        while (info.output_scanline < info.output_height && info.output_scanline < nWanted)
        {
            const JDIMENSION nBefore = info.output_scanline;
            jpeg_read_scanlines(&info, row, 1);
            if (source.bEnded)
            {
                // The rows of the group decoded last are only partly the picture's.
                pCoverage->nRows = static_cast<int>(nBefore);
                break;
            }
            pCoverage->nRows = static_cast<int>(info.output_scanline);
        }
        pCoverage->bWhole = !source.bEnded;
    }
    jpeg_destroy_decompress(&info);
}

TCoverage Coverage(const uint8_t* Data, std::size_t Size, int nRows)
{
    TCoverage coverage;
    MeasureCoverage(Data, Size, nRows, &coverage);
    return coverage;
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

// Decodes the whole of a JPEG whose header was read and accepted. bAdobe tells how CMYK is stored.
// Where the data ends before the last row, bWholeOnly refuses the picture; otherwise only the rows
// decoded from data are kept (none of the grey that fills the rest).
TDecodedImage DecodeWhole(void* pHandle, const uint8_t* Data, std::size_t Size, const THeader& Header, bool bAdobe,
                          bool bWholeOnly)
{
    const bool bCmyk = Header.nColorspace == TJCS_CMYK || Header.nColorspace == TJCS_YCCK;
    const int nPixelFormat = bCmyk ? TJPF_CMYK : TJPF_RGB;
    TDecodedImage result;
    result.nWidth = Header.nWidth;
    result.nHeight = Header.nHeight;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(Header.nWidth) * Header.nHeight *
                                static_cast<std::size_t>(tjPixelSize[nPixelFormat]));
    const bool bWarned = Check(pHandle, tjDecompress2(pHandle, Data, static_cast<unsigned long>(Size), pixels.data(),
                                                      Header.nWidth, 0, Header.nHeight, nPixelFormat, 0));
    // Only data cut short makes the decoder ask for bytes past the end; data that ends in its
    // end-of-image marker never does. The card's top-left copy always warns (the rows it skips), so
    // without this test every picture on a page would be decoded a second time.
    const bool bEndsInEoi = Size >= 2 && Data[Size - 2] == 0xFF && Data[Size - 1] == JPEG_EOI;
    if (bWarned && !bEndsInEoi)
    {
        const TCoverage coverage = Coverage(Data, Size, Header.nHeight);
        if (bWholeOnly && !coverage.bWhole)
            throw EInvalidGraphic("Immagine JPEG troncata: i dati finiscono alla riga " +
                                  std::to_string(coverage.nRows) + " di " + std::to_string(Header.nHeight));
        if (coverage.nRows < 1)
            throw EInvalidGraphic("Immagine JPEG troncata: i dati finiscono prima della prima riga");
        if (coverage.nRows < Header.nHeight)
        {
            result.nHeight = coverage.nRows;
            pixels.resize(static_cast<std::size_t>(Header.nWidth) * static_cast<std::size_t>(coverage.nRows) *
                          static_cast<std::size_t>(tjPixelSize[nPixelFormat]));
        }
    }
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
    return DecodeWhole(handle.get(), Data, Size, header, ReadSegments(Data, Size).bAdobe, true);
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
        return DecodeWhole(handle.get(), Data, Size, header, segments.bAdobe, false);

    // Every scan stores the picture's blocks row by row, so a copy whose frame header claims only
    // the rows the area shows is a valid picture of those rows: the decoder stops after them and
    // skips the rest of each scan (a warning, not an error). The rows keep their full width.
    std::vector<uint8_t> cut(Data, Data + Size);
    cut[segments.nFrameHeight] = static_cast<uint8_t>(nHeight >> 8);
    cut[segments.nFrameHeight + 1] = static_cast<uint8_t>(nHeight);
    THeader rows = header;
    rows.nHeight = nHeight;
    TDecodedImage decoded = DecodeWhole(handle.get(), cut.data(), cut.size(), rows, segments.bAdobe, false);
    if (nWidth == decoded.nWidth)
        return decoded;
    TDecodedImage result;
    result.nWidth = nWidth;
    result.nHeight = decoded.nHeight;
    result.Rgb.resize(static_cast<std::size_t>(nWidth) * result.nHeight * 3);
    for (int y = 0; y < result.nHeight; ++y)
        std::memcpy(result.Rgb.data() + static_cast<std::size_t>(y) * nWidth * 3,
                    decoded.Rgb.data() + static_cast<std::size_t>(y) * decoded.nWidth * 3,
                    static_cast<std::size_t>(nWidth) * 3);
    return result;
}
