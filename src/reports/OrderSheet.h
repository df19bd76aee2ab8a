#pragma once
// Order sheets per supplier: the ordered lines of a period, kinds and
// suppliers, and their layout on the pages of one of our templates. The
// layout is a pure function of the template's names; the workbook is the
// template's first page filled and copied. No widgets.
#include "data/Records.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace Xlsx {
class Template;
}

// One ordered ingredient line.
struct OrderLine {
    QDate DATE;     // the recipe's day (the day the ingredient is used)
    int QT = 0;     // the recipe's servings
    QString TMQTS;  // fixed order-quantity text; "" = computed
    QString NAME;   // supplier name
    ZaiInfo Zai;    // the ingredient; Zai.SHIIRE is its supplier
    int KIND = 0;   // recipe kind
    int CNT = 1;    // dish count per serving, at least 1
};

namespace Order {

struct Supplier {
    int id = 0;
    QString name;
};

// Suppliers of the ordered lines of the kinds in the period (both days
// included), in the order the database gives them.
QVector<Supplier> LoadShiire(const QVector<int>& kinds, const QDate& start, const QDate& end);
// The ordered lines of each supplier in turn (by day, ingredient, kind,
// fixed text with empty texts first), completed from the ingredient master.
// Only lines whose recipe has the line's dish row count.
QVector<OrderLine> LoadLines(const QVector<int>& kinds, const QVector<int>& suppliers, const QDate& start,
                             const QDate& end);

// The line query of one supplier, with one placeholder per kind; bound:
// the kinds, the supplier, the first and the last day.
QString LineSql(int kindCount);

// The template's geometry, all from its names.
struct Geometry {
    bool small = true;
    bool useDates = false;
    int H = 0;                      // page height: PEND's row + 1
    int endCol = 0;                 // PEND's column
    int cA = 0, aFirst = 0, aLast = 0; // block A
    int cB = 0, bFirst = 0, bLast = 0; // block B
    int snameRow = 0, snameCol = 0;
    int snameBRow = 0;              // small form only
    QString suffix;                 // the SNAME cell's text
    int w() const { return useDates ? 3 : 2; }
};
// Reads the geometry; nullopt with the missing name in *missing.
std::optional<Geometry> ReadGeometry(const Xlsx::Template& t, bool small, bool useDates, QString* missing);

struct CellText {
    int row = 0;
    int col = 0;
    QString text;
};
struct Plan {
    int pages = 0;
    QVector<CellText> cells;
};
using Name2Lookup = std::function<QString(int kind)>;
using Progress = std::function<void(const QString& supplier)>;

// Where every text goes. Consecutive lines of one supplier, day and
// ingredient without fixed texts merge per kind: the merged quantity weighs
// each line's dish count and servings.
Plan Layout(QVector<OrderLine> lines, const Geometry& g, const Name2Lookup& name2, const Progress& progress = {});

// "3/19(月)"
QString UseDateText(const QDate& d);
// The template of a form (0 small, 1 large) in the program folder.
QString TemplatePath(int form, bool useDates);

// Fills the template with the lines and saves the workbook at outPath.
// "" or the reason it failed (the template file and the missing name for a
// template that lacks one); a failed file is removed.
QString WriteBook(const QString& templatePath, const QString& outPath, const QVector<OrderLine>& lines, int form,
                  bool useDates, const Name2Lookup& name2, const Progress& progress = {});

} // namespace Order
