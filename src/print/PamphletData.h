#pragma once
// What the weekly pamphlet shows of a week: the texts of the week and its
// days, and the recipe of one day of a kind.
#include <QDate>
#include <QString>

namespace Pamphlet {

// "2026年 1月 5日 ～ 1月 10日": the Monday and the Saturday after it.
QString RangeText(const QDate& monday);
// The day of the month right-aligned in two characters, then "日" (" 5日").
QString DayText(const QDate& d);
// "920Kcal".
QString CalText(int calories);

struct Day {
    QString name;     // empty without a recipe
    int calories = 0; // without the rice classes, whole kcal (halves up)
    // A day counts as having a recipe unless its name is empty and its
    // calories are 0.
    bool HasRecipe() const { return !name.isEmpty() || calories != 0; }
};
// The recipe of that kind on that date (the first stored, when there are
// several).
Day ReadDay(int kind, const QDate& date);

} // namespace Pamphlet
