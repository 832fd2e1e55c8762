// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bank/TAnswerSheet.h"

#include <QWidget>
#include <vector>

class QToolButton;

/// Today's exam at a glance: one numbered box per statement, telling answered from unanswered and
/// marking the current one; after scoring, right (✓, green), wrong (✗, red) and blank (–, grey); a guess carries a ?. A
/// click, or Enter on a box, asks for that statement. Each box is a button that screen readers name and describe.
class TExamStrip : public QWidget
{
    Q_OBJECT

public:
    /// Boxes per row; the strip has two rows, for the thirty statements of the exam.
    static constexpr int ROWBOXES = 15;
    static constexpr int BOXSIZE = 26;

    explicit TExamStrip(QWidget* pParent);
    /// Shows one box per state, box nCurrent as the current one; a negative nCurrent keeps the one
    /// marked before. Only the boxes that change are restyled and renamed. Guesses, where given,
    /// marks the answers the candidate marked as guesses.
    void Show(const std::vector<TItemState>& States, int nCurrent, const std::vector<bool>& Guesses = {});
    /// The box of item nItem (from 0), or null.
    QToolButton* Box(int nItem) const;
    /// The item marked as current, or -1.
    int Current() const { return m_nCurrent; }
    /// Asks before today's exam is handed in with time left, No the default; true for Yes.
    static bool ConfirmHandIn(int nUnanswered);

signals:
    /// The candidate asked for item nItem (from 0).
    void ItemChosen(int nItem);

private:
    /// Makes the box of nItem show State, current or not.
    void Restyle(int nItem, TItemState State, bool bCurrent, bool bGuessed);

    std::vector<QToolButton*> m_Boxes;
    std::vector<TItemState> m_States;
    std::vector<bool> m_Guesses;
    int m_nCurrent = -1;
};
