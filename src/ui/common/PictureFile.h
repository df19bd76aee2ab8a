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

// A stored picture, its decoding bounded by the reader's allocation limit;
// null when it cannot be read (not an image, empty, beyond the limit).
QImage Read(const QString& path);

// The save of an owner whose stored picture (from) could not be read and was
// neither replaced nor cleared by the user: the file is kept as it is on
// disk, copied whole to path when the owner's picture now has another name.
// Returns "" when done, else why not.
QString Keep(const QString& from, const QString& path);

} // namespace PictureFile
