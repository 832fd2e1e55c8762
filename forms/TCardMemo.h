// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTextEdit>

/// A card's read-only text box. The document always holds the whole text, so that a screen reader
/// reads all of it; a text longer than the box shows "…" at the end of its last whole line and
/// offers the whole text as a tooltip. Mouse clicks and wheel turns belong to the card beneath.
class TCardMemo : public QTextEdit
{
    Q_OBJECT

public:
    explicit TCardMemo(QWidget* pParent);

    /// True when the text needs more room than the box shows.
    bool IsElided() const;

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    void UpdateToolTip();
};
