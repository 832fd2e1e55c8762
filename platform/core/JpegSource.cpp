// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegSource.h"

namespace
{

// Feeds libjpeg from one block of memory and turns CMYK pixels into RGB. The whole block is handed
// over at set-up, so a request for more input means that it has run out: bEnded is set and an
// end-of-image marker supplied.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr pInfo)
{
    // Past the end: an end-of-image marker, as libjpeg's memory source gives, and a note.
    static const JOCTET END[2] = {0xFF, JPEG_EOI};
    auto* pSource = reinterpret_cast<TJpegEndSource*>(pInfo->src);
    pSource->bEnded = true;
    pSource->Base.next_input_byte = END;
    pSource->Base.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInput(j_decompress_ptr pInfo, long nBytes)
{
    jpeg_source_mgr* pSource = pInfo->src;
    // Each refill gives only the two marker bytes: skipping 10 with 4 left goes 10, 6, 4, 2, and
    // the last 2 are taken below. Skipping exactly what is left does not set bEnded.
    while (nBytes > static_cast<long>(pSource->bytes_in_buffer))
    {
        nBytes -= static_cast<long>(pSource->bytes_in_buffer);
        FillInput(pInfo);
    }
    if (nBytes > 0)
    {
        pSource->next_input_byte += nBytes;
        pSource->bytes_in_buffer -= static_cast<std::size_t>(nBytes);
    }
}

} // namespace

void UseJpegEndSource(j_decompress_ptr pInfo, TJpegEndSource& Source, const uint8_t* pData, std::size_t nSize)
{
    Source.Base.init_source = InitSource;
    Source.Base.fill_input_buffer = FillInput;
    Source.Base.skip_input_data = SkipInput;
    Source.Base.resync_to_restart = jpeg_resync_to_restart;
    Source.Base.term_source = TermSource;
    Source.Base.next_input_byte = pData;
    Source.Base.bytes_in_buffer = nSize;
    Source.bEnded = false;
    // Only addresses are kept: Source and the bytes must outlive the decoding.
    pInfo->src = &Source.Base;
}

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
        // Here 255 means no ink: c = 200 with k = 128 gives 100, and k = 0 gives black.
        Rgb[i * 3] = static_cast<uint8_t>(c * k / 255);
        Rgb[i * 3 + 1] = static_cast<uint8_t>(m * k / 255);
        Rgb[i * 3 + 2] = static_cast<uint8_t>(y * k / 255);
    }
}
