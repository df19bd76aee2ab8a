/*
 * Moves cost records between a Grid and the column form built by the calc layer. Each column's
 * texts go into rows 1 onward, skipping separator rows. Beside each text the cell also stores the
 * exact value it shows, so that GetGenkaCol returns unrounded values for cells left unedited and
 * reads the text only where it was changed.
 */
#include "ui/common/CostGrid.h"

#include "ui/common/Grid.h"

#include <QVariantList>

namespace {

constexpr int kSeparatorColor = 0x010101; // RGB(1, 1, 1)

void putCol(Grid& grid, const basFile::GenkaColumn& gc, int col) {
    // Row 0 is the header and is never written here.
    for (int r = 1; r < basFile::kGenkaRows; ++r) {
        if (basFile::IsGenkaSeparator(r)) continue;
        grid.setTextMatrix(r, col, gc.text[r]);
        // The exact value beside the text it was shown as: read back only
        // while the text is unchanged.
        grid.setCellData(
            r, col, gc.exact[r].isValid() ? QVariant(QVariantList{gc.exact[r], gc.text[r]}) : QVariant());
    }
}

} // namespace

namespace basFile {

void InitGenkaGrid(Grid& grid) {
    const int c = grid.Cols();
    grid.setRows(kGenkaRows);
    for (int r = 0; r < kGenkaRows; ++r) {
        // The header row keeps whatever the caller put there.
        if (r == 0) continue;
        if (IsGenkaSeparator(r)) {
            // Separator rows are made 40 twips high and filled with the separator colour in every
            // column, caption column included.
            grid.setRowHeightTwips(r, 40);
            for (int k = 0; k < c; ++k)
                grid.setCellBackColor(r, k, kSeparatorColor);
        }
        grid.setTextMatrix(r, 0, GenkaCaption(r));
    }
}

void SetGenkaCol(Grid& grid, GenkaRec& rec, int col, int mode) {
    putCol(grid, MakeGenkaCol(rec, mode), col);
}

void GetGenkaCol(const Grid& grid, GenkaRec& rec, int col) {
    GenkaColumn gc;
    for (int r = 1; r < kGenkaRows; ++r) {
        gc.text[r] = grid.TextMatrix(r, col);
        const QVariantList d = grid.cellData(r, col).toList();
        // Once the text has been edited it no longer matches the stored copy, so exact stays unset
        // and ReadGenkaCol works from the text.
        if (d.size() == 2 && d[1].toString() == gc.text[r]) gc.exact[r] = d[0];
    }
    ReadGenkaCol(gc, rec);
}

void SetGenkaTotal(Grid& grid, const GenkaRec& target, const GenkaRec& actual, bool byCount, int made,
                   int sold) {
    const GenkaTotal t = MakeGenkaTotal(target, actual, byCount, made, sold);
    grid.setTextMatrix(0, 1, GenkaTotal::kHeads[0]);
    putCol(grid, t.col[1], 2);
    putCol(grid, t.col[0], 1);
    // With no sales, the sales column's cells are cleared, separators excepted, instead of keeping
    // what they held before.
    if (!t.hasSales) {
        for (int r = 1; r < kGenkaRows; ++r)
            if (!IsGenkaSeparator(r)) grid.clearCell(r, 3);
        return;
    }
    putCol(grid, t.col[2], 3);
}

} // namespace basFile
