#pragma once

#include <QString>

class QKeyEvent;
class QWidget;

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

    /// True for the main Return key and the keypad's Enter.
    static bool IsEnterKey(const QKeyEvent* pEvent);
};
