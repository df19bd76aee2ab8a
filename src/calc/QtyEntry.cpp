#include "calc/QtyEntry.h"

#include "calc/QtyText.h"
#include "data/Fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace basSub {

std::optional<int> Whole32(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(r);
}

float ToSingle(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<float>(
        std::clamp(v, double(-std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
}

QtyEntry ReadQtyEntry(const QString& t, int tani) {
    QtyEntry e;
    auto refuse = [&e](const QString& msg) {
        e.ok = false;
        e.Message = msg;
        return e;
    };
    QString s = Narrow(t).trimmed();
    // The input method offers "kg" as one square character too.
    s.replace(QChar(0x338F), QLatin1String("kg"));
    // Unit names in any case: the cards print "Kg" and planners type it so
    // ("4.1Kg" must never be 4.1 g).
    const auto endsIn = [&s](const QString& u) { return !u.isEmpty() && s.endsWith(u, Qt::CaseInsensitive); };
    // A text ending in "kg", or in the line's own larger unit as the quantity
    // texts show it, is in thousands.
    QString small, large;
    GetTaniName(tani, small, large);
    small = Narrow(small);
    large = Narrow(large);
    e.thousands = endsIn(QStringLiteral("kg"));
    if (endsIn(large) && !(small.size() > large.size() && endsIn(small))) e.thousands = true;
    // The unit name the quantity texts end in ("1/3g" as well as "25g").
    QStringList units{large, small, QStringLiteral("kg"), QStringLiteral("g")};
    std::stable_sort(units.begin(), units.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString unit;
    for (const QString& u : units)
        if (endsIn(u)) {
            unit = u;
            break;
        }
    const auto same = [](const QString& a, const QString& b) {
        return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // The line's own unit name counts as itself (a unit named "kg" alone is
    // no thousand of anything).
    if (same(unit, small) && !same(unit, large)) e.thousands = false;
    // A weight on a line counted in pieces (本, 個) has no amount of the line's
    // unit to stand for: 2kg of なす is not 2,000本. Lines in grams, and lines
    // with a larger unit of their own (ml and L), read as they always have.
    const bool weight = !unit.isEmpty() && !same(unit, small) && !same(unit, large);
    if (weight && large.isEmpty() && !same(small, QStringLiteral("g"))) {
        if (small.isEmpty())
            return refuse(
                QStringLiteral("この材料の単位は登録されていません。g や kg を付けずに入力してください。"));
        return refuse(
            QStringLiteral("この材料の単位は「%1」です。g や kg を付けずに「%1」の数で入力してください。")
                .arg(small));
    }
    // An emptied cell is 0, as it always was; a unit or a divisor typed
    // alone ("kg", "/3") holds no amount and must not be stored as one.
    const bool blank = s.isEmpty();
    s.chop(unit.size());
    const int p = s.indexOf(QLatin1Char('/'));
    const QString number = (p < 0 ? s : s.left(p)).trimmed();
    if (!blank && number.isEmpty()) return refuse(kNotNumberMsg);
    const std::optional<double> q = ReadNumber(number);
    if (!q) return refuse(kNotNumberMsg);
    if (*q < 0) return refuse(RangeMsg(0, kQtyMax));
    e.qty = *q;
    if (p >= 0) {
        const std::optional<double> dv = ReadNumber(s.mid(p + 1));
        const std::optional<int> d = dv ? Whole32(*dv) : std::nullopt;
        if (!d || *d < 1 || *d > 32767)
            return refuse(QStringLiteral("「/」の後は 1 から 32767 までの数にしてください"));
        e.divisor = static_cast<short>(*d);
    }
    return e;
}

QString QtyRangeError(double wei) {
    return wei >= 0 && wei <= kQtyMax ? QString() : RangeMsg(0, kQtyMax);
}

double ScaledPerPerson(float wei, short wei2, double x, double y) {
    const int d = wei2 < 1 ? 1 : wei2;
    return static_cast<double>(wei) * x / d / y;
}

} // namespace basSub
