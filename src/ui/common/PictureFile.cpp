/*
 * Writes, reads and copies picture files. Store encodes a JPEG into a save file, so an existing
 * file is replaced only when the whole write commits. Read decodes with the reader's allocation
 * limit tightened for the one read, then puts the old limit back. Keep copies a file's bytes
 * unchanged. Store and Keep return an empty string on success, else a reason.
 */
#include "ui/common/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace PictureFile {

QString Store(const QImage& img, const QString& path, int quality) {
    if (img.isNull()) {
        // A file that is already missing counts as removed.
        if (QFile::exists(path) && !QFile::remove(path)) return QStringLiteral("古い写真を削除できません");
        return {};
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    QImageWriter w(&f, "jpeg");
    w.setQuality(quality);
    // JPEG carries no alpha, so the image is converted to three 8-bit channels first.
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

QImage Read(const QString& path) {
    // Megabytes a decoded picture may take; a hostile or broken file's header
    // cannot make the reader allocate more.
    constexpr int kDecodeLimitMb = 256;
    const int before = QImageReader::allocationLimit();
    // A limit of 0 (none) or 512 is lowered to 256 for this read; a tighter limit such as 128 is
    // left as it is.
    const bool bound = before <= 0 || before > kDecodeLimitMb;
    if (bound) QImageReader::setAllocationLimit(kDecodeLimitMb);
    QImageReader r(path);
    QImage img;
    const bool ok = r.read(&img);
    if (bound) QImageReader::setAllocationLimit(before);
    return ok ? img : QImage();
}

QString Keep(const QString& from, const QString& path) {
    const QFileInfo a(from), b(path);
    // canonicalFilePath is empty for a missing file, so both must exist or two empty paths would
    // compare equal; the same file needs no copy.
    if (a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath()) return {};
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return in.errorString();
    const QByteArray bytes = in.readAll();
    QDir().mkpath(b.absolutePath());
    QSaveFile out(path);
    // A short write fails the copy too.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        const QString why = out.errorString();
        return why.isEmpty() ? QStringLiteral("書き込みに失敗しました") : why;
    }
    return {};
}

} // namespace PictureFile
