// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStatusNotice.h"

#include <QAccessible>

// Shows messages in a selectable label; Tell updates the accessible name before raising the alert,
// so that a screen reader answering it finds the new text.
TStatusNotice::TStatusNotice(QWidget* pParent) : QLabel(pParent)
{
    setObjectName(QStringLiteral("StatusNotice"));
    setAccessibleDescription(QStringLiteral("Avviso"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TStatusNotice::Tell(const QString& Text)
{
    setText(Text);
    setToolTip(Text);
    setAccessibleName(Text);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
