/*
 * Converts between what users type, stored field values and numbers. Val reads a leading number
 * loosely, stopping at the first character that cannot continue it. ReadNumber and the Read*Entry
 * functions instead accept a whole entry or refuse it with a message. Narrow maps full-width input
 * to ASCII before parsing. The Nz helpers and the read* functions at the end turn column values
 * (null, empty text, text, integers, doubles or Money) into plain values, passing textual ones
 * through FieldText and Val.
 */
#include "data/Fields.h"

#include "data/DayRange.h"
#include "data/Db.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace basSub {

// Skips leading blanks, then takes an optional sign and digits with one point, stopping at
// anything else: "  12.5kg" gives 12.5, "1.2.3" gives 1.2, "abc" gives 0.
double Val(const QString& t) {
    int i = 0;
    const int n = t.size();
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r'))
        ++i;
    QString num;
    if (i < n && (t[i] == '-' || t[i] == '+')) num += t[i++];
    bool digits = false, dot = false;
    while (i < n) {
        const QChar c = t[i];
        if (c >= '0' && c <= '9') {
            num += c;
            digits = true;
        } else if (c == '.' && !dot) {
            num += c;
            dot = true;
        } else {
            break;
        }
        ++i;
    }
    // A sign or point with no digits, such as "-" or ".", gives 0.
    if (!digits) return 0;
    // Exponent only when digits follow it.
    if (i < n && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        int j = i + 1;
        QString ex = QStringLiteral("e");
        if (j < n && (t[j] == '-' || t[j] == '+')) ex += t[j++];
        bool ed = false;
        while (j < n && t[j] >= '0' && t[j] <= '9') {
            ex += t[j++];
            ed = true;
        }
        if (ed) num += ex;
    }
    bool ok = false;
    const double d = num.toDouble(&ok);
    return ok ? d : 0;
}

// Float values show 7 significant digits and Double values 15, so 0.1f shows "0.1". Booleans show
// "True"/"False", and dates show yyyy/MM/dd.
QString FieldText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    const int t = v.typeId();
    if (t == qMetaTypeId<Money>()) return v.value<Money>().toString();
    switch (t) {
    case QMetaType::Float:
        return QString::number(static_cast<double>(v.toFloat()), 'g', 7);
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
    default:
        return v.toString();
    }
}

bool IsNullOrEmpty(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    // Only text of length zero counts as empty; a blank " " does not.
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

double NzZero(const QVariant& v) {
    if (IsNullOrEmpty(v)) return 0;
    // The number is read from the value's text, so "12abc" gives 12 and "True" gives 0.
    return Val(FieldText(v));
}

QVariant NzBlank(const QVariant& v) {
    // Null or empty gives an empty string instead of a number.
    if (IsNullOrEmpty(v)) return QVariant(QString());
    return QVariant(Val(FieldText(v)));
}

QVariant NzNull(const QVariant& v) {
    if (IsNullOrEmpty(v)) return QVariant();
    return QVariant(Val(FieldText(v)));
}

QString Narrow(const QString& t) {
    QString s = t;
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        // Full-width FF01..FF5E maps onto ASCII 21..7E by a fixed offset, so "１２" becomes "12".
        // The ideographic space becomes a blank.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        else if (u == 0x2212 || u == 0x30FC) // minus sign, the long sound mark typed for it
            c = QLatin1Char('-');
    }
    return s;
}

std::optional<double> ReadNumber(const QString& t, const QStringList& suffixes) {
    QString s = Narrow(t).trimmed();
    // An empty or blank entry reads as 0, not as a refusal.
    if (s.isEmpty()) return 0.0;
    for (const QString& suf : suffixes) {
        // Suffixes are compared after narrowing and ignore case; only the first one that matches
        // is removed, then the blanks before it.
        if (!suf.isEmpty() && s.endsWith(Narrow(suf), Qt::CaseInsensitive)) {
            s.chop(suf.size());
            s = s.trimmed(); // "12 円"
            break;
        }
    }
    // The whole text is the number: sign, digits (grouped by threes with
    // commas, or not at all), one point, exponent. A blank inside it or a
    // comma elsewhere makes two numbers ("1 2", "1,2"), not one.
    int i = 0;
    const int n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false, grouped = false;
    int group = 0; // digits since the last comma
    while (i < n && ((s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) || s[i] == ',')) {
        if (s[i] == ',') {
            // The first group holds 1 to 3 digits and every later group exactly 3: "1,234" passes,
            // while "12,34", ",1" and "1234,567" are refused.
            if (group == 0 || (grouped ? group != 3 : group > 3)) return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            ++group;
            digits = true;
        }
        ++i;
    }
    // The last group must also have 3 digits, so "1,23" is refused.
    if (grouped && group != 3) return std::nullopt;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        bool ed = false;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ed = true;
        }
        if (!ed) return std::nullopt;
    }
    // Any character left over refuses the entry: "1 2" stops at the blank.
    if (i != n) return std::nullopt;
    // The commas are removed and the C locale parses the rest, so the point is always the decimal
    // mark. An infinite result such as "1e999" is refused.
    s.remove(QLatin1Char(','));
    bool ok = false;
    const double d = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString RangeMsg(const QString& lo, const QString& hi) {
    return QStringLiteral("範囲を超えています。(%1 ～ %2)").arg(lo, hi);
}

QString RangeMsg(double lo, double hi) {
    // The bounds show no decimals: 0 and 999 give "範囲を超えています。(0 ～ 999)".
    return RangeMsg(QString::number(lo, 'f', 0), QString::number(hi, 'f', 0));
}

std::optional<double> ReadEntry(const QString& t, double lo, double hi, QString* why,
                                const QStringList& suffixes) {
    // A blank entry reads as 0, so it passes whenever 0 lies in the range.
    const std::optional<double> v = ReadNumber(t, suffixes);
    if (!v) {
        if (why) *why = kNotNumberMsg;
        return std::nullopt;
    }
    if (*v < lo || *v > hi) {
        if (why) *why = RangeMsg(lo, hi);
        return std::nullopt;
    }
    return v;
}

// Unlike ReadEntry, this returns nullopt for a blank entry and leaves why empty, so a caller can
// tell a blank from a bad entry.
std::optional<int> ReadWholeEntry(const QString& t, int lo, int hi, QString* why) {
    if (why) why->clear();
    if (Narrow(t).trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> v = ReadNumber(t);
    if (!v) {
        if (why) *why = kNotNumberMsg;
        return std::nullopt;
    }
    // Rounded in the default mode: 2.5 gives 2 and 3.5 gives 4. The range is checked on the
    // rounded value, so 0.6 passes when lo is 1.
    const double n = std::nearbyint(*v); // halves to even
    if (!(n >= lo && n <= hi)) {
        if (why) *why = RangeMsg(lo, hi);
        return std::nullopt;
    }
    return static_cast<int>(n);
}

std::optional<Money> ReadMoneyEntry(const QString& t, QString* why) {
    QString s = Narrow(t).trimmed();
    // Backslash (0x5C), ¥ and full-width ￥ are removed anywhere: "￥1,200円" becomes "1,200円", then
    // ReadEntry drops 円 and reads 1200.
    s.remove(QChar(0x5C));
    s.remove(QChar(0x00A5));
    s.remove(QChar(0xFFE5));
    // The largest whole amount Money holds, used as the upper bound and in the range message.
    const double top = std::floor(static_cast<double>(Money::kMaxRaw / Money::kScale));
    const std::optional<double> v = ReadEntry(s, 0, top, why, {QStringLiteral("円")});
    if (!v) return std::nullopt;
    const std::optional<Money> m = Money::fromDoubleChecked(*v);
    // When fromDoubleChecked refuses a value that passed the bound, the range message is given as
    // well.
    if (!m && why) *why = RangeMsg(0, top);
    return m;
}

std::optional<QDate> ReadDay(const QString& t) {
    // Two forms are accepted: eight digits in a row, or year, month and day joined by one of / .
    // -. The \2 requires the same separator both times, and month and day may have one or two
    // digits.
    static const QRegularExpression digits(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    static const QRegularExpression parts(QStringLiteral("^([0-9]{4})([/.-])([0-9]{1,2})\\2([0-9]{1,2})$"));
    const QString s = Narrow(t).trimmed();
    int month = 2, day = 3;
    QRegularExpressionMatch m = digits.match(s);
    if (!m.hasMatch()) {
        m = parts.match(s);
        month = 3;
        day = 4;
    }
    if (!m.hasMatch()) return std::nullopt;
    // An impossible day, such as month 13 or the 30th of February, makes an invalid QDate, which
    // contains() refuses along with years outside DayRange.
    const QDate d(m.capturedView(1).toInt(), m.capturedView(month).toInt(), m.capturedView(day).toInt());
    if (!DayRange::contains(d)) return std::nullopt;
    return d;
}

Money ValCy(const QString& t) {
    return Money::fromDouble(Val(t));
}

namespace {
// Keeps digits, points and minus signs wherever they stand: "¥1,234円" gives "1234", while "1-2"
// stays "1-2", from which Val reads 1.
QString numChars(const QString& t) {
    QString s;
    for (QChar c : Narrow(t))
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') s += c;
    return s;
}
} // namespace

Money NumCy(const QString& t) {
    return ValCy(numChars(t));
}

double NumDbl(const QString& t) {
    const double d = Val(numChars(t));
    // A digit run too long for a double gives infinity, which reads as 0.
    return std::isfinite(d) ? d : 0;
}

QString StripYen(const QString& t) {
    QString s = t;
    // Removes 0x5C, the backslash shown as the yen sign under CP932, and the commas.
    s.remove(QChar(0x5C));
    s.remove(QChar(','));
    return s;
}

QString DateLit(const QDate& d) {
    return d.toString(Qt::ISODate);
}

QString DayWithWeekday(const QDate& d) {
    if (!d.isValid()) return QString();
    static const QString wd = QStringLiteral("月火水木金土日");
    return d.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char('(') + wd[d.dayOfWeek() - 1] +
           QLatin1Char(')');
}

QDate WeekMonday(const QDate& d) {
    if (!d.isValid()) return d;
    // dayOfWeek runs Monday 1 to Sunday 7; this maps it to Sunday 1 to Saturday 7. Then Sunday
    // moves +1 day to the next Monday, and Saturday (7) moves -5 days to the Monday of its week.
    const int weekday = d.dayOfWeek() % 7 + 1;
    return d.addDays(2 - weekday);
}

QString IdLabel(const QString& prefix, int number) {
    // IdLabel("Z", 42) gives "[Z-   42]:"; a number longer than 5 digits is not cut.
    return QStringLiteral("[") + prefix + QStringLiteral("-") +
           QString::number(number).rightJustified(5, ' ') + QStringLiteral("]:");
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    QString p = path;
    p.replace('\\', '/');
    QFileInfo fi(p);
    // A path ending in a slash stands for every file in that folder.
    const QString dir = p.endsWith('/') ? p : fi.path();
    const QString pattern = p.endsWith('/') ? QStringLiteral("*") : fi.fileName();
    // Without wildcards, only an existing regular file counts; a folder does not.
    if (!pattern.contains('*') && !pattern.contains('?')) return fi.exists() && fi.isFile();
    QStringList patterns{pattern};
    // As on Windows, a final ".*" also matches names without an extension ("*.*" matches every file).
    if (pattern.endsWith(QLatin1String(".*"))) patterns << pattern.chopped(2);
    QDir d(dir);
    // Hidden and system files count as matches too.
    return !d.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

} // namespace basSub

// Non-finite values give 0. Values round half to even in the default mode, and values beyond int
// clamp: 3e9 gives 2147483647.
int cint32(double d) {
    if (!std::isfinite(d)) return 0;
    const double r = std::nearbyint(d);
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

int readLong(const QVariant& v) {
    if (basSub::IsNullOrEmpty(v)) return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // Values typed as integers are taken directly. Doubles and text round through cint32, so 2.5
    // gives 2 and "12abc" gives 12.
    if (ok && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::QString) return static_cast<int>(n);
    return cint32(basSub::NzZero(v));
}

short readInt16(const QVariant& v) {
    const int n = readLong(v);
    // Clamps instead of wrapping: 40000 gives 32767.
    if (n > std::numeric_limits<short>::max()) return std::numeric_limits<short>::max();
    if (n < std::numeric_limits<short>::min()) return std::numeric_limits<short>::min();
    return static_cast<short>(n);
}

float readSingle(const QVariant& v) {
    if (basSub::IsNullOrEmpty(v)) return 0.0f;
    // Text reads through Val, so "1.5kg" gives 1.5.
    if (v.typeId() == QMetaType::QString) return static_cast<float>(basSub::Val(v.toString()));
    return static_cast<float>(v.toDouble());
}

double readDouble(const QVariant& v) {
    if (basSub::IsNullOrEmpty(v)) return 0.0;
    if (v.typeId() == QMetaType::QString) return basSub::Val(v.toString());
    return v.toDouble();
}

namespace {
// A stored number the money type cannot hold (a damaged or foreign file):
// refused as the writer refuses it, never wrapped around.
[[noreturn]] void moneyOutOfRange(const QVariant& v) {
    throw DbError(QStringLiteral("金額が範囲外です: %1").arg(v.toString()));
}
} // namespace

Money readMoney(const QVariant& v) {
    if (basSub::IsNullOrEmpty(v)) return Money();
    if (v.typeId() == qMetaTypeId<Money>()) return v.value<Money>();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        const qlonglong n = v.toLongLong();
        // Whole numbers above the largest whole amount Money holds throw, instead of overflowing
        // when scaled.
        if (n > Money::kMaxRaw / Money::kScale || n < -(Money::kMaxRaw / Money::kScale)) moneyOutOfRange(v);
        return Money::fromInt(n);
    }
    if (v.typeId() == QMetaType::QString)
        return Money::parse(v.toString()).value_or(basSub::ValCy(v.toString()));
    // Stored values already have four decimals: take the nearest count.
    const long double x = static_cast<long double>(v.toDouble()) * Money::kScale;
    // 9.2e18 lies just under 2^63 (about 9.22e18), so the rounded count fits a long long.
    if (!std::isfinite(static_cast<double>(x)) || std::fabs(static_cast<double>(x)) > 9.2e18)
        moneyOutOfRange(v);
    return Money::fromRaw(std::llroundl(x));
}

QDate readDate(const QVariant& v) {
    if (basSub::IsNullOrEmpty(v)) return QDate();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    // Only the first ten characters are read as an ISO day, so a "yyyy-MM-dd hh:mm:ss" text keeps
    // its date part; other forms give an invalid QDate.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString readText(const QVariant& v) {
    // Null gives empty text; other values get FieldText's formatting, such as yyyy/MM/dd for
    // dates.
    if (!v.isValid() || v.isNull()) return QString();
    return basSub::FieldText(v);
}
