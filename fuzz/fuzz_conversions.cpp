// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a settings value: the count goes through StrToInt, the threshold through StrToFloat.
// Each returns a value or raises EConvertError; an accepted text must read back as itself.
#include "platform/core/Exceptions.h"
#include "platform/gui/Conversions.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0)
        return 0;
    // The first byte picks the locale, whose decimal separator the threshold uses; the rest is the text.
    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    static const QLocale c(QLocale::C);
    QLocale::setDefault((pData[0] & 1) ? italian : c);
    const QString text = (pData[0] & 2) ? QString::fromUtf8(reinterpret_cast<const char*>(pData + 1), nSize - 1)
                                        : QString::fromLatin1(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    try
    {
        const int n = StrToInt(text);
        if (StrToInt(QString::number(n)) != n)
            std::abort();
    }
    catch (const EConvertError&)
    {
    }
    try
    {
        const TDecimal d = StrToDecimal(text);
        if (d.nScale < 0)
            std::abort();
        if (std::isnan(StrToFloat(text)))
            std::abort();
    }
    catch (const EConvertError&)
    {
    }
    return 0;
}
