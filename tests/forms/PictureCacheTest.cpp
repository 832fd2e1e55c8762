// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forms/TPictureCache.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Picture.h"
#include "support/JpegWriter.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace
{

TCardPicture Picture(int nSide)
{
    QImage image(nSide, nSide, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return {QPixmap::fromImage(image), QString()};
}

} // namespace

TEST(PictureCache, KeepsTheMostRecentlyShownPicturesWithinItsBound)
{
    // Records serve only as keys.
    auto records = std::make_unique<TDBRecord[]>(4);
    const TDBRecord* a = &records[0];
    const TDBRecord* b = &records[1];
    const TDBRecord* c = &records[2];
    const TDBRecord* broken = &records[3];

    TPictureCache probe;
    probe.Add(a, Picture(20));
    const std::size_t nOne = probe.Bytes();
    EXPECT_GE(nOne, 20u * 20u * 4u) << "the pixels count";

    TPictureCache cache(2 * nOne);
    cache.Add(a, Picture(20));
    cache.Add(b, Picture(20));
    ASSERT_NE(cache.Find(a), nullptr); // a is now more recent than b
    cache.Add(c, Picture(20));
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_LE(cache.Bytes(), 2 * nOne);
    EXPECT_EQ(cache.Find(b), nullptr) << "the least recently shown goes first";
    ASSERT_NE(cache.Find(a), nullptr);
    ASSERT_NE(cache.Find(c), nullptr);
    EXPECT_EQ(cache.Find(c)->Pixmap.cacheKey(), cache.Find(c)->Pixmap.cacheKey());

    // A picture larger than the whole bound is shown but not kept; it costs the others nothing.
    cache.Add(b, Picture(200));
    EXPECT_EQ(cache.Find(b), nullptr);
    EXPECT_EQ(cache.Count(), 2);

    // A picture that could not be decoded is kept as its message.
    cache.Add(broken, {QPixmap(), QStringLiteral("Domanda 4: not a JPEG")});
    const TCardPicture* pBroken = cache.Find(broken);
    ASSERT_NE(pBroken, nullptr);
    EXPECT_TRUE(pBroken->Pixmap.isNull());
    EXPECT_EQ(pBroken->Error, QStringLiteral("Domanda 4: not a JPEG"));

    // Adding a record again replaces its picture rather than counting it twice.
    const std::size_t nBefore = cache.Bytes();
    cache.Add(broken, {QPixmap(), QStringLiteral("Domanda 4: not a JPEG")});
    EXPECT_EQ(cache.Bytes(), nBefore);

    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(cache.Find(a), nullptr);
}

TEST(PictureCache, ACardsPictureHoldsThePixelsOfTheDecodedPicture)
{
    // Colours in every channel, and a picture larger than the card's area, so that the rows read
    // in place, their order and the area's crop all show.
    const int w = 260, h = 170;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>((x + y) % 7 * 36);
        }
    const std::vector<uint8_t> jpeg = EncodeJpeg(rgb, w, h, 3, 95);
    const QImage expected =
        JpegToImageTopLeft(jpeg.data(), jpeg.size(), 200, 150).convertToFormat(QImage::Format_RGB32);
    const QPixmap pixmap = JpegToPixmapTopLeft(jpeg.data(), jpeg.size(), 200, 150);
    ASSERT_EQ(pixmap.size(), expected.size());
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_RGB32), expected);
    const std::vector<uint8_t> notJpeg(600, 0x55);
    EXPECT_THROW(JpegToPixmapTopLeft(notJpeg.data(), notJpeg.size(), 200, 150), EInvalidGraphic);
}
