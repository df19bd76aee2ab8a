#pragma once
// Whole-file writes and reads for tests that prepare or inspect files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

inline void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Empty when the file cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file name in folder renamed to the given bytes, as another program
// writes names on a disk whose names are not UTF-8 (CP932 on a UNIX server).
inline void renameToBytes(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QByteArray from = QFile::encodeName(QDir(folder).filePath(name));
    const QByteArray to = QFile::encodeName(folder) + '/' + bytes;
    ASSERT_EQ(std::rename(from.constData(), to.constData()), 0) << from.toStdString();
}
