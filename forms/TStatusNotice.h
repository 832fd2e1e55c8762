// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

/// A line in the status bar for what the candidate should know but need not answer (no voice, a
/// broken picture during an exam): unlike a message box it stops nothing, and screen readers are
/// told at once.
class TStatusNotice : public QLabel
{
    Q_OBJECT

public:
    explicit TStatusNotice(QWidget* pParent);
    /// Shows Text and has screen readers say it.
    void Tell(const QString& Text);
};
