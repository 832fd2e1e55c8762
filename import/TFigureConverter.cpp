// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFigureConverter.h"

#include "bank/commdefs.h"
#include "platform/core/Exceptions.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Quality from high to low: the first that fits the record's picture field wins.
constexpr int QUALITYSTEPS[] = {90, 80, 70, 60, 50, 40, 30, 20, 10};

struct TPngImage
{
    png_image Image{};
    TPngImage() { Image.version = PNG_IMAGE_VERSION; }
    ~TPngImage() { png_image_free(&Image); }
};

// For each target pixel, the source pixels it covers and how much of each.
struct TSpan
{
    int nFirst = 0;
    std::vector<float> Weights;
};

std::vector<TSpan> Spans(int nFrom, int nTo)
{
    std::vector<TSpan> spans(static_cast<std::size_t>(nTo));
    const double scale = static_cast<double>(nFrom) / nTo;
    for (int x = 0; x < nTo; ++x)
    {
        const double begin = x * scale, end = (x + 1) * scale;
        TSpan& span = spans[static_cast<std::size_t>(x)];
        span.nFirst = static_cast<int>(begin);
        for (int s = span.nFirst; s < nFrom && s < end; ++s)
        {
            const double cover = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            span.Weights.push_back(static_cast<float>(cover / scale));
        }
    }
    return spans;
}

} // namespace

TFigureConverter::TFigureConverter() : m_hCompressor(tjInitCompress())
{
    if (!m_hCompressor)
        throw Exception("impossibile preparare il codificatore JPEG");
}

TFigureConverter::~TFigureConverter()
{
    tjDestroy(m_hCompressor);
}

TDecodedImage TFigureConverter::DecodePng(std::string_view Bytes)
{
    TPngImage png;
    if (!png_image_begin_read_from_memory(&png.Image, Bytes.data(), Bytes.size()))
        throw EInvalidGraphic(std::string("PNG non leggibile (") + png.Image.message + ")");
    if (png.Image.width > JPEGMAXDIMENSION || png.Image.height > JPEGMAXDIMENSION)
        throw EInvalidGraphic("figura di " + std::to_string(png.Image.width) + " x " +
                              std::to_string(png.Image.height) + " pixel, al più " + std::to_string(JPEGMAXDIMENSION) +
                              " per lato");
    // Asking for RGB without alpha makes libpng compose a transparent picture on the background.
    png.Image.format = PNG_FORMAT_RGB;
    TDecodedImage out;
    out.nWidth = static_cast<int>(png.Image.width);
    out.nHeight = static_cast<int>(png.Image.height);
    out.Rgb.resize(PNG_IMAGE_SIZE(png.Image));
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png.Image, &white, out.Rgb.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("PNG non leggibile (") + png.Image.message + ")");
    return out;
}

TDecodedImage TFigureConverter::FitInto(const TDecodedImage& Image, int nMaxWidth, int nMaxHeight)
{
    if (Image.nWidth <= nMaxWidth && Image.nHeight <= nMaxHeight)
        return Image;
    // The larger of the two reductions decides, so that the whole picture fits.
    int nWidth = nMaxWidth, nHeight = nMaxHeight;
    if (static_cast<int64_t>(Image.nWidth) * nMaxHeight >= static_cast<int64_t>(Image.nHeight) * nMaxWidth)
        nHeight = std::max(
            1, static_cast<int>((static_cast<int64_t>(Image.nHeight) * nMaxWidth + Image.nWidth / 2) / Image.nWidth));
    else
        nWidth = std::max(
            1, static_cast<int>((static_cast<int64_t>(Image.nWidth) * nMaxHeight + Image.nHeight / 2) / Image.nHeight));

    // Columns first, then rows.
    const std::vector<TSpan> columns = Spans(Image.nWidth, nWidth), rows = Spans(Image.nHeight, nHeight);
    std::vector<float> narrow(static_cast<std::size_t>(nWidth) * Image.nHeight * 3);
    for (int y = 0; y < Image.nHeight; ++y)
    {
        const uint8_t* pSource = &Image.Rgb[static_cast<std::size_t>(y) * Image.nWidth * 3];
        float* pTarget = &narrow[static_cast<std::size_t>(y) * nWidth * 3];
        for (int x = 0; x < nWidth; ++x)
        {
            const TSpan& span = columns[static_cast<std::size_t>(x)];
            float sum[3] = {0, 0, 0};
            for (std::size_t k = 0; k < span.Weights.size(); ++k)
                for (int c = 0; c < 3; ++c)
                    sum[c] += span.Weights[k] * pSource[(span.nFirst + static_cast<int>(k)) * 3 + c];
            for (int c = 0; c < 3; ++c)
                pTarget[x * 3 + c] = sum[c];
        }
    }
    TDecodedImage out;
    out.nWidth = nWidth;
    out.nHeight = nHeight;
    out.Rgb.resize(static_cast<std::size_t>(nWidth) * nHeight * 3);
    const std::size_t nRowFloats = static_cast<std::size_t>(nWidth) * 3;
    for (int y = 0; y < nHeight; ++y)
    {
        const TSpan& span = rows[static_cast<std::size_t>(y)];
        uint8_t* pTarget = &out.Rgb[static_cast<std::size_t>(y) * nRowFloats];
        for (std::size_t i = 0; i < nRowFloats; ++i)
        {
            float sum = 0;
            for (std::size_t k = 0; k < span.Weights.size(); ++k)
                sum += span.Weights[k] * narrow[(static_cast<std::size_t>(span.nFirst) + k) * nRowFloats + i];
            pTarget[i] = static_cast<uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

std::string TFigureConverter::Encode(const TDecodedImage& Image)
{
    for (const int nQuality : QUALITYSTEPS)
    {
        unsigned char* pJpeg = nullptr;
        unsigned long nSize = 0;
        const int nResult = tjCompress2(m_hCompressor, Image.Rgb.data(), Image.nWidth, 0, Image.nHeight, TJPF_RGB,
                                        &pJpeg, &nSize, TJSAMP_420, nQuality, 0);
        std::unique_ptr<unsigned char, void (*)(unsigned char*)> buffer(pJpeg, tjFree);
        if (nResult != 0)
            throw EInvalidGraphic(std::string("codifica JPEG non riuscita (") + tjGetErrorStr2(m_hCompressor) + ")");
        if (nSize <= static_cast<unsigned long>(DBMAXIMAGESIZE))
            return std::string(reinterpret_cast<const char*>(pJpeg), nSize);
    }
    throw EInvalidGraphic("la figura non entra in " + std::to_string(DBMAXIMAGESIZE) +
                          " byte nemmeno alla qualità minima");
}

std::string TFigureConverter::Convert(std::string_view Bytes)
{
    TDecodedImage image;
    if (Bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8))
        image = DecodePng(Bytes);
    else if (Bytes.substr(0, 2) == "\xFF\xD8")
    {
        try
        {
            image = DecodeJpeg(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
        }
        catch (const EInvalidGraphic& e)
        {
            throw EInvalidGraphic("JPEG non leggibile (" + e.Message() + ")");
        }
    }
    else
        throw EInvalidGraphic("non è un'immagine PNG o JPEG");
    return Encode(FitInto(image, CARDWIDTH, CARDHEIGHT));
}
