// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TCardMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

TCardMemo::TCardMemo(QWidget* pParent) : QTextEdit(pParent)
{
    connect(document(), &QTextDocument::contentsChanged, this, [this] { UpdateToolTip(); });
}

bool TCardMemo::IsElided() const
{
    return document()->documentLayout()->documentSize().height() > viewport()->height() + 0.5;
}

void TCardMemo::UpdateToolTip()
{
    setToolTip(IsElided() ? toPlainText() : QString());
}

void TCardMemo::resizeEvent(QResizeEvent* pEvent)
{
    QTextEdit::resizeEvent(pEvent);
    UpdateToolTip();
}

void TCardMemo::paintEvent(QPaintEvent* pEvent)
{
    QTextEdit::paintEvent(pEvent);
    if (!IsElided())
        return;

    // The last line that the box shows whole: the rest is covered, and the line ends in "…".
    const int nBottom = viewport()->height();
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QTextLine lastLine;
    QPointF lastOrigin;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    {
        const QTextLayout* pLayout = block.layout();
        const QPointF origin = pLayout->position() + offset;
        for (int i = 0; i < pLayout->lineCount(); ++i)
        {
            const QTextLine line = pLayout->lineAt(i);
            if (origin.y() + line.y() + line.height() > nBottom)
                break;
            lastLine = line;
            lastOrigin = origin;
        }
    }
    if (!lastLine.isValid())
        return;

    QPainter painter(viewport());
    const QColor base = palette().color(QPalette::Base);
    const qreal lineBottom = lastOrigin.y() + lastLine.y() + lastLine.height();
    painter.fillRect(QRectF(0, lineBottom, viewport()->width(), nBottom - lineBottom + 1), base);

    const QString ellipsis(QChar(0x2026));
    const QFontMetricsF metrics(font());
    const qreal ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    const qreal right = viewport()->width() - document()->documentMargin();
    qreal x = lastOrigin.x() + lastLine.x() + lastLine.naturalTextWidth();
    if (x + ellipsisWidth > right)
    {
        // Cover whole characters, never half a glyph.
        const int nCut = lastLine.xToCursor(right - ellipsisWidth - lastOrigin.x(), QTextLine::CursorBetweenCharacters);
        x = lastOrigin.x() + lastLine.cursorToX(nCut);
    }
    const QRectF lineRect(x, lastOrigin.y() + lastLine.y(), viewport()->width() - x, lastLine.height());
    painter.fillRect(lineRect, base);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPointF(x, lastOrigin.y() + lastLine.y() + lastLine.ascent()), ellipsis);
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
