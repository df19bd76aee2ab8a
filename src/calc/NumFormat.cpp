/*
 * Rounds and formats on exact decimal digits rather than on binary doubles. Dec holds a value as a
 * digit string with a scale, built from a double's 15 (or 7) significant digits, from a Money raw
 * value at four decimals, or from a 128-bit integer. The calc functions round a Dec and turn it
 * back into a double or Money. Format parses a display pattern into a Pattern and renders a
 * rounded Dec against it. Money arithmetic runs on 128-bit raw values, then saturates or gives
 * nullopt once it leaves ±INT64_MAX.
 */
#include "calc/NumFormat.h"

#include "data/Db.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A decimal number: digits d (no sign) scaled by 10^-scale.
struct Dec {
    // After normalize, zero is "0" with scale 0 and not negative, and d keeps at least scale+1
    // digits.
    bool neg = false;
    std::string d = "0";
    int scale = 0;

    // Prints v in exponent form with sig significant digits and rebuilds the digits from that. For
    // example, 354.45 prints as 3.54450000000000e+02, whose mantissa without the point has 15
    // digits. The shift 2-14 = -12 gives scale 12, and normalize trims this to 35445 with scale 2.
    // NaN, infinities and zero give 0.
    static Dec fromDouble(double v, int sig = 15) {
        Dec r;
        if (!std::isfinite(v) || v == 0) return r;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", sig - 1, v);
        std::string s(buf);
        if (s[0] == '-') {
            r.neg = true;
            s.erase(0, 1);
        }
        const auto epos = s.find('e');
        const int e = std::atoi(s.c_str() + epos + 1);
        std::string mant = s.substr(0, epos);
        // A one-digit mantissa (sig 1) is printed with no point to drop.
        if (mant.size() > 1) mant.erase(1, 1); // drop the point
        const int sh = e - (static_cast<int>(mant.size()) - 1);
        if (sh >= 0) {
            r.d = mant + std::string(sh, '0');
            r.scale = 0;
        } else {
            r.d = mant;
            r.scale = -sh;
        }
        r.normalize();
        return r;
    }
    static Dec fromInt(__int128 v, int scale = 0) {
        Dec r;
        r.neg = v < 0;
        // The value is negated in unsigned arithmetic, so even the most negative value gets a
        // magnitude.
        unsigned __int128 a = r.neg ? (unsigned __int128)0 - (unsigned __int128)v : (unsigned __int128)v;
        std::string s;
        // A do-while, so that 0 yields the digit "0".
        do {
            s.insert(s.begin(), char('0' + int(a % 10)));
            a /= 10;
        } while (a);
        r.d = s;
        r.scale = scale;
        r.normalize();
        return r;
    }
    static Dec fromMoney(Money m) { return fromInt(m.raw(), 4); }

    bool isZero() const {
        for (char c : d)
            if (c != '0') return false;
        return true;
    }
    void normalize() {
        // Trailing zeros of the fraction, then leading zeros.
        size_t end = d.size();
        // Only fraction zeros are dropped; the trailing zeros of a whole number stay, because
        // scale is 0 there.
        while (scale > 0 && end > 1 && d[end - 1] == '0') {
            --end;
            --scale;
        }
        d.resize(end);
        size_t lead = 0;
        // Leading zeros go only while more than scale+1 digits remain, so "00123" at scale 2
        // becomes "123" (1.23).
        while (d.size() - lead > static_cast<size_t>(scale) + 1 && d[lead] == '0')
            ++lead;
        if (lead) d = d.substr(lead);
        if (d.empty() || d.find_first_not_of('0') == std::string::npos) {
            d.assign(1, '0');
            scale = 0;
            neg = false;
        }
    }
    // Multiplies by 10^k by lowering the scale, and appends zeros once the scale would go
    // negative: 1.5 times 100 gives 150.
    void mulPow10(int k) {
        scale -= k;
        if (scale < 0) {
            d += std::string(-scale, '0');
            scale = 0;
        }
        normalize();
    }
    enum class Mode { HalfAway, HalfUp, Floor, Ceil };
    // Keeps n decimals and uses the dropped digits to decide whether to add one to the kept
    // magnitude. HalfAway looks at the first dropped digit. HalfUp rounds towards plus infinity,
    // so a negative exact half keeps its magnitude: -2.5 to 0 decimals gives -2, while -2.51 gives
    // -3. Floor adds one to a negative value and Ceil to a positive one whenever anything nonzero
    // is dropped.
    void roundTo(int n, Mode mode) {
        if (scale <= n) return;
        const int cut = scale - n;
        // Pads with leading zeros so at least one digit is kept: digits 4 at scale 3, cut to 2
        // decimals, become 04, keeping 0 and dropping 4.
        if (static_cast<int>(d.size()) <= cut) d = std::string(cut + 1 - d.size(), '0') + d;
        std::string kept = d.substr(0, d.size() - cut);
        const std::string rest = d.substr(d.size() - cut);
        bool restNonZero = false, afterFirstNonZero = false;
        // afterFirstNonZero tells an exact half (5 followed by zeros) from more than half.
        for (size_t i = 0; i < rest.size(); ++i)
            if (rest[i] != '0') {
                restNonZero = true;
                if (i > 0) afterFirstNonZero = true;
            }
        bool inc = false;
        switch (mode) {
        case Mode::HalfAway:
            inc = rest[0] >= '5';
            break;
        case Mode::HalfUp:
            inc = neg ? (rest[0] > '5' || (rest[0] == '5' && afterFirstNonZero)) : rest[0] >= '5';
            break;
        case Mode::Floor:
            inc = neg && restNonZero;
            break;
        case Mode::Ceil:
            inc = !neg && restNonZero;
            break;
        }
        if (inc) {
            // The carry runs through nines, and all nines grow a digit: 99.96 to one decimal gives
            // 100.
            int i = static_cast<int>(kept.size()) - 1;
            while (i >= 0 && kept[i] == '9')
                kept[i--] = '0';
            if (i < 0)
                kept.insert(kept.begin(), '1');
            else
                ++kept[i];
        }
        d = kept;
        scale = n;
        normalize();
    }
    std::string intPart() const {
        const int n = static_cast<int>(d.size()) - scale;
        return n > 0 ? d.substr(0, n) : std::string("0");
    }
    std::string fracPart() const {
        if (scale == 0) return {};
        const int n = static_cast<int>(d.size()) - scale;
        // A value below 1 with fewer digits than its scale gets the missing zeros in front.
        return n >= 0 ? d.substr(n) : std::string(-n, '0') + d;
    }
    std::string plain() const {
        std::string s = intPart();
        std::string f = fracPart();
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        if (!f.empty()) s += "." + f;
        if (neg && !isZero()) s = "-" + s;
        return s;
    }
    // Goes back to a double through its plain text, so the result is the double nearest the
    // decimal value.
    double toDouble() const { return std::strtod(plain().c_str(), nullptr); }
    // A value that Money::parse rejects becomes Money().
    Money toMoney() const { return toMoneyChecked().value_or(Money()); }
    std::optional<Money> toMoneyChecked() const {
        Dec c = *this;
        // Rounds half away from zero to money's four decimals before parsing.
        if (c.scale > 4) c.roundTo(4, Mode::HalfAway);
        return Money::parse(QString::fromStdString(c.plain()));
    }
};

struct Pattern {
    QString prefix, suffix;
    bool percent = false;
    bool grouping = false;
    bool point = false;
    int minInt = 0;
    int fracReq = 0;
    int fracMax = 0;
};

// First marks each character literal (after a backslash or inside double quotes) or not. The
// number span runs from the first unescaped 0, # or . through the following run of 0, #, . and ,
// characters. Text before the span is the prefix and text after it the suffix. An unescaped %
// outside the span turns on percent. Inside the span, 0s before the point count into minInt, and a
// comma before the point turns on grouping. Each place after the point raises fracMax, and fracReq
// is the position of the last 0. So "#,##0.0#" gives minInt 1, grouping, fracMax 2 and fracReq 1.
Pattern parsePattern(const QString& pat) {
    // Characters with a flag: true = literal (escaped or quoted).
    std::vector<std::pair<QChar, bool>> cs;
    for (int i = 0; i < pat.size(); ++i) {
        const QChar c = pat[i];
        if (c == '\\' && i + 1 < pat.size()) {
            cs.push_back({pat[++i], true});
        } else if (c == '"') {
            int j = i + 1;
            while (j < pat.size() && pat[j] != '"')
                cs.push_back({pat[j++], true});
            // i lands on the closing quote, which the loop step then skips; an unclosed quote
            // takes the rest of the pattern.
            i = j;
        } else {
            cs.push_back({c, false});
        }
    }
    auto isPlace = [](QChar c) { return c == '0' || c == '#'; };
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(cs.size()); ++i) {
        if (cs[i].second) continue;
        const QChar c = cs[i].first;
        if (first < 0 && (isPlace(c) || c == '.')) first = i;
        if (first >= 0 && (isPlace(c) || c == '.' || c == ',')) last = i;
        if (first >= 0 && !(isPlace(c) || c == '.' || c == ',')) break;
    }
    Pattern p;
    for (int i = 0; i < static_cast<int>(cs.size()); ++i) {
        const QChar c = cs[i].first;
        const bool lit = cs[i].second;
        if (first >= 0 && i >= first && i <= last) {
            if (c == '.') {
                p.point = true;
            } else if (c == ',') {
                if (!p.point) p.grouping = true;
            } else if (!p.point) {
                if (c == '0') ++p.minInt;
            } else {
                ++p.fracMax;
                if (c == '0') p.fracReq = p.fracMax;
            }
            continue;
        }
        if (!lit && c == '%') p.percent = true;
        if (first < 0 || i < first)
            p.prefix += c;
        else
            p.suffix += c;
    }
    return p;
}

// Rounds half away from zero to fracMax. It then pads the fraction with zeros and drops trailing
// zeros beyond fracReq, so with "0.0#" 2.5 shows as 2.5 and 2.456 as 2.46. Leading zeros are
// stripped and padded back to minInt, so a pattern of # places only shows nothing before the point
// for a value below 1. The sign goes before the prefix.
QString render(Dec v, const QString& pattern) {
    const Pattern p = parsePattern(pattern);
    if (p.percent) v.mulPow10(2);
    v.roundTo(p.fracMax, Dec::Mode::HalfAway);
    std::string ip = v.intPart();
    std::string fp = v.fracPart();
    while (static_cast<int>(fp.size()) < p.fracMax)
        fp.push_back('0');
    while (static_cast<int>(fp.size()) > p.fracReq && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    while (!ip.empty() && ip[0] == '0')
        ip.erase(0, 1);
    while (static_cast<int>(ip.size()) < p.minInt)
        ip.insert(ip.begin(), '0');
    // A comma goes before every third digit counted from the right: 1234567 gives 1,234,567.
    if (p.grouping && ip.size() > 3) {
        std::string g;
        const int n = static_cast<int>(ip.size());
        for (int i = 0; i < n; ++i) {
            g.push_back(ip[i]);
            const int left = n - 1 - i;
            if (left > 0 && left % 3 == 0) g.push_back(',');
        }
        ip = g;
    }
    QString num = QString::fromStdString(ip);
    if (p.point) num += '.' + QString::fromStdString(fp);
    const bool neg = v.neg && !v.isZero();
    return (neg ? QStringLiteral("-") : QString()) + p.prefix + num + p.suffix;
}

// Saturates at ±INT64_MAX on both sides, so INT64_MIN is never produced.
Money fromRawWide(__int128 raw) {
    if (raw > INT64_MAX) return Money::fromRaw(INT64_MAX);
    if (raw < -INT64_MAX) return Money::fromRaw(-INT64_MAX);
    return Money::fromRaw(static_cast<int64_t>(raw));
}

// C++ division truncates towards zero; this rounds towards minus infinity, so -7/2 gives -4.
__int128 floorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t pow10i(int n) {
    int64_t r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

} // namespace

namespace calc {

double Int(double x) {
    return std::floor(x);
}

double IntHalfUp(double x, int decimals) {
    Dec d = Dec::fromDouble(x);
    d.roundTo(decimals, Dec::Mode::HalfUp);
    return d.toDouble();
}

Money IntHalfUpCy(double x, int decimals) {
    Dec d = Dec::fromDouble(x);
    d.roundTo(decimals, Dec::Mode::HalfUp);
    return d.toMoney();
}

// Adds half a unit of 10^(4-decimals) raw and floors, so halves go towards plus infinity: with 0
// decimals, 2.5 gives 3 and -2.5 gives -2.
Money IntHalfUpCy(Money x, int decimals) {
    if (decimals >= 4) return x;
    const int64_t unit = pow10i(4 - decimals);
    return fromRawWide(floorDiv((__int128)x.raw() + unit / 2, unit) * unit);
}

Money FloorCy(Money x, int decimals) {
    if (decimals >= 4) return x;
    const int64_t unit = pow10i(4 - decimals);
    return fromRawWide(floorDiv(x.raw(), unit) * unit);
}

Money CeilCy(Money x, int decimals) {
    if (decimals >= 4) return x;
    const int64_t unit = pow10i(4 - decimals);
    // The ceiling is taken as the negated floor of the negated value.
    return fromRawWide(-floorDiv(-(__int128)x.raw(), unit) * unit);
}

QString CStr(double v) {
    return QString::fromStdString(Dec::fromDouble(v).plain());
}
QString CStrF(float v) {
    return QString::fromStdString(Dec::fromDouble(v, 7).plain());
}
QString CStr(Money v) {
    return QString::fromStdString(Dec::fromMoney(v).plain());
}
QString Str(double v) {
    const QString s = CStr(v);
    // A blank stands where a minus would, so signed and unsigned texts line up.
    return s.startsWith('-') ? s : QStringLiteral(" ") + s;
}

Money MulCount(Money m, qint64 n) {
    return fromRawWide((__int128)m.raw() * n);
}

std::optional<Money> IntHalfUpCyChecked(double x, int decimals) {
    if (!std::isfinite(x)) return std::nullopt;
    Dec d = Dec::fromDouble(x);
    d.roundTo(decimals, Dec::Mode::HalfUp);
    return d.toMoneyChecked();
}

// Rejects the same bounds at which fromRawWide would saturate, INT64_MIN included.
std::optional<Money> MulCountChecked(Money m, qint64 n) {
    const __int128 p = (__int128)m.raw() * n;
    if (p > INT64_MAX || p < -INT64_MAX) return std::nullopt;
    return Money::fromRaw(static_cast<int64_t>(p));
}

std::optional<Money> AddChecked(Money a, Money b) {
    const __int128 s = (__int128)a.raw() + b.raw();
    if (s > INT64_MAX || s < -INT64_MAX) return std::nullopt;
    return Money::fromRaw(static_cast<int64_t>(s));
}

std::optional<Money> MulChecked(Money a, Money b) {
    // The raw product carries the scale twice, so one division by kScale gives the result's raw
    // value before Money::mul rounds it.
    const __int128 p = (__int128)a.raw() * b.raw();
    // Beyond the range, with a margin for the rounding that Money::mul does.
    if (p / Money::kScale > INT64_MAX - 1 || p / Money::kScale < -(INT64_MAX - 1)) return std::nullopt;
    return a.mul(b);
}

void TotalTooLarge(const QString& total, const QString& check) {
    throw DbError(
        QStringLiteral("%1の合計が大きすぎて計算できません。%2を確認してください。").arg(total, check));
}

} // namespace calc

QString Format(double v, const QString& pattern) {
    return render(Dec::fromDouble(v), pattern);
}
QString Format(Money v, const QString& pattern) {
    return render(Dec::fromMoney(v), pattern);
}
// Scale 0, so the pattern's decimal places can only ever show zeros.
QString FormatWhole(__int128 v, const QString& pattern) {
    return render(Dec::fromInt(v), pattern);
}
