#pragma once
// Pictures of the start window and the splash, drawn at run time. The
// button faces are the shared ones of ui/common/ButtonArt.
#include <QPixmap>
#include <QSize>

namespace StartArt {

// The artwork at the left of the start window and in the splash.
QPixmap artwork(QSize size);
// The seal laid over the artwork's lower left part.
QPixmap hanko(QSize size);

} // namespace StartArt
