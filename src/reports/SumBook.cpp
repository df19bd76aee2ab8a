/*
 * Builds the cost or nutrient summary sheet of one kind over a period as cells, formulas and
 * formats, and writes it as a workbook. WriteSummary gathers the day rows, passes each row's day
 * to the transfer callback, and gives the rows to one of the two builders. Both builders share the
 * title row 2, the header row 4, the sum and average formulas of each column, the border grid and
 * the captions.
 */
#include "reports/SumBook.h"

#include "data/Db.h"

#include <QFile>

using Xlsx::Border;
using Xlsx::ColName;
using Xlsx::HAlign;

namespace SumXL {

QStringList CostHeaders() {
    return {QStringLiteral("製造原価率"), QStringLiteral("販売原価率"), QStringLiteral("副食原価"),
            QStringLiteral("ご飯原価"),   QStringLiteral("調味料"),     QStringLiteral("シート/カップ"),
            QStringLiteral("味噌汁/割箸"), QStringLiteral("原価合計"),   QStringLiteral("税込"),
            QStringLiteral("セット売価"), QStringLiteral("製造食数"),   QStringLiteral("販売食数")};
}

QStringList NutrientHeaders() {
    return {QStringLiteral("カロリー"),   QStringLiteral("蛋白質"), QStringLiteral("脂質"),
            QStringLiteral("炭水化物"),   QStringLiteral("ナトリウム"), QStringLiteral("カリウム"),
            QStringLiteral("カルシウム"), QStringLiteral("リン"),   QStringLiteral("鉄"),
            QStringLiteral("V.A"),        QStringLiteral("V.D"),    QStringLiteral("V.B1"),
            QStringLiteral("V.B2"),       QStringLiteral("V.C"),    QStringLiteral("コレステロール"),
            QStringLiteral("食物繊維"),   QStringLiteral("食塩")};
}

namespace {

// Column B holds each day and C is the first value column.
constexpr int kB = 2, kC = 3, kFirstRow = 5;

void commonRows(Xlsx::Sheet& s, const Period& p, const QString& title, const QString& kindName,
                const QStringList& heads) {
    // The period's end is exclusive. For a period from March 1 to April 1, the sheet shows "3月
    // 1日", "～", "3月 31日".
    const QDate last = p.end.addDays(-1);
    s.setText(2, kB, QStringLiteral("%1年 %2月 %3日").arg(p.start.year()).arg(p.start.month()).arg(p.start.day()));
    s.setText(2, 4, QStringLiteral("～"));
    s.setText(2, 5, QStringLiteral("%1月 %2日").arg(last.month()).arg(last.day()));
    s.setText(2, 7, title);
    // A kind name is a text whatever it looks like.
    s.setText(2, 8, kindName);
    for (int i = 0; i < heads.size(); ++i)
        s.setText(4, kC + i, heads[i]);
}

// Sum and average formulas of one column over the day rows, with the
// results the spreadsheet computes: an average over no number is an error.
void sumAndAverage(Xlsx::Sheet& s, int col, int n, bool withSum) {
    const QString c = ColName(col);
    // With column 5 and 31 days, the range is "E5:E35".
    const QString range = QStringLiteral("%1%2:%1%3").arg(c).arg(kFirstRow).arg(n + 4);
    double sum = 0;
    int count = 0;
    for (int r = kFirstRow; r <= n + 4; ++r) {
        const Xlsx::Cell* cell = s.cell(r, col);
        if (!cell) continue;
        // Number cells and formula cells whose cached result is not text are counted. The ratio
        // formulas cached as "" are left out, just as AVERAGE skips text.
        if (cell->kind == Xlsx::Cell::Kind::Number || (cell->kind == Xlsx::Cell::Kind::Formula && !cell->cachedText)) {
            sum += cell->number;
            ++count;
        }
    }
    if (withSum) s.setFormula(n + 5, col, QStringLiteral("=SUM(%1)").arg(range), sum);
    // With no numeric cell, the cached result is the spreadsheet's own division error text.
    if (count > 0)
        s.setFormula(n + 6, col, QStringLiteral("=AVERAGE(%1)").arg(range), sum / count);
    else
        s.setFormulaText(n + 6, col, QStringLiteral("=AVERAGE(%1)").arg(range), QStringLiteral("#DIV/0!"));
}

// The thin grid over B4 to the average row, with a double line under the
// last day row and under the total row.
void grid(Xlsx::Sheet& s, int n, int lastCol) {
    s.setGrid(4, kB, n + 6, lastCol, Border::Thin);
    s.setEdge(n + 4, kB, n + 4, lastCol, Xlsx::Bottom, Border::Double);
    s.setEdge(n + 5, kB, n + 5, lastCol, Xlsx::Bottom, Border::Double);
}

void totalsCaptions(Xlsx::Sheet& s, int n) {
    s.setText(n + 5, kB, QStringLiteral("合計"));
    s.setText(n + 6, kB, QStringLiteral("平均"));
    s.setAlign(n + 5, kB, n + 6, kB, HAlign::Center);
}

} // namespace

Xlsx::Sheet BuildCostSheet(const QVector<CostRow>& rows, const Period& p, const QString& kindName) {
    Xlsx::Sheet s;
    const int n = rows.size();
    constexpr int kLast = 14; // N
    commonRows(s, p, QStringLiteral("原価表"), kindName, CostHeaders());
    for (int i = 0; i < n; ++i) {
        const int r = kFirstRow + i;
        const CostRow& row = rows[i];
        // Values half up to one decimal; whole numbers stay as they are.
        double v[13];
        // row[0] is the day serial, and row[1] and row[2] are not written because the ratio
        // columns C and D come from formulas. row[3] to row[12] go to columns E to N, so K is
        // taxed cost, L set price, M made and N sold.
        for (int k = 0; k < 13; ++k)
            v[k] = Round1(row[k]).toDouble();
        s.setNumber(r, kB, v[0]);
        for (int k = 3; k < 13; ++k)
            s.setNumber(r, k + 2, v[k]);
        const QString K = QStringLiteral("K%1").arg(r), L = QStringLiteral("L%1").arg(r),
                      M = QStringLiteral("M%1").arg(r), N = QStringLiteral("N%1").arg(r);
        // Manufacturing ratio = taxed / set price; sales ratio = taxed x made / sold / set price.
        const QString f1 = QStringLiteral("=IF(%1=0,\"\",%2/%1)").arg(L, K);
        const QString f2 = QStringLiteral("=IF(%1=0,\"\",%2*%3/%4/%1)").arg(L, K, M, N);
        // A zero set price caches an empty text, as the IF would. Otherwise the cache repeats the
        // formula: K 550, L 500, M 100 and N 80 give 1.1 and 550 * 100 / 80 / 500 = 1.375.
        if (v[10] == 0) {
            s.setFormulaText(r, kC, f1, QString());
            s.setFormulaText(r, kC + 1, f2, QString());
        } else {
            s.setFormula(r, kC, f1, v[9] / v[10]);
            s.setFormula(r, kC + 1, f2, v[9] * v[11] / v[12] / v[10]);
        }
    }
    for (int col = kC; col <= kLast; ++col)
        sumAndAverage(s, col, n, col >= 5);
    s.setNumFormat(kFirstRow, kB, n + 4, kB, kDayFormat);
    s.setNumFormat(kFirstRow, kC, n + 4, kC + 1, QStringLiteral("0.0%"));
    // The average row of the ratio columns is formatted as percents too, because their total row
    // stays empty.
    s.setNumFormat(n + 6, kC, n + 6, kC + 1, QStringLiteral("0.0%"));
    // The cost columns E to L show one decimal with separators; the counts in M and N are whole.
    s.setNumFormat(kFirstRow, 5, n + 6, 12, QStringLiteral("#,##0.0"));
    s.setNumFormat(kFirstRow, 13, n + 6, 14, QStringLiteral("#,##0"));
    totalsCaptions(s, n);
    grid(s, n, kLast);
    // Double lines right of 味噌汁/割箸 (I) and of セット売価 (L).
    s.setEdge(4, 9, n + 6, 9, Xlsx::Right, Border::Double);
    s.setEdge(4, 12, n + 6, 12, Xlsx::Right, Border::Double);
    s.setAlign(4, kB, 4, kLast, HAlign::Center);
    s.fitColumns(kB, kLast, 4);
    return s;
}

Xlsx::Sheet BuildNutrientSheet(const QVector<NutrientRow>& rows, const Period& p, const QString& kindName) {
    static const char* const kFormats[17] = {"0", "0.0", "0.0", "0.0", "0",    "0",    "0", "0",  "0.0",
                                             "0", "0",   "0.00", "0.00", "0", "0", "0.0", "0.0"};
    Xlsx::Sheet s;
    const int n = rows.size();
    constexpr int kLast = 19; // S
    commonRows(s, p, QStringLiteral("成分表"), kindName, NutrientHeaders());
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 18; ++k)
            s.setNumber(kFirstRow + i, kB + k, rows[i][k].toDouble());
    s.setNumFormat(kFirstRow, kB, n + 4, kB, kDayFormat);
    for (int k = 0; k < 17; ++k)
        s.setNumFormat(kFirstRow, kC + k, n + 4, kC + k, QString::fromLatin1(kFormats[k]));
    for (int col = kC; col <= kLast; ++col)
        sumAndAverage(s, col, n, true);
    totalsCaptions(s, n);
    grid(s, n, kLast);
    s.setAlign(4, kB, 4, kLast, HAlign::Center);
    s.fitColumns(kB, kLast, 4);
    return s;
}

QString WriteSummary(const QString& path, int kind, const QString& kindName, const Period& p, bool nutrients,
                     const Progress& progress, const Progress& transfer) {
    QString err;
    // The rows pass through unchanged after transfer has seen each row's day, taken from the
    // serial in r[0].
    auto transferred = [&](const auto& rows) {
        if (transfer)
            for (const auto& r : rows)
                transfer(Xlsx::SerialDay(r[0].toDouble()));
        return rows;
    };
    try {
        const Xlsx::Sheet s = nutrients ? BuildNutrientSheet(transferred(GetSeibunData(kind, p, progress)), p, kindName)
                                        : BuildCostSheet(transferred(GetGenkaData(kind, p, progress)), p, kindName);
        err = s.write(path);
    } catch (const DbError& e) {
        err = e.message();
    }
    // Any failure, in gathering or in writing, removes the partial file.
    if (!err.isEmpty()) QFile::remove(path);
    return err;
}

} // namespace SumXL
