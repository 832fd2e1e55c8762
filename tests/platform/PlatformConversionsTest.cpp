#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "support/JpegWriter.h"

#include <QLocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// A w x h picture whose pixels Pixel fills: nComponents 1 (grey), 3 (RGB) or 4 (CMYK).
std::vector<uint8_t> Encode(int w, int h, int nComponents, bool bProgressive,
                            const std::function<void(int x, int y, uint8_t* px)>& Pixel)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * nComponents);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Pixel(x, y, &pixels[(static_cast<size_t>(y) * w + x) * nComponents]);
    return EncodeJpeg(pixels, w, h, nComponents, 95, bProgressive);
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
        const auto rgb = Encode(32, 16, 3, bProgressive, [](int x, int, uint8_t* p) {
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
    const auto cmyk = Encode(32, 16, 4, false, [](int x, int, uint8_t* p) {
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
    std::vector<uint8_t> big = good;
    for (size_t i = 0; i + 8 < big.size(); ++i)
        if (big[i] == 0xFF && big[i + 1] == 0xC0) // baseline frame header: FFC0 len(2) precision(1) h(2) w(2)
        {
            big[i + 5] = 0x13;
            big[i + 6] = 0x88;
            big[i + 7] = 0x13;
            big[i + 8] = 0x88;
            break;
        }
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

TEST(Conversions, IntegersAndDecimalsAsTyped)
{
    struct
    {
        const char* text;
        bool bValid;
        int nValue;
    } ints[] = {{"20", true, 20},       {" -7 ", true, -7},     {"+3", true, 3},
                {"2147483647", true, 2147483647},                {"-2147483648", true, -2147483647 - 1},
                {"2147483648", false, 0}, {"99999999999999999999", false, 0},
                {"", false, 0},         {"abc", false, 0},      {"12a", false, 0},
                {"1.5", false, 0},      {"-", false, 0}};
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
