// The cost table: layout, the three columns of a recipe, read-back.
#include "../calc/QtPrint.h"
#include "data/Globals.h"
#include "ui/common/CostGrid.h"
#include "ui/common/Grid.h"

#include <gtest/gtest.h>

namespace {

// Raw Money is in ten-thousandths of a yen: 382000 reads as 38.2円, and 62500 is 6.25, which shows
// as 6.3円.
GenkaRec actualExample() {
    GenkaRec a;
    a.FUKU = Money::fromInt(286);
    a.KOME = Money::fromRaw(382000);
    a.AGI = Money::fromRaw(62500);
    a.SHEET = Money::fromInt(24);
    a.URI = Money::fromInt(500);
    a.TEKAZU = 12;
    a.OKAZU = 290;
    return a;
}

// Reads every row, including header row 0, so the joined strings below begin with the header text.
QStringList column(const Grid& g, int c) {
    QStringList s;
    for (int r = 0; r < g.Rows(); ++r)
        s << g.TextMatrix(r, c);
    return s;
}

class CostGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tax rate is set before the grid is built. It is 5%, so 354.45 × 1.05 gives the
        // 372.2円 in 税込み.
        gZeiRate = 0.05;
        // Columns and fixed rows are set first; InitGenkaGrid then makes 18 rows.
        grid.setCols(4);
        grid.setFixedRows(1);
        grid.setFixedCols(1);
        basFile::InitGenkaGrid(grid);
    }
    Grid grid;
};

TEST_F(CostGrid, LayoutHasSeparatorsAndCaptions) {
    EXPECT_EQ(grid.Rows(), 18);
    EXPECT_EQ(grid.Cols(), 4);
    // These rows are the separators. They show up as the empty fields between captions in the
    // joined caption string below.
    for (int r : {2, 7, 10, 13}) {
        EXPECT_EQ(grid.rowHeightTwips(r), 40);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid.cellBackColor(r, c), 0x010101);
        EXPECT_EQ(grid.TextMatrix(r, 0), "");
    }
    EXPECT_EQ(column(grid, 0).join('|').toStdString(),
              "|食数||副食原価|ご飯原価|調味料|目標原材料費||シート/カップ|目標容器・包装費||原価合計|"
              "税込み||目標原価|セット売価|手数|おかず重量");
}

// In column 2, row 6 is (286 + 38.2 + 6.25) × 1.05 / 500 ≈ 69.4%. Column 3 spreads the cost of 100
// servings over the 95 sold, so 286 × 100 / 95 gives 301.1円 and the 354.45 total gives 373.1円.
TEST_F(CostGrid, OneServingColumnsOfTheWorkedExample) {
    GenkaRec t = actualExample();
    basFile::SetGenkaTotal(grid, t, actualExample(), false, 100, 95);
    EXPECT_EQ(grid.TextMatrix(0, 1), "目標原価");
    EXPECT_EQ(column(grid, 2).join('|').toStdString(),
              "|1食||286.0円|38.2円|6.3円|69.4%||24.0円|5.0%||354.5円|372.2円||74.4%|500.0円|12|290g");
    EXPECT_EQ(column(grid, 3).join('|').toStdString(),
              "|1食||301.1円|40.2円|6.6円|73.0%||25.3円|5.3%||373.1円|391.8円||78.4%|500.0円|12|290g");
    EXPECT_EQ(column(grid, 1).mid(1), column(grid, 2).mid(1));
}

// In by-count mode, row 3 is 286 × 100 = 28,600.0円, and the total 354.45 × 100 × 1.05 gives
// 37,217.3円. Column 3 keeps the made-count cost, but its rate 74.4% / 0.95 gives 78.4%.
TEST_F(CostGrid, ByCountColumnsAndNoSales) {
    basFile::SetGenkaTotal(grid, actualExample(), actualExample(), true, 100, 95);
    EXPECT_EQ(grid.TextMatrix(1, 2), "100食");
    EXPECT_EQ(grid.TextMatrix(3, 2), "28,600.0円");
    EXPECT_EQ(grid.TextMatrix(11, 2), "35,445.0円");
    EXPECT_EQ(grid.TextMatrix(12, 2), "37,217.3円");
    EXPECT_EQ(grid.TextMatrix(14, 2), "74.4%");
    EXPECT_EQ(grid.TextMatrix(17, 2), "29000g");
    EXPECT_EQ(grid.TextMatrix(1, 3), "95食");
    EXPECT_EQ(grid.TextMatrix(3, 3), "28,600.0円");
    EXPECT_EQ(grid.TextMatrix(14, 3), "78.4%");

    // Servings sold 0 clears the sales column instead of keeping the old figures.
    GenkaRec other = actualExample();
    other.FUKU = Money::fromInt(100);
    basFile::SetGenkaTotal(grid, other, other, false, 0, 0);
    EXPECT_EQ(grid.TextMatrix(1, 2), "1食");
    EXPECT_EQ(grid.TextMatrix(3, 2), "100.0円");
    for (int r = 1; r < 18; ++r)
        EXPECT_EQ(grid.TextMatrix(r, 3), "") << r;
    GenkaRec back;
    // A cleared column reads back as default values, not the old figures.
    basFile::GetGenkaCol(grid, back, 3);
    EXPECT_EQ(back.FUKU, Money());

    // Very large head counts: the side-dish total is taken in 64 bits
    // (290 g x 2,000,000,000 servings), not cut at 2147483647 g.
    ASSERT_EQ(other.OKAZU, 290);
    basFile::SetGenkaTotal(grid, other, other, true, 2000000000, 2000000000);
    EXPECT_EQ(grid.TextMatrix(1, 2), "2000000000食");
    EXPECT_EQ(grid.TextMatrix(17, 2), "580000000000g");
    EXPECT_EQ(grid.TextMatrix(17, 3), "580000000000g");
    basFile::GetGenkaCol(grid, back, 3);
    EXPECT_EQ(back.OKAZU, 580000000000LL);
}

// Mode 1 sets k.YoukiRate to the container rate: 24 × 1.05 / 500 is 5.04%, stored as 0.05. Row 14
// shows TGENKA plus that rate: 67.3% + 5.0% = 72.3%.
TEST_F(CostGrid, TargetModeAndReadBackKeepStoredValues) {
    GenkaRec k;
    k.Shoku = 1;
    k.FUKU = Money::fromRaw(2802500); // shows 280.3円
    k.KOME = Money::fromRaw(304300);
    k.AGI = Money::fromInt(10);
    k.SHEET = Money::fromInt(24);
    k.URI = Money::fromInt(500);
    k.TGENKA = Money::fromRaw(6730);
    k.TEKAZU = 3;
    k.OKAZU = 350;
    basFile::SetGenkaCol(grid, k, 1, 1);
    EXPECT_EQ(k.YoukiRate, Money::fromRaw(500));
    EXPECT_EQ(grid.TextMatrix(3, 1), "280.3円");
    EXPECT_EQ(grid.TextMatrix(14, 1), "72.3%");
    GenkaRec b;
    basFile::GetGenkaCol(grid, b, 1);
    // Read-back returns the stored raw values, not the rounded text: FUKU stays 2802500 although
    // the cell shows 280.3円.
    EXPECT_EQ(b.FUKU, k.FUKU);
    EXPECT_EQ(b.KOME, k.KOME);
    EXPECT_EQ(b.TGENKA, k.TGENKA);
    EXPECT_EQ(b.YoukiRate, Money::fromRaw(500));
    EXPECT_EQ(b.URI, k.URI);
    EXPECT_EQ(b.TEKAZU, 3);
    EXPECT_EQ(b.OKAZU, 350);
    // A changed text is read as it stands.
    grid.setTextMatrix(3, 1, "300");
    basFile::GetGenkaCol(grid, b, 1);
    EXPECT_EQ(b.FUKU, Money::fromInt(300));

    // With no sale price, the rate rows show "---" and row 14 drops the container rate, leaving
    // 67.3%.
    k.URI = Money();
    basFile::SetGenkaCol(grid, k, 1, 1);
    EXPECT_EQ(grid.TextMatrix(6, 1), "---");
    EXPECT_EQ(grid.TextMatrix(9, 1), "---");
    EXPECT_EQ(grid.TextMatrix(14, 1), "67.3%");
    // Mode 0 shows no target rate at all.
    basFile::SetGenkaCol(grid, k, 1, 0);
    EXPECT_EQ(grid.TextMatrix(14, 1), "---");
}

} // namespace

namespace {

TEST(GridCells, EditsColoursSizesAndMerges) {
    Grid g;
    g.setCols(3);
    g.setRows(4);
    g.setFixedRows(1);
    g.setFixedCols(1);
    int edits = 0, lastRow = -1;
    // afterEdit fires only for text changed through an item, which stands for a user's edit.
    QObject::connect(&g, &Grid::afterEdit, [&](int r, int) {
        ++edits;
        lastRow = r;
    });
    g.setTextMatrix(2, 1, "a");
    g.setCellData(2, 1, 5);
    g.setCellEditable(2, 1, true);
    EXPECT_EQ(edits, 0); // programmatic changes are not edits
    g.item(2, 1)->setText("b");
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(lastRow, 2);
    EXPECT_EQ(g.TextMatrix(2, 1), "b");
    // The cell data survives the text edit.
    EXPECT_EQ(g.cellData(2, 1).toInt(), 5);
    EXPECT_TRUE(g.cellEditable(2, 1));
    EXPECT_FALSE(g.cellEditable(0, 1)); // fixed cells never edit
    EXPECT_FALSE(g.cellEditable(1, 1));

    g.setTextMatrix(9, 9, "x"); // out of range: ignored
    EXPECT_EQ(g.TextMatrix(9, 9), "");
    // Colours are stored as 0x00BBGGRR: 0x0000FF becomes a red foreground, QColor(0xFF, 0, 0).
    g.setCellBackColor(1, 2, 0x00E0FFE0);
    EXPECT_EQ(g.cellBackColor(1, 2), 0x00E0FFE0);
    EXPECT_EQ(g.item(1, 2)->background().color(), QColor(0xE0, 0xFF, 0xE0));
    g.setCellForeColor(1, 2, 0x0000FF);
    EXPECT_EQ(g.item(1, 2)->foreground().color(), QColor(0xFF, 0, 0));
    g.setRowHeightTwips(3, 40);
    EXPECT_EQ(g.rowHeightTwips(3), 40);
    // 1500 twips give 100 pixels here, which is 15 twips per pixel.
    g.setColWidthTwips(1, 1500);
    EXPECT_EQ(g.columnWidth(1), 100);
    g.setMerge(1, 1, 1, 2);
    EXPECT_EQ(g.columnSpan(1, 1), 2);
    // Clearing a cell drops both its text and its data.
    g.clearCell(2, 1);
    EXPECT_EQ(g.TextMatrix(2, 1), "");
    EXPECT_FALSE(g.cellData(2, 1).isValid());
}

} // namespace
