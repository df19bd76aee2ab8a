/*
 * Every call to beep adds to a file-wide count and makes a sound only while not silenced;
 * resetCount sets the count back to zero.
 */
#include "ui/common/Beep.h"

#include <QApplication>

namespace Beep {
namespace {
bool gSilent = false;
int gCount = 0;
} // namespace

void beep() {
    ++gCount;
    if (!gSilent) QApplication::beep();
}

void setSilent(bool silent) {
    gSilent = silent;
}

int count() {
    return gCount;
}

void resetCount() {
    gCount = 0;
}

} // namespace Beep
