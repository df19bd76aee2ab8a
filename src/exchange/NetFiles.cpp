#include "exchange/NetFiles.h"

#include "data/Globals.h"
#include "exchange/core/ExCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <algorithm>
#include <filesystem>

namespace NetFiles {

namespace {

using Bytes = const unsigned char*;

quint32 le16(Bytes p) {
    return quint32(p[0]) | quint32(p[1]) << 8;
}
quint32 le32(Bytes p) {
    return le16(p) | le16(p + 2) << 16;
}
quint64 le64(Bytes p) {
    return quint64(le32(p)) | quint64(le32(p + 4)) << 32;
}

// Whether len bytes from off lie inside a buffer of n bytes, whatever off
// and len a file gives: compared as unsigned 64-bit, never added.
bool inside(quint64 off, quint64 len, quint64 n) {
    return off <= n && len <= n - off;
}

// The segments from SOI on, each by its length, and the entropy-coded data
// after each SOS up to the next marker, until EOI. Whatever follows EOI
// (padding, a phone's trailer) belongs to no picture and tells nothing.
// Stray bytes before a marker are skipped, as decoders skip them.
bool jpegWhole(Bytes p, quint64 n) {
    quint64 i = 2;
    bool scan = false;
    while (i < n) {
        if (scan) {
            if (p[i] != 0xFF) {
                ++i;
                continue;
            }
            if (!inside(i, 2, n)) return false;
            const unsigned char m = p[i + 1];
            // A data byte FF (FF 00), a restart marker, or fill before a marker.
            if (m == 0x00 || (m >= 0xD0 && m <= 0xD7)) {
                i += 2;
                continue;
            }
            if (m == 0xFF) {
                ++i;
                continue;
            }
            scan = false;
        }
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n) return false;
        const unsigned char m = p[i++];
        if (m == 0xD9) return true;
        // FF 00 is no marker: stray too. The rest below carry no length.
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
        if (!inside(i, 2, n)) return false;
        const quint64 len = quint64(p[i]) << 8 | p[i + 1];
        if (len < 2 || !inside(i, len, n)) return false;
        i += len;
        scan = m == 0xDA;
    }
    return false;
}

// The central directory's entries, each inside it and naming a local header
// that lies before it, filling it exactly (a digital signature may end it).
// An entry whose local header lies past 4 GiB names it in its ZIP64 extra
// field, which is not read.
bool zipDirWhole(Bytes p, quint64 at, quint64 size) {
    const quint64 dirStart = at;
    quint64 left = size; // what remains of the directory from at
    while (left > 0) {
        if (left >= 6 && le32(p + at) == 0x05054b50) return left - 6 == le16(p + at + 4);
        if (left < 46 || le32(p + at) != 0x02014b50) return false;
        // The entry's name, extra field and comment, each within what
        // remains after the fixed part and the ones before it.
        quint64 rest = left - 46;
        for (const int field : {28, 30, 32}) {
            const quint64 len = le16(p + at + field);
            if (len > rest) return false;
            rest -= len;
        }
        const quint64 local = le32(p + at + 42);
        if (local != 0xFFFFFFFF && (!inside(local, 30, dirStart) || le32(p + local) != 0x04034b50))
            return false;
        at += left - rest;
        left = rest;
    }
    return true;
}

// The end-of-central-directory record, searched back from the end (a
// comment of up to 64 KiB may follow it), pointing at a central directory
// that lies before it; ZIP64's record where the 32-bit fields say to look,
// itself before the locator that names it.
bool zipWhole(Bytes p, qsizetype n) {
    const qsizetype lowest = std::max<qsizetype>(0, n - 22 - 0xFFFF);
    for (qsizetype e = n - 22; e >= lowest; --e) {
        // The comment's length against what follows the record.
        if (le32(p + e) != 0x06054b50 || le16(p + e + 20) > quint64(n - 22 - e)) continue;
        quint64 size = le32(p + e + 12), offset = le32(p + e + 16), end = quint64(e);
        if (size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
            if (e < 20 || le32(p + e - 20) != 0x07064b50) return false;
            const quint64 rec = le64(p + e - 20 + 8);
            if (!inside(rec, 56, quint64(e - 20)) || le32(p + rec) != 0x06064b50) return false;
            size = le64(p + rec + 40);
            offset = le64(p + rec + 48);
            end = rec;
        }
        return inside(offset, size, end) && zipDirWhole(p, offset, size);
    }
    return false;
}

// The header's FAT sectors (the first 109 in the header, the rest along
// the DIFAT chain, no DIFAT sector twice) all in the file, and every sector
// the FAT marks used lying whole in it, as do the directory's first sector,
// the mini FAT's and the mini stream's (named by the root entry).
bool cfbWhole(Bytes p, qsizetype n) {
    if (n < 512) return false;
    const quint32 shift = le16(p + 30);
    if (shift != 9 && shift != 12) return false;
    const quint64 ss = quint64(1) << shift;
    // The file's whole sectors, the header's among them. Sector s follows
    // the header's: it lies whole in the file when s is below held - 1.
    const quint64 held = quint64(n) / ss;
    const auto whole = [&](quint64 s) { return held > 1 && s < held - 1; };
    const auto at = [&](quint64 s) { return p + (s + 1) * ss; };
    const quint32 fatCount = le32(p + 44), dirStart = le32(p + 48);
    if (fatCount == 0 || fatCount > held) return false;
    QVector<quint32> fat;
    for (int k = 0; k < 109 && quint32(fat.size()) < fatCount; ++k)
        fat << le32(p + 76 + 4 * k);
    quint32 difat = le32(p + 68);
    QVector<quint32> seen;
    for (quint32 k = le32(p + 72); k > 0 && quint32(fat.size()) < fatCount; --k) {
        if (!whole(difat) || seen.contains(difat)) return false;
        seen << difat;
        for (quint64 j = 0; j < ss / 4 - 1 && quint32(fat.size()) < fatCount; ++j)
            fat << le32(at(difat) + 4 * j);
        difat = le32(at(difat) + ss - 4);
    }
    if (quint32(fat.size()) < fatCount) return false;
    qint64 lastUsed = -1;
    for (qsizetype k = 0; k < fat.size(); ++k) {
        if (!whole(fat[k])) return false;
        for (quint64 j = 0; j < ss / 4; ++j)
            if (le32(at(fat[k]) + 4 * j) != 0xFFFFFFFF) lastUsed = qint64(k * (ss / 4) + j);
    }
    if (lastUsed < 0 || !whole(quint64(lastUsed)) || !whole(dirStart)) return false;
    const quint32 miniFatStart = le32(p + 60), miniFatCount = le32(p + 64);
    if (miniFatCount > 0 && !whole(miniFatStart)) return false;
    // Sector numbers above 0xFFFFFFFA mark the end of a chain or none.
    const quint32 miniStream = le32(at(dirStart) + 116);
    return miniStream > 0xFFFFFFFA || whole(miniStream);
}

} // namespace

bool LooksCut(const QByteArray& bytes) {
    const auto p = reinterpret_cast<Bytes>(bytes.constData());
    const qsizetype n = bytes.size();
    if (bytes.startsWith("\xFF\xD8")) return !jpegWhole(p, quint64(n));
    if (bytes.startsWith("PK\x03\x04")) return !zipWhole(p, n);
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return !cfbWhole(p, n);
    return false;
}

bool FileLooksCut(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray bytes = f.readAll();
    return f.error() != QFileDevice::NoError || LooksCut(bytes);
}

QString CutName(const QString& name) {
    return name + QStringLiteral(".cut");
}

QString SafeJoin(const QString& folder, const QString& name, const QString& ext) {
    if (!Exchange::IsBareName(name, {ext})) return QString();
    const QString canon = QFileInfo(folder).canonicalFilePath();
    if (canon.isEmpty()) return QString();
    const QString path = QDir(canon).filePath(name);
    // The joined path's folder must be the folder itself.
    if (QFileInfo(path).absolutePath() != canon) return QString();
    return path;
}

bool CopyReplace(const QString& src, const QString& dst) {
    const QFileInfo d(dst);
    const QString temp = d.dir().filePath(QStringLiteral(".") + d.fileName() + QStringLiteral(".part"));
    QFile::remove(temp);
    if (!QFile::copy(src, temp)) return false;
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(dst).toStdString(), ec);
    if (ec) QFile::remove(temp);
    return !ec;
}

QString TempName(const QString& name) {
    const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
    const bool ext = dot > name.lastIndexOf(QLatin1Char('/')) + 1;
    return (ext ? name.left(dot) : name) + QStringLiteral(".$$$");
}

QString ReceivedPicDir() {
    return QDir(gSubDBDir).filePath(QStringLiteral("recv"));
}

} // namespace NetFiles
