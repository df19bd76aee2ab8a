/*
 * Reads single lines of an FTP folder listing into an FtpEntry. ParseListLine tries the Unix "ls
 * -l" form through parseUnixLine and its field tests, and falls back to a DOS-style line.
 * ParseMlsdLine reads MLSD facts. attrFor makes the ten-character mode string for forms that carry
 * none. IsBareName and MatchPattern test names taken from such entries.
 */
#include "exchange/FtpSession.h"

#include <QRegularExpression>
#include <QStringView>

namespace {

// A negative mode means 0755 for a folder and 0644 for a file; bits are read from high to low, so
// a file with 0640 gives "-rw-r-----".
QString attrFor(bool dir, int mode = -1) {
    QString a = dir ? QStringLiteral("d") : QStringLiteral("-");
    if (mode < 0) mode = dir ? 0755 : 0644;
    static const char rwx[] = "rwx";
    for (int i = 8; i >= 0; --i)
        a += (mode >> i) & 1 ? QLatin1Char(rwx[(8 - i) % 3]) : QLatin1Char('-');
    return a;
}

// One blank-separated field of a listing line and where it starts.
struct Field {
    int start = 0, end = 0;
};

// Only spaces separate fields, and the end is exclusive. Splitting stops after maxFields fields,
// so the name's own blanks stay in the line for the caller to cut out.
QVector<Field> splitFields(const QString& line, int maxFields) {
    QVector<Field> out;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (i < n && out.size() < maxFields) {
        while (i < n && line.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= n) break;
        const int s = i;
        while (i < n && line.at(i) != QLatin1Char(' '))
            ++i;
        out.push_back({s, i});
    }
    return out;
}

bool allDigits(QStringView s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool isMonth(QStringView s) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (const char* m : months)
        if (s.compare(QLatin1String(m), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isDay(QStringView s) {
    // The length is checked first, so only one or two digits reach toInt; "0" and "32" fail.
    return s.size() <= 2 && allDigits(s) && s.toInt() >= 1 && s.toInt() <= 31;
}

// "00:25" (this half year) or "2025" (older).
bool isTimeOrYear(QStringView s) {
    // Four digits are a year; otherwise the form is H:MM or HH:MM, for example "7:05" (colon 1,
    // size 4).
    if (s.size() == 4 && allDigits(s)) return true;
    const int colon = s.indexOf(QLatin1Char(':'));
    return colon >= 1 && colon <= 2 && s.size() - colon == 3 && allDigits(s.left(colon)) &&
           allDigits(s.mid(colon + 1));
}

// The "ls -l" form, read field by field: permissions, link count, owner
// and group (numbers or names; the group may be missing), size (a device's
// "major, minor"), month, day, time or year, then the name with its blanks.
// The size is the first number that a date follows, so an owner or a group
// that is a number is not taken for it.
bool parseUnixLine(const QString& line, FtpEntry& e) {
    static const QRegularExpression permRe(QStringLiteral("^[-dlbcps][-rwxsStTl]{9}[+.@]?$"));
    const QVector<Field> f = splitFields(line, 12);
    const auto text = [&](int i) { return QStringView(line).mid(f[i].start, f[i].end - f[i].start); };
    if (f.size() < 6) return false;
    const QString perm = text(0).toString();
    if (!permRe.match(perm).hasMatch() || !allDigits(text(1))) return false;
    const bool device = perm.startsWith(QLatin1Char('b')) || perm.startsWith(QLatin1Char('c'));
    // s walks over fields 2 to 4 as the size. For "-rw-r--r-- 1 1000 1000 512 Jan 5 2024 a b", s=2
    // and s=3 fail because no month follows them; s=4 gives size 512 and name "a b".
    for (int s = 2; s <= 4 && s < f.size(); ++s) {
        int m = s + 1; // the month
        qint64 size = 0;
        const QStringView t = text(s);
        if (device) {
            const int comma = static_cast<int>(t.indexOf(QLatin1Char(',')));
            if (comma <= 0 || !allDigits(t.left(comma))) continue;
            // For "8, 1" the minor number is the next field, so the month moves one field on.
            if (comma == t.size() - 1) {
                if (m >= f.size() || !allDigits(text(m))) continue;
                ++m;
            } else if (!allDigits(t.mid(comma + 1))) {
                continue;
            }
        } else {
            if (!allDigits(t)) continue;
            bool ok = false;
            size = t.toLongLong(&ok);
            if (!ok) continue;
        }
        // When the date fields would run past the split fields, a later s cannot fit them either.
        if (m + 2 >= f.size()) return false;
        if (!isMonth(text(m)) || !isDay(text(m + 1)) || !isTimeOrYear(text(m + 2))) continue;
        // One blank after the time or year; the rest, blanks and all, is the name.
        const int at = f[m + 2].end;
        // Exactly one blank is skipped after the date; a line that ends there has no name.
        if (at + 1 >= line.size()) return false;
        QString name = line.mid(at + 1);
        if (perm.startsWith(QLatin1Char('l'))) {
            // For a link only the part before " -> " is kept; arrow > 0 keeps a name that begins
            // with the arrow.
            const int arrow = static_cast<int>(name.indexOf(QStringLiteral(" -> ")));
            if (arrow > 0) name.truncate(arrow);
        }
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
        e.name = name;
        // left(10) drops a trailing "+", "." or "@" marker.
        e.attr = perm.left(10);
        e.isDir = perm.startsWith(QLatin1Char('d'));
        // For a device this stays 0.
        e.size = size;
        return true;
    }
    return false;
}

} // namespace

bool FtpClient::ParseListLine(const QString& line, FtpEntry& e) {
    static const QRegularExpression dosRe(QStringLiteral(
        "^(\\d{2}-\\d{2}-\\d{2,4})\\s+(\\d{1,2}:\\d{2}\\s*[AaPp][Mm])\\s+(<DIR>|\\d+)\\s+(.+)$"));
    // The DOS regex is tried only when the Unix form fails, and it takes default modes from
    // attrFor.
    if (parseUnixLine(line, e)) return true;
    if (const auto m = dosRe.match(line); m.hasMatch()) {
        e.name = m.captured(4);
        e.isDir = m.captured(3) == QLatin1String("<DIR>");
        e.size = e.isDir ? 0 : m.captured(3).toLongLong();
        e.attr = attrFor(e.isDir);
        // Even on a false return for "." or "..", e has already been filled.
        return e.name != QLatin1String(".") && e.name != QLatin1String("..");
    }
    return false;
}

bool FtpClient::ParseMlsdLine(const QString& line, FtpEntry& e) {
    const int sp = line.indexOf(QLatin1Char(' '));
    // The facts come before the first space and the name after it; a line that starts with a space
    // has no facts.
    if (sp <= 0 || sp + 1 >= line.size()) return false;
    QString type;
    qint64 size = -1; // the "size" fact is optional
    int mode = -1;
    for (const QString& fact : line.left(sp).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = fact.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = fact.left(eq).toLower(), val = fact.mid(eq + 1);
        if (key == QLatin1String("type"))
            type = val.toLower();
        else if (key == QLatin1String("size")) {
            bool ok = false;
            const qint64 v = val.toLongLong(&ok);
            if (ok && v >= 0) size = v;
        } else if (key == QLatin1String("unix.mode")) {
            bool ok = false;
            // The mode is read as octal and kept to its nine permission bits, so "100644" gives
            // 0644.
            const int v = val.toInt(&ok, 8);
            if (ok) mode = v & 0777;
        }
    }
    // Only "file" and "dir" entries are kept.
    if (type != QLatin1String("file") && type != QLatin1String("dir")) return false; // cdir, pdir, links
    e.name = line.mid(sp + 1);
    e.isDir = type == QLatin1String("dir");
    // A file without a valid size fact keeps -1.
    e.size = e.isDir ? 0 : size;
    e.attr = attrFor(e.isDir, mode);
    return !e.name.isEmpty();
}

bool FtpClient::IsBareName(const QString& name) {
    // A leading dot rejects hidden names as well as "." and "..".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || FtpDetail::hasControlChar(name)) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    return name != QLatin1String("..");
}

bool FtpClient::MatchPattern(const QString& name, const QString& pattern) {
    // The pattern is built again on each call, and the whole name must match regardless of case.
    const QRegularExpression re = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    return re.match(name).hasMatch();
}
