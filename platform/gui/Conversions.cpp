// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Conversions.h"

#include "platform/core/Exceptions.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace
{

// Text is the caller's original, blanks included. Both values go into one arg() call, so a "%2"
// typed by the user is not taken for a placeholder. Since this does not return, the parsers carry
// on after a call as if the test had passed.
[[noreturn]] void Reject(const QString& Text, const char* szKind)
{
    throw EConvertError(
        QStringLiteral("'%1' non \u00E8 un %2 valido").arg(Text, QString::fromUtf8(szKind)).toStdString());
}

} // namespace

int StrToInt(const QString& Text)
{
    const QString t = Text.trimmed();
    int i = 0;
    bool bNegative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        bNegative = t[i++] == QLatin1Char('-');
    // Catches empty text, blanks alone and a sign with nothing after it.
    if (i == t.size())
        Reject(Text, "numero intero");
    int64_t nValue = 0;
    for (; i < t.size(); ++i)
    {
        // Compared with the ASCII digits, so digits of other scripts are refused.
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            Reject(Text, "numero intero");
        nValue = nValue * 10 + (t[i].unicode() - '0');
        // One more than the largest int is let through here, as -2147483648 needs it. Testing at
        // each digit keeps nValue far from overflowing, however long the text.
        if (nValue > static_cast<int64_t>(std::numeric_limits<int>::max()) + 1)
            Reject(Text, "numero intero");
    }
    if (bNegative)
        nValue = -nValue;
    // Refuses 2147483648 without a minus, which the loop lets pass.
    if (nValue < std::numeric_limits<int>::min() || nValue > std::numeric_limits<int>::max())
        Reject(Text, "numero intero");
    return static_cast<int>(nValue);
}

// Gathers the digits into one integer and counts those after the separator: with a decimal comma,
// "12,50" gives mantissa 1250 and scale 2. The trailing zero is kept.
TDecimal StrToDecimal(const QString& Text)
{
    const QString t = Text.trimmed();
    // The default locale follows the system's unless the program chooses another.
    const QString sep = QLocale().decimalPoint();
    TDecimal value;
    int i = 0;
    bool bNegative = false;
    bool bDigits = false;
    bool bFraction = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        bNegative = t[i++] == QLatin1Char('-');
    for (; i < t.size(); ++i)
    {
        if (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        {
            // Beyond 17 significant digits the value is no longer exact; such a number is no setting.
            if (value.nMantissa > 99999999999999999LL)
                Reject(Text, "numero");
            // The test above bounds the mantissa beforehand, so this step cannot overflow int64_t.
            // Leading zeros do not count towards the limit.
            value.nMantissa = value.nMantissa * 10 + (t[i].unicode() - '0');
            bDigits = true;
            if (bFraction)
                ++value.nScale;
        }
        else if (!bFraction && t.mid(i, sep.size()) == sep)
        {
            bFraction = true;
            // Skips a separator of more than one character; the loop's own ++i takes the last one.
            // A second separator ends in Reject, as bFraction is then set.
            i += static_cast<int>(sep.size()) - 1;
        }
        else
            Reject(Text, "numero");
    }
    // A sign or a separator alone is no number, while "5," and ",5" pass with a decimal comma.
    if (!bDigits)
        Reject(Text, "numero");
    if (bNegative)
        value.nMantissa = -value.nMantissa;
    return value;
}

long double DecimalToFloat(const TDecimal& Value)
{
    return static_cast<long double>(Value.nMantissa) / std::pow(10.0L, Value.nScale);
}

long double StrToFloat(const QString& Text)
{
    return DecimalToFloat(StrToDecimal(Text));
}
