// Order sheets: the layout on a small geometry (no file), the ordered lines
// from the database, and a workbook from each shipped template read back.
#include "ReportsWorld.h"
#include "calc/QtyText.h"
#include "reports/OrderSheet.h"
#include "support/XlsxRead.h"
#include "xlsx/Sheet.h"
#include "xlsx/Template.h"

#include <QTemporaryDir>
#include <map>

namespace {

// Blocks of two lines; page height 12.
Order::Geometry smallGeo(bool useDates) {
    // Page height 12. Blocks A (rows 3–4) and B (rows 8–9) share column cB = 2. Lines put their
    // name in column cB + 1, their quantity in cB + 2 and their use date in cB + 3, as the tests
    // below read them. The supplier name goes at (2,2), and again at row 7 for block B. Page 2
    // adds 12 to each row, so its name row is 14.
    Order::Geometry g;
    g.small = true;
    g.useDates = useDates;
    g.H = 12;
    g.endCol = 5;
    g.cA = g.cB = 2;
    g.aFirst = 3, g.aLast = 4;
    g.bFirst = 8, g.bLast = 9;
    g.snameRow = 2, g.snameCol = 2, g.snameBRow = 7;
    g.suffix = QStringLiteral(" 様");
    return g;
}

// Blocks A and B sit side by side on rows 3–4, A at column 1 and B at column 6, so B's lines use
// column 7. The name is only at (1,1), since snameBRow is 0. A supplier on page 2 has its name at
// 13 (1 + 12) and its first line at 15.
Order::Geometry largeGeo(bool useDates) {
    Order::Geometry g = smallGeo(useDates);
    g.small = false;
    g.cA = 1, g.cB = 6;
    g.bFirst = 3, g.bLast = 4;
    g.snameRow = 1, g.snameCol = 1, g.snameBRow = 0;
    return g;
}

// PNAME is 品 followed by the ingredient id, so tests find rows by id. The defaults give weight
// divisor 1, kind 1, 10 servings, count 1 and no fixed text.
OrderLine line(int sup, const QString& supName, int zid, const QDate& d, float wei, short wei2 = 1, int kind = 1,
               int qt = 10, int cnt = 1, const QString& tmqts = QString()) {
    OrderLine l;
    l.DATE = d;
    l.QT = qt;
    l.TMQTS = tmqts;
    l.NAME = supName;
    l.KIND = kind;
    l.CNT = cnt;
    l.Zai.ZID = zid;
    l.Zai.PNAME = QStringLiteral("品%1").arg(zid);
    l.Zai.SHIIRE = sup;
    l.Zai.WEI = wei;
    l.Zai.WEI2 = wei2;
    l.Zai.BUDOM = 1;
    return l;
}

using Cells = std::map<std::pair<int, int>, QString>;
// Fails when a plan writes the same cell twice, so every layout check also checks that no cell is
// overwritten.
Cells cellsOf(const Order::Plan& p) {
    Cells m;
    for (const auto& c : p.cells) {
        EXPECT_EQ(m.count({c.row, c.col}), 0u) << "written twice: " << c.row << "," << c.col;
        m[{c.row, c.col}] = c.text;
    }
    return m;
}

// Builds the expected quantity with basSub::LineQtyText itself, with divisor and BUDOM 1, so tests
// follow its formatting instead of fixed strings.
QString qty(float wei, int qt, int cnt = 1) {
    RecipeLine l;
    l.Zai.WEI = wei;
    l.Zai.WEI2 = 1;
    l.Zai.BUDOM = 1;
    l.CNT = cnt;
    return basSub::LineQtyText(l, qt, 1, 1, 0);
}

// Only kinds 1 and 2 have short names; any other kind gets an empty one.
QString name2(int kind) {
    return kind == 1 ? QStringLiteral("A弁") : kind == 2 ? QStringLiteral("B弁") : QString();
}

const QDate kMon(2012, 3, 19);

} // namespace

TEST(OrderLayout, TwoSuppliersShareASmallPageAndTakeOneLargePageEach) {
    const QVector<OrderLine> lines = {line(1, "青果", 10, kMon, 5), line(1, "青果", 11, kMon, 6),
                                      line(2, "精肉", 20, kMon, 7)};
    QStringList progress;
    // The progress callback receives each supplier's name once, in order.
    const Order::Plan s = Order::Layout(lines, smallGeo(false), {}, [&](const QString& n) { progress << n; });
    EXPECT_EQ(s.pages, 1);
    EXPECT_EQ(progress, (QStringList{"青果", "精肉"}));
    const Cells c = cellsOf(s);
    EXPECT_EQ(c.at({2, 2}), QStringLiteral("青果 様"));
    EXPECT_EQ(c.at({3, 3}), QStringLiteral("品10"));
    EXPECT_EQ(c.at({3, 4}), qty(5, 10));
    EXPECT_EQ(c.at({4, 3}), QStringLiteral("品11"));
    EXPECT_EQ(c.at({7, 2}), QStringLiteral("精肉 様"));
    EXPECT_EQ(c.at({8, 3}), QStringLiteral("品20"));
    // Two names plus three lines of a name and a quantity each make 8 cells; no dates, since
    // useDates is off.
    EXPECT_EQ(c.size(), 8u);

    // In the large form the second supplier goes to page 2: its name at 1 + 12 = 13 and its line
    // at 3 + 12 = 15, column 2.
    const Order::Plan l = Order::Layout(lines, largeGeo(false), {});
    EXPECT_EQ(l.pages, 2);
    const Cells d = cellsOf(l);
    EXPECT_EQ(d.at({1, 1}), QStringLiteral("青果 様"));
    EXPECT_EQ(d.at({13, 1}), QStringLiteral("精肉 様"));
    EXPECT_EQ(d.at({15, 2}), QStringLiteral("品20"));
}

TEST(OrderLayout, ASupplierOverflowsIntoBlockBThenOntoANewPage) {
    QVector<OrderLine> lines;
    // Each line is on its own day, so none of them merge and five rows are needed.
    for (int z = 0; z < 5; ++z)
        lines << line(1, "青果", 10 + z, kMon.addDays(z), 5);
    lines << line(2, "精肉", 30, kMon, 7);

    // Small: A, B (named again), then page 2 for the rest; the next supplier
    // takes block B of page 2.
    const Order::Plan s = Order::Layout(lines, smallGeo(false), {});
    EXPECT_EQ(s.pages, 2);
    const Cells c = cellsOf(s);
    EXPECT_EQ(c.at({2, 2}), QStringLiteral("青果 様"));
    EXPECT_EQ(c.at({7, 2}), QStringLiteral("青果 様"));
    EXPECT_EQ(c.at({9, 3}), QStringLiteral("品13"));
    EXPECT_EQ(c.at({14, 2}), QStringLiteral("青果 様"));
    EXPECT_EQ(c.at({15, 3}), QStringLiteral("品14"));
    EXPECT_EQ(c.at({19, 2}), QStringLiteral("精肉 様"));
    EXPECT_EQ(c.at({20, 3}), QStringLiteral("品30"));

    // Large: block B beside A without a second name, then a page of its own.
    const Order::Plan l = Order::Layout(lines, largeGeo(false), {});
    EXPECT_EQ(l.pages, 3);
    const Cells d = cellsOf(l);
    EXPECT_EQ(d.at({1, 1}), QStringLiteral("青果 様"));
    EXPECT_EQ(d.at({3, 7}), QStringLiteral("品12"));
    EXPECT_EQ(d.count({1, 6}), 0u);
    EXPECT_EQ(d.at({13, 1}), QStringLiteral("青果 様"));
    EXPECT_EQ(d.at({15, 2}), QStringLiteral("品14"));
    EXPECT_EQ(d.at({25, 1}), QStringLiteral("精肉 様"));
}

TEST(OrderLayout, MergesWeighCountsAndServingsAndStopAtFixedTexts) {
    struct Case {
        const char* what;
        QVector<OrderLine> lines;
        QStringList qtys;
    } cases[] = {
        {"30/1 + 1/2 per serving for 10", {line(1, "青果", 10, kMon, 30), line(1, "青果", 10, kMon, 1, 2)},
         {qty(30.5f, 10)}},
        {"different counts and servings",
         {line(1, "青果", 10, kMon, 10, 1, 1, 10, 2), line(1, "青果", 10, kMon, 10, 1, 1, 20, 1)},
         {qty(400, 1)}},
        {"a fixed text is never merged",
         {line(1, "青果", 10, kMon, 30), line(1, "青果", 10, kMon, 1, 1, 1, 10, 1, QStringLiteral("1箱"))},
         {qty(30, 10), QStringLiteral("1箱")}},
        {"another day is another row", {line(1, "青果", 10, kMon, 30), line(1, "青果", 10, kMon.addDays(1), 1)},
         {qty(30, 10), qty(1, 10)}},
    };
    for (const Case& c : cases) {
        const Cells m = cellsOf(Order::Layout(c.lines, smallGeo(false), {}));
        QStringList got;
        // Only block A's quantity cells (rows 3–4, column 4) are collected. An absent row is not
        // added, so the list length shows how many rows the merge left.
        for (int r = 3; r <= 4; ++r)
            if (m.count({r, 4})) got << m.at({r, 4});
        EXPECT_EQ(got, c.qtys) << c.what;
    }
}

TEST(OrderLayout, OneIngredientInTwoKindsShowsShortNamesAndOneUseDate) {
    const QVector<OrderLine> lines = {line(1, "青果", 10, kMon, 30, 1, 1), line(1, "青果", 10, kMon, 20, 1, 2),
                                      line(1, "青果", 11, kMon.addDays(1), 5, 1, 3)};
    // Ingredient 10 in kinds 1 and 2 on the same day takes two rows, each named with its kind's
    // short name. Only the first row carries the use date. The kind-3 line finds block A full and
    // starts block B at row 8.
    const Cells on = cellsOf(Order::Layout(lines, smallGeo(true), name2));
    EXPECT_EQ(on.at({3, 3}), QStringLiteral("品10 (A弁)"));
    EXPECT_EQ(on.at({4, 3}), QStringLiteral("品10 (B弁)"));
    EXPECT_EQ(on.at({3, 5}), QStringLiteral("3/19(月)"));
    EXPECT_EQ(on.count({4, 5}), 0u);
    // Kind 3 has no short name: no parentheses; its own date again.
    EXPECT_EQ(on.at({8, 3}), QStringLiteral("品11"));
    EXPECT_EQ(on.at({8, 5}), QStringLiteral("3/20(火)"));

    // With use dates off, nothing is written beyond column 4.
    const Cells off = cellsOf(Order::Layout(lines, smallGeo(false), name2));
    for (const auto& [key, text] : off)
        EXPECT_LE(key.second, 4) << text.toStdString();
}

// Two suppliers: supA with two ingredients, supB with one.
class OrderData : public ReportsWorld {
  protected:
    void SetUp() override {
        ReportsWorld::SetUp();
        supA = addSupplier(QStringLiteral("青果の店"));
        supB = addSupplier(QStringLiteral("精肉の店"));
        zA = addIngredient(QStringLiteral("キャベツ"), supA);
        zA2 = addIngredient(QStringLiteral("人参"), supA);
        zB = addIngredient(QStringLiteral("豚肉"), supB);
    }
    int supA = 0, supB = 0, zA = 0, zA2 = 0, zB = 0;
};

TEST_F(OrderData, LinesPerSupplierBoundKindsAndDatesAndNullsRead) {
    addRecipe(kind, kMon, 100, 100, 0,
              {{zA, 0, 30, QVariant(), 2, 1}, {zB, 0, 50, 1, 1, 2}, {zA2, 0, 5, 1, 1, 1, QString(), 0}});
    addRecipe(kind2, kMon, QVariant(), 0, 0, {{zA, 0, 10, 1, 1, 1, QStringLiteral("2箱")}});
    // Seven days after mon falls outside the period mon to mon + 6 used below.
    addRecipe(kind, kMon.addDays(7), 100, 100, 0, {{zA, 0, 1, 1}}); // outside
    // A line whose dish row is missing still lists its supplier but gives no line.
    const int rid = addRecipe(kind, kMon.addDays(1), 100, 100, 0, {{zB, 0, 1, 1}});
    Db::exec(QStringLiteral("DELETE FROM DISHORA WHERE RID = ?"), {rid});

    const QDate end = kMon.addDays(6);
    // Both suppliers are found. No kinds, or a start after the end, gives an empty list.
    const auto sups = Order::LoadShiire({kind, kind2}, kMon, end);
    ASSERT_EQ(sups.size(), 2);
    EXPECT_TRUE(Order::LoadShiire({}, kMon, end).isEmpty());
    EXPECT_TRUE(Order::LoadShiire({kind}, end, kMon).isEmpty()); // start after end

    const QVector<OrderLine> lines = Order::LoadLines({kind, kind2}, {supA, supB}, kMon, end);
    // The zA2 line gives no order line, as the count of three shows.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Zai.ZID, zA);
    EXPECT_EQ(lines[0].KIND, kind < kind2 ? kind : kind2);
    EXPECT_EQ(lines[0].Zai.PNAME, QStringLiteral("キャベツ"));
    EXPECT_EQ(lines[0].Zai.SHIIRE, supA);
    EXPECT_EQ(lines[0].NAME, QStringLiteral("青果の店"));
    // Which of zA's two lines comes first depends on the ids kind and kind2, so k1 and k2 are
    // picked by kind.
    const OrderLine& k1 = lines[0].KIND == kind ? lines[0] : lines[1];
    const OrderLine& k2 = lines[0].KIND == kind ? lines[1] : lines[0];
    EXPECT_EQ(k1.Zai.WEI2, 1); // Null divisor reads 1
    EXPECT_EQ(k1.CNT, 2);
    EXPECT_EQ(k1.QT, 100);
    EXPECT_EQ(k2.QT, 0); // Null servings read 0
    EXPECT_EQ(k2.TMQTS, QStringLiteral("2箱"));
    EXPECT_EQ(lines[2].Zai.ZID, zB);
    // Only the recipe whose dish row was deleted falls on this day, and it gives no lines.
    EXPECT_EQ(Order::LoadLines({kind}, {supB}, kMon.addDays(1), kMon.addDays(1)).size(), 0);
}

TEST_F(OrderData, EveryShippedTemplateFillsAndReadsBack) {
    installTemplates();
    // Enough lines of one supplier to run past block A of the small form.
    QVector<LineSpec> many;
    for (int i = 0; i < 25; ++i) {
        // Two-digit zero padding (野菜00 to 野菜24) lets a line's index be read from its name.
        const int z = addIngredient(QStringLiteral("野菜%1").arg(i, 2, 10, QLatin1Char('0')), supA);
        many.push_back({z, 0, 10 + i, 1});
    }
    many.push_back({zB, 0, 50, 1});
    addRecipe(kind, kMon, 100, 100, 0, many);
    const QVector<OrderLine> lines = Order::LoadLines({kind}, {supA, supB}, kMon, kMon);
    ASSERT_EQ(lines.size(), 26);

    QTemporaryDir tmp;
    for (int form = 0; form < 2; ++form)
        for (bool useDates : {false, true}) {
            const QString tpl = Order::TemplatePath(form, useDates);
            const QString out = tmp.filePath(QStringLiteral("o%1%2.xlsx").arg(form).arg(useDates));
            ASSERT_EQ(Order::WriteBook(tpl, out, lines, form, useDates, {}), QString()) << tpl.toStdString();
            Xlsx::Template shipped, t;
            ASSERT_TRUE(shipped.open(tpl)) << shipped.error().toStdString();
            ASSERT_TRUE(t.open(out)) << t.error().toStdString();
            QString missing;
            // The geometry comes from the shipped template; missing collects any required name
            // that is absent.
            const auto g = Order::ReadGeometry(shipped, form == 0, useDates, &missing);
            ASSERT_TRUE(g) << missing.toStdString();
            // The filled workbook's names still resolve to the same cells.
            for (const char* n : {"PEND", "納品日AT", "納品日AE", "納品日BT", "納品日BE", "SNAME"}) {
                ASSERT_TRUE(t.name(QString::fromUtf8(n))) << n;
                EXPECT_EQ(t.name(QString::fromUtf8(n))->row, shipped.name(QString::fromUtf8(n))->row) << n;
            }
            EXPECT_FALSE(g->suffix.isEmpty());
            // Page 1: the first supplier's name and lines at the cells the names give.
            EXPECT_EQ(t.text(g->snameRow, g->snameCol), QStringLiteral("青果の店") + g->suffix);
            EXPECT_EQ(t.text(g->aFirst, g->cA + 1), QStringLiteral("野菜00"));
            RecipeLine first;
            first.Zai = lines[0].Zai;
            first.CNT = 1;
            // The first line's quantity uses the recipe's 100 servings and count 1.
            EXPECT_EQ(t.text(g->aFirst, g->cA + 2), basSub::LineQtyText(first, 100, 1, 1, 0));
            EXPECT_EQ(t.text(g->aFirst, g->cA + 3), useDates ? QStringLiteral("3/19(月)") : QString());
            // A line after block A's capA lines starts block B in the small form, e.g. 野菜20 if
            // block A holds 20. In the large form all 25 lines fit in block A, so block B stays
            // empty.
            const int capA = g->aLast - g->aFirst + 1;
            // Small blocks hold 20 lines: the rest goes on in block B; large ones hold 50.
            EXPECT_EQ(t.text(g->bFirst, g->cB + 1),
                      form == 0 ? QStringLiteral("野菜%1").arg(capA, 2, 10, QLatin1Char('0')) : QString());
            // Page 2 holds the second supplier (large: its own page).
            XlsxRead::Book b(out);
            ASSERT_TRUE(b.ok());
            EXPECT_EQ(b.orderFault(), QString());
            // The small form has 7 defined names (the six above plus SNAMEB) and the large form 6.
            EXPECT_EQ(b.names().size(), form == 0 ? 7 : 6);
            // There is one row break, at H + 1, and page 2's rows copy page 1's heights.
            EXPECT_EQ(b.rowBreaks(), QList<int>{g->H + 1});
            for (int h = 1; h <= g->H; ++h)
                EXPECT_EQ(b.rowHeight(g->H + h), b.rowHeight(h)) << h;
            // Page 2's cells are page 1's cells moved down by H rows.
            const int top = g->H;
            if (form == 0) {
                EXPECT_EQ(t.text(g->snameBRow, g->snameCol), QStringLiteral("青果の店") + g->suffix);
                EXPECT_EQ(t.text(top + g->snameRow, g->snameCol), QStringLiteral("精肉の店") + g->suffix);
            } else {
                EXPECT_EQ(t.text(top + g->snameRow, g->snameCol), QStringLiteral("精肉の店") + g->suffix);
                EXPECT_EQ(t.text(top + g->aFirst, g->cA + 1), QStringLiteral("豚肉"));
                EXPECT_EQ(t.text(top + g->bFirst, g->cB + 1), QString());
            }
        }
}

TEST_F(OrderData, ANewPageCopiesThePageToItsLastRowMergesIncluded) {
    // Large form: each supplier on a page of its own. Page height 7.
    Xlsx::Sheet s;
    s.setText(1, 1, QStringLiteral(" 御中"));
    s.defineName(QStringLiteral("SNAME"), 1, 1);
    s.setText(2, 2, QStringLiteral("品名"));
    s.mergeCells(2, 2, 2, 3);
    s.defineName(QStringLiteral("納品日AT"), 3, 1);
    s.defineName(QStringLiteral("納品日AE"), 4, 1);
    s.defineName(QStringLiteral("納品日BT"), 3, 5);
    s.defineName(QStringLiteral("納品日BE"), 4, 5);
    s.setText(6, 1, QStringLiteral("備考"));
    s.mergeCells(6, 1, 6, 8);
    s.defineName(QStringLiteral("PEND"), 6, 8);
    QTemporaryDir tmp;
    const QString tpl = tmp.filePath(QStringLiteral("t.xlsx")), out = tmp.filePath(QStringLiteral("o.xlsx"));
    ASSERT_EQ(s.write(tpl), QString());
    const QVector<OrderLine> lines = {line(supA, QStringLiteral("青果"), zA, kMon, 1),
                                      line(supB, QStringLiteral("精肉"), zB, kMon, 1)};
    // Form 1 is the large form, which puts each supplier on its own page.
    ASSERT_EQ(Order::WriteBook(tpl, out, lines, 1, false, {}), QString());
    XlsxRead::Book b(out);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.value("A8"), QStringLiteral("精肉 御中"));
    EXPECT_EQ(b.value("A13"), QStringLiteral("備考"));
    QStringList merges = b.merges();
    merges.sort();
    // Plain string sorting puts A13:H13 before A6:H6.
    EXPECT_EQ(merges.join(QLatin1Char(' ')).toStdString(), "A13:H13 A6:H6 B2:C2 B9:C9");
}

TEST_F(OrderData, MissingTemplateOrNameIsNamedAndNoFileStays) {
    QTemporaryDir tmp;
    const QVector<OrderLine> lines = {line(supA, "青果", zA, kMon, 1)};
    const QString out = tmp.filePath(QStringLiteral("o.xlsx"));
    // The error text names the missing template, and no output file is left behind.
    EXPECT_TRUE(Order::WriteBook(tmp.filePath(QStringLiteral("発注表S.xlsx")), out, lines, 0, false, {})
                    .contains(QStringLiteral("発注表S.xlsx")));
    EXPECT_FALSE(QFile::exists(out));
    // A template without SNAMEB used as the small form.
    Xlsx::Sheet s;
    // All six names point to (3,2). Form 0 also needs SNAMEB, so the error must name both the file
    // and SNAMEB.
    for (const char* n : {"PEND", "納品日AT", "納品日AE", "納品日BT", "納品日BE", "SNAME"})
        s.defineName(QString::fromUtf8(n), 3, 2);
    const QString tpl = tmp.filePath(QStringLiteral("x.xlsx"));
    ASSERT_EQ(s.write(tpl), QString());
    const QString err = Order::WriteBook(tpl, out, lines, 0, false, {});
    EXPECT_TRUE(err.contains(QStringLiteral("x.xlsx")) && err.contains(QStringLiteral("SNAMEB"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}
