#pragma once
// Pictures of the start window and the splash, drawn at run time.
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace StartArt {

// The artwork at the left of the start window and in the splash.
QPixmap artwork(QSize size);
// The seal laid over the artwork's lower left part.
QPixmap hanko(QSize size);

enum class ButtonPic { Settings, Today, Week, End };
// The picture on a start-window button face.
QIcon buttonIcon(ButtonPic kind);

} // namespace StartArt
