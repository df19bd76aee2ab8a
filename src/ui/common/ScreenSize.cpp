/*
 * A valid test size takes precedence over the primary screen; there is an empty size when no
 * screen exists.
 */
#include "ui/common/ScreenSize.h"

#include <QGuiApplication>
#include <QScreen>

namespace basSub {

namespace {
QSize& testSize() {
    static QSize s;
    return s;
}
} // namespace

QSize ScreenSize() {
    if (testSize().isValid()) return testSize();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize();
}

void SetScreenSizeForTest(const QSize& s) {
    testSize() = s;
}

} // namespace basSub
