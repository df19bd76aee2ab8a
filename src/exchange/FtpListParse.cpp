// Reading listings: the "ls -l", DOS and MLSD forms, and what a listing's
// data as a whole shows.
#include "exchange/FtpSession.h"

#include <QRegularExpression>
#include <QStringView>

namespace {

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
    return s.size() <= 2 && allDigits(s) && s.toInt() >= 1 && s.toInt() <= 31;
}

// "00:25" (this half year) or "2025" (older).
bool isTimeOrYear(QStringView s) {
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
    for (int s = 2; s <= 4 && s < f.size(); ++s) {
        int m = s + 1; // the month
        qint64 size = 0;
        const QStringView t = text(s);
        if (device) {
            const int comma = static_cast<int>(t.indexOf(QLatin1Char(',')));
            if (comma <= 0 || !allDigits(t.left(comma))) continue;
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
        if (m + 2 >= f.size()) return false;
        if (!isMonth(text(m)) || !isDay(text(m + 1)) || !isTimeOrYear(text(m + 2))) continue;
        // One blank after the time or year; the rest, blanks and all, is the name.
        const int at = f[m + 2].end;
        if (at + 1 >= line.size()) return false;
        QString name = line.mid(at + 1);
        if (perm.startsWith(QLatin1Char('l'))) {
            const int arrow = static_cast<int>(name.indexOf(QStringLiteral(" -> ")));
            if (arrow > 0) name.truncate(arrow);
        }
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
        e.name = name;
        e.attr = perm.left(10);
        e.isDir = perm.startsWith(QLatin1Char('d'));
        e.size = size;
        e.line = line;
        return true;
    }
    return false;
}

} // namespace

bool FtpClient::ParseListLine(const QString& line, FtpEntry& e) {
    static const QRegularExpression dosRe(QStringLiteral(
        "^(\\d{2}-\\d{2}-\\d{2,4})\\s+(\\d{1,2}:\\d{2}\\s*[AaPp][Mm])\\s+(<DIR>|\\d+)\\s+(.+)$"));
    if (parseUnixLine(line, e)) return true;
    if (const auto m = dosRe.match(line); m.hasMatch()) {
        e.name = m.captured(4);
        e.isDir = m.captured(3) == QLatin1String("<DIR>");
        e.size = e.isDir ? 0 : m.captured(3).toLongLong();
        e.attr = attrFor(e.isDir);
        e.line = line;
        return e.name != QLatin1String(".") && e.name != QLatin1String("..");
    }
    return false;
}

bool FtpClient::ParseMlsdLine(const QString& line, FtpEntry& e) {
    const int sp = line.indexOf(QLatin1Char(' '));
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
            const int v = val.toInt(&ok, 8);
            if (ok) mode = v & 0777;
        }
    }
    if (type != QLatin1String("file") && type != QLatin1String("dir")) return false; // cdir, pdir, links
    e.name = line.mid(sp + 1);
    e.isDir = type == QLatin1String("dir");
    e.size = e.isDir ? 0 : size;
    e.attr = attrFor(e.isDir, mode);
    e.line = line;
    return !e.name.isEmpty();
}

namespace FtpDetail {

namespace {

// An MLSD line of any type: facts ("name=value;" each) and a name.
bool mlsdForm(const QString& line) {
    const int sp = static_cast<int>(line.indexOf(QLatin1Char(' ')));
    if (sp <= 0 || sp + 1 >= line.size() || line.at(sp - 1) != QLatin1Char(';')) return false;
    for (const QString& fact : line.left(sp).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (fact.indexOf(QLatin1Char('=')) <= 0) return false;
    return true;
}

bool totalLine(const QString& line) {
    return line.startsWith(QLatin1String("total "));
}

// A line for "." or ".." ("ls -la", or a DOS listing), read as the other
// lines are: no entry, but a line of the listing all the same. A folder
// listed with these two alone is empty.
bool dotLine(const QString& line) {
    qsizetype dots = 0;
    while (dots < 2 && line.endsWith(QString(dots + 1, QLatin1Char('.'))))
        ++dots;
    if (dots == 0 || line.size() <= dots || line.at(line.size() - dots - 1) != QLatin1Char(' ')) return false;
    FtpEntry e;
    return FtpClient::ParseListLine(line.chopped(dots) + QLatin1Char('x'), e);
}

bool readable(const QString& line, bool mlsd) {
    FtpEntry e;
    if (mlsd) return mlsdForm(line);
    return FtpClient::ParseListLine(line, e) || totalLine(line) || dotLine(line);
}

// The fields of an "ls -l" line before its name, one blank between them.
QString fieldsBeforeName(const FtpEntry& e) {
    if (!e.line.endsWith(e.name)) return QString();
    return e.line.chopped(e.name.size()).simplified();
}

} // namespace

QStringList listingLines(const QByteArray& data) {
    QList<QByteArray> raw = data.split('\n');
    while (!raw.isEmpty() && raw.last().trimmed().isEmpty())
        raw.removeLast();
    QStringList out;
    for (QByteArray r : raw) {
        if (r.endsWith('\r')) r.chop(1);
        out << FtpClient::NameOf(r);
    }
    return out;
}

// A listing's last line can be read as its other lines are: one cut short
// is not. MLSD has one form. A LIST line that ends with its line end is
// whole, in a form this client may not read; one without it is cut unless
// no line before it can be read either (a form not read, from a server
// that leaves out the last line end).
bool lastLineReadable(const QByteArray& data, bool mlsd) {
    const QStringList text = listingLines(data);
    if (text.isEmpty() || readable(text.last(), mlsd)) return true;
    if (mlsd) return false;
    if (data.endsWith('\n')) return true;
    if (text.size() == 1) return false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (readable(text[i], mlsd)) return false;
    return true;
}

bool noneReadable(const QByteArray& data, bool mlsd) {
    const QStringList text = listingLines(data);
    for (const QString& l : text)
        if (!l.trimmed().isEmpty() && readable(l, mlsd)) return false;
    return !text.isEmpty();
}

QVector<FtpEntry> entriesOf(const QByteArray& data, bool mlsd) {
    QVector<FtpEntry> out;
    for (const QString& line : listingLines(data)) {
        FtpEntry e;
        if (mlsd ? FtpClient::ParseMlsdLine(line, e) : FtpClient::ParseListLine(line, e)) out.push_back(e);
    }
    return out;
}

// A server that cannot open a folder may still answer LIST with 2xx and one
// line for the folder itself, as "ls -d" gives it (vsftpd). MLSD marks a
// folder's own line "type=cdir", so an MLSD line of the folder's name is an
// entry in it; so may a LIST line be (ownLine tells).
bool namesItself(const QByteArray& data, bool mlsd, const QString& folder) {
    if (mlsd || folder.isEmpty()) return false;
    const QString last = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    FtpEntry only;
    int n = 0;
    for (const QString& line : listingLines(data)) {
        if (line.trimmed().isEmpty() || totalLine(line) || dotLine(line)) continue;
        FtpEntry e;
        if (!FtpClient::ParseListLine(line, e)) return false;
        only = e;
        if (++n > 1) return false;
    }
    QString name = only.name;
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return n == 1 && (name == folder || name == last);
}

// vsftpd's "ls -d" line for a folder is the folder's line in its parent's
// listing; an entry of the folder's name inside it differs (a file, other
// permissions, its own links, size or date).
bool ownLine(const FtpEntry& listed, const FtpEntry& inParent) {
    if (!listed.isDir || !inParent.isDir || listed.attr != inParent.attr) return false;
    const QString a = fieldsBeforeName(listed), b = fieldsBeforeName(inParent);
    return !a.isEmpty() && a == b;
}

MayList mayList(const FtpReply& mlst, QString& facts) {
    if (!mlst.positive()) return MayList::Untold;
    for (const QByteArray& l : mlst.lines) {
        if (!l.startsWith(' ')) continue; // the facts line is indented
        const QString line = FtpClient::NameOf(l.trimmed());
        const int sp = static_cast<int>(line.indexOf(QLatin1Char(' ')));
        if (sp <= 0) continue;
        QString type, perm;
        int mode = -1;
        bool permGiven = false;
        for (const QString& fact : line.left(sp).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int eq = static_cast<int>(fact.indexOf(QLatin1Char('=')));
            if (eq <= 0) continue;
            const QString key = fact.left(eq).toLower(), val = fact.mid(eq + 1);
            if (key == QLatin1String("type")) {
                type = val.toLower();
            } else if (key == QLatin1String("perm")) {
                perm = val.toLower();
                permGiven = true;
            } else if (key == QLatin1String("unix.mode")) {
                bool ok = false;
                const int v = val.toInt(&ok, 8);
                if (ok) mode = v & 0777;
            }
        }
        if (type != QLatin1String("dir") && type != QLatin1String("cdir")) continue;
        facts = line;
        if ((mode >= 0 && (mode & 0444) == 0) || (permGiven && !perm.contains(QLatin1Char('l'))))
            return MayList::No;
        // A mode with a read permission may be another account's ("drwx------
        // root"); only "perm", given for this account, says it may.
        return permGiven ? MayList::Yes : MayList::Untold;
    }
    return MayList::Untold;
}

bool unreadable(const FtpEntry& e) {
    const QString& a = e.attr;
    return a.size() >= 10 && a.at(1) != QLatin1Char('r') && a.at(4) != QLatin1Char('r') &&
           a.at(7) != QLatin1Char('r');
}

} // namespace FtpDetail
