#pragma once
// Reading a quantity typed into an ingredient grid ("q" or "q/n", with a
// unit name), and the per-person amount of a rescaled line. Shared by the
// recipe editor and the dish editor so that both read and scale alike.
#include "data/Money.h"

#include <QString>
#include <optional>

namespace basSub {

struct QtyEntry {
    bool ok = true;         // false: the divisor is refused (Message says why)
    QString Message;        // refusal text for the "エラー" box
    Money qty;              // the number before "/": digits, point and minus sign
    bool thousands = false; // ends in "kg" or in the unit's larger name ("L")
    short divisor = 1;      // the number after "/"; 1 without one
};

// tani is the line's unit code (TKIND id): its larger unit name ("L" of
// "ml:L") counts as "kg" does. A divisor outside 1 to 32767 is refused.
QtyEntry ReadQtyEntry(const QString& t, int tani);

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
