#pragma once
// Real picture files for tests that show or copy pictures.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// A JPEG of the size, filled with one colour.
inline void writeJpeg(const QString& path, QSize size = QSize(64, 48), QColor color = QColor(200, 60, 40)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path, "JPG")) << path.toStdString();
}

// Names and sizes of the files of a folder, to compare a folder before and after.
inline QStringList folderListing(const QString& dir) {
    QStringList out;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        out << QStringLiteral("%1:%2").arg(fi.fileName()).arg(fi.size());
    return out;
}
