#pragma once
// The size of the screen the windows open on, read in one place so that
// tests can give any size.
#include <QSize>

namespace basSub {

// The primary screen's size in pixels, or the size set for tests.
QSize ScreenSize();
// Tests: pretend a screen of this size; an invalid size reads the real one.
void SetScreenSizeForTest(const QSize& s);

} // namespace basSub
