#pragma once
// Writing an owner's picture file (a recipe's or a dish's) after its rows are
// committed.
#include <QString>

class QImage;

namespace PictureFile {

// Writes img to path as a JPEG (RGB888, the given quality), replacing an
// existing file only whole; a null img removes the file instead. Returns ""
// when done, else why not.
QString Store(const QImage& img, const QString& path, int quality);

} // namespace PictureFile
