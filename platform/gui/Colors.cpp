// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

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
