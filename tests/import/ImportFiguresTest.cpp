// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures: PNG, JPEG, GIF and SVG in, a card-sized JPEG out.
#include "ImportTestSupport.h"
#include "import/TFigureConverter.h"
#include "platform/core/Exceptions.h"
#include "support/GifWriter.h"
#include "support/JpegWriter.h"
#include "support/PngWriter.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// Copies by range, so zero bytes inside the picture are kept, where construction from a C string
// would stop at the first one.
std::string AsString(const std::vector<uint8_t>& Bytes)
{
    return std::string(Bytes.begin(), Bytes.end());
}

// A picture of one colour with a transparent (or, for JPEG, white) left half.
std::vector<uint8_t> HalfFilled(int nWidth, int nHeight, int nComponents, uint8_t r, uint8_t g, uint8_t b)
{
    // Filling with 255 makes everything white and, with four components, opaque. After that only
    // the right half needs its colour and the left half its alpha.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(nWidth) * nHeight * nComponents, 255);
    for (int y = 0; y < nHeight; ++y)
        for (int x = nWidth / 2; x < nWidth; ++x)
        {
            // Three components are written per pixel, so nComponents has to be 3 or 4; the grey
            // pictures in these tests are built without this helper.
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * nWidth + x) * nComponents];
            p[0] = r, p[1] = g, p[2] = b;
        }
    if (nComponents == 4)
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth / 2; ++x)
                pixels[(static_cast<std::size_t>(y) * nWidth + x) * 4 + 3] = 0;
    return pixels;
}

// Converts one picture of each kind and decodes the result, checking its size and one pixel from
// each half.
TEST(ImportFigures, EveryKindFitsTheCardOnWhite)
{
    struct TCase
    {
        const char* szName;
        std::string Bytes;
        int nWidth, nHeight; // expected
    };
    std::vector<uint8_t> indices(300 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            indices[static_cast<std::size_t>(y) * 300 + x] = x < 150 ? 0 : 1;
    // The transparent entry is black, so a converter that ignored transparency would leave the
    // left half black and fail the white checks below. The GIF case uses the same colours for the
    // same reason.
    const std::vector<uint8_t> palette = {0, 0, 0, 0, 200, 20, 20, 255}; // transparent, red
    // The expected sizes follow from a box of 200 x 150 with the proportions kept. 300 x 100 is
    // scaled by 200/300 to 200 x 67, and 60 x 400 by 150/400 to 22.5, rounded to 23, x 150. A
    // small bitmap is not enlarged, but a small SVG is.
    const TCase cases[] = {
        {"square RGBA PNG", EncodePng(HalfFilled(400, 400, 4, 200, 20, 20), 400, 400, 4), 150, 150},
        {"wide palette PNG", EncodePalettePng(indices, 300, 100, palette), 200, 67},
        {"tall grey PNG", EncodePng(std::vector<uint8_t>(60 * 400, 255), 60, 400, 1), 23, 150},
        {"small RGB PNG kept at its size", EncodePng(HalfFilled(50, 40, 3, 200, 20, 20), 50, 40, 3), 50, 40},
        {"JPEG", AsString(EncodeJpeg(HalfFilled(640, 480, 3, 200, 20, 20), 640, 480, 3)), 200, 150},
        {"wide GIF with a transparent half", EncodeGif(indices, 300, 100, {0, 0, 0, 200, 20, 20}, 0), 200, 67},
        {"small SVG drawn as large as a bank keeps it, then fitted", DrawnSvg(30, 10), 200, 67},
        {"tall SVG", DrawnSvg(100, 400), 38, 150},
    };
    // Comes before the first conversion because the cases include SVG. The tests below that
    // convert only PNG and JPEG do without it.
    NeedGuiApplication();
    TFigureConverter converter;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const std::string jpeg = converter.Convert(c.Bytes);
        ASSERT_LE(jpeg.size(), 16384u);
        const TDecodedImage image = DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
        EXPECT_EQ(image.nWidth, c.nWidth);
        EXPECT_EQ(image.nHeight, c.nHeight);
        // Leaves out the grey picture, 23 wide, which is white all over and has no red half to
        // look for.
        if (c.nWidth < 30)
            continue;
        // Left: white where the picture was transparent; right: the red of the picture.
        const uint8_t* pLeft = &image.Rgb[(static_cast<std::size_t>(image.nHeight / 2) * image.nWidth + 2) * 3];
        // Both samples lie on the middle row, two pixels in from the side and far from the colour
        // edge, where scaling blurs. In a 200 x 67 result this one is row 33, column 197.
        const uint8_t* pRight =
            &image.Rgb[(static_cast<std::size_t>(image.nHeight / 2) * image.nWidth + image.nWidth - 3) * 3];
        EXPECT_GT(pLeft[0], 240);
        EXPECT_GT(pLeft[1], 240);
        EXPECT_GT(pLeft[2], 240);
        // JPEG is lossy, so the red may drift a little from 200, 20, 20.
        EXPECT_NEAR(pRight[0], 200, 12);
        EXPECT_NEAR(pRight[1], 20, 12);
        EXPECT_NEAR(pRight[2], 20, 12);
    }
}

TEST(ImportFigures, NoiseStillFitsThePictureField)
{
    // Noise is what compresses worst: the quality has to come down for it to fit.
    std::mt19937 random(7);
    // Already 200 x 150, so no scaling smooths the noise: 90000 raw bytes have to come down to
    // 16384. The fixed seed gives the same noise on every run.
    std::vector<uint8_t> noise(200 * 150 * 3);
    for (uint8_t& v : noise)
        v = static_cast<uint8_t>(random());
    const std::string jpeg = TFigureConverter().Convert(EncodePng(noise, 200, 150, 3));
    EXPECT_LE(jpeg.size(), 16384u);
    // Decoding shows that the size was reached with a complete JPEG, not by cutting one short.
    EXPECT_NO_THROW(DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()));
}

// Each input has to raise EInvalidGraphic with its own reason. Another exception type is not
// caught and fails the test.
TEST(ImportFigures, BrokenFiguresAreRefused)
{
    NeedGuiApplication();
    const std::string png = EncodePng(HalfFilled(64, 64, 3, 1, 2, 3), 64, 64, 3);
    // The converter receives bytes without a file name, so the kind comes from the content.
    // "GIF89a...." is taken for a GIF and then fails as one, and half a PNG still starts like a
    // PNG, while the HTML matches no kind.
    const std::pair<std::string, std::string> cases[] = {
        {"GIF89a....", "GIF non leggibile"},
        {"<html><body>x</body></html>", "non è un'immagine PNG, JPEG, GIF o SVG"},
        {EncodeGif(std::vector<uint8_t>(5000 * 2, 0), 5000, 2, {0, 0, 0}), "GIF troppo grande (5000 x 2)"},
        {DrawnSvg(30, 10).substr(0, 200), "SVG non leggibile"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\"/>", "SVG senza dimensioni"},
        // A figure that would take a picture from elsewhere on the computer is refused, whatever its form.
        {DrawnSvg(30, 10, "<image href=\"/etc/passwd\" width=\"9\" height=\"9\"/>"), "SVG che rimanda a /etc/passwd"},
        {DrawnSvg(30, 10, "<image xlink:href=\"../altro.png\" width=\"9\" height=\"9\"/>"),
         "SVG che rimanda a ../altro.png"},
        {DrawnSvg(30, 10, "<use xlink:href=\"file:///tmp/x.svg#a\"/>"), "SVG che rimanda a file:///tmp/x.svg#a"},
        {png.substr(0, png.size() / 2), "PNG non leggibile"},
        {"\xFF\xD8\xFF\xE0 not really", "JPEG non leggibile"},
        {EncodePng(std::vector<uint8_t>(5000 * 2, 0), 5000, 2, 1), "figura di 5000 x 2 pixel, al più 4096 per lato"},
    };
    TFigureConverter converter;
    for (const auto& [bytes, expected] : cases)
    {
        try
        {
            converter.Convert(bytes);
            // Does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted, expected: " << expected;
        }
        catch (const EInvalidGraphic& e)
        {
            EXPECT_NE(e.Message().find(expected), std::string::npos) << e.Message();
        }
    }
}

TEST(ImportFigures, DecompressionBombsAreBounded)
{
    // A JPEG of many scans is refused, as libjpeg-turbo's own tools refuse one.
    const std::vector<uint8_t> grey(512 * 512, 100);
    const std::vector<uint8_t> progressive = EncodeJpeg(grey, 512, 512, 1, 90, true);
    TFigureConverter converter;
    // Exactly the maximum number of scans is still accepted; only more than that is refused.
    EXPECT_NO_THROW(converter.Convert(WithScans(AsString(progressive), TFigureConverter::MAXJPEGSCANS)));
    try
    {
        converter.Convert(WithScans(AsString(progressive), 5000));
        ADD_FAILURE() << "a JPEG of 5000 scans was accepted";
    }
    catch (const EInvalidGraphic& e)
    {
        EXPECT_EQ(e.Message(), "JPEG non leggibile (Immagine JPEG con più di 100 scansioni: troppe per una figura)");
    }

    // A PNG whose data inflates far past its picture is read to the picture's end, no further:
    // its reader asks to go on once per megabyte it inflates.
    int nAsked = 0;
    // Reading all 64 MB would ask about 64 times, so a handful of questions shows that reading
    // stopped early.
    const std::string jpeg = converter.Convert(WithDataPastTheEnd(std::size_t(64) << 20),
                                               [&]
                                               {
                                                   ++nAsked;
                                                   return true;
                                               });
    EXPECT_LE(nAsked, 4);
    const TDecodedImage image = DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
    EXPECT_EQ(image.nWidth, 10);
    // In a picture 10 pixels wide, pixel 55 is row 5, column 5, and this is its red byte.
    EXPECT_NEAR(image.Rgb[3 * 55], 0x80, 3);
}

TEST(ImportFigures, ACancelActsInsideOneFigure)
{
    const std::vector<uint8_t> grey(1024 * 1024, 100);
    // Fifty scans are below the limit of 100, so the JPEG cannot be refused for its scans before
    // the cancel takes effect.
    const std::string figures[] = {WithScans(AsString(EncodeJpeg(grey, 1024, 1024, 1, 90, true)), 50),
                                   WithDataPastTheEnd(std::size_t(16) << 20)};
    for (const std::string& figure : figures)
    {
        int nAsked = 0;
        // The callback agrees the first time (1 < 2) and refuses the second (2 < 2 is false), so
        // the converter has to ask at least twice within a single figure.
        EXPECT_THROW(TFigureConverter().Convert(figure, [&] { return ++nAsked < 2; }), TConversionCancelled);
        EXPECT_EQ(nAsked, 2); // nothing more is asked once it said no
    }
}

TEST(ImportFigures, JpegFiguresDecodeAsTheProgramDecodesThem)
{
    // The import decodes JPEG itself, for the scan limit and the cancel; the pixels, and so the
    // banks it writes, stay those of the program's decoder.
    std::mt19937 random(3);
    // 97 x 61 and 33 x 17 are not multiples of the 8-pixel JPEG block, so the partly filled blocks
    // at the right and bottom edges are compared too.
    std::vector<uint8_t> rgb(97 * 61 * 3), cmyk(40 * 30 * 4), grey(33 * 17);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 7);
    for (uint8_t& v : rgb)
        v = static_cast<uint8_t>(random());
    for (uint8_t& v : cmyk)
        v = static_cast<uint8_t>(random());
    // Covers baseline and progressive colour, grey and four-component CMYK. The results are
    // compared as RGB, so the colour conversion is checked along with the decoding.
    const std::vector<uint8_t> cases[] = {EncodeJpeg(rgb, 97, 61, 3), EncodeJpeg(rgb, 97, 61, 3, 70, true),
                                          EncodeJpeg(grey, 33, 17, 1), EncodeJpeg(cmyk, 40, 30, 4)};
    for (const std::vector<uint8_t>& jpeg : cases)
    {
        const TDecodedImage expected = DecodeJpeg(jpeg.data(), jpeg.size());
        const TDecodedImage got = TFigureConverter::DecodeJpegBounded(AsString(jpeg));
        EXPECT_EQ(got.nWidth, expected.nWidth);
        EXPECT_EQ(got.nHeight, expected.nHeight);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the pixel arrays.
        EXPECT_TRUE(got.Rgb == expected.Rgb);
    }
}

} // namespace
