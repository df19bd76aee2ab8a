/*
 * Formats the weekly pamphlet's date range, day and calorie texts, and reads from the database the
 * first recipe of a kind on a date with its rounded calorie total.
 */
#include "print/PamphletData.h"

#include "calc/Eiyou.h"
#include "calc/NumFormat.h"
#include "data/Db.h"
#include "data/Fields.h"

namespace Pamphlet {

QString RangeText(const QDate& monday) {
    const QDate sat = monday.addDays(5);
    return QStringLiteral("%1年 %2月 %3日 ～ %4月 %5日")
        .arg(monday.year())
        .arg(monday.month())
        .arg(monday.day())
        .arg(sat.month())
        .arg(sat.day());
}

QString DayText(const QDate& d) {
    return QStringLiteral("%1日").arg(d.day(), 2);
}

QString CalText(int calories) {
    return QString::number(calories) + QStringLiteral("Kcal");
}

Day ReadDay(int kind, const QDate& date) {
    Day day;
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT ID, NAME FROM RECIPE WHERE KIND = ? AND DATE = ? ORDER BY ID"),
                 {kind, basSub::DateLit(date)});
    // No row leaves the name empty and the calories 0, which HasRecipe reads as no recipe.
    if (!q.next()) return day;
    const int id = readLong(q.value(0));
    day.name = readText(q.value(1));
    q.finish();
    const Money cal = calc::IntHalfUpCy(basFile::CalcCal(id), 0);
    // The rounded Money's raw value over kScale gives whole kcal.
    day.calories = static_cast<int>(cal.raw() / Money::kScale);
    return day;
}

} // namespace Pamphlet
