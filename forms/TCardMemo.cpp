// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TCardMemo.h"

#include "platform/gui/Fonts.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TCardMemo::TCardMemo(QWidget* pParent) : QTextEdit(pParent)
{
    // The text is laid out at a width the box sets itself, so that it can be measured before it shows.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(contentsRect().width());
    // The card holds the focus; the bar only answers the mouse.
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
}

void TCardMemo::SetTextSize(int nPointSize)
{
    if (font().pointSize() != nPointSize || !font().bold())
        setFont(AppFontPt(nPointSize, true));
}

int TCardMemo::InnerHeight(int nHeight) const
{
    return nHeight - 2 * frameWidth();
}

qreal TCardMemo::TextHeight(bool bScrollBar)
{
    int nWidth = contentsRect().width();
    if (bScrollBar)
        nWidth -= verticalScrollBar()->sizeHint().width();
    // Setting it lays the text out again even when it stays the same.
    if (lineWrapColumnOrWidth() != nWidth)
        setLineWrapColumnOrWidth(nWidth);
    return document()->size().height();
}

bool TCardMemo::FitsLargest(int nHeight)
{
    SetTextSize(TEXTSIZES[0]);
    // Half a pixel over is the document's bottom margin rounded, not a line cut off.
    return TextHeight(false) <= InnerHeight(nHeight) + 0.5;
}

int TCardMemo::LargestHeight()
{
    SetTextSize(TEXTSIZES[0]);
    return static_cast<int>(std::ceil(TextHeight(false))) + 2 * frameWidth();
}

void TCardMemo::FitText()
{
    bool bFits = false;
    for (int nSize : TEXTSIZES)
    {
        SetTextSize(nSize);
        bFits = TextHeight(false) <= InnerHeight(height()) + 0.5;
        if (bFits)
            break;
    }
    if (!bFits)
        TextHeight(true);
    const Qt::ScrollBarPolicy policy = bFits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn;
    if (verticalScrollBarPolicy() != policy)
    {
        setVerticalScrollBarPolicy(policy);
        // A hidden box places its bar only when asked: a card is often bound before it shows.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }
    verticalScrollBar()->setValue(0);
}

bool TCardMemo::IsScrolling() const
{
    return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool TCardMemo::ScrollText(bool bDown)
{
    QScrollBar* pBar = verticalScrollBar();
    // A box's height less a line, so that the line read last stays in sight.
    const int nStep = std::max(fontMetrics().lineSpacing(), InnerHeight(height()) - fontMetrics().lineSpacing());
    const int nBefore = pBar->value();
    pBar->setValue(nBefore + (bDown ? nStep : -nStep));
    return pBar->value() != nBefore;
}

// The box shows text only: clicks go on to the card, which takes the focus, and wheel turns to the
// card, which pages.
void TCardMemo::mousePressEvent(QMouseEvent* pEvent)
{
    pEvent->ignore();
}

void TCardMemo::mouseReleaseEvent(QMouseEvent* pEvent)
{
    pEvent->ignore();
}

void TCardMemo::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    pEvent->ignore();
}

void TCardMemo::wheelEvent(QWheelEvent* pEvent)
{
    if (parentWidget())
        QCoreApplication::sendEvent(parentWidget(), pEvent);
}

bool TCardMemo::event(QEvent* pEvent)
{
    // A scroll area takes wheel turns only through its viewport; over the frame they are the card's too.
    if (pEvent->type() == QEvent::Wheel)
    {
        wheelEvent(static_cast<QWheelEvent*>(pEvent));
        return true;
    }
    return QTextEdit::event(pEvent);
}
