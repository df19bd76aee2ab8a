#include "calendar/CalMove.h"

namespace CalMove {

bool Command(QWidget*, int, const QDate&) {
    return false;
}

} // namespace CalMove
