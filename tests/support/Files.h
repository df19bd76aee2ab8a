#pragma once
// Whole-file writes and reads for tests that prepare or inspect files.
#include <QByteArray>
#include <QFile>
#include <QString>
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
