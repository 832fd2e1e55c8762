// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>
#include <QPixmap>

/// A card's picture shown larger in a small window of its own, centred over the main window;
/// Esc, the zoom key or a click closes it.
class TPictureZoom : public QLabel
{
    Q_OBJECT

public:
    TPictureZoom(const QPixmap& Picture, QWidget* pOwner);

    /// Shows Picture enlarged, smoothly, by up to four times where the screen leaves room.
    /// The window deletes itself when closed.
    static TPictureZoom* ShowPicture(const QPixmap& Picture, QWidget* pOwner);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
};
