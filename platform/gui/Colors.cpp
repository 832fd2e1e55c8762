#include "Colors.h"

#include <QApplication>
#include <QPalette>

QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor clInfoBk()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}
