#include "ui/common/CostGrid.h"

#include "calc/NumFormat.h"
#include "ui/common/Grid.h"

#include <QVariantList>
#include <limits>

namespace {

constexpr int kSeparatorColor = 0x010101; // RGB(1, 1, 1)

// Grams times servings: a total for many servings needs 64 bits; anything
// beyond them (never from 32-bit weights and counts) saturates.
qint64 mulWeight(qint64 a, qint64 b) {
    qint64 v = 0;
    if (__builtin_mul_overflow(a, b, &v))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return v;
}

GenkaRec scaled(const GenkaRec& src, int m) {
    GenkaRec r;
    r.Shoku = m;
    r.FUKU = calc::MulCount(src.FUKU, m);
    r.KOME = calc::MulCount(src.KOME, m);
    r.AGI = calc::MulCount(src.AGI, m);
    r.SHEET = calc::MulCount(src.SHEET, m);
    r.URI = src.URI;
    r.TEKAZU = src.TEKAZU;
    r.OKAZU = mulWeight(src.OKAZU, m);
    return r;
}

} // namespace

namespace basFile {

void InitGenkaGrid(Grid& grid) {
    const int c = grid.Cols();
    grid.setRows(kGenkaRows);
    for (int r = 0; r < kGenkaRows; ++r) {
        if (r == 0) continue;
        if (IsGenkaSeparator(r)) {
            grid.setRowHeightTwips(r, 40);
            for (int k = 0; k < c; ++k)
                grid.setCellBackColor(r, k, kSeparatorColor);
        }
        grid.setTextMatrix(r, 0, GenkaCaption(r));
    }
}

void SetGenkaCol(Grid& grid, GenkaRec& rec, int col, int mode) {
    const GenkaColumn gc = MakeGenkaCol(rec, mode);
    for (int r = 1; r < kGenkaRows; ++r) {
        if (IsGenkaSeparator(r)) continue;
        grid.setTextMatrix(r, col, gc.text[r]);
        // The exact value beside the text it was shown as: read back only
        // while the text is unchanged.
        grid.setCellData(
            r, col, gc.exact[r].isValid() ? QVariant(QVariantList{gc.exact[r], gc.text[r]}) : QVariant());
    }
}

void GetGenkaCol(const Grid& grid, GenkaRec& rec, int col) {
    GenkaColumn gc;
    for (int r = 1; r < kGenkaRows; ++r) {
        gc.text[r] = grid.TextMatrix(r, col);
        const QVariantList d = grid.cellData(r, col).toList();
        if (d.size() == 2 && d[1].toString() == gc.text[r]) gc.exact[r] = d[0];
    }
    ReadGenkaCol(gc, rec);
}

void SetGenkaTotal(Grid& grid, const GenkaRec& target, const GenkaRec& actual, bool byCount, int made,
                   int sold) {
    const int n = made <= 0 ? 1 : made;
    const int m = byCount ? n : 1;
    grid.setTextMatrix(0, 1, QStringLiteral("目標原価"));
    GenkaRec c2 = scaled(actual, m);
    SetGenkaCol(grid, c2, 2, 0);
    GenkaRec c1 = scaled(target, m);
    SetGenkaCol(grid, c1, 1, 0);
    if (sold <= 0) {
        // No sales: the column shows nothing rather than another recipe's figures.
        for (int r = 1; r < kGenkaRows; ++r)
            if (!IsGenkaSeparator(r)) grid.clearCell(r, 3);
        return;
    }
    GenkaRec c3;
    float f = 0;
    if (byCount) {
        c3.Shoku = sold;
        f = static_cast<float>(n);
    } else {
        c3.Shoku = 1;
        f = static_cast<float>(static_cast<double>(n) / sold);
    }
    c3.FUKU = actual.FUKU.mul(static_cast<double>(f));
    c3.KOME = actual.KOME.mul(static_cast<double>(f));
    c3.AGI = actual.AGI.mul(static_cast<double>(f));
    c3.SHEET = actual.SHEET.mul(static_cast<double>(f));
    c3.URI = actual.URI;
    c3.TEKAZU = actual.TEKAZU;
    c3.OKAZU = mulWeight(actual.OKAZU, m);
    SetGenkaCol(grid, c3, 3, 0);
}

} // namespace basFile
