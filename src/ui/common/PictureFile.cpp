#include "ui/common/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace PictureFile {

QString Store(const QImage& img, const QString& path, int quality) {
    if (img.isNull()) {
        if (QFile::exists(path) && !QFile::remove(path)) return QStringLiteral("古い写真を削除できません");
        return {};
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    QImageWriter w(&f, "jpeg");
    w.setQuality(quality);
    if (!w.write(img.convertToFormat(QImage::Format_RGB888))) {
        const QString why = w.errorString();
        return why.isEmpty() ? QStringLiteral("書き込みに失敗しました") : why;
    }
    if (!f.commit()) {
        const QString why = f.errorString();
        return why.isEmpty() ? QStringLiteral("書き込みに失敗しました") : why;
    }
    return {};
}

} // namespace PictureFile
