#pragma once

#include <QLabel>
#include <QPixmap>

/// A card's picture shown larger in a small window of its own; Esc or a click closes it.
class TPictureZoom : public QLabel
{
    Q_OBJECT

public:
    TPictureZoom(const QPixmap& Picture, QWidget* pOwner);

    /// Shows Picture at its own size or, where the screen leaves room, enlarged by a whole factor.
    /// The window deletes itself when closed.
    static TPictureZoom* ShowPicture(const QPixmap& Picture, QWidget* pOwner);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
};
