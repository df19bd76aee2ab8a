// Remote names: the server's bytes kept whole, and what a user reads of them.
#include "exchange/FtpSession.h"

#include "data/Codec.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A byte that is no part of valid UTF-8 is kept as one of the low
// surrogates U+DC80..U+DCFF, which no valid UTF-8 decodes to, so the name
// gives back the very bytes it was read from.
constexpr char16_t kKeptByte = 0xDC00;

bool keptByte(QChar c) {
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at p (1..4), or 0.
int utf8Length(const unsigned char* p, qsizetype left) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    int n = 0;
    unsigned lo = 0x80, hi = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (left < n || p[1] < lo || p[1] > hi) return 0;
    for (int i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

bool validUtf8(const QByteArray& b) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    for (qsizetype i = 0; i < b.size();) {
        const int n = utf8Length(p + i, b.size() - i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

} // namespace

QString FtpClient::NameOf(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8Length(p + i, bytes.size() - i);
        if (n == 0) {
            out += QChar(char16_t(kKeptByte + p[i]));
            ++i;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + i, n);
        i += n;
    }
    return out;
}

QByteArray FtpClient::BytesOf(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    qsizetype run = 0; // the start of the characters not yet written
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!keptByte(name[i])) continue;
        out += QStringView(name).mid(run, i - run).toUtf8();
        out += char(name[i].unicode() - kKeptByte);
        run = i + 1;
    }
    out += QStringView(name).mid(run).toUtf8();
    return out;
}

QString FtpClient::Shown(const QString& name) {
    // Bytes kept one by one that together are valid UTF-8 (a UTF-8 name
    // listed by a CP932 server) read as UTF-8 too.
    for (const QChar c : name)
        if (keptByte(c)) return FtpDetail::shownText(BytesOf(name));
    return name;
}

namespace {

// Every byte past ASCII kept as it came: the form of a name on a server
// whose names are not UTF-8, where a run of its bytes that happens to be
// valid UTF-8 is no character of the name.
QString keptName(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out += u < 0x80 ? QChar(char16_t(u)) : QChar(char16_t(kKeptByte + u));
    }
    return out;
}

// A character past ASCII that is no kept byte: a name the program made,
// whose bytes depend on the encoding.
bool madePastAscii(const QString& name) {
    for (const QChar c : name)
        if (c.unicode() >= 0x80 && !keptByte(c)) return true;
    return false;
}

// The leading folders of path that need no encoding: the folder whose
// listing shows the first element that does.
QString plainFolder(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size() && !madePastAscii(parts[i]); ++i)
        out << parts[i];
    return out.join(QLatin1Char('/'));
}

} // namespace

void FtpClient::Impl::judgeNames(const QVector<FtpEntry>& entries) {
    listingSeen = true;
    bool utf8Name = false, cp932Name = false, otherName = false;
    for (const FtpEntry& e : entries) {
        const QByteArray b = FtpClient::BytesOf(e.name);
        if (std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        // Half-width kana are single CP932 bytes, and a pair of them may be
        // valid UTF-8 too ("ﾃｨ" is C3 A8, "è"): such a name tells nothing.
        const bool asUtf8 = validUtf8(b);
        const bool asCp932 = Codec::toCp932(Codec::fromCp932(b)) == b;
        if (asUtf8 && asCp932)
            continue;
        if (asUtf8)
            utf8Name = true;
        else if (asCp932)
            cp932Name = true;
        else
            otherName = true;
    }
    if (utf8Name || otherName)
        names = Names::Utf8;
    else if (cp932Name)
        names = Names::Cp932;
}

bool FtpClient::Impl::settleNames(const QString& name) {
    if (!listingSeen) {
        QByteArray data;
        const FtpError kept = err;
        const Listing got = listOnce(plainFolder(name), mlsd, data);
        if (got == Listing::Data) {
            judgeNames(FtpDetail::entriesOf(data, mlsd));
        } else if (passOn()) {
            return false; // asked again with the step, or stopped by the user
        }
        err = kept;
    }
    if (names == Names::Open) {
        names = Names::Utf8;
        namesGuessed = true;
    }
    return true;
}

namespace {

// name's characters in CP932, its kept bytes as they came; false where
// CP932 cannot hold it.
bool cp932Bytes(const QString& name, QByteArray& bytes) {
    bytes.clear();
    bool ok = true;
    qsizetype run = 0; // the start of the characters not yet written
    const auto flush = [&](qsizetype end) {
        const QString part = name.mid(run, end - run);
        ok = ok && Codec::canEncodeCp932(part);
        if (ok) bytes += Codec::toCp932(part);
    };
    for (qsizetype i = 0; ok && i < name.size(); ++i) {
        if (!keptByte(name[i])) continue;
        flush(i);
        bytes += char(name[i].unicode() - kKeptByte);
        run = i + 1;
    }
    if (ok) flush(name.size());
    return ok;
}

} // namespace

bool FtpClient::Impl::toServer(QString& name) {
    if (names == Names::Open && madePastAscii(name) && !settleNames(name)) return false;
    if (names != Names::Cp932) return true;
    QByteArray bytes;
    if (!cp932Bytes(name, bytes)) {
        err = FtpDetail::failure(20000 + CURLE_URL_MALFORMAT,
                                 QStringLiteral("サーバーの文字コード (シフトJIS) で表せない名前です: ") + name);
        return false;
    }
    name = keptName(bytes);
    return true;
}

QByteArray FtpClient::ServerBytes(const QString& name) {
    QString n = name;
    if (!d->h || d->busy) {
        // No log-in to ask: the decision as it stands, open as UTF-8.
        if (d->names != Impl::Names::Cp932) return BytesOf(n);
    }
    const FtpError kept = d->err;
    const bool ok = d->toServer(n);
    d->err = kept;
    return ok ? BytesOf(n) : QByteArray();
}

QList<QByteArray> FtpClient::ServerBytesEither(const QString& name) {
    const QByteArray one = ServerBytes(name);
    if (one.isEmpty()) return {};
    const bool told = d->names == Impl::Names::Cp932 || (d->names == Impl::Names::Utf8 && !d->namesGuessed);
    QByteArray cp932;
    if (told || !madePastAscii(name) || !cp932Bytes(name, cp932) || cp932 == one) return {one};
    return {one, cp932};
}

void FtpClient::Impl::fromServer(QVector<FtpEntry>& entries) {
    if (names == Names::Open) judgeNames(entries);
    if (names != Names::Cp932) return;
    for (FtpEntry& e : entries)
        e.name = keptName(FtpClient::BytesOf(e.name));
}

bool FtpClient::IsBareName(const QString& name) {
    // The bytes' own form and what the user reads must both be one element:
    // a CP932 character may end in 0x5C, which is no separator there, but
    // the name read as CP932 is what becomes a local file's name.
    const QString shown = Shown(name);
    for (const QString& s : {name, shown}) {
        if (s.isEmpty() || s.startsWith(QLatin1Char('.')) || FtpDetail::hasControlChar(s)) return false;
        if (s.contains(QLatin1Char('/'))) return false;
    }
    return !shown.contains(QLatin1Char('\\'));
}

bool FtpClient::MatchPattern(const QString& name, const QString& pattern) {
    const QRegularExpression re = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    return re.match(Shown(name)).hasMatch();
}

namespace FtpDetail {

QString shownText(const QByteArray& bytes) {
    return validUtf8(bytes) ? QString::fromUtf8(bytes) : Codec::fromCp932(bytes);
}

QByteArray encodePath(const QString& path) {
    QByteArray out;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += FtpClient::BytesOf(parts[i]).toPercentEncoding();
    }
    return out;
}

bool hasControlChar(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

} // namespace FtpDetail
