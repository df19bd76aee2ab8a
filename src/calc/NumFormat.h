#pragma once
// Numbers as the program shows them. Every rounding here works on the decimal
// value of a number (a double at its 15 significant digits, money at its four
// decimals), so a value such as 354.45 rounds as 354.45 and not as the binary
// number just below it.
#include "data/Fields.h"
#include "data/Money.h"

#include <QString>
#include <optional>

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

// The checked forms that totals use: nullopt where the result leaves the
// money range (IntHalfUpCy gives 0 there, MulCount saturates, + wraps), so
// that no line of a total drops out or turns into another value unseen.
std::optional<Money> IntHalfUpCyChecked(double x, int decimals);
std::optional<Money> MulCountChecked(Money m, qint64 n);
std::optional<Money> AddChecked(Money a, Money b);
// The product of Money::mul (four decimals, halves to even).
std::optional<Money> MulChecked(Money a, Money b);
// The failure of a total beyond the money range: DbError with
// "<total>の合計が大きすぎて計算できません。<check>を確認してください。".
[[noreturn]] void TotalTooLarge(const QString& total, const QString& check);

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
