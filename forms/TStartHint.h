// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

class QKeySequence;

/// What to do first, shown over the background picture until a database is open: how to open
/// one, where the sample banks are, how to open the guide.
class TStartHint : public QLabel
{
public:
    explicit TStartHint(QWidget* pParent);

    /// Writes the hint with the keys of the open and guide commands; SampleFolder empty leaves
    /// out the sample banks.
    void SetKeys(const QKeySequence& Open, const QKeySequence& Guide, const QString& SampleFolder);
};
