#pragma once
// The days the program handles: those a Date of the older files could hold
// (from the year 100), but the last year. That year is kept free so that a
// day one step past the last (the next half month or week, a month's end, an
// order range, a Sunday moved to its Monday) still has its ISO text
// 'YYYY-MM-DD'. The month views and date boxes offer only these days, the
// calendar pages no further, and the row writer stores no other.
#include <QDate>

namespace DayRange {

QDate first(); // 0100-01-01
QDate last();  // 9998-12-31
// A valid day from first to last.
bool contains(const QDate& d);

} // namespace DayRange
