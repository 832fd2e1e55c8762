#include "forms/TPictureCache.h"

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
