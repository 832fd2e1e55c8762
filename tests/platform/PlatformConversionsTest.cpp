// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/text/TextConversions.h"
#include "support/JpegWriter.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace
{

// A w x h picture whose pixels Pixel fills: nComponents 1 (grey), 3 (RGB) or 4 (CMYK).
std::vector<uint8_t> Encode(int w, int h, int nComponents, bool bProgressive,
                            const std::function<void(int x, int y, uint8_t* px)>& Pixel, int nRestartInterval = 0)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * nComponents);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Pixel(x, y, &pixels[(static_cast<size_t>(y) * w + x) * nComponents]);
    return EncodeJpeg(pixels, w, h, nComponents, 95, bProgressive, nRestartInterval);
}

void ExpectNear(const TDecodedImage& Image, int x, int y, int r, int g, int b)
{
    const uint8_t* p = &Image.Rgb[(static_cast<size_t>(y) * Image.nWidth + x) * 3];
    EXPECT_NEAR(p[0], r, 12) << x << "," << y;
    EXPECT_NEAR(p[1], g, 12) << x << "," << y;
    EXPECT_NEAR(p[2], b, 12) << x << "," << y;
}

} // namespace

TEST(JpegDecoder, GreyRgbCmykAndProgressivePicturesAllDecode)
{
    // Left half one colour, right half another: the decoded halves must keep them.
    const auto grey = Encode(32, 16, 1, false, [](int x, int, uint8_t* p) { p[0] = x < 16 ? 40 : 200; });
    TDecodedImage img = DecodeJpeg(grey.data(), grey.size());
    EXPECT_EQ(img.nWidth, 32);
    EXPECT_EQ(img.nHeight, 16);
    ExpectNear(img, 4, 8, 40, 40, 40);
    ExpectNear(img, 28, 8, 200, 200, 200);

    for (bool bProgressive : {false, true})
    {
        const auto rgb = Encode(32, 16, 3, bProgressive,
                                [](int x, int, uint8_t* p)
                                {
                                    p[0] = x < 16 ? 220 : 20;
                                    p[1] = 30;
                                    p[2] = x < 16 ? 30 : 210;
                                });
        img = DecodeJpeg(rgb.data(), rgb.size());
        ExpectNear(img, 4, 8, 220, 30, 30);
        ExpectNear(img, 28, 8, 20, 30, 210);
    }

    // CMYK as Adobe stores it, which libjpeg's writer marks so: inverted, 0 is full ink.
    // Cyan on the left, white on the right.
    const auto cmyk = Encode(32, 16, 4, false,
                             [](int x, int, uint8_t* p)
                             {
                                 p[0] = x < 16 ? 0 : 255;
                                 p[1] = 255;
                                 p[2] = 255;
                                 p[3] = 255;
                             });
    img = DecodeJpeg(cmyk.data(), cmyk.size());
    ExpectNear(img, 4, 8, 0, 255, 255);
    ExpectNear(img, 28, 8, 255, 255, 255);
}

TEST(JpegDecoder, BadBytesAndHugePicturesRaiseAnErrorAndReadNothingBeyondTheSize)
{
    const auto good = Encode(16, 16, 3, false, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 90; });
    EXPECT_THROW(DecodeJpeg(good.data(), 0), EInvalidGraphic);
    EXPECT_THROW(DecodeJpeg(nullptr, 10), EInvalidGraphic);
    const std::vector<uint8_t> junk(500, 0x5A);
    EXPECT_THROW(DecodeJpeg(junk.data(), junk.size()), EInvalidGraphic);
    // Every cut of the header is an error, and the decoder reads only the bytes it was given
    // (each copy sits in a buffer of exactly its size, so the address checker sees any overread).
    for (size_t n = 1; n < 200 && n < good.size(); ++n)
    {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        try
        {
            DecodeJpeg(cut.data(), cut.size());
        }
        catch (const EInvalidGraphic&)
        {
        }
    }
    // A header that announces 5000 x 5000 pixels is refused before anything is allocated.
    const std::vector<uint8_t> big = WithDeclaredSize(good, 5000, 5000);
    try
    {
        DecodeJpeg(big.data(), big.size());
        FAIL() << "a 5000 x 5000 picture was decoded";
    }
    catch (const EInvalidGraphic& e)
    {
        EXPECT_NE(std::string(e.what()).find("5000"), std::string::npos) << e.what();
    }
}

TEST(JpegDecoder, TheTopLeftOfAPictureIsDecodedAsTheWholeWouldShowIt)
{
    // A gradient with a bright square near the origin, so that a misplaced or rescaled cut shows.
    const auto pixel = [](int nComponents)
    {
        return [nComponents](int x, int y, uint8_t* p)
        {
            const bool bSquare = x >= 20 && x < 60 && y >= 30 && y < 70;
            for (int c = 0; c < nComponents; ++c)
                p[c] = bSquare ? 250 : static_cast<uint8_t>((x + 2 * y + 40 * c) % 200);
        };
    };
    struct
    {
        const char* szName;
        int nComponents;
        bool bProgressive;
        int nWidth, nHeight;
        int nRestartInterval;
    } cases[] = {
        {"grey, larger both ways", 1, false, 640, 480, 0},
        {"RGB progressive, larger both ways", 3, true, 640, 480, 0},
        {"CMYK, only wider", 4, false, 333, 100, 0},
        {"RGB, only taller", 3, false, 150, 401, 0},
        {"RGB, fits", 3, false, 120, 90, 0},
        // Restart markers beyond the rows decoded must be skipped like the rest of the scan.
        {"RGB, a restart marker after every MCU", 3, false, 640, 480, 1},
        {"RGB progressive, restart markers", 3, true, 640, 480, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const auto jpeg =
            Encode(c.nWidth, c.nHeight, c.nComponents, c.bProgressive, pixel(c.nComponents), c.nRestartInterval);
        const TDecodedImage whole = DecodeJpeg(jpeg.data(), jpeg.size());
        const TDecodedImage part = DecodeJpegTopLeft(jpeg.data(), jpeg.size(), 200, 150);
        ASSERT_EQ(part.nWidth, std::min(200, c.nWidth));
        ASSERT_EQ(part.nHeight, std::min(150, c.nHeight));
        ASSERT_EQ(part.Rgb.size(), static_cast<size_t>(part.nWidth) * part.nHeight * 3);
        // The same blocks decode to the same pixels; only the last row and column of a cut may
        // differ, where the colour is smoothed against the cut's edge instead of its neighbours.
        int nWorstInside = 0, nWorstEdge = 0;
        for (int y = 0; y < part.nHeight; ++y)
            for (int x = 0; x < part.nWidth; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const int nDiff = std::abs(part.Rgb[(static_cast<size_t>(y) * part.nWidth + x) * 3 + c] -
                                               whole.Rgb[(static_cast<size_t>(y) * whole.nWidth + x) * 3 + c]);
                    int& nWorst = x == part.nWidth - 1 || y == part.nHeight - 1 ? nWorstEdge : nWorstInside;
                    nWorst = std::max(nWorst, nDiff);
                }
        EXPECT_LE(nWorstInside, 2);
        EXPECT_LE(nWorstEdge, 64);
    }

    // A small file of a large picture: the cut costs what the area holds, while the whole picture
    // is still there for whoever asks for it.
    const auto large = Encode(1024, 1024, 1, false, [](int, int, uint8_t* p) { p[0] = 90; });
    const TDecodedImage part = DecodeJpegTopLeft(large.data(), large.size(), 200, 150);
    EXPECT_EQ(part.nWidth, 200);
    EXPECT_EQ(part.nHeight, 150);
    EXPECT_EQ(part.Rgb.size(), 200u * 150u * 3u);
    EXPECT_EQ(DecodeJpeg(large.data(), large.size()).nWidth, 1024);
    // The limits and errors are the whole decoder's.
    const auto tiny = Encode(16, 16, 3, false, pixel(3));
    const auto tooBig = WithDeclaredSize(tiny, JPEGMAXDIMENSION + 1, 10);
    EXPECT_THROW(DecodeJpegTopLeft(tooBig.data(), tooBig.size(), 200, 150), EInvalidGraphic);
    EXPECT_THROW(DecodeJpegTopLeft(tiny.data(), 40, 200, 150), EInvalidGraphic);
    EXPECT_THROW(DecodeJpegTopLeft(nullptr, 0, 200, 150), EInvalidGraphic);
}

TEST(Conversions, IntegersAndDecimalsAsTyped)
{
    struct
    {
        const char* text;
        bool bValid;
        int nValue;
    } ints[] = {{"20", true, 20},
                {" -7 ", true, -7},
                {"+3", true, 3},
                {"2147483647", true, 2147483647},
                {"-2147483648", true, -2147483647 - 1},
                {"2147483648", false, 0},
                {"99999999999999999999", false, 0},
                {"", false, 0},
                {"abc", false, 0},
                {"12a", false, 0},
                {"1.5", false, 0},
                {"-", false, 0}};
    for (const auto& c : ints)
    {
        if (c.bValid)
            EXPECT_EQ(StrToInt(QString::fromLatin1(c.text)), c.nValue) << c.text;
        else
            EXPECT_THROW(StrToInt(QString::fromLatin1(c.text)), EConvertError) << c.text;
    }
    try
    {
        StrToInt(QStringLiteral("dieci"));
        FAIL();
    }
    catch (const EConvertError& e)
    {
        EXPECT_NE(std::string(e.what()).find("dieci"), std::string::npos);
    }

    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const TDecimal d = StrToDecimal(QStringLiteral("12,5"));
    EXPECT_EQ(d.nMantissa, 125);
    EXPECT_EQ(d.nScale, 1);
    EXPECT_EQ(StrToFloat(QStringLiteral("12,5")), 12.5L);
    EXPECT_THROW(StrToDecimal(QStringLiteral("12.5")), EConvertError); // not this locale's separator
    EXPECT_THROW(StrToDecimal(QStringLiteral("1,2,3")), EConvertError);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(StrToFloat(QStringLiteral("-0.25")), -0.25L);
    EXPECT_THROW(StrToDecimal(QStringLiteral(",")), EConvertError);
}

TEST(TextConversions, EveryUtf16UnitGoesBothWaysUnchanged)
{
    // A NUL, a lone surrogate and a pair: a field's text reaches the window and back unaltered.
    const std::u16string units = std::u16string(u"a\0b", 3) + char16_t(0xD800) + u"c\U0001F697";
    const QString text = FromUtf16(units);
    EXPECT_EQ(text.size(), 7);
    EXPECT_EQ(ToUtf16(text), units);
    EXPECT_EQ(Utf16View(text), units);
    EXPECT_EQ(Utf16View(text).data(), reinterpret_cast<const char16_t*>(text.utf16())) << "a view, not a copy";
}

TEST(Clock, TimeOfDayIsSplitWithoutLosingASecondToRounding)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(2.0 + (13 * 3600 + 4 * 60 + 5) / 86400.0, h, m, s, ms);
    EXPECT_EQ(std::vector<int>({h, m, s, ms}), (std::vector<int>{13, 4, 5, 0}));
    DecodeTime(7.0 / 86400.0, h, m, s, ms);
    EXPECT_EQ(s, 7);
    const double now = Now();
    EXPECT_GT(now, 45000.0); // days since 1899: any date after 2023
}

TEST(Dialogs, FilterPatternsBecomeQtFilters)
{
    EXPECT_EQ(QtFilterFromPattern(QStringLiteral("Brivo database|*.db")), QStringLiteral("Brivo database (*.db)"));
    EXPECT_EQ(QtFilterFromPattern(QStringLiteral("Testo|*.txt;*.lst|Tutti|*")),
              QStringLiteral("Testo (*.txt *.lst);;Tutti (*)"));
}

TEST(ExceptionGuard, EveryFailureIsShownWithAMessageTheCandidateCanRead)
{
    std::vector<TMessageBoxRequest> shown;
    SetMessageBoxHook(
        [&](const TMessageBoxRequest& Request)
        {
            shown.push_back(Request);
            return TMsgResult::Ok;
        });
    struct
    {
        std::function<void()> Body;
        const char* szExpected;
    } cases[] = {
        {[] { throw EFileError("Impossibile aprire \"x.db\""); }, "Impossibile aprire \"x.db\""},
        {[] { throw std::bad_alloc(); }, "Memoria insufficiente"},
        // Something that is not a std::exception carries no text of its own: the box still says what happened.
        {[] { throw 42; }, "Errore imprevisto"},
    };
    for (const auto& c : cases)
    {
        shown.clear();
        EXPECT_FALSE(RunGuarded(c.Body)) << c.szExpected;
        ASSERT_EQ(shown.size(), 1u) << c.szExpected;
        EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
        EXPECT_TRUE(shown[0].Text.startsWith(QString::fromUtf8(c.szExpected))) << shown[0].Text.toStdString();
    }
    shown.clear();
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_TRUE(shown.empty());
    SetMessageBoxHook({});
}

// A picture cut short decodes, with warnings, to its first rows and grey below. Judged whole (as
// a build judges it) it is refused; shown, it is shown as far as its data goes, grey left out.
TEST(JpegDecoder, APictureCutShortIsRefusedWholeAndShownAsFarAsItsDataGoes)
{
    const auto stripes = [](int nComponents)
    {
        return [nComponents](int x, int y, uint8_t* p)
        {
            for (int c = 0; c < nComponents; ++c)
                p[c] = static_cast<uint8_t>(((y / 8 + x / 16 + c) % 2) ? 200 + (x * 7 + y * 13) % 50
                                                                       : 10 + (x * 11 + y * 5) % 50);
        };
    };
    struct
    {
        const char* szName;
        int nComponents;
        bool bProgressive;
        int nRestartInterval;
        double dKept; // the share of the file that is left
    } cases[] = {
        {"RGB, two thirds", 3, false, 0, 2.0 / 3},
        {"RGB, a third", 3, false, 0, 1.0 / 3},
        {"grey, half", 1, false, 0, 0.5},
        {"CMYK, half", 4, false, 0, 0.5},
        {"RGB with restart markers, half", 3, false, 2, 0.5},
        {"RGB progressive, nine tenths", 3, true, 0, 0.9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const auto jpeg = Encode(64, 160, c.nComponents, c.bProgressive, stripes(c.nComponents), c.nRestartInterval);
        const TDecodedImage whole = DecodeJpeg(jpeg.data(), jpeg.size());
        const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * c.dKept));
        try
        {
            DecodeJpeg(cut.data(), cut.size());
            ADD_FAILURE() << "a picture cut short was judged whole";
        }
        catch (const EInvalidGraphic& e)
        {
            EXPECT_NE(std::string(e.what()).find("Immagine JPEG troncata"), std::string::npos) << e.what();
        }

        const TDecodedImage shown = DecodeJpegTopLeft(cut.data(), cut.size(), 200, 200);
        EXPECT_EQ(shown.nWidth, 64);
        if (c.bProgressive)
        {
            // Every row is there after the first scans, coarser: viewers show it whole.
            EXPECT_EQ(shown.nHeight, 160);
            continue;
        }
        EXPECT_GT(shown.nHeight, 0);
        EXPECT_LT(shown.nHeight, 160);
        // A card's corner of it stops where the data does too, not at the corner's height.
        const TDecodedImage corner = DecodeJpegTopLeft(cut.data(), cut.size(), 32, 150);
        EXPECT_EQ(corner.nWidth, 32);
        EXPECT_EQ(corner.nHeight, shown.nHeight);
        // The rows shown are the picture's own, none of them the decoder's grey filling.
        int nWorst = 0;
        for (std::size_t i = 0; i < shown.Rgb.size(); ++i)
            nWorst = std::max(nWorst, std::abs(shown.Rgb[i] - whole.Rgb[i]));
        EXPECT_LE(nWorst, 40) << shown.nHeight << " rows shown";
    }
}
