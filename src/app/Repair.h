#pragma once
// Maintenance of the dish master and its pictures: repeated dish rows,
// dish-ingredient rows and recipe dish rows whose dish is gone, and dish
// pictures of the "L" form renamed to the "K" form. Each shows its progress
// in a label of the calling window (may be null).
#include <QString>

class QLabel;
class QImage;

namespace basFile {

void DelDupKMaster(QLabel* progress);
void DelOrphanDishora(QLabel* progress);
void RenameKPic(QLabel* progress);

// Loads a JPEG picture and saves it again over the same file with the given
// quality, through a temporary file that replaces the original only once it
// is written. Fails with loadFailed set when the picture cannot be read.
bool RecompressJpeg(const QString& path, int quality, bool* loadFailed = nullptr);
// Saves a picture as a 24-bit JPEG over path, the same way.
bool SaveJpegOver(const QImage& img, const QString& path, int quality);

} // namespace basFile
