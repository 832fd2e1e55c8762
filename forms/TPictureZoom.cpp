#include "TPictureZoom.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TPictureZoom::TPictureZoom(const QPixmap& Picture, QWidget* pOwner) : QLabel(pOwner, Qt::Dialog)
{
    setObjectName(QStringLiteral("PictureZoom"));
    setAccessibleName(QStringLiteral("Figura ingrandita"));
    setWindowTitle(QStringLiteral("Figura"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setAlignment(Qt::AlignCenter);

    // Enlarge by a whole factor (crisp pixels) while it fits in two thirds of the screen.
    const QScreen* pScreen = pOwner ? pOwner->screen() : QGuiApplication::primaryScreen();
    const QSize room = pScreen ? pScreen->availableSize() * 2 / 3 : QSize(800, 600);
    int nFactor = 1;
    while (nFactor < 4 && Picture.width() * (nFactor + 1) <= room.width() &&
           Picture.height() * (nFactor + 1) <= room.height())
        ++nFactor;
    setPixmap(nFactor == 1 ? Picture : Picture.scaled(Picture.size() * nFactor, Qt::KeepAspectRatio,
                                                      Qt::FastTransformation));
    setFixedSize(pixmap().size());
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
    if (pEvent->key() == Qt::Key_Escape)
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
