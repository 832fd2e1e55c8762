// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLabel>

/// The main window's info line: the quiz's clock, then its result, centred in bold type that
/// steps down, to a floor, where a long line would not fit.
class TInfoLine : public QLabel
{
public:
    explicit TInfoLine(QWidget* pParent);

    /// Shows Text in Color. A screen reader reads the line by its text, or by AccessibleName when
    /// one is given (the countdown in words).
    void SetLine(const QString& Text, QColor Color, const QString& AccessibleName);
    /// Tells screen readers of the line's new text at once, as an alert when bAlert.
    void Announce(bool bAlert);

private:
    void FitFont();
};
