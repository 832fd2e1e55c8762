// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngWriter.h"

#include <png.h>

#include <stdexcept>

namespace
{

std::string Write(png_image& Image, const void* pPixels, const void* pColormap)
{
    png_alloc_size_t nSize = 0;
    if (!png_image_write_to_memory(&Image, nullptr, &nSize, 0, pPixels, 0, pColormap))
        throw std::runtime_error(std::string("png: ") + Image.message);
    std::string out(nSize, '\0');
    if (!png_image_write_to_memory(&Image, out.data(), &nSize, 0, pPixels, 0, pColormap))
        throw std::runtime_error(std::string("png: ") + Image.message);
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
    image.colormap_entries = static_cast<png_uint_32>(Palette.size() / 4);
    return Write(image, Indices.data(), Palette.data());
}
