/*
 * Reads ingredient nutrient data from ZMASTER and turns it into per-person totals, and formats or
 * reads single nutrient values by index 0 to 16. readNutrients fetches each distinct ingredient
 * once through chunked, bound IN lists; CalcEiyou sums all 17 values as doubles, while CalcCalNaCl
 * sums only calories and salt into four-decimal Money through addRounded. CalcCal does the same
 * for a stored recipe straight from the database and leaves its rice out. The basSub helpers share
 * decimalsOf, EiyouUnit and EiyouMax, so rounding, unit and limit agree for any one index.
 */
#include "calc/Eiyou.h"

#include "calc/NumFormat.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/SummaryGroups.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace {

// Rounding step of each index as decimals; -1 = unrounded.
int decimalsOf(int index) {
    // Index 11 gives two decimals, index 0 none; an index outside 0 to 16 gives -1, and EiyouRound
    // then leaves the value unrounded.
    switch (index) {
    case 1:
    case 2:
    case 3:
    case 8:
    case 15:
    case 16:
        return 1;
    case 11:
    case 12:
        return 2;
    case 0:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 13:
    case 14:
        return 0;
    default:
        return -1;
    }
}

// One ZMASTER row: its TW and the nutrient values, which the callers divide by 100 before scaling
// by weight.
struct Nutrients {
    double tw = 0;
    double v[kEiyouCount] = {};
};

// Unit weight and the 17 values of the given ingredients, read in a few
// bound statements.
QHash<int, Nutrients> readNutrients(const std::vector<int>& ids, bool all) {
    QHash<int, Nutrients> out;
    // Duplicates are removed so an ingredient on several lines is bound and read once.
    std::vector<int> uniq = ids;
    std::sort(uniq.begin(), uniq.end());
    uniq.erase(std::unique(uniq.begin(), uniq.end()), uniq.end());
    QString cols = QStringLiteral("ID, TW");
    // With all, value k sits at column 2 + k in kEiyouColumns order; otherwise only CAL and NaCl
    // are read, at columns 2 and 3, and stored at their Eiyou index.
    if (all)
        for (const char* c : kEiyouColumns)
            cols += QStringLiteral(", ") + QLatin1String(c);
    else
        cols += QStringLiteral(", CAL, NaCl");
    // At most 400 bound parameters per statement: 1000 distinct ids run as three queries of 400,
    // 400 and 200.
    constexpr size_t kChunk = 400;
    for (size_t at = 0; at < uniq.size(); at += kChunk) {
        const size_t n = std::min(kChunk, uniq.size() - at);
        QStringList marks;
        QVariantList binds;
        for (size_t i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            binds << uniq[at + i];
        }
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT %1 FROM ZMASTER WHERE ID IN (%2)").arg(cols, marks.join(',')), binds);
        while (q.next()) {
            Nutrients r;
            r.tw = readDouble(q.value(1));
            if (all) {
                for (int k = 0; k < kEiyouCount; ++k)
                    r.v[k] = readDouble(q.value(2 + k));
            } else {
                r.v[Eiyou::CAL] = readDouble(q.value(2));
                r.v[Eiyou::NaCl] = readDouble(q.value(3));
            }
            // An id with no ZMASTER row gets no entry, and the callers skip its lines.
            out.insert(q.value(0).toInt(), r);
        }
    }
    return out;
}

// A running four-decimal sum with one more term, rounded after the addition.
// A sum beyond the money range is refused as a whole: dropping it to 0 would
// lose the lines summed before (a stored value of 1e15 kcal came from outside
// the editor's range).
Money addRounded(Money sum, double term, const QString& what, const QString& name) {
    // The new sum is checked as a whole, so a term that is in range on its own still fails when
    // the total leaves the money range.
    if (const std::optional<Money> m = Money::fromDoubleChecked(sum.toDouble() + term)) return *m;
    calc::TotalTooLarge(what, QStringLiteral("材料「%1」の栄養データと分量").arg(name));
}

const QString kCalName = QStringLiteral("カロリー");
const QString kSaltName = QStringLiteral("食塩");

} // namespace

namespace basSub {

QString EiyouRound(double value, int index) {
    const int d = decimalsOf(index);
    // Rounded with calc::IntHalfUp to the index's decimals, for example two for index 11.
    if (d < 0) return calc::CStr(value);
    return calc::CStr(calc::IntHalfUp(value, d));
}

QString EiyouRoundStr(const QString& text, int index) {
    // An empty text stays empty rather than becoming "0".
    if (text.isEmpty()) return QString();
    return EiyouRound(Val(text), index);
}

double EiyouMax(int index) {
    switch (index) {
    case 0: // kcal
    case 8: // iron
        return 1000;
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 15:
    case 16:
        return 100;
    default:
        return 99999;
    }
}

bool ReadEiyouEntry(const QString& text, int index, std::optional<double>* value, QString* why) {
    // Text that is blank after Narrow counts as no value and is accepted.
    if (Narrow(text).trimmed().isEmpty()) {
        *value = std::nullopt;
        return true;
    }
    QStringList units{EiyouUnit(index)};
    // μg typed with the micro sign, as some input methods offer it.
    if (units[0] == QStringLiteral("\u03BCg")) units << QStringLiteral("\u00B5g");
    const std::optional<double> v = ReadEntry(text, 0, EiyouMax(index), why, units);
    if (!v) return false;
    *value = *v + 0.0; // "-0" is 0
    return true;
}

QString EiyouUnit(int index) {
    switch (index) {
    case 0:
        return QStringLiteral("kcal");
    case 1:
    case 2:
    case 3:
    case 15:
    case 16:
        return QStringLiteral("g");
    case 9:
    case 10:
        return QStringLiteral("\u03BCg");
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12:
    case 13:
    case 14:
        return QStringLiteral("mg");
    default:
        return QString();
    }
}

QString EiyouText(double value, int index) {
    // Unlike EiyouRound, an index outside 0 to 16 gives an empty text.
    if (index < 0 || index >= kEiyouCount) return QString();
    return EiyouRound(value, index) + EiyouUnit(index);
}

QString EiyouTextStr(const QString& text, int index) {
    if (text.isEmpty()) return QString();
    // Narrow runs before Val so that full-width digits are read; EiyouRoundStr does not narrow.
    return EiyouText(Val(Narrow(text)), index);
}

} // namespace basSub

namespace basFile {

void CalcEiyou(const std::vector<RecipeLine>& lines, EiyouTotals& totals) {
    // Zeroed first, so empty lines or lines with no ZMASTER row give all zeros.
    totals.fill(0);
    if (lines.empty()) return;
    std::vector<int> ids;
    ids.reserve(lines.size());
    for (const RecipeLine& l : lines)
        ids.push_back(l.Zai.ZID);
    const QHash<int, Nutrients> nut = readNutrients(ids, true);
    for (const RecipeLine& l : lines) {
        const auto it = nut.constFind(l.Zai.ZID);
        if (it == nut.constEnd()) continue; // deleted ingredient
        // A count of 0 counts once. Example: TW 100, WEI 30, CNT 2, WEI2 4 gives w = 100 × 60 / 4
        // = 1500, and each total gains 15 × its value.
        const int c = l.CNT == 0 ? 1 : l.CNT;
        const double qt1 = static_cast<double>(l.Zai.WEI) * c;
        const int qt2 = l.Zai.WEI2;
        // A WEI2 of 0 gives the line no weight and avoids the division.
        const double w = qt2 == 0 ? 0.0 : it->tw * qt1 / qt2;
        for (int k = 0; k < kEiyouCount; ++k)
            totals[k] = totals[k] + w * (it->v[k] / 100);
    }
}

void CalcCalNaCl(const std::vector<RecipeLine>& lines, int first, int last, Money& cal, Money& salt) {
    cal = salt = Money();
    // The range is clamped to the lines: first -3 and last 99 over 10 lines become 0 to 9; no
    // lines leave last at -1, and the totals stay 0.
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(lines.size()) - 1);
    if (last < first) return;
    std::vector<int> ids;
    for (int i = first; i <= last; ++i)
        ids.push_back(lines[i].Zai.ZID);
    const QHash<int, Nutrients> nut = readNutrients(ids, false);
    for (int i = first; i <= last; ++i) {
        const RecipeLine& l = lines[i];
        // Unlike CalcEiyou, TW is taken from the line's Zai.TW and not from ZMASTER, and CNT is
        // used as it stands, so a count of 0 adds nothing.
        const double e =
            l.Zai.WEI2 == 0 ? 0.0 : l.Zai.TW.toDouble() * static_cast<double>(l.Zai.WEI) * l.CNT / l.Zai.WEI2;
        const auto it = nut.constFind(l.Zai.ZID);
        if (it == nut.constEnd()) continue;
        // Each addition is rounded to four decimals, so the result depends on line order.
        cal = addRounded(cal, e * (it->v[Eiyou::CAL] / 100), kCalName, l.Zai.NAME);
        salt = addRounded(salt, e * (it->v[Eiyou::NaCl] / 100), kSaltName, l.Zai.NAME);
    }
}

Money CalcCal(int recipeId) {
    Money all, rice;
    // Lines with a dish row of their group; a count below 1 or Null counts once.
    // The unary + keeps SQLite from reaching DISHORA through its group-number
    // index (the same few numbers in every recipe) instead of by recipe.
    QSqlQuery q = Db::exec(
        QStringLiteral(
            "SELECT ZAIRYOU.QT, ZAIRYOU.QT2, DISHORA.CNT, ZMASTER.TW, ZMASTER.CAL, ZMASTER.BUNRUI, "
            "ZMASTER.NAME"
            " FROM (ZAIRYOU INNER JOIN DISHORA ON ZAIRYOU.RGRP = +DISHORA.RPTR AND ZAIRYOU.RID = DISHORA.RID)"
            " INNER JOIN ZMASTER ON ZAIRYOU.ZID = ZMASTER.ID"
            " WHERE ZAIRYOU.RID = ?"
            " ORDER BY CASE WHEN DISHORA.CNT >= 1 THEN 0 ELSE 1 END, ZAIRYOU.ODR, ZAIRYOU.ID"),
        {recipeId});
    while (q.next()) {
        const int qt2 = readLong(q.value(1));
        // Lines with a QT2 of zero or below are left out entirely.
        if (qt2 <= 0) continue;
        const double qt = static_cast<double>(readSingle(q.value(0)));
        const double cnt = readDouble(q.value(2));
        const double qt1 = cnt >= 1 ? qt * cnt : qt;
        const double w = readDouble(q.value(3)) * qt1 / qt2;
        const double term = w * (readDouble(q.value(4)) / 100);
        const QString name = readText(q.value(6));
        // Rice lines go into both sums, so subtracting rice removes them from the total.
        if (IsGohan(readLong(q.value(5)))) rice = addRounded(rice, term, kCalName, name);
        all = addRounded(all, term, kCalName, name);
    }
    // Each sum is rounded to 0.1 before the subtraction: 612.36 and 250.04 become 612.4 - 250.0 =
    // 362.4.
    return calc::IntHalfUpCy(all, 1) - calc::IntHalfUpCy(rice, 1);
}

} // namespace basFile
