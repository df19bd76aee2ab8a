#pragma once
// Fills a database of the current layout with realistic rows: all code
// tables, suppliers, ingredients with prices, units and nutrients, dishes with
// ingredient lines, and recipes of several kinds over some weeks, each with
// its dish rows and lines. Deterministic (fixed seed).
#include <QDate>
#include <QSqlDatabase>
#include <QVector>

class FixtureBuilder {
  public:
    enum class Size { Small, Large };
    struct Info {
        QVector<int> kinds;        // RKIND IDs in ODR order
        QVector<int> ingredients;  // ZMASTER IDs
        QVector<int> dishes;       // KMASTER IDs
        QVector<int> recipes;      // RECIPE IDs
        QVector<int> units;        // TKIND IDs: g:kg, 個, ml:L, 枚, 本
        QDate firstDay;            // first recipe day (a Monday)
        int deletedIngredient = 0; // ID used by recipe lines but absent from ZMASTER
        int deletedDish = 0;       // ID used by recipe lines but absent from KMASTER
        int quoteIngredient = 0;   // ingredient whose name holds a quote
        int numberedRecipe = 0;    // a special-order recipe (SPNO set, no date)
    };

    explicit FixtureBuilder(const QSqlDatabase& db) : db_(db) {}
    Info build(Size size);
    // Row counts of the large fixture: 10,000 ingredients, 3,000 dishes,
    // 5 kinds over 3 years.
    struct Counts {
        int ingredients, dishes, kinds, days, linesPerDish, dishesPerRecipe;
    };
    static Counts counts(Size size);

  private:
    QSqlDatabase db_;
};
