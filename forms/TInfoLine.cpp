// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TInfoLine.h"

#include "platform/gui/Fonts.h"

#include <QAccessible>
#include <QFontMetrics>

namespace
{

constexpr int INFOFONTHEIGHT = 19;
// No smaller than the cards' text.
constexpr int MININFOFONTHEIGHT = 13;

} // namespace

TInfoLine::TInfoLine(QWidget* pParent) : QLabel(pParent)
{
    setObjectName(QStringLiteral("LabelInfo"));
    // Read by its text (the clock, then the result); what it is goes into the description.
    setAccessibleDescription(QStringLiteral("Tempo trascorso e risultato del quiz"));
    setAlignment(Qt::AlignCenter);
    setFont(AppFont(INFOFONTHEIGHT, true));
}

void TInfoLine::SetLine(const QString& Text, QColor Color, const QString& AccessibleName)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Color);
    setPalette(pal);
    setText(Text);
    FitFont();
    // Qt tells every name set, even the same one: set only a change, so that a tick tells one at most.
    if (accessibleName() != AccessibleName)
        setAccessibleName(AccessibleName);
}

void TInfoLine::Announce(bool bAlert)
{
    QAccessibleEvent event(this, bAlert ? QAccessible::Alert : QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TInfoLine::FitFont()
{
    // The whole line must show: a line longer than the window (today's exam's result) gets a smaller font.
    const int nWidth = contentsRect().width();
    int nHeight = INFOFONTHEIGHT;
    while (nHeight > MININFOFONTHEIGHT && nWidth > 0 &&
           QFontMetrics(AppFont(nHeight, true)).horizontalAdvance(text()) > nWidth)
        --nHeight;
    if (font().pixelSize() != nHeight)
        setFont(AppFont(nHeight, true));
}
