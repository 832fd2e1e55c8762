// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QHideEvent;
class QPaintEvent;
class QLabel;
class QPushButton;
class QShowEvent;

/// The about box: a picture, and one of five built-in sounds each time it opens, in turn from a
/// start drawn at random when the box is created. Closing the box stops the sound.
class TDlgAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgAbout(QWidget* pOwner);

    static constexpr int SOUNDCOUNT = 5;

    /// The caption written on the picture: the version, and the licence.
    static QStringList CaptionLines();

    /// The start index that a generator value r (0..32767) gives: r * 4 / 32767, truncated and
    /// limited to 0..4, so the last sound starts a run only for r = 32767.
    static int SoundIndexFromRandom(int r);
    /// The resource path of entry nIndex of the sound table (":/sounds/SOUNDA.wav" ...).
    static QString SoundResourcePath(int nIndex);

    /// Plays the sound of m_nSoundIndex from resource memory, without waiting, and moves the
    /// index on to the next sound. A sound that cannot be played leaves the box silent.
    void PlayNextSound();

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormHide();

    // Components.
    QLabel* Image = nullptr;
    QPushButton* OKBtn = nullptr;

    int m_nSoundIndex = 0; // the sound that the next showing plays

private:
    // Puts the captioned picture on Image unless it is there.
    void EnsurePicture();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
};

extern TDlgAbout* DlgAbout;
