// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTextEdit>

/// A card's read-only text box. It always shows its whole text: at the largest of the card's text
/// sizes at which the text fits, else at the smallest with a scroll bar, never cut short. Mouse
/// clicks and wheel turns over the text belong to the card beneath; the scroll bar takes its own.
class TCardMemo : public QTextEdit
{
    Q_OBJECT

public:
    explicit TCardMemo(QWidget* pParent);

    /// The text sizes in points, largest first: the card's own, then steps down to the smallest
    /// that still reads easily.
    static constexpr int TEXTSIZES[] = {10, 9, 8};

    /// Chooses the text size for the box's present size, and the scroll bar when even the
    /// smallest is too large; the text starts from its top.
    void FitText();
    /// True when the text fits the box whole at the largest size, the box Height pixels high.
    bool FitsLargest(int nHeight);
    /// The height of a box that shows the text whole on its lines at the largest size.
    int LargestHeight();
    /// True when the text needs the scroll bar.
    bool IsScrolling() const;
    /// Moves the text a box's height less a line down or up; false when it is at that end already.
    bool ScrollText(bool bDown);

protected:
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    void SetTextSize(int nPointSize);
    /// The height of the text laid out at the width the box gives it, with or without the scroll bar.
    qreal TextHeight(bool bScrollBar);
    int InnerHeight(int nHeight) const;
};
