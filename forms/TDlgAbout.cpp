// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TDlgAbout.h"

#include "TFormUtils.h"
#include "bank/Utils.h"
#include "platform/core/Assert.h"
#include "platform/gui/Clock.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Sound.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResource>
#include <QShowEvent>

#include <algorithm>
#include <cstddef>

TDlgAbout* DlgAbout = nullptr;

namespace
{

constexpr int CLIENTWIDTH = 592;
constexpr int CLIENTHEIGHT = 612;

// The picture with the version and the licence written on it, centred at the foot of the road in
// a box as wide as the text: drawn here, so that the picture file never states a version of its own.
QPixmap CaptionedPicture()
{
    QImage Picture(QStringLiteral(":/images/about.png"));
    const QString Caption = TDlgAbout::CaptionLines().join(u'\n');
    const QFont Font = AppFont(14);
    constexpr int PADX = 14, PADY = 6, BOTTOMMARGIN = 8;
    const QSize Text = QFontMetrics(Font).size(0, Caption);
    const int nWidth = std::min(Text.width() + 2 * PADX, Picture.width() - 16);
    const int nHeight = Text.height() + 2 * PADY;
    const QRect Box((Picture.width() - nWidth) / 2, Picture.height() - BOTTOMMARGIN - nHeight, nWidth, nHeight);

    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(255, 255, 255, 210));
    Painter.drawRoundedRect(Box, 10, 10);
    Painter.setPen(QColor(0x24, 0x36, 0x4f));
    Painter.setFont(Font);
    Painter.drawText(Box, Qt::AlignCenter, Caption);
    return QPixmap::fromImage(Picture);
}

} // namespace

TDlgAbout::TDlgAbout(QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DlgAbout"));
    setAccessibleName(QStringLiteral("Informazioni su Brivola"));
    setFont(AppFont(11));
    setFixedSize(CLIENTWIDTH, CLIENTHEIGHT);

    // The picture at its own size from the top-left corner, never stretched or centred.
    Image = TFormUtils::Place(new QLabel(this), "Image", QStringLiteral("Immagine di Brivola"), 6, 8, 579, 557);
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->setScaledContents(false);
    Image->setAccessibleDescription(CaptionLines().join(QStringLiteral(". ")));

    OKBtn =
        TFormUtils::Place(new QPushButton(QStringLiteral("OK"), this), "OKBtn", QStringLiteral("OK"), 263, 577, 75, 25);
    OKBtn->setDefault(true);
    OKBtn->setFocus();
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

void TDlgAbout::FormCreate()
{
    setWindowTitle(QStringLiteral("Informazioni su \"Brivola\""));
    TRandom::Seed(GetTickCount());
    m_nSoundIndex = SoundIndexFromRandom(TRandom::Next());
}

QStringList TDlgAbout::CaptionLines()
{
    return {QStringLiteral("Versione " BRIVO_VERSION),
            QStringLiteral("Software libero, licenza GNU GPL 3 o successiva")};
}

int TDlgAbout::SoundIndexFromRandom(int r)
{
    // Factor 4, not 5: the first sound of a run is almost never the last one of the table.
    const int nIndex = static_cast<int>(r * 4.0 / 32767.0);
    return std::clamp(nIndex, 0, SOUNDCOUNT - 1);
}

QString TDlgAbout::SoundResourcePath(int nIndex)
{
    return QStringLiteral(":/sounds/SOUND%1.wav").arg(QChar(u'A' + nIndex));
}

void TDlgAbout::PlayNextSound()
{
    BRIVO_ASSERT(m_nSoundIndex >= 0 && m_nSoundIndex < SOUNDCOUNT);
    // Compiled-in resources stay in memory for the whole run, so the sound may go on playing
    // from them after this returns. A compressed one could not be played from there: silence.
    const QResource Sound(SoundResourcePath(m_nSoundIndex));
    if (Sound.isValid() && Sound.compressionAlgorithm() == QResource::NoCompression && Sound.data() != nullptr)
        PlaySoundMemory(Sound.data(), static_cast<std::size_t>(Sound.size()));
    m_nSoundIndex = (m_nSoundIndex + 1) % SOUNDCOUNT;
}

void TDlgAbout::FormShow()
{
    PlayNextSound();
}

void TDlgAbout::FormHide()
{
    StopSound();
}

void TDlgAbout::EnsurePicture()
{
    if (Image->pixmap().isNull())
        Image->setPixmap(CaptionedPicture());
}

void TDlgAbout::paintEvent(QPaintEvent* pEvent)
{
    // Drawn when the box is first painted (shown or grabbed), before its picture, not when it is
    // made at start: the picture's pixels are more than a megabyte that most runs never show.
    EnsurePicture();
    QDialog::paintEvent(pEvent);
}

void TDlgAbout::showEvent(QShowEvent* pEvent)
{
    EnsurePicture();
    // The window system's own show events (a desktop switched back, say) are not openings of the box.
    if (!pEvent->spontaneous())
    {
        TFormUtils::CenterOnScreen(this);
        FormShow();
    }
    QDialog::showEvent(pEvent);
}

void TDlgAbout::hideEvent(QHideEvent* pEvent)
{
    if (!pEvent->spontaneous())
    {
        FormHide();
        // Drawn again at the next opening.
        Image->setPixmap(QPixmap());
    }
    QDialog::hideEvent(pEvent);
}
