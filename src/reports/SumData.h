#pragma once
// The summary of one recipe kind over a week or a month: the period rule and
// the day tables of costs or nutrients, one row per recipe of the kind in the
// period, in date order. No widgets.
#include "calc/Genka.h"
#include "data/Money.h"
#include "data/Records.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

namespace SumXL {

// Start <= DATE < end.
struct Period {
    QDate start;
    QDate end;
};

// The week from Monday (a Sunday gives the Monday after it) or the
// calendar month of the reference day.
Period MakePeriod(const QDate& ref, bool month);
// "2012年 3月 19日～ 3月 25日"
QString RangeText(const Period& p);
// Number of recipes of the kind in the period.
int CountRecipes(int kind, const Period& p);
inline bool HasData(int kind, const Period& p) {
    return CountRecipes(kind, p) > 0;
}

// One recipe as the summary reads it.
struct LoadedRecipe {
    QDate date;
    int servings = 1;      // RECIPE.QT, at least 1
    int salesServings = 1; // RECIPE.QT2, at least 1
    GenkaRec target;
    GenkaRec actual;
    RecipeLines lines;
};
// Loads a stored recipe; false when there is no such recipe.
bool LoadRecipe(int id, LoadedRecipe& out);

// Cost day table: 0 day serial, 1-2 zero, 3 side dishes, 4 rice, 5 seasoning,
// 6 sheet/cup, 7 zero (no miso part), 8 total, 9 total with tax, 10 set
// price, 11 servings, 12 sales servings.
using CostRow = std::array<Money, 13>;
// Nutrient day table: 0 day serial, 1-17 the nutrient totals.
using NutrientRow = std::array<Money, 18>;
// Called with each recipe's day while the table is built.
using Progress = std::function<void(const QDate&)>;

QVector<CostRow> GetGenkaData(int kind, const Period& p, const Progress& progress = {});
QVector<NutrientRow> GetSeibunData(int kind, const Period& p, const Progress& progress = {});

// Int(10 v + 0.5) / 10: half up to one decimal.
Money Round1(Money v);

} // namespace SumXL
