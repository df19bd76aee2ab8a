#pragma once
// Pictures and workbooks with a structure that tells whether they are whole:
// a real JPEG, a real xlsx (zip) and a compound file (xls), for the tests of
// files a store must not take cut.
#include "xlsx/Sheet.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

namespace WholeFiles {

// A JPEG of noise (so that it is tens of KiB, as a plate's photo is), the
// same for the same seed.
inline QByteArray jpeg(int seed, QSize size = QSize(160, 120)) {
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator g{quint32(seed)};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, g.generate() | 0xFF000000u);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 95);
    return out;
}

// An xlsx of rows cells of text, written by the program's own workbook
// writer (libxlsxwriter).
inline QByteArray xlsx(int rows) {
    Xlsx::Sheet s;
    for (int r = 1; r <= rows; ++r)
        s.setText(r, 1, QStringLiteral("盛付 %1 %2").arg(r).arg(r * 7919 % 10007));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    if (!s.write(path).isEmpty()) return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A compound file (version 3, 512-byte sectors) laid out as a writer lays
// out an xls: the header, sector 0 the FAT, sector 1 the directory, then
// dataSectors sectors of one stream, chained in the FAT.
inline QByteArray cfb(int dataSectors) {
    constexpr int ss = 512;
    QByteArray f(ss * (3 + dataSectors), '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, f.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, f.data() + at); };
    f.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    put16(24, 0x3E);       // minor version
    put16(26, 3);          // major version
    put16(28, 0xFFFE);     // little-endian
    put16(30, 9);          // 512-byte sectors
    put16(32, 6);          // 64-byte mini sectors
    put32(44, 1);          // one FAT sector
    put32(48, 1);          // the directory at sector 1
    put32(56, 4096);       // mini stream cutoff
    put32(60, 0xFFFFFFFE); // no mini FAT
    put32(68, 0xFFFFFFFE); // no DIFAT sectors
    for (int k = 0; k < 109; ++k)
        put32(76 + 4 * k, k == 0 ? 0 : 0xFFFFFFFF);
    const int fat = ss;
    for (int s = 0; s < ss / 4; ++s)
        put32(fat + 4 * s, 0xFFFFFFFF);
    put32(fat + 0, 0xFFFFFFFD); // the FAT itself
    put32(fat + 4, 0xFFFFFFFE); // the directory, one sector
    for (int s = 2; s < 2 + dataSectors; ++s)
        put32(fat + 4 * s, s + 1 < 2 + dataSectors ? quint32(s + 1) : 0xFFFFFFFE);
    // The root entry and the workbook stream.
    const int dir = 2 * ss;
    const QString names[] = {QStringLiteral("Root Entry"), QStringLiteral("Workbook")};
    for (int e = 0; e < 2; ++e) {
        const int at = dir + 128 * e;
        for (int i = 0; i < names[e].size(); ++i)
            put16(at + 2 * i, names[e].at(i).unicode());
        put16(at + 64, quint16(2 * (names[e].size() + 1)));
        f[at + 66] = char(e == 0 ? 5 : 2);
        put32(at + 68, 0xFFFFFFFF);
        put32(at + 72, 0xFFFFFFFF);
        put32(at + 76, e == 0 ? 1 : 0xFFFFFFFF);
        put32(at + 116, e == 0 ? 0xFFFFFFFE : 2);
        put32(at + 120, e == 0 ? 0 : quint32(ss * dataSectors));
    }
    for (int i = 3 * ss; i < f.size(); ++i)
        f[i] = char('a' + i % 23);
    return f;
}

} // namespace WholeFiles
