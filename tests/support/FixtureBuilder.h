#pragma once
// Fills a database of the current layout with realistic rows: all code
// tables, suppliers, ingredients with prices, units and nutrients, dishes with
// ingredient lines, and recipes of several kinds over some weeks, each with
// its dish rows and lines. Deterministic (fixed seed).
#include <QDate>
#include <QString>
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
    // The first recipe day (a Monday); 2026-01-05 unless set.
    void setFirstDay(const QDate& monday) { firstDay_ = monday; }
    Info build(Size size);
    // Row counts of the large fixture: 10,000 ingredients, 3,000 dishes,
    // 5 kinds over 3 years.
    struct Counts {
        int ingredients, dishes, kinds, days, linesPerDish, dishesPerRecipe;
    };
    static Counts counts(Size size);

    // Writes a file in the layout an older release left after `step` (0 = the
    // oldest), with the columns later releases dropped and the code rows that
    // layout had. plainZKeys makes ZMASTER.ID a plain number, as files with
    // duplicate keys had it.
    static void writeOldLayout(const QString& path, int step, bool plainZKeys = false);
    // Copies every row of the current-layout file `from` into the older
    // layout at `to`, in the columns both have; rows already in `to` go.
    static void copyRowsInto(const QString& from, const QString& to);

    // A market-price delivery as the download leaves it: in shikyouDir the
    // folder "SEIKA-SHIJYO" with one folder per market (its name, code),
    // each with ORIGIN and MODIFY of `files` CP932 files of two heading
    // lines and `lines` quotations of the item codes in turn.
    static void writeShikyouDelivery(const QString& shikyouDir, const QVector<std::pair<QString, int>>& markets,
                                     int files, int lines, const QVector<int>& itemCodes);

  private:
    QSqlDatabase db_;
    QDate firstDay_{2026, 1, 5};
};
