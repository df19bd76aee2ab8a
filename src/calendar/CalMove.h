#pragma once
// Move or copy of a day's recipe to another day or recipe kind.
#include <QDate>

class QWidget;

namespace CalMove {

// The calendar's move/copy command for the recipe of srcKind on srcDate:
// asks for the destination, then moves or copies. False when the user
// cancelled (the calendar then keeps its mark and cells); true when the
// calendar should clear its mark and fill its cells again.
bool Command(QWidget* owner, int srcKind, const QDate& srcDate);

} // namespace CalMove
