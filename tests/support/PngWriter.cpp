// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngWriter.h"

#include <algorithm>
#include <zlib.h>

#include <png.h>

#include <stdexcept>

namespace
{

// Builds PNG files in memory. Two encoders fill in a png_image and share Write, which calls libpng
// twice on it, first for the size and then for the bytes, and throws with libpng's message if
// either call fails. WithDataPastTheEnd assembles its file by hand from zlib output, since libpng
// would write just the picture's own rows.
std::string Write(png_image& Image, const void* pPixels, const void* pColormap)
{
    png_alloc_size_t nSize = 0;
    if (!png_image_write_to_memory(&Image, nullptr, &nSize, 0, pPixels, 0, pColormap))
        throw std::runtime_error(std::string("png: ") + Image.message);
    std::string out(nSize, '\0');
    if (!png_image_write_to_memory(&Image, out.data(), &nSize, 0, pPixels, 0, pColormap))
        throw std::runtime_error(std::string("png: ") + Image.message);
    // The second call puts the number of bytes written into nSize, so the string is cut to end
    // where the PNG does.
    out.resize(nSize);
    png_image_free(&Image);
    return out;
}

} // namespace

std::string EncodePng(const std::vector<uint8_t>& Pixels, int nWidth, int nHeight, int nComponents)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(nWidth);
    image.height = static_cast<png_uint_32>(nHeight);
    image.format = nComponents == 1 ? PNG_FORMAT_GRAY : nComponents == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    return Write(image, Pixels.data(), nullptr);
}

std::string EncodePalettePng(const std::vector<uint8_t>& Indices, int nWidth, int nHeight,
                             const std::vector<uint8_t>& Palette)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(nWidth);
    image.height = static_cast<png_uint_32>(nHeight);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    // 4 bytes make one RGBA entry: a palette of 12 bytes has 3, and valid indices are then 0 to 2.
    image.colormap_entries = static_cast<png_uint_32>(Palette.size() / 4);
    return Write(image, Indices.data(), Palette.data());
}

std::string WithDataPastTheEnd(std::size_t nExtra)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::string packed;
    std::vector<unsigned char> out(1 << 16), rows(10 * 11, 0x80), zeros(1 << 20, 0);
    for (int r = 0; r < 10; ++r)
        rows[static_cast<std::size_t>(r) * 11] = 0; // filter: none
    // A pass that fills the output buffer may have left more inside zlib, so feed goes round until
    // there is room to spare and the input is used up.
    auto feed = [&](const unsigned char* p, std::size_t n, int nFlush)
    {
        z.next_in = const_cast<unsigned char*>(p);
        z.avail_in = static_cast<uInt>(n);
        do
        {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, nFlush);
            packed.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
    };
    feed(rows.data(), rows.size(), Z_NO_FLUSH);
    for (std::size_t n = 0; n < nExtra; n += zeros.size())
        feed(zeros.data(), std::min(zeros.size(), nExtra - n), Z_NO_FLUSH);
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // The length counts the data alone, while the checksum covers the type as well. Both are
    // stored high byte first, so a length of 13 becomes 00 00 00 0D.
    auto chunk = [](const std::string& Type, const std::string& Data)
    {
        std::string c;
        for (const uint32_t n : {static_cast<uint32_t>(Data.size())})
            c += {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                  static_cast<char>(n)};
        const std::string body = Type + Data;
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        c += body;
        c += {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16), static_cast<char>(crc >> 8),
              static_cast<char>(crc)};
        return c;
    };
    // The length is given because the text holds zero bytes, and a plain C string would end at the
    // first.
    const std::string header("\0\0\0\x0A\0\0\0\x0A\x08\0\0\0\0", 13); // 10 x 10, 8-bit grey
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}
