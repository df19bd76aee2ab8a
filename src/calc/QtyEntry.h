#pragma once
// Reading a quantity typed into an ingredient grid ("q" or "q/n", with a
// unit name), and the per-person amount of a rescaled line. Shared by the
// recipe editor and the dish editor so that both read and scale alike.
#include "data/Money.h"

#include <QString>
#include <optional>

namespace basSub {

struct QtyEntry {
    bool ok = true;         // false: refused (Message says why)
    QString Message;        // refusal text for the "エラー" box
    double qty = 0;         // the number before "/", in the unit the text is in
    bool thousands = false; // ends in "kg" or in the unit's larger name ("L")
    short divisor = 1;      // the number after "/"; 1 without one
};

// The largest amount a line stores: a Single holds seven significant digits,
// and every cost and nutrient total is worked out from it.
inline constexpr double kQtyMax = 9999999;

// tani is the line's unit code (TKIND id): its larger unit name ("L" of
// "ml:L") counts as "kg" does; unit names are read in any case ("Kg", "KG",
// "ｋｇ", "㎏" as "kg"). The text is read whole (basSub::ReadNumber):
// the unit name and thousands separators are skipped, anything else that is
// not part of "q" or "q/n" is refused, as are a negative quantity and a
// divisor outside 1 to 32767. An empty text is 0; a unit name or a divisor
// without a quantity before it ("kg", "/3") is no number. On a line whose
// unit has no larger unit and is not grams (本, 個, 枚), a text in "g" or
// "kg" is refused with a message that names the line's unit.
QtyEntry ReadQtyEntry(const QString& t, int tani);

// "" when an amount to be stored is within 0 to kQtyMax, else the range message.
QString QtyRangeError(double wei);

// Whole number of a double, halves to even; nullopt beyond 32 bits.
std::optional<int> Whole32(double v);

// A single-precision amount; NaN gives 0, values beyond its range stay at its
// largest.
float ToSingle(double v);

// Amount per person of a line (wei for max(wei2, 1) persons) times x / y,
// unrounded. The caller rounds and stores it with divisor 1, so that the
// totals, which read WEI / WEI2, reach the target.
double ScaledPerPerson(float wei, short wei2, double x, double y);

} // namespace basSub
