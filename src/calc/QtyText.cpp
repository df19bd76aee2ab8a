/*
 * Turns an ingredient line's stored amount, unit code and factors into the quantity text of the
 * grids and prints, and prices one line per person. Money values are handled through their raw
 * count of ten-thousandths in 128-bit integers: floorDiv rounds halves up as floor(x + half), and
 * rawSat clamps results back into 64 bits. QtyText holds the quantity arithmetic. QtyTextU,
 * ZaiQtyText, KamaQtyText and QtyTextMul only pick its arguments from a unit code or a ZaiInfo
 * record, and LineQtyText adds the package count. Unit names come from gTaniTbl through
 * GetTaniName.
 */
#include "calc/QtyText.h"

#include "calc/NumFormat.h"
#include "data/Globals.h"

#include <cmath>

using calc::IntHalfUp;
using calc::IntHalfUpCy;

namespace {

// Division rounded toward minus infinity, so that adding half the divisor first rounds halves up
// for negative values too: floorDiv(-7, 2) is -4, where plain division gives -3.
__int128 floorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Clamped to plus or minus INT64_MAX, symmetric around zero.
Money rawSat(__int128 raw) {
    if (raw > INT64_MAX) return Money::fromRaw(INT64_MAX);
    if (raw < -INT64_MAX) return Money::fromRaw(-INT64_MAX);
    return Money::fromRaw(static_cast<int64_t>(raw));
}

// Int(x + 0.5) / 100 as money: x counts hundredths.
Money hundredths(double x) {
    const double h = IntHalfUp(x, 0);
    // A count that is not finite, or too large for the cast to int64_t, gives 0.
    if (!std::isfinite(h) || std::fabs(h) > 9.0e16) return Money();
    return rawSat((__int128)static_cast<int64_t>(h) * 100);
}

// Int(q / 10 + 0.5) / 100: thousands with two decimals, halves up.
Money toThousands(Money q) {
    // Raw 12,345,000 (1234.5) plus 50,000, over 100,000, gives 123 hundredths, so 1.23.
    return rawSat(floorDiv((__int128)q.raw() + 50000, 100000) * 100);
}

// A waste rate of 100 or more would divide by zero: counted as no waste,
// as the line price does.
int wasteOf(int h) {
    return h >= 100 ? 0 : h;
}

} // namespace

namespace basSub {

void SplitColon(const QString& text, QString& first, QString& second) {
    const int p = text.indexOf(':');
    if (p < 0) {
        first = text;
        return;
    }
    first = text.left(p);
    second = text.mid(p + 1);
}

void GetTaniName(int code, QString& name, QString& largeName) {
    name.clear();
    largeName.clear();
    for (const TaniItem& t : gTaniTbl)
        if (t.ID == code) {
            SplitColon(t.NAME, name, largeName);
            return;
        }
}

QString QtyText(const QString& name, const QString& largeName, float amount, int divisor, int count,
                int waste, int people, int steps, int content, int total, Money fue, float budom) {
    Money q = Money::fromDouble(static_cast<double>(amount) * count);
    // The increase factor applies only when its step bit is set and it is positive; the product is
    // rounded to two decimals.
    if ((steps & kStepFue) && fue > Money()) q = IntHalfUpCy(q.mul(fue), 2);
    if (steps & kStepPrep) {
        const Money qp = calc::MulCount(q, people);
        // Dividing by (100 - waste) percent raises the amount for what is thrown away: 500 for 10
        // people at 20% waste gives 62,500 hundredths, that is 625.00.
        const Money e = hundredths(qp.toDouble() * 10000.0 / (100 - wasteOf(waste)));
        // e.raw() / 100 is e in whole hundredths, which the yield factor then multiplies.
        q = hundredths(static_cast<double>(e.raw() / 100) * static_cast<double>(budom));
        // A content amount of 0 gives no ratio to apply.
        if (total > 0 && content != 0) q = hundredths(calc::MulCount(q, total).toDouble() / content * 100);
    } else {
        q = IntHalfUpCy(calc::MulCount(q, people), 2);
    }
    bool large = false;
    // Switches to the larger unit only when the unit has one and the amount reaches 1000, dividing
    // by 1000 to two decimals.
    auto toLarge = [&]() {
        if (!largeName.isEmpty() && q >= Money::fromInt(1000)) {
            q = toThousands(q);
            large = true;
        }
    };
    QString num;
    // For one person the divisor is shown as "/n" after the number; for more people the amount is
    // divided by it instead.
    if (people == 1) {
        toLarge();
        num = calc::CStr(q);
        if (divisor >= 2) num += QStringLiteral("/") + QString::number(divisor);
    } else {
        if (divisor > 1)
            q = hundredths(q.toDouble() * 100 / divisor);
        else
            q = IntHalfUpCy(q, 2);
        toLarge();
        // Decimals print only when q has a fraction: 1500 with "L" becomes 1.50 and prints
        // "1.50L", while 625 prints "625".
        num = Format(q, q.raw() % 10000 != 0 ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0"));
    }
    return num + (large ? largeName : name);
}

QString QtyTextU(int tani, float amount, int divisor, int count, int waste, int people, int steps,
                 int content, int total, Money fue, float budom) {
    QString name, large;
    GetTaniName(tani, name, large);
    return QtyText(name, large, amount, divisor, count, waste, people, steps, content, total, fue, budom);
}

QString ZaiQtyText(const ZaiInfo& z, int people, int steps, int count) {
    return QtyTextU(z.TANI, z.WEI, z.WEI2, count, z.HAKI, people, steps, z.NAIYOU, z.SOURYOU,
                    Money::fromDouble(z.FUE), z.BUDOM);
}

float KamaShare(int people, int batch) {
    if (batch <= 0) return 0;
    // Rounds up to a tenth: 7 people at 3 a batch is 23.33 tenths, raised to 24, so 2.4.
    return static_cast<float>(-std::floor(-10.0 * people / batch) / 10.0);
}

QString KamaQtyText(const ZaiInfo& z, int people, int steps, int batch, int count, int kamaSwitch) {
    // Batch scaling needs a positive batch size, a KTYPE other than 1, the switch on and more than
    // one person. The amount times the share is then computed for batch people: 25 people at 10 a
    // batch gives 2.5 times the amount for 10.
    if (batch > 0 && z.KTYPE != 1 && kamaSwitch != 0 && people > 1) {
        const float share = KamaShare(people, batch);
        return QtyTextU(z.TANI, z.WEI * share, z.WEI2, count, z.HAKI, batch, steps, z.NAIYOU, z.SOURYOU,
                        Money::fromDouble(z.FUE), z.BUDOM);
    }
    return ZaiQtyText(z, people, steps, count);
}

QString QtyTextMul(const ZaiInfo& z, int people, int steps, int mul, int count) {
    const float amount = static_cast<float>(static_cast<double>(z.WEI) * mul);
    return QtyTextU(z.TANI, amount, z.WEI2, count, z.HAKI, people, steps, z.NAIYOU, z.SOURYOU,
                    Money::fromDouble(z.FUE), z.BUDOM);
}

QString LineQtyText(const RecipeLine& line, int people, int steps, int wholePackage, int batch) {
    const ZaiInfo& z = line.Zai;
    float share = 0;
    // share stays 0 for a batch that is not positive, since KamaShare returns 0 for it.
    if (batch != 0 && z.KTYPE != 1) share = KamaShare(people, batch);
    // A stored TMQTS text is returned as it is, before any computation.
    if (!line.TMQTS.isEmpty()) return line.TMQTS;
    if (z.IRI <= 0) {
        if (share == 0)
            return QtyTextU(z.TANI, z.WEI, z.WEI2, line.CNT, z.HAKI, people, steps, z.NAIYOU, z.SOURYOU,
                            Money::fromDouble(z.FUE), z.BUDOM);
        return QtyTextU(z.TANI, z.WEI * share, z.WEI2, line.CNT, z.HAKI, batch, steps, z.NAIYOU, z.SOURYOU,
                        Money::fromDouble(z.FUE), z.BUDOM);
    }
    // Package count: hundredths of the unit per person, raised by waste and
    // yield, then whole units for all people, then packages.
    double a = IntHalfUp(static_cast<double>(z.WEI) * line.CNT * 10000.0 / (100 - wasteOf(z.HAKI)), 0);
    a = IntHalfUp(static_cast<double>(z.BUDOM) * a, 0);
    if (z.SOURYOU > 0 && z.NAIYOU != 0) a = IntHalfUp(static_cast<double>(z.SOURYOU) * a / z.NAIYOU, 0);
    // An amount that is not finite or lies beyond this bound shows "---".
    if (!std::isfinite(a) || std::fabs(a) > 9.0e15) return QStringLiteral("---");
    const __int128 t = (__int128)static_cast<int64_t>(a) * people;
    // t is in hundredths for all people; u rounds it up to whole units, so 750 hundredths give 8.
    const __int128 u = t / 100 + (t % 100 != 0 ? 1 : 0);
    // With IRI 5, a u of 8 is one package and 3 units. It prints "1 + 3/5" followed by the STANI
    // unit name, or "2" when whole packages are asked for.
    const __int128 qn = u / z.IRI, r = u % z.IRI;
    QString num;
    const QString iri = QString::number(z.IRI);
    if (wholePackage != 0)
        num = FormatWhole(qn + (r != 0 ? 1 : 0), QStringLiteral("0"));
    else if (r == 0)
        num = FormatWhole(qn, QStringLiteral("0"));
    else if (qn == 0)
        num = FormatWhole(r, QStringLiteral("0")) + QStringLiteral("/") + iri;
    else
        num = FormatWhole(qn, QStringLiteral("0")) + QStringLiteral(" + ") +
              FormatWhole(r, QStringLiteral("0")) + QStringLiteral("/") + iri;
    QString name, large;
    GetTaniName(z.STANI, name, large);
    return num + name;
}

QString WeightText(const ZaiInfo&, Money x, int count) {
    // Amounts of 1000 or more print as kg with one decimal, halves up: 1250 is raw 12,500,000,
    // plus 500,000, over 1,000,000, which gives 13 tenths, "1.3kg".
    if (x >= Money::fromInt(1000)) {
        const Money kg = rawSat(floorDiv((__int128)x.raw() + 500000, 1000000) * 1000);
        return Format(kg, QStringLiteral("#,##0.0")) + QStringLiteral("kg");
    }
    // Below 1000, a count of 1 or less prints whole grams; larger counts print one decimal of a
    // value rounded to two.
    if (count <= 1) return Format(IntHalfUpCy(x, 0), QStringLiteral("#,##0")) + QStringLiteral("g");
    return Format(IntHalfUpCy(x, 2), QStringLiteral("#,##0.0")) + QStringLiteral("g");
}

Money LineAmount(const ZaiInfo& z) {
    // A yield factor of 0 is never loaded; were it there, it counts as 1.
    const double budom = z.BUDOM == 0 ? 1.0 : static_cast<double>(z.BUDOM);
    // y is the share left after waste, per unit of yield. A waste of 100 or more, or a negative
    // yield, makes it zero or negative, and it then falls back to 1.
    double y = ((100.0 - z.HAKI) / 100.0) / budom;
    if (y <= 0) y = 1;
    const int d = z.WEI2 < 1 ? 1 : z.WEI2;
    // a is in hundredths of the unit per person, after dividing by max(WEI2, 1).
    double a = IntHalfUp(static_cast<double>(z.WEI) / d / y * 100, 0);
    if (z.SOURYOU > 0 && z.NAIYOU != 0) a = IntHalfUp(a * z.SOURYOU / z.NAIYOU, 0);
    if (!std::isfinite(a) || std::fabs(a) > 9.0e15) return Money();
    const __int128 A = static_cast<int64_t>(a);
    const __int128 p = (__int128)z.KAKAKU.raw() * A; // price x amount, in ten-thousandths
    __int128 cents = 0;
    // KTYPE selects how KAKAKU prices the amount: 0 per 1000 units, 1 per unit, 2 per KAKAKUW
    // units; any other value costs 0. Each case rounds to cents, halves up. For KTYPE 0, 800 per
    // 1000 for 50 units gives p = 8,000,000 × 5,000, which is 4,000 cents, so 40.00.
    switch (z.KTYPE) {
    case 0:
        cents = floorDiv(p + 5000000, 10000000);
        break;
    case 1:
        cents = floorDiv(p + 5000, 10000);
        break;
    case 2: {
        const __int128 w = z.KAKAKUW.raw();
        if (w == 0) return Money();
        // Halves round up as floor((2p + w) / 2w); the signs are moved onto the numerator so the
        // denominator stays positive.
        __int128 num = 2 * p + w, den = 2 * w;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        cents = floorDiv(num, den);
        break;
    }
    default:
        return Money();
    }
    return rawSat(cents * 100);
}

QString MoneyText(Money amount) {
    // Rounds up to two decimals.
    return Format(calc::CeilCy(amount, 2), QStringLiteral("###,###,##0.00"));
}

QString MoneyTextN(Money amount, int count) {
    if (count == 1) return MoneyText(amount);
    // Other counts print the amount times the count, rounded half up to whole units, so a count of
    // 0 prints 0.
    const __int128 v = floorDiv((__int128)amount.raw() * count + 5000, 10000);
    return FormatWhole(v, QStringLiteral("###,###,##0"));
}

QString MoneyTextR(Money amount, int count) {
    if (count <= 1) return MoneyText(amount);
    // Counts above 1 round the amount itself, not multiplied, to whole units.
    return FormatWhole(floorDiv((__int128)amount.raw() + 5000, 10000), QStringLiteral("###,###,##0"));
}

} // namespace basSub

namespace basFile {

QString GetZaiText(const std::vector<ZaiInfo>& recs, int people, int batch, int count) {
    QString s;
    for (const ZaiInfo& z : recs)
        s += z.PNAME + QStringLiteral(" ") + basSub::KamaQtyText(z, people, 1, batch, count, 1) +
             QStringLiteral("\r\n");
    return s;
}

} // namespace basFile
