/*
 * Converts doubles and decimal text into Money's count of ten-thousandths, formats that count as
 * text, and multiplies with a single rounding. fromDoubleChecked and parse both reduce their input
 * to integer and fraction digit strings and pass them to decimalToRaw, which rounds once, half to
 * even, to four places. Both mul overloads form the exact product in 128-bit integers before
 * rounding.
 */
#include "data/Money.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Rounds a decimal number given as its integer and fraction digits (no sign;
// either may be empty, an empty part reads as 0) to four decimals, halves to
// even, into a raw count. Returns false on overflow.
bool decimalToRaw(const std::string& intPart, const std::string& fracPart, bool neg, int64_t& out) {
    __int128 v = 0;
    for (char c : intPart) {
        v = v * 10 + (c - '0');
        // The check after each digit keeps a long integer part from overflowing the 128-bit
        // accumulator.
        if (v > (__int128)INT64_MAX) return false;
    }
    std::string frac = fracPart;
    // Padding to five digits makes frac[0..3] the kept decimals and frac[4] the rounding digit.
    while (frac.size() < 5)
        frac.push_back('0');
    for (int i = 0; i < 4; ++i)
        v = v * 10 + (frac[i] - '0');
    const int next = frac[4] - '0';
    bool restNonZero = false;
    for (size_t i = 5; i < frac.size(); ++i)
        if (frac[i] != '0') restNonZero = true;
    // An exact half goes to the even count: "2.67455" gives 26745, which is odd, so the result is
    // 26746; "2.67445" stays at 26744.
    if (next > 5 || (next == 5 && restNonZero) || (next == 5 && !restNonZero && (v % 2) == 1)) v += 1;
    if (v > (__int128)INT64_MAX) return false;
    // The sign is applied after the magnitude is rounded, so rounding is symmetric around zero.
    out = neg ? -(int64_t)v : (int64_t)v;
    return true;
}

} // namespace

std::optional<Money> Money::fromDoubleChecked(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    // This bound is a little above the largest money value; numbers between the two are rejected
    // later by decimalToRaw.
    if (std::fabs(d) > 9.3e14) return std::nullopt;
    // to_chars, unlike printf, ignores the C locale's decimal point.
    char buf[64];
    // Fifteen significant digits print 2.675 as "2.675" rather than the longer expansion of its
    // binary value.
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    bool neg = false;
    if (!s.empty() && s[0] == '-') {
        neg = true;
        s.erase(0, 1);
    }
    // Expand exponent form.
    int exp10 = 0;
    auto epos = s.find_first_of("eE");
    if (epos != std::string::npos) {
        exp10 = std::stoi(s.substr(epos + 1));
        s = s.substr(0, epos);
    }
    std::string ip = s, fp;
    auto dot = s.find('.');
    if (dot != std::string::npos) {
        ip = s.substr(0, dot);
        fp = s.substr(dot + 1);
    }
    std::string digits = ip + fp;
    // Moves the point by the exponent. For "5e-05" the digits are "5" and pointPos is -4, so the
    // digits become "00005" with no integer part; the half then rounds to even, giving 0.
    int pointPos = static_cast<int>(ip.size()) + exp10;
    if (pointPos <= 0) {
        digits = std::string(-pointPos, '0') + digits;
        pointPos = 0;
    }
    // A positive exponent past the printed digits is filled with zeros.
    while (static_cast<int>(digits.size()) < pointPos)
        digits.push_back('0');
    const std::string intPart = digits.substr(0, pointPos);
    const std::string fracPart = digits.substr(pointPos);
    int64_t raw = 0;
    if (!decimalToRaw(intPart, fracPart, neg, raw)) return std::nullopt;
    return fromRaw(raw);
}

Money Money::fromDouble(double d) {
    // Non-finite or out-of-range input gives zero.
    return fromDoubleChecked(d).value_or(Money());
}

std::optional<Money> Money::parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    std::string s = t.toStdString();
    bool neg = false;
    size_t i = 0;
    // At most one sign is allowed; the index is valid because the text is not empty.
    if (s[i] == '-' || s[i] == '+') {
        neg = s[i] == '-';
        ++i;
    }
    std::string ip, fp;
    // Only digits and one point are accepted, so "1." and ".5" parse, while "1e3", "1,000" and a
    // lone "-" do not.
    bool seenDot = false, anyDigit = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            (seenDot ? fp : ip).push_back(c);
            anyDigit = true;
        } else if (c == '.' && !seenDot) {
            seenDot = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    int64_t raw = 0;
    if (!decimalToRaw(ip, fp, neg, raw)) return std::nullopt;
    return fromRaw(raw);
}

QString Money::toString() const {
    const bool neg = raw_ < 0;
    // Negating in unsigned arithmetic gives the magnitude even for the most negative count.
    const unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(raw_) : raw_;
    QString s = QString::number(a / kScale);
    unsigned long long frac = a % kScale;
    if (frac) {
        // For example, raw 12500 gives "1" and "2500", which is trimmed to "1.25"; raw 5 gives
        // "0.0005".
        QString f = QString::number(frac).rightJustified(4, '0');
        while (f.endsWith('0'))
            f.chop(1);
        s += '.' + f;
    }
    return neg ? "-" + s : s;
}

int64_t Money::toIntHalfEven() const {
    // Division truncates toward zero, so r has the sign of raw. Raw 15000 gives q 1 and r 5000,
    // and q is odd, so the result is 2; raw -25000 stays at -2.
    int64_t q = raw_ / kScale;
    int64_t r = raw_ % kScale;
    if (r > kScale / 2 || (r == kScale / 2 && (q % 2) != 0))
        ++q;
    else if (r < -kScale / 2 || (r == -kScale / 2 && (q % 2) != 0))
        --q;
    return q;
}

Money Money::mul(double factor) const {
    // Exact product of the raw count with the factor's 15-significant-digit
    // decimal value, rounded once, halves to even.
    if (!std::isfinite(factor) || factor == 0 || raw_ == 0) return Money();
    char buf[64];
    // Fourteen digits after the point give 15 significant digits: 1.1 becomes
    // "1.10000000000000e+00", so m is 110000000000000 and shift is -14.
    const auto res = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr); // d.dddddddddddddde±x
    bool neg = false;
    if (s[0] == '-') {
        neg = true;
        s.erase(0, 1);
    }
    const auto epos = s.find('e');
    const int e = std::stoi(s.substr(epos + 1));
    std::string mant = s.substr(0, epos);
    mant.erase(1, 1); // drop the point: 15 digits
    __int128 m = 0;
    for (char c : mant)
        m = m * 10 + (c - '0');
    // factor = m * 10^(e - 14)
    int shift = e - 14;
    // The raw count (below 9.3e18) times m (below 1e15) fits in 128 bits.
    __int128 p = (__int128)raw_ * m;
    if (neg) p = -p;
    while (shift > 0) {
        p *= 10;
        --shift;
        if (p > (__int128)INT64_MAX * 10 || p < -(__int128)INT64_MAX * 10) return Money();
    }
    if (shift == 0) {
        if (p > INT64_MAX || p < -INT64_MAX) return Money();
        return fromRaw(static_cast<int64_t>(p));
    }
    if (shift < -35) return Money(); // |p| < 1e34: rounds to zero
    __int128 div = 1;
    for (int i = 0; i < -shift; ++i)
        div *= 10;
    __int128 q = p / div, r = p % div;
    const __int128 twice = r * 2;
    // Twice the remainder is compared with the divisor. Raw 3 times 0.5 gives p 1.5e15 and div
    // 1e15, so q is 1 and the half rounds it up to 2.
    if (twice > div || (twice == div && (q % 2) != 0))
        ++q;
    else if (twice < -div || (twice == -div && (q % 2) != 0))
        --q;
    if (q > INT64_MAX || q < -INT64_MAX) return Money();
    return fromRaw(static_cast<int64_t>(q));
}

Money Money::mul(Money other) const {
    // Both counts are scaled by 10^4, so dividing by kScale brings the product back to scale. For
    // example, 1.5 times 0.0001 gives 15000, so q is 1 with an exact half, and the result is 2
    // (0.0002).
    const __int128 p = (__int128)raw_ * other.raw_; // scale 10^8
    __int128 q = p / kScale;
    __int128 r = p % kScale;
    const __int128 half = kScale / 2;
    if (r > half || (r == half && (q % 2) != 0))
        ++q;
    else if (r < -half || (r == -half && (q % 2) != 0))
        --q;
    if (q > INT64_MAX || q < -INT64_MAX) return Money(); // out of range gives 0
    return fromRaw(static_cast<int64_t>(q));
}

// Relies on the Q_DECLARE_METATYPE registration in the header.
Money::operator QVariant() const {
    return QVariant::fromValue(*this);
}
