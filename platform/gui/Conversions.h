#pragma once

#include <QString>
#include <cstdint>

/// Converts a whole decimal number (optional sign, blanks around it allowed) to int.
/// Throws EConvertError, whose message names the text, for anything else or a value outside int.
int StrToInt(const QString& Text);

/// A decimal number exactly as typed: Mantissa / 10^nScale.
struct TDecimal
{
    int64_t nMantissa = 0;
    int nScale = 0;
};

/// Converts a decimal number written with the system locale's decimal separator (optional sign,
/// blanks around it allowed, no thousands separators) exactly. Throws EConvertError naming the text.
TDecimal StrToDecimal(const QString& Text);

/// StrToDecimal as a floating-point value.
long double StrToFloat(const QString& Text);

/// The value of a decimal as floating point.
long double DecimalToFloat(const TDecimal& Value);
