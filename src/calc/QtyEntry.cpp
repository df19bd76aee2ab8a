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
    const QString s = t.trimmed();
    const int p = s.indexOf(QLatin1Char('/'));
    e.qty = NumCy(p < 0 ? s : s.left(p));
    if (p >= 0) {
        const std::optional<int> d = Whole32(Val(s.mid(p + 1)));
        if (!d || *d < 1 || *d > 32767) {
            e.ok = false;
            e.Message = QStringLiteral("「/」の後は 1 から 32767 までの数にしてください");
            return e;
        }
        e.divisor = static_cast<short>(*d);
    }
    // A text ending in "kg", or in the line's own larger unit as the quantity
    // texts show it, is in thousands.
    QString small, large;
    GetTaniName(tani, small, large);
    e.thousands = s.endsWith(QLatin1String("kg"));
    if (!large.isEmpty() && s.endsWith(large) && !(small.size() > large.size() && s.endsWith(small)))
        e.thousands = true;
    return e;
}

double ScaledPerPerson(float wei, short wei2, double x, double y) {
    const int d = wei2 < 1 ? 1 : wei2;
    return static_cast<double>(wei) * x / d / y;
}

} // namespace basSub
