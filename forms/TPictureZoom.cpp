// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TPictureZoom.h"

#include "TFormDBRecord.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

TPictureZoom::TPictureZoom(const QPixmap& Picture, QWidget* pOwner) : QLabel(pOwner, Qt::Dialog)
{
    setObjectName(QStringLiteral("PictureZoom"));
    setAccessibleName(QStringLiteral("Figura ingrandita"));
    setAccessibleDescription(QStringLiteral("Esc, Z o un clic: chiude"));
    setWindowTitle(QStringLiteral("Figura"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setAlignment(Qt::AlignCenter);

    // Enlarged up to four times while it fits in two thirds of the screen, smoothly: a sign's
    // edges and small print must stay readable, not turn into blocks.
    const QScreen* pScreen = pOwner ? pOwner->screen() : QGuiApplication::primaryScreen();
    const QSize room = pScreen ? pScreen->availableSize() * 2 / 3 : QSize(800, 600);
    const QSizeF size = Picture.deviceIndependentSize();
    qreal factor = 1.0;
    if (!size.isEmpty())
        factor = std::clamp(std::min(room.width() / size.width(), room.height() / size.height()), 1.0, 4.0);
    const QSize shown = (size * factor).toSize();
    // Scaled for the screen's real pixels, so that a high-density screen shows the full detail.
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled = Picture.scaled(shown * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
    setFixedSize(shown);

    // Centred over the window it was opened from.
    if (pOwner)
    {
        const QRect over = pOwner->window()->frameGeometry();
        move(over.center() - QPoint(shown.width() / 2, shown.height() / 2));
    }
}

TPictureZoom* TPictureZoom::ShowPicture(const QPixmap& Picture, QWidget* pOwner)
{
    auto* pZoom = new TPictureZoom(Picture, pOwner);
    pZoom->show();
    pZoom->activateWindow();
    return pZoom;
}

void TPictureZoom::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape || pEvent->key() == TFormDBRecord::ZOOMKEY)
    {
        close();
        return;
    }
    QLabel::keyPressEvent(pEvent);
}

void TPictureZoom::mousePressEvent(QMouseEvent*)
{
    close();
}

void TPictureZoom::closeEvent(QCloseEvent* pEvent)
{
    // Back to the card it came from, so that the keyboard carries on there.
    if (parentWidget())
        parentWidget()->window()->activateWindow();
    QLabel::closeEvent(pEvent);
}
