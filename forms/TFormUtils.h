// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QFrame;
class QKeyEvent;
class QProgressDialog;
class QToolButton;
class QWidget;
class TDataBanker;

/// Small helpers that every window's construction shares.
class TFormUtils
{
public:
    /// Gives a component its name, its accessible name and its place; returns it for chaining.
    template <typename TWidget>
    static TWidget* Place(TWidget* pWidget, const char* szName, const QString& AccessibleName, int nLeft, int nTop,
                          int nWidth, int nHeight)
    {
        NameAndPlace(pWidget, szName, AccessibleName, nLeft, nTop, nWidth, nHeight);
        return pWidget;
    }

    /// Names and places a widget.
    static void NameAndPlace(QWidget* pWidget, const char* szName, const QString& AccessibleName, int nLeft, int nTop,
                             int nWidth, int nHeight);

    /// Replaces FileName's content with Bytes as a whole: on any failure the earlier file stays as
    /// it was and EFileError says, in the user's words, which file and why.
    static void SaveFile(const QString& FileName, const QByteArray& Bytes);

    /// True for the main Return key and the keypad's Enter.
    static bool IsEnterKey(const QKeyEvent* pEvent);

    /// A named, frameless panel. Without bFillBackground its background is not drawn, so that
    /// whatever lies behind it shows through.
    static QFrame* MakePanel(QWidget* pParent, const QString& Name, const QString& AccessibleName,
                             bool bFillBackground = false);

    /// A command bar's 48 × 48 button at nLeft, nTop: named, its hint as tooltip and accessible
    /// name, its glyph (and the glyph's "-disabled" drawing where one exists), else the hint's letter.
    static QToolButton* MakeSpeedButton(QWidget* pParent, const QString& Name, const QString& Hint,
                                        const QString& Glyph, int nLeft, int nTop);

    /// Runs Work under the busy cursor, which a long task shows and which leaves a progress
    /// dialog's Annulla clickable; the cursor is restored however Work ends.
    static void WithBusyCursor(const std::function<void()>& Work);

    /// Moves a window, frame included, to the centre of the available area of its owner's screen
    /// (its own screen when it has no owner). Does nothing where there is no screen.
    static void CenterOnScreen(QWidget* pWindow);

    /// The text of a record's text field (UTF-16, up to its first NUL).
    static QString FieldText(const char16_t* pField);
    /// A question's text as a QString.
    static QString ViewText(std::u16string_view Text);

    /// The names of the bank's topics, topic 1 first.
    static QStringList TopicNames(const TDataBanker& Bank);
    /// Sets up a long task's progress dialog: named, titled "Brivola :", window-modal, 0-100 %,
    /// with Annulla, shown only once the task has lasted nShowAfterMs.
    static void SetUpProgress(QProgressDialog& Dialog, const QString& Name, const QString& AccessibleName,
                              const QString& Label, int nShowAfterMs);

    /// The controls under pWindow that Tab reaches, in reading order of their places in the window:
    /// rows from top to bottom (controls whose middles lie beside each other share a row), each row
    /// from left to right. A control added anywhere in the window takes its place by where it stands.
    static std::vector<QWidget*> ReadingOrder(QWidget* pWindow);

    /// Chains the Tab order through Controls, first to last.
    static void SetTabChain(const std::vector<QWidget*>& Controls);
};
