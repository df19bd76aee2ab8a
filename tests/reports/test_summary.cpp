// The summary: period rule, day tables from stored recipes, rounding, the
// sheet of both layouts cell by cell, and the written workbook read back.
#include "ReportsWorld.h"
#include "reports/SumBook.h"
#include "support/XlsxRead.h"

#include <QTemporaryDir>

using SumXL::CostRow;
using SumXL::NutrientRow;

// Each case gives the reference date, whether a month is wanted, the expected start, the expected
// end and the label. The end is exclusive, so the label shows the day before it. A Saturday (24
// March) stays in the week that began on Monday 19 March, but a Sunday (25 March) moves to the
// week beginning 26 March. A month runs from its 1st to the next month's 1st, so February 2012
// shows the 29th and December's end falls in 2013.
TEST(SumPeriod, WeekFromMondaySundayStartsTheNextAndMonthsEndRight) {
    struct Case {
        QDate ref;
        bool month;
        QDate start, end;
        const char* label;
    } cases[] = {
        {{2012, 3, 19}, false, {2012, 3, 19}, {2012, 3, 26}, "2012年 3月 19日～ 3月 25日"},
        {{2012, 3, 24}, false, {2012, 3, 19}, {2012, 3, 26}, "2012年 3月 19日～ 3月 25日"}, // Saturday
        {{2012, 3, 25}, false, {2012, 3, 26}, {2012, 4, 2}, "2012年 3月 26日～ 4月 1日"},   // Sunday
        {{2012, 12, 31}, false, {2012, 12, 31}, {2013, 1, 7}, "2012年 12月 31日～ 1月 6日"},
        {{2012, 1, 31}, true, {2012, 1, 1}, {2012, 2, 1}, "2012年 1月 1日～ 1月 31日"},
        {{2012, 2, 15}, true, {2012, 2, 1}, {2012, 3, 1}, "2012年 2月 1日～ 2月 29日"},
        {{2012, 12, 1}, true, {2012, 12, 1}, {2013, 1, 1}, "2012年 12月 1日～ 12月 31日"},
    };
    for (const Case& c : cases) {
        const SumXL::Period p = SumXL::MakePeriod(c.ref, c.month);
        // The reference date is streamed into the failure message so a failing case can be told
        // apart from the others.
        EXPECT_EQ(p.start, c.start) << c.ref.toString().toStdString();
        EXPECT_EQ(p.end, c.end) << c.ref.toString().toStdString();
        EXPECT_EQ(SumXL::RangeText(p), QString::fromUtf8(c.label));
    }
}

TEST(SumRound, HalfUpToOneDecimalInFixedPoint) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"12.35", "12.4"}, {"-12.35", "-12.3"}, {"12.34", "12.3"}, {"12.25", "12.3"},
                 {"-0.05", "0"},    {"0.05", "0.1"},     {"5", "5"},        {"-0.0499", "0"},
                 {"40987", "40987"}, {"263.025", "263"}};
    for (const Case& c : cases)
        EXPECT_EQ(SumXL::Round1(*Money::parse(QString::fromLatin1(c.in))).toString(), QString::fromLatin1(c.out))
            << c.in;
}

namespace {

// Index i of a CostRow lands in sheet column i + 2, so index 0 is B and index 12 is N. Indexes 5
// to 7 stay zero. Index 8 is the sum of indexes 3 and 4, and index 9 is that sum times 1.05. For
// example, 12.35 + 100 = 112.35, and 112.35 × 1.05 = 117.9675.
CostRow costRow(const QDate& d, double fuku, double kome, double uri, int qt, int qt2) {
    CostRow r{};
    // A day is stored as its spreadsheet serial number. 19 March 2012 is 40987, the value checked
    // in B5 below.
    r[0] = Money::fromInt(int64_t(Xlsx::DaySerial(d)));
    r[3] = Money::fromDouble(fuku);
    r[4] = Money::fromDouble(kome);
    r[8] = r[3] + r[4];
    r[9] = r[8].mul(1.05);
    r[10] = Money::fromDouble(uri);
    r[11] = Money::fromInt(qt);
    r[12] = Money::fromInt(qt2);
    return r;
}

// This is the same period MakePeriod returns for any day from 19 to 24 March, with 26 March as the
// exclusive end.
const SumXL::Period kWeek{{2012, 3, 19}, {2012, 3, 26}};

} // namespace

// The title is on row 2, the column heads on row 4 and the day rows from row 5. With two days, the
// totals land on row 7 and the averages on row 8.
TEST(SumSheet, CostLayoutCellsFormulasFormatsAndBorders) {
    const QVector<CostRow> rows = {costRow({2012, 3, 19}, 12.35, 100, 500, 150, 120),
                                   costRow({2012, 3, 20}, -12.35, 0, 0, 80, 80)};
    const Xlsx::Sheet s = SumXL::BuildCostSheet(rows, kWeek, QStringLiteral("=SUM(A1)"));
    auto text = [&](int r, int c) { return s.cell(r, c) ? s.cell(r, c)->text : QStringLiteral("<none>"); };
    EXPECT_EQ(text(2, 2), QStringLiteral("2012年 3月 19日"));
    EXPECT_EQ(text(2, 4), QStringLiteral("～"));
    EXPECT_EQ(text(2, 5), QStringLiteral("3月 25日"));
    EXPECT_EQ(text(2, 7), QStringLiteral("原価表"));
    EXPECT_EQ(s.cell(2, 8)->kind, Xlsx::Cell::Kind::Text); // a kind name is never a formula
    // A kind name that starts with "=" is still written as plain text.
    EXPECT_EQ(text(2, 8), QStringLiteral("=SUM(A1)"));
    const QStringList heads = SumXL::CostHeaders();
    for (int i = 0; i < heads.size(); ++i)
        EXPECT_EQ(text(4, 3 + i), heads[i]);

    // Day rows 5 and 6.
    EXPECT_EQ(s.cell(5, 2)->number, 40987);
    EXPECT_EQ(s.cell(5, 2)->style.numFormat, SumXL::kDayFormat);
    // Money columns are rounded to one decimal before they are written: 12.35 becomes 12.4 and
    // -12.35 becomes -12.3.
    EXPECT_EQ(s.cell(5, 5)->number, 12.4);
    EXPECT_EQ(s.cell(6, 5)->number, -12.3);
    EXPECT_EQ(s.cell(5, 9)->number, 0); // miso part
    // C and D are formulas over K (index 9), L (price), M and N. They give "" instead of dividing
    // when the price is 0.
    EXPECT_EQ(text(5, 3), QStringLiteral("=IF(L5=0,\"\",K5/L5)"));
    EXPECT_EQ(text(5, 4), QStringLiteral("=IF(L5=0,\"\",K5*M5/N5/L5)"));
    // K5 is 117.9675 rounded to 118 and L5 is the price 500. So C5 caches 0.236, and D5 caches 118
    // × 150 / 120 / 500 = 0.295.
    const double k5 = s.cell(5, 11)->number, l5 = s.cell(5, 12)->number;
    EXPECT_EQ(k5, 118); // (12.35 + 100) x 1.05 = 117.9675, rounded to one decimal
    EXPECT_DOUBLE_EQ(s.cell(5, 3)->number, k5 / l5);
    EXPECT_DOUBLE_EQ(s.cell(5, 4)->number, k5 * 150 / 120 / l5);
    EXPECT_TRUE(s.cell(6, 3)->cachedText); // no set price: ""
    EXPECT_EQ(s.cell(6, 3)->cached, QString());

    // Totals (row 7) from E, averages (row 8) from C; C and D average only numbers.
    EXPECT_FALSE(s.cell(7, 3) && s.cell(7, 3)->kind != Xlsx::Cell::Kind::Empty);
    EXPECT_EQ(text(7, 5), QStringLiteral("=SUM(E5:E6)"));
    // The total adds the rounded values, 12.4 - 12.3 = 0.1, not the raw ones, whose sum is 0.
    EXPECT_DOUBLE_EQ(s.cell(7, 5)->number, 12.4 - 12.3);
    EXPECT_EQ(text(8, 3), QStringLiteral("=AVERAGE(C5:C6)"));
    // AVERAGE skips C6's text "", so the average equals C5 alone.
    EXPECT_DOUBLE_EQ(s.cell(8, 3)->number, k5 / l5);
    EXPECT_EQ(text(8, 14), QStringLiteral("=AVERAGE(N5:N6)"));
    // N holds 120 and 80, which average to 100.
    EXPECT_EQ(s.cell(8, 14)->number, 100);
    EXPECT_EQ(text(7, 2), QStringLiteral("合計"));
    EXPECT_EQ(text(8, 2), QStringLiteral("平均"));
    EXPECT_EQ(s.cell(7, 2)->style.align, Xlsx::HAlign::Center);

    // C and D take a percent format. Money columns E to L take one decimal. The counts in M and N
    // are whole numbers. The head row has no format.
    struct Fmt {
        int r, c;
        const char* fmt;
    } fmts[] = {{5, 3, "0.0%"}, {6, 4, "0.0%"}, {8, 3, "0.0%"}, {8, 4, "0.0%"}, {5, 5, "#,##0.0"},
                {7, 12, "#,##0.0"}, {8, 5, "#,##0.0"}, {5, 13, "#,##0"}, {8, 14, "#,##0"}, {4, 3, ""}};
    for (const Fmt& f : fmts)
        EXPECT_EQ(s.cell(f.r, f.c)->style.numFormat, QString::fromLatin1(f.fmt)) << f.r << "," << f.c;

    // Thin grid B4:N8; double under rows 6 and 7; double right of I and L;
    // row 4 centred in every bordered cell.
    using Xlsx::Border;
    for (int r = 4; r <= 8; ++r)
        for (int c = 2; c <= 14; ++c) {
            const auto& st = s.cell(r, c)->style;
            const bool dblBottom = r == 6 || r == 7, dblTop = r == 7 || r == 8;
            EXPECT_EQ(st.border[Xlsx::Bottom], dblBottom ? Border::Double : Border::Thin) << r << "," << c;
            EXPECT_EQ(st.border[Xlsx::Top], dblTop ? Border::Double : Border::Thin) << r << "," << c;
            EXPECT_EQ(st.border[Xlsx::Right], c == 9 || c == 12 ? Border::Double : Border::Thin) << r << "," << c;
            EXPECT_EQ(st.border[Xlsx::Left], c == 10 || c == 13 ? Border::Double : Border::Thin) << r << "," << c;
            if (r == 4) {
                EXPECT_EQ(st.align, Xlsx::HAlign::Center) << c;
            }
        }
    // Nothing is written below the averages row.
    EXPECT_FALSE(s.cell(9, 2));
    EXPECT_GE(s.colWidth(2), 12); // the day texts fit
}

// With a single day row, the totals move up to row 6 and the averages to row 7. C5 is "" because
// the price is 0, so AVERAGE has no number to use. Its cached result is the spreadsheet's division
// error, stored as text.
TEST(SumSheet, CostAverageOverNoSetPriceIsTheSpreadsheetsError) {
    const Xlsx::Sheet s = SumXL::BuildCostSheet({costRow({2012, 3, 19}, 1, 1, 0, 1, 1)}, kWeek, QStringLiteral("弁当"));
    EXPECT_TRUE(s.cell(7, 3)->cachedText);
    EXPECT_EQ(s.cell(7, 3)->cached, QStringLiteral("#DIV/0!"));
    EXPECT_EQ(s.cell(7, 9)->number, 0); // miso average 0.0
}

// Indexes 1 to 17 land in columns C to S, and the values keep all four decimals. Each nutrient has
// its own format on the day rows, while the totals row has none. With the same row twice, every
// average equals the day value.
TEST(SumSheet, NutrientLayoutKeepsFourDecimalsAndFormatsOnlyDayRows) {
    NutrientRow r{};
    r[0] = Money::fromInt(40987);
    for (int i = 1; i <= 17; ++i)
        r[i] = *Money::parse(QStringLiteral("%1.2345").arg(i));
    const Xlsx::Sheet s = SumXL::BuildNutrientSheet({r, r}, kWeek, QStringLiteral("弁当"));
    EXPECT_EQ(s.cell(2, 7)->text, QStringLiteral("成分表"));
    EXPECT_EQ(s.cell(4, 19)->text, QStringLiteral("食塩"));
    EXPECT_EQ(s.cell(5, 3)->number, 1.2345);
    EXPECT_EQ(s.cell(6, 19)->number, 17.2345);
    const char* fmts[17] = {"0", "0.0", "0.0", "0.0", "0", "0", "0", "0", "0.0", "0", "0", "0.00", "0.00", "0", "0", "0.0", "0.0"};
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(s.cell(5, 3 + i)->style.numFormat, QString::fromLatin1(fmts[i])) << i;
        EXPECT_EQ(s.cell(7, 3 + i)->style.numFormat, QString()) << i;
        EXPECT_EQ(s.cell(7, 3 + i)->text, QStringLiteral("=SUM(%1)").arg(Xlsx::ColName(3 + i) + "5:" + Xlsx::ColName(3 + i) + "6"));
        EXPECT_DOUBLE_EQ(s.cell(8, 3 + i)->number, (i + 1) + 0.2345);
        EXPECT_EQ(s.cell(5, 3 + i)->style.border[Xlsx::Right], Xlsx::Border::Thin);
    }
    // The last day row gets a double bottom edge, and the averages row closes with a thin one.
    EXPECT_EQ(s.cell(6, 19)->style.border[Xlsx::Bottom], Xlsx::Border::Double);
    EXPECT_EQ(s.cell(8, 19)->style.border[Xlsx::Bottom], Xlsx::Border::Thin);
}

// This fixture adds nothing of its own. It uses the database helpers and the kind and kind2 ids
// that ReportsWorld provides.
class SumData : public ReportsWorld {};

TEST_F(SumData, DayTablesFromStoredRecipesInDateOrder) {
    const int rice = gSyuGohan.value(0), side = TestEnv::ordinaryZaiClass();
    ASSERT_NE(rice, 0);
    const int sup = addSupplier(QStringLiteral("八百屋"));
    const int zSide = addIngredient(QStringLiteral("キャベツ"), sup, side);
    const int zRice = addIngredient(QStringLiteral("米"), sup, rice);
    const QDate mon(2012, 3, 19);
    // The side-class line becomes index 3 as 200.5, and the rice-class line becomes index 4 as 50.
    // Index 8 is their sum, 250.5, and index 9 is 250.5 × 1.05 = 263.025, left unrounded at this
    // stage.
    addRecipe(kind, mon, 150, QVariant(), 500,
              {{zSide, 100.25, 10, 1, 2, 1}, {zRice, 50, 10, 1, 1, 2}});
    addRecipe(kind, mon, 0, -5, 400, {}); // no lines: zero parts, price and servings still read
    addRecipe(kind2, mon.addDays(2), 10, 10, 100, {{zSide, 1, 10}});
    // The kind2 recipe and the next week's recipe are both outside the query, so only the two
    // Monday recipes of kind give rows.
    addRecipe(kind, mon.addDays(7), 10, 10, 100, {{zSide, 1, 10}}); // the next week

    // Thursday 22 March falls in the week from 19 to 26 March.
    const SumXL::Period p = SumXL::MakePeriod(mon.addDays(3), false);
    EXPECT_TRUE(SumXL::HasData(kind, p));
    EXPECT_FALSE(SumXL::HasData(kind, SumXL::MakePeriod(QDate(2012, 3, 12), false)));
    QStringList progress;
    const QVector<CostRow> rows =
        SumXL::GetGenkaData(kind, p, [&](const QDate& d) { progress << d.toString(Qt::ISODate); });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(progress, (QStringList{"2012-03-19", "2012-03-19"}));
    auto m = [](const char* t) { return *Money::parse(QString::fromLatin1(t)); };
    const CostRow& a = rows[0];
    EXPECT_EQ(a[0], Money::fromInt(40987));
    EXPECT_EQ(a[3], m("200.5"));
    EXPECT_EQ(a[4], m("50"));
    EXPECT_EQ(a[5], Money());
    EXPECT_EQ(a[6], Money());
    EXPECT_EQ(a[7], Money());
    EXPECT_EQ(a[8], m("250.5"));
    EXPECT_EQ(a[9], m("263.025"));
    EXPECT_EQ(a[10], m("500"));
    EXPECT_EQ(a[11], m("150"));
    EXPECT_EQ(a[12], m("1"));
    const CostRow& b = rows[1];
    for (int i : {3, 4, 5, 6, 8, 9})
        EXPECT_EQ(b[i], Money()) << i;
    EXPECT_EQ(b[10], m("400"));
    // A zero count, and the -5 passed for this recipe, are both read as 1, the same as the null
    // QVariant for the first recipe.
    EXPECT_EQ(b[11], m("1"));
    EXPECT_EQ(b[12], m("1"));

    const QVector<NutrientRow> nut = SumXL::GetSeibunData(kind, p);
    ASSERT_EQ(nut.size(), 2);
    EXPECT_EQ(nut[0][1], m("30")); // 10 g x 2 + 10 g at 100 kcal per 100 g
    EXPECT_EQ(nut[0][2], m("3"));
    // The recipe with no lines gives zero nutrients but still has a row.
    EXPECT_EQ(nut[1][1], Money());
}

// A day's nutrient total beyond the money range (a stored 1e15 kcal) fails
// the book with the day and the nutrient named; it was written as 0.
TEST_F(SumData, NutrientTotalBeyondTheMoneyRangeFailsTheBook) {
    const int sup = addSupplier(QStringLiteral("八百屋"));
    const int z = addIngredient(QStringLiteral("油"), sup, TestEnv::ordinaryZaiClass());
    // The value is set straight in the table so that one line's calories overflow the day total.
    Db::exec(QStringLiteral("UPDATE ZMASTER SET CAL = 1e15 WHERE ID = ?"), {z});
    addRecipe(kind, QDate(2012, 3, 20), 10, 10, 500, {{z, 1, 100}});
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("s.xlsx"));
    // With true, the nutrient table is built and the call returns this message instead of an empty
    // string.
    EXPECT_EQ(SumXL::WriteSummary(path, kind, QStringLiteral("日替わり弁当"), kWeek, true),
              QStringLiteral(
                  "2012/03/20 "
                  "のカロリーの合計が大きすぎて集計できません。材料の栄養データと分量を確認してください。"));
    // A failed book leaves no file behind.
    EXPECT_FALSE(QFile::exists(path));
    // The costs of the same days are still written.
    EXPECT_EQ(SumXL::WriteSummary(path, kind, QStringLiteral("日替わり弁当"), kWeek, false), QString());
}

TEST_F(SumData, WrittenWorkbookReadsBackWithCellsFormatsAndBorders) {
    const int sup = addSupplier(QStringLiteral("八百屋"));
    const int z = addIngredient(QStringLiteral("キャベツ"), sup, TestEnv::ordinaryZaiClass());
    for (int d = 0; d < 6; ++d)
        addRecipe(kind, QDate(2012, 3, 19).addDays(d), 100, 90, d == 2 ? 0 : 500, {{z, 123.45, 10}});
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("s.xlsx"));
    ASSERT_EQ(SumXL::WriteSummary(path, kind, QStringLiteral("日替わり弁当"), kWeek, false), QString());
    XlsxRead::Book b(path);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.orderFault(), QString());
    EXPECT_EQ(b.value("H2"), QStringLiteral("日替わり弁当"));
    // B10 is the sixth day, Saturday 24 March.
    EXPECT_EQ(b.value("B10").toDouble(), Xlsx::DaySerial(QDate(2012, 3, 24)));
    EXPECT_EQ(b.style("B10").numFmt, SumXL::kDayFormat);
    EXPECT_EQ(b.value("E5").toDouble(), 123.5);
    EXPECT_EQ(b.formula("C7"), QStringLiteral("IF(L7=0,\"\",K7/L7)"));
    // C7's formula result is the empty string, so the stored cell type is str.
    EXPECT_EQ(b.type("C7"), QStringLiteral("str"));
    EXPECT_EQ(b.formula("E11"), QStringLiteral("SUM(E5:E10)"));
    // Each day's 123.45 is rounded to 123.5 before the sum, giving 741.
    EXPECT_DOUBLE_EQ(b.value("E11").toDouble(), 6 * 123.5);
    EXPECT_EQ(b.formula("N12"), QStringLiteral("AVERAGE(N5:N10)"));
    EXPECT_EQ(b.style("E12").numFmt, QStringLiteral("#,##0.0"));
    EXPECT_EQ(b.style("C12").numFmt, QStringLiteral("0.0%"));
    EXPECT_EQ(b.style("N5").numFmt, QStringLiteral("#,##0"));
    EXPECT_EQ(b.style("F10").border[Xlsx::Bottom], QStringLiteral("double"));
    EXPECT_EQ(b.style("F11").border[Xlsx::Bottom], QStringLiteral("double"));
    EXPECT_EQ(b.style("I8").border[Xlsx::Right], QStringLiteral("double"));
    EXPECT_EQ(b.style("L4").border[Xlsx::Right], QStringLiteral("double"));
    EXPECT_EQ(b.style("L4").align, QStringLiteral("center"));
    EXPECT_EQ(b.style("B4").border[Xlsx::Left], QStringLiteral("thin"));
    // Nothing is written after the averages row.
    EXPECT_FALSE(b.exists("B13"));
    EXPECT_GE(b.colWidth(2), 12);
}
