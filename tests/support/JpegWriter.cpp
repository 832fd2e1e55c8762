// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JpegWriter.h"

#include <string>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

// Makes JPEG files for tests and alters finished ones. EncodeJpeg compresses raw pixels in memory
// with libjpeg; WithDeclaredSize and WithScans then edit the bytes of such a file, without
// encoding again, so that it declares another size or carries more scans. Both find their place by
// searching for marker bytes.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& Pixels, int nWidth, int nHeight, int nComponents,
                                int nQuality, bool bProgressive, int nRestartInterval)
{
    if (Pixels.size() != static_cast<size_t>(nWidth) * nHeight * nComponents)
        throw std::invalid_argument("pixel buffer does not match the picture's size");
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* pBuffer = nullptr;
    unsigned long nSize = 0;
    // With a null buffer libjpeg allocates the memory itself, and the caller has to free it.
    jpeg_mem_dest(&cinfo, &pBuffer, &nSize);
    cinfo.image_width = static_cast<JDIMENSION>(nWidth);
    cinfo.image_height = static_cast<JDIMENSION>(nHeight);
    cinfo.input_components = nComponents;
    // Must be set before jpeg_set_defaults, which chooses its settings from the colour space.
    cinfo.in_color_space = nComponents == 1 ? JCS_GRAYSCALE : nComponents == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, nQuality, TRUE);
    if (bProgressive)
        jpeg_simple_progression(&cinfo);
    // Comes after jpeg_set_defaults, which resets it; 0 means no restart markers.
    cinfo.restart_interval = static_cast<unsigned int>(nRestartInterval);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        auto* pRow = const_cast<JSAMPLE*>(&Pixels[static_cast<size_t>(cinfo.next_scanline) * nWidth * nComponents]);
        jpeg_write_scanlines(&cinfo, &pRow, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer's address and size are final only after jpeg_finish_compress.
    std::vector<uint8_t> out(pBuffer, pBuffer + nSize);
    jpeg_destroy_compress(&cinfo);
    std::free(pBuffer);
    return out;
}

std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> Jpeg, int nWidth, int nHeight)
{
    // Frame header: FFC0 (baseline) or FFC2 (progressive), length(2), precision(1), height(2), width(2).
    for (size_t i = 0; i + 8 < Jpeg.size(); ++i)
        if (Jpeg[i] == 0xFF && (Jpeg[i + 1] == 0xC0 || Jpeg[i + 1] == 0xC2))
        {
            // High byte first: a height of 300 is stored as 1 and 44. Only the first frame header
            // is changed; without one the bytes come back as they were.
            Jpeg[i + 5] = static_cast<uint8_t>(nHeight >> 8);
            Jpeg[i + 6] = static_cast<uint8_t>(nHeight);
            Jpeg[i + 7] = static_cast<uint8_t>(nWidth >> 8);
            Jpeg[i + 8] = static_cast<uint8_t>(nWidth);
            break;
        }
    return Jpeg;
}

std::string WithScans(const std::string& Jpeg, int nScans)
{
    const std::string& bytes = Jpeg;
    int nHave = 0;
    std::size_t nLast = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\xFF' && bytes[i + 1] == '\xDA')
            ++nHave, nLast = i;
    const std::size_t nEnd = bytes.size() - 2; // the end-of-image marker
    std::string out = bytes.substr(0, nEnd);
    // Each round repeats the last scan, header and data: a file with one scan and nScans 4 gets
    // three copies. One that already has enough is returned unchanged.
    for (int k = nHave; k < nScans; ++k)
        out += bytes.substr(nLast, nEnd - nLast);
    return out + bytes.substr(nEnd);
}
