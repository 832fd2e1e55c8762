// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormsTestSupport.h"

#include "bank/Utils.h"
#include "forms/TDlgAbout.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Sound.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResource>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The sounds are compiled in; taking them away for a moment shows what the box does
// without its sounds. Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE must be used outside any namespace.
static void RemoveBuiltInResources()
{
    Q_CLEANUP_RESOURCE(brivo_sounds);
}

static void RestoreBuiltInResources()
{
    Q_INIT_RESOURCE(brivo_sounds);
}

namespace
{

// The sounds really play, through SDL's dummy driver, which runs in real time without hardware.
class TDummyAudio : public ::testing::Environment
{
public:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};
[[maybe_unused]] auto* const s_pDummyAudio = ::testing::AddGlobalTestEnvironment(new TDummyAudio);

const void* SoundData(int nIndex)
{
    return QResource(TDlgAbout::SoundResourcePath(nIndex)).data();
}

class DlgAboutTest : public ::testing::Test
{
protected:
    TMessageBoxRecorder m_Boxes;
    std::unique_ptr<TDlgAbout> m_pDlg = std::make_unique<TDlgAbout>(nullptr);

    void TearDown() override
    {
        m_pDlg->hide();
        StopSound();
    }
};

TEST_F(DlgAboutTest, LaysOutTheBoxAsDesigned)
{
    EXPECT_EQ(m_pDlg->objectName(), QStringLiteral("DlgAbout"));
    EXPECT_EQ(m_pDlg->windowTitle(), QStringLiteral("Informazioni su \"Brivola\""));
    EXPECT_EQ(m_pDlg->size(), QSize(592, 612));
    EXPECT_EQ(m_pDlg->minimumSize(), m_pDlg->maximumSize()) << "fixed size";
    EXPECT_FALSE(m_pDlg->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(m_pDlg->windowFlags() & Qt::WindowMaximizeButtonHint);

    ASSERT_EQ(m_pDlg->findChild<QLabel*>(QStringLiteral("Image")), m_pDlg->Image);
    ASSERT_EQ(m_pDlg->findChild<QPushButton*>(QStringLiteral("OKBtn")), m_pDlg->OKBtn);
    EXPECT_EQ(m_pDlg->Image->geometry(), QRect(6, 8, 579, 557));
    EXPECT_EQ(m_pDlg->OKBtn->geometry(), QRect(263, 577, 75, 25));
    EXPECT_EQ(m_pDlg->OKBtn->text(), QStringLiteral("OK"));
    EXPECT_TRUE(m_pDlg->OKBtn->isDefault());
    for (const QWidget* pWidget : {static_cast<QWidget*>(m_pDlg.get()), static_cast<QWidget*>(m_pDlg->Image),
                                   static_cast<QWidget*>(m_pDlg->OKBtn)})
        EXPECT_FALSE(pWidget->accessibleName().isEmpty()) << pWidget->objectName().toStdString();
}

// What is on the screen, pixel for pixel: the picture from the label's top-left corner at its
// own size, the label's own background beyond it.
TEST_F(DlgAboutTest, ShowsThePictureUnscaledFromTheTopLeft)
{
    const QImage Picture(QStringLiteral(":/images/about.png"));
    ASSERT_EQ(Picture.size(), QSize(578, 555));
    EXPECT_FALSE(Picture.hasAlphaChannel());
    EXPECT_FALSE(m_pDlg->Image->hasScaledContents());

    const QImage Shown = m_pDlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Shown.size(), QSize(592, 612));
    const QPoint Corner(6, 8);
    const QPoint Points[] = {{0, 0}, {577, 0}, {0, 554}, {577, 554}, {289, 60}, {470, 300}, {100, 520}};
    for (const QPoint& Point : Points)
        EXPECT_EQ(Shown.pixel(Corner + Point), Picture.pixel(Point)) << Point.x() << "," << Point.y();
    // The spare column and rows of the control show no part of the picture.
    const QRgb Background = m_pDlg->palette().color(QPalette::Window).rgb();
    EXPECT_EQ(Shown.pixel(Corner + QPoint(578, 100)), Background);
    EXPECT_EQ(Shown.pixel(Corner + QPoint(100, 555)), Background);
    EXPECT_EQ(Shown.pixel(Corner + QPoint(100, 556)), Background);
}

// The version and the licence are written on the picture by the box (the picture file has no
// version of its own), and said to a screen reader too.
TEST_F(DlgAboutTest, WritesTheVersionAndLicenceOnThePicture)
{
    const QString Description = m_pDlg->Image->accessibleDescription();
    EXPECT_TRUE(Description.contains(QStringLiteral("Versione " BRIVO_VERSION))) << Description.toStdString();
    EXPECT_TRUE(Description.contains(QStringLiteral("GNU GPL 3 o successiva"))) << Description.toStdString();

    // Dark text pixels at the foot of the road, which the bare picture lacks.
    const QImage Picture(QStringLiteral(":/images/about.png"));
    const QImage Shown = m_pDlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto DarkPixels = [](const QImage& Image, QPoint Offset)
    {
        int nDark = 0;
        for (int y = 480; y < 555; ++y)
            for (int x = 120; x < 458; ++x)
                nDark += qGray(Image.pixel(Offset + QPoint(x, y))) < 70;
        return nDark;
    };
    EXPECT_GE(DarkPixels(Shown, QPoint(6, 8)) - DarkPixels(Picture, QPoint(0, 0)), 200);
}

// The picture's pixels are held only while the box is open: closing it lets them go, and every
// opening shows the whole captioned picture again.
TEST_F(DlgAboutTest, ClosingLetsThePictureGoAndOpeningDrawsItAgain)
{
    const QImage Picture(QStringLiteral(":/images/about.png"));
    for (int nOpening = 0; nOpening < 2; ++nOpening)
    {
        m_pDlg->show();
        ASSERT_FALSE(m_pDlg->Image->pixmap().isNull()) << nOpening;
        const QImage Shown = m_pDlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(Shown.pixel(QPoint(6, 8) + QPoint(289, 60)), Picture.pixel(289, 60)) << nOpening;
        m_pDlg->hide();
        EXPECT_TRUE(m_pDlg->Image->pixmap().isNull()) << nOpening;
    }
}

TEST_F(DlgAboutTest, GeneratorValueGivesTheStartSound)
{
    const struct
    {
        int r;
        int nIndex;
    } Cases[] = {{0, 0}, {8191, 0}, {8192, 1}, {16383, 1}, {16384, 2}, {24575, 2}, {24576, 3}, {32766, 3}, {32767, 4}};
    for (const auto& Case : Cases)
        EXPECT_EQ(TDlgAbout::SoundIndexFromRandom(Case.r), Case.nIndex) << "r = " << Case.r;
}

// Creation seeds the application's generator with the tick count and draws exactly one value.
TEST_F(DlgAboutTest, CreationSeedsFromTheTickCountAndDrawsOnce)
{
    const uint32_t nBefore = GetTickCount();
    TDlgAbout Dlg(nullptr);
    const int nNextAfter = TRandom::Next();
    const uint32_t nAfter = GetTickCount();

    bool bMatched = false;
    for (uint32_t nTick = nBefore; nTick <= nAfter && !bMatched; ++nTick)
    {
        TRandom::Seed(nTick);
        const int r = TRandom::Next();
        bMatched = TDlgAbout::SoundIndexFromRandom(r) == Dlg.m_nSoundIndex && TRandom::Next() == nNextAfter;
    }
    EXPECT_TRUE(bMatched) << "no tick between " << nBefore << " and " << nAfter << " explains the start sound";
}

TEST_F(DlgAboutTest, ShowingsPlayTheSoundsInTurnAndClosingStopsThem)
{
    for (const int nStart : {m_pDlg->m_nSoundIndex, 3})
    {
        SCOPED_TRACE(nStart);
        m_pDlg->m_nSoundIndex = nStart;
        for (int nShowing = 0; nShowing < 6; ++nShowing)
        {
            const int nExpected = (nStart + nShowing) % 5;
            m_pDlg->show();
            ASSERT_TRUE(IsSoundPlaying()) << "showing " << nShowing;
            EXPECT_EQ(PlayingSound(), SoundData(nExpected))
                << "showing " << nShowing << " should play " << TDlgAbout::SoundResourcePath(nExpected).toStdString();
            m_pDlg->hide();
            EXPECT_FALSE(IsSoundPlaying()) << "closing the box silences it";
        }
        EXPECT_EQ(m_pDlg->m_nSoundIndex, (nStart + 6) % 5);
    }
}

TEST_F(DlgAboutTest, EnterClosesTheModalBoxWithOk)
{
    const int nFirst = m_pDlg->m_nSoundIndex;
    bool bPlayedWhileOpen = false;
    SetModalHook(
        [&](QDialog& Dialog)
        {
            bPlayedWhileOpen = PlayingSound() == SoundData(nFirst);
            QTest::keyClick(&Dialog, Qt::Key_Return);
            return Dialog.result();
        });
    const int nResult = ShowModal(*m_pDlg);
    SetModalHook({});

    EXPECT_TRUE(bPlayedWhileOpen);
    EXPECT_EQ(nResult, QDialog::Accepted);
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_FALSE(IsSoundPlaying());
    EXPECT_EQ(m_pDlg->m_nSoundIndex, (nFirst + 1) % 5) << "the next opening plays the next sound";
}

TEST_F(DlgAboutTest, ClickingOkClosesTheBox)
{
    m_pDlg->show();
    QTest::mouseClick(m_pDlg->OKBtn, Qt::LeftButton);
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->result(), QDialog::Accepted);
    EXPECT_FALSE(IsSoundPlaying());
}

TEST_F(DlgAboutTest, WithoutItsSoundsTheBoxOpensSilently)
{
    RemoveBuiltInResources();
    const bool bRemoved = !QResource(TDlgAbout::SoundResourcePath(m_pDlg->m_nSoundIndex)).isValid();
    const int nFirst = m_pDlg->m_nSoundIndex;
    m_pDlg->show();
    const bool bVisible = m_pDlg->isVisible();
    const bool bPlaying = IsSoundPlaying();
    m_pDlg->hide();
    RestoreBuiltInResources();

    ASSERT_TRUE(bRemoved);
    EXPECT_TRUE(bVisible);
    EXPECT_FALSE(bPlaying);
    EXPECT_EQ(m_pDlg->m_nSoundIndex, (nFirst + 1) % 5);
    ASSERT_NE(SoundData(0), nullptr) << "resources restored";
}

// The five sounds are built into every executable that links the windows, uncompressed so that
// they play straight from resource memory, in the format the box was made for.
TEST(BuiltInResources, SoundsArePlayableWaves)
{
    for (int nIndex = 0; nIndex < TDlgAbout::SOUNDCOUNT; ++nIndex)
    {
        const QResource Sound(TDlgAbout::SoundResourcePath(nIndex));
        SCOPED_TRACE(Sound.fileName().toStdString());
        ASSERT_TRUE(Sound.isValid());
        EXPECT_EQ(Sound.compressionAlgorithm(), QResource::NoCompression);
        const auto Info = ParseWave(Sound.data(), static_cast<std::size_t>(Sound.size()));
        ASSERT_TRUE(Info);
        EXPECT_EQ(Info->nChannels, 1);
        EXPECT_EQ(Info->nSamplesPerSec, 44100);
        EXPECT_EQ(Info->nBitsPerSample, 16);
        const double dSeconds = static_cast<double>(Info->Samples.size()) / (44100 * 2);
        EXPECT_GE(dSeconds, 3.0);
        EXPECT_LE(dSeconds, 6.0);
    }
    EXPECT_EQ(TDlgAbout::SoundResourcePath(0), QStringLiteral(":/sounds/SOUNDA.wav"));
    EXPECT_EQ(TDlgAbout::SoundResourcePath(4), QStringLiteral(":/sounds/SOUNDE.wav"));
}

// The pictures that the windows name, at the sizes they are laid out for.
TEST(BuiltInResources, PicturesAreThereAtTheirSizes)
{
    const struct
    {
        const char* pszPath;
        QSize Size;
    } Pictures[] = {
        {":/images/about.png", {578, 555}},   {":/images/background.png", {600, 360}},
        {":/glyphs/exit.png", {40, 40}},      {":/glyphs/exit@2x.png", {80, 80}},
        {":/glyphs/open.png", {40, 40}},      {":/glyphs/open@2x.png", {80, 80}},
        {":/glyphs/setup.png", {40, 40}},     {":/glyphs/setup-disabled.png", {40, 40}},
        {":/glyphs/newquiz.png", {40, 40}},   {":/glyphs/newquiz-disabled.png", {40, 40}},
        {":/glyphs/results.png", {40, 40}},   {":/glyphs/results-disabled@2x.png", {80, 80}},
        {":/glyphs/about.png", {40, 40}},     {":/glyphs/about@2x.png", {80, 80}},
        {":/icons/brivola-32.png", {32, 32}}, {":/icons/brivola-256.png", {256, 256}},
    };
    for (const auto& Picture : Pictures)
        EXPECT_EQ(QImage(QString::fromLatin1(Picture.pszPath)).size(), Picture.Size) << Picture.pszPath;
}

} // namespace
