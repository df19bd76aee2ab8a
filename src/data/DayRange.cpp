/*
 * Fixed bounds for the handled days, and the test for a day between them.
 */
#include "data/DayRange.h"

namespace DayRange {

QDate first() {
    return QDate(100, 1, 1);
}

QDate last() {
    return QDate(9998, 12, 31);
}

bool contains(const QDate& d) {
    return d.isValid() && d >= first() && d <= last();
}

} // namespace DayRange
