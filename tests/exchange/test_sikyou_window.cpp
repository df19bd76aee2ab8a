// The market-price view offscreen, on quotations in a real database.
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "exchange/frmSikyou.h"
#include "ui/common/Grid.h"

#include "app/FillLinks.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/Registry.h"
#include "ui/common/WindowLinks.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Inserts one SKIDX quotation whose origin, grade, class and detail text are fixed and whose
// NAKANE is empty, which the grid shows as "0円". The market code goes into SCODE and the item code
// into CODE. RYOU is converted through toDbValue using the schema's own SKIDX table and RYOU
// column, so the float is stored in that column's form. The unit price is a QVariant so a null
// TANKA can be inserted.
void quote(int market, const QString& sijou, int code, const char* date, QVariant tanka, const char* takane,
           double kakaku, float ryou) {
    Db::exec(QStringLiteral("INSERT INTO SKIDX (DATE, SCODE, SIJOU, SANCHI, CODE, TAKANE, NAKANE, KAKAKU, RYOU, "
                            "TANKA, TOUKYU, KAIKYU, SYOUSAI) VALUES (?, ?, ?, '北海道', ?, ?, '', ?, ?, ?, '秀', "
                            "'2L', 'たまねぎ（黄）北海道産特選品')"),
             {QString::fromLatin1(date), market, sijou, code, QString::fromLatin1(takane), kakaku,
              toDbValue(*Schema::table(QStringLiteral("SKIDX")), *Schema::table(QStringLiteral("SKIDX"))->col(
                                                                     QStringLiteral("RYOU")),
                        ryou),
              tanka});
}

// An empty program folder holding one ingredient with SCODE 31500 and seven quotations: two for
// Sapporo, two for Osaka, two for Tokyo and one Tokyo row for another item.
class SikyouWindow : public ::testing::Test {
  protected:
    ProgDir dir{ProgDir::Db::Empty};
    int onion = 0;
    void SetUp() override {
        // The id of the inserted ZMASTER row is what SetID is given in every test.
        onion = int(DbRow(QStringLiteral("ZMASTER"))
                        .set(QStringLiteral("NAME"), QStringLiteral("玉ねぎ"))
                        .set(QStringLiteral("SCODE"), QStringLiteral("31500"))
                        .insert());
        quote(40000, QStringLiteral("札幌"), 31500, "2012-11-06", 210, "1050", 900, 5);
        // Both Sapporo rows have the same price. The 最高 row and the 地元 row both expect 2012/11/04,
        // so the tie goes to the earlier date.
        quote(40000, QStringLiteral("札幌"), 31500, "2012-11-04", 210, "1050", 900, 5);  // dearest tie, earlier
        quote(27340, QStringLiteral("大阪"), 31500, "2012-11-05", 90, "1234567", 1000, 4.2f);
        // Both Osaka rows have unit price 90, the lowest of all. The 最安 row expects this 11/03
        // row, the earlier one.
        quote(27340, QStringLiteral("大阪"), 31500, "2012-11-03", 90, "450", 300, 5); // cheapest tie, earlier
        quote(13300, QStringLiteral("東京"), 31500, "2012-11-07", 120, "600", 500, 5);
        // The newest Tokyo quote has a null unit price, yet row 4 expects its date 2012/11/08 with
        // "0円".
        quote(13300, QStringLiteral("東京"), 31500, "2012-11-08", QVariant(), "0", 0, 0); // no unit price first
        quote(13300, QStringLiteral("東京"), 99999, "2012-11-01", 1, "5", 5, 5);          // another item
    }
    // Restores the settings, so the window placement written by OpenedThroughTheLink does not
    // reach later tests.
    void TearDown() override { Globals::resetSettings(); }
    // Collects every cell text of row r, from column 0 up to Cols().
    static QStringList row(const Grid* g, int r) {
        QStringList out;
        for (int c = 0; c < g->Cols(); ++c)
            out << g->TextMatrix(r, c);
        return out;
    }
};

TEST_F(SikyouWindow, FiveRows) {
    // Makes Sapporo, market 40000, the local market, so row 5 (地元) shows its quote.
    gShijoCode = 40000;
    frmSikyou w;
    w.SetID(onion, QStringLiteral("玉ねぎ"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("市況 [玉ねぎ]"));
    const Grid* g = w.VSFlexGrid1;
    // Row 0 is the header of 11 columns, and every row helper result below is compared against
    // that width.
    EXPECT_EQ(row(g, 0), (QStringList{"順位", "日付", "市場", "産地", "高値", "中値", "安値", "量目", "等級", "階級",
                                      "詳細品目"}));
    EXPECT_EQ(row(g, 1), (QStringList{"最安", "2012/11/03", "大阪", "北海道", "450円", "0円", "300円", "5kg", "秀",
                                      "2L", "たまねぎ（黄）北海道産特選品"}));
    EXPECT_EQ(row(g, 2).mid(0, 3), (QStringList{"最高", "2012/11/04", "札幌"}));
    // Row 3 is Osaka's own row. It shows the same 11/03 quote that won the 最安 row.
    EXPECT_EQ(row(g, 3).mid(0, 8), (QStringList{"大阪", "2012/11/03", "大阪", "北海道", "450円", "0円", "300円", "5kg"}));
    EXPECT_EQ(row(g, 4).mid(0, 5), (QStringList{"東京", "2012/11/08", "東京", "北海道", "0円"}));
    EXPECT_EQ(row(g, 5).mid(0, 2), (QStringList{"地元", "2012/11/04"}));

    // Thousands commas, a single-precision quantity at its own digits; every
    // figure fits its column.
    Db::exec(QStringLiteral("DELETE FROM SKIDX WHERE DATE = '2012-11-03'"));
    // SetID reloads from the database. With 11/03 deleted, Osaka's row takes the 11/05 quote:
    // 1234567 becomes "1,234,567円", 1000 becomes "1,000円", and 4.2f becomes "4.2kg" rather than a
    // widened float.
    w.SetID(onion, QStringLiteral("玉ねぎ"));
    EXPECT_EQ(row(g, 3).mid(4, 4), (QStringList{"1,234,567円", "0円", "1,000円", "4.2kg"}));
    // Every cell, the header included, must fit its column's width when measured in that cell's
    // own font.
    for (int c = 0; c < g->Cols(); ++c)
        for (int r = 0; r < g->Rows(); ++r)
            EXPECT_LE(QFontMetrics(g->cellFont(r, c)).horizontalAdvance(g->TextMatrix(r, c)), g->columnWidth(c))
                << r << "," << c;
}

TEST_F(SikyouWindow, NoLocalMarketNoCodeNoIngredient) {
    frmSikyou w;
    w.SetID(onion, QStringLiteral("玉ねぎ"));
    const Grid* g = w.VSFlexGrid1;
    EXPECT_EQ(row(g, 5), QStringList(11, QString()));

    // An ingredient inserted without SCODE. The quote below has CODE 0, and none of its figures
    // may appear.
    const int noCode = int(DbRow(QStringLiteral("ZMASTER")).set(QStringLiteral("NAME"), QStringLiteral("塩")).insert());
    Db::exec(QStringLiteral("INSERT INTO SKIDX (DATE, SCODE, CODE, KAKAKU, TANKA) VALUES ('2012-01-01', 13300, 0, 1, 1)"));
    w.SetID(noCode, QStringLiteral("塩"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("市況 [塩]"));
    // Rows 1 to 4 keep only their label in column 0, and the other 10 cells stay empty.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(row(g, r), QStringList{g->TextMatrix(r, 0)} + QStringList(10, QString())) << r;
    EXPECT_EQ(g->TextMatrix(4, 0), QStringLiteral("東京"));

    frmSikyou none;
    // An id with no ZMASTER row gives the plain title without brackets and empty rows.
    none.SetID(987654, QStringLiteral("ない"));
    EXPECT_EQ(none.windowTitle(), QStringLiteral("市況"));
    EXPECT_EQ(row(none.VSFlexGrid1, 1), QStringList(11, QString()));
}

} // namespace

namespace {

// The recipe editor's 市況: SetID, then modal; the placement kept under "SIKYOU".
TEST_F(SikyouWindow, OpenedThroughTheLink) {
    // The links are emptied and then filled by the application's own FillWindowLinks, so
    // marketPrice is the real entry point.
    WindowLinks::links() = {};
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().marketPrice);
    QStringList seen;
    QPoint client; // the placement keeps the inside area, not the frame
    // The callback runs while the frmSikyou is modal. It records the title and the first date,
    // moves the window, keeps its inside top-left, and closes the window with Escape.
    onModal<frmSikyou>([&](frmSikyou* f) {
        seen << f->windowTitle() << f->VSFlexGrid1->TextMatrix(1, 1);
        f->move(150, 60);
        client = f->geometry().topLeft();
        QTest::keyClick(f, Qt::Key_Escape);
    });
    // The window is opened as the recipe editor opens it: with no parent, the dish id and the
    // name.
    WindowLinks::links().marketPrice(nullptr, onion, QStringLiteral("玉ねぎ"));
    EXPECT_EQ(seen, (QStringList{"市況 [玉ねぎ]", "2012/11/03"}));
    // The stored placement must start with 0 followed by the inside top-left multiplied by 15; for
    // example, x 160 is stored as 2400.
    EXPECT_TRUE(basSub::GetSetting("WINPOS", "SIKYOU")
                    .startsWith(QStringLiteral("0,%1,%2,").arg(client.x() * 15).arg(client.y() * 15)))
        << basSub::GetSetting("WINPOS", "SIKYOU").toStdString();
    // The links are emptied again so that other tests do not call this one.
    WindowLinks::links() = {};
}

} // namespace
