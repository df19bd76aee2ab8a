#pragma once
// Numbers as the program shows them. Every rounding here works on the decimal
// value of a number (a double at its 15 significant digits, money at its four
// decimals), so a value such as 354.45 rounds as 354.45 and not as the binary
// number just below it.
#include "data/Fields.h"
#include "data/Money.h"

#include <QString>

namespace calc {

// Largest whole number not above x.
double Int(double x);
// Int(x * 10^decimals + 0.5) / 10^decimals: halves go up (towards plus
// infinity), taken on the decimal value of x.
double IntHalfUp(double x, int decimals);
Money IntHalfUpCy(double x, int decimals);
// The same on an exact money value.
Money IntHalfUpCy(Money x, int decimals);
// Int(x * 10^decimals) / 10^decimals and -Int(-x * 10^decimals) / 10^decimals.
Money FloorCy(Money x, int decimals);
Money CeilCy(Money x, int decimals);

// Plain decimal text: at most 15 significant digits (7 for a single), no
// grouping, no exponent, no trailing zeros, no point for a whole number, a
// zero before the point below 1, "-" before a negative value. Never "-0".
QString CStr(double v);
QString CStrF(float v);
QString CStr(Money v);
// As CStr with a leading blank for a value that is not negative.
QString Str(double v);

// Money times a whole count; saturates instead of overflowing.
Money MulCount(Money m, qint64 n);

} // namespace calc

// Formats a number with a pattern of the usual pattern language: "0" a digit,
// "#" a digit shown only when significant, "," thousands grouping, "." the
// decimal point, "%" multiplies by 100 and shows "%"; any other character is
// shown as it stands ("\" shows the next character, "..." shows its contents).
// Halves round away from zero; a result that shows as zero has no sign.
QString Format(double v, const QString& pattern);
QString Format(Money v, const QString& pattern);
// A whole number beyond the range of money (counts of large head counts).
QString FormatWhole(__int128 v, const QString& pattern);
