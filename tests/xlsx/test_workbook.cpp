// The workbook layer on real files: a sheet written with libxlsxwriter and a
// template filled with libzip + pugixml, both read back from the zip.
#include "support/XlsxRead.h"
#include "xlsx/Sheet.h"
#include "xlsx/Template.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Xlsx::Border;
using Xlsx::HAlign;

// ParseCellRef gives a 1-based row and column. CellName turns them back into the name without the
// $ signs.
TEST(XlsxBasics, RefsWidthsSerialsAndShownNumbers) {
    struct Ref {
        const char* text;
        int row, col;
    } refs[] = {{"A1", 1, 1}, {"$B$12", 12, 2}, {"Z3", 3, 26}, {"AA10", 10, 27}, {"XFD1048576", 1048576, 16384}};
    for (const Ref& r : refs) {
        const auto p = Xlsx::ParseCellRef(QString::fromLatin1(r.text));
        ASSERT_TRUE(p) << r.text;
        EXPECT_EQ(p->row, r.row) << r.text;
        EXPECT_EQ(p->col, r.col) << r.text;
        EXPECT_EQ(Xlsx::CellName(r.row, r.col), QString::fromLatin1(r.text).remove('$'));
    }
    // The refused cases are an empty text, a digit first, row 0, lower case, a sheet prefix and a
    // range.
    for (const char* bad : {"", "1A", "A0", "a1", "Sheet1!A1", "A1:B2"})
        EXPECT_FALSE(Xlsx::ParseCellRef(QString::fromLatin1(bad))) << bad;

    // Full-width characters count two, half-width katakana one.
    EXPECT_EQ(Xlsx::TextWidth(QStringLiteral("12月31日(水)")), 12);
    // In 12月31日(水), six half-width characters count one each and 月, 日 and 水 count two, giving 12.
    // Here the three half-width katakana, the space and abc give 7.
    EXPECT_EQ(Xlsx::TextWidth(QStringLiteral("ｱｲｳ abc")), 7);
    // Day serials of the 1900 date system.
    EXPECT_EQ(Xlsx::DaySerial(QDate(1900, 3, 1)), 61);
    EXPECT_EQ(Xlsx::DaySerial(QDate(2012, 3, 19)), 40987);

    // In these cases halves round away from zero: 12.35 gives 12.4, -12.35 gives -12.4 and 2.5
    // gives 3. 40987 is 19 March 2012, shown by a Japanese date format with its weekday. An empty
    // format shows the plain number.
    struct Shown {
        double v;
        const char* fmt;
        const char* text;
    } shown[] = {{12.35, "#,##0.0", "12.4"},   {-12.35, "#,##0.0", "-12.4"}, {12345.65, "#,##0.0", "12,345.7"},
                 {0.1234, "0.0%", "12.3%"},    {2.5, "#,##0", "3"},          {0.005, "0.00", "0.01"},
                 {40987, "[$-411]m\"月\"d\"日(\"aaa\")\"", "3月19日(月)"}, {1.5, "", "1.5"}};
    for (const Shown& s : shown)
        EXPECT_EQ(Xlsx::FormatNumber(s.v, QString::fromUtf8(s.fmt)), QString::fromUtf8(s.text)) << s.fmt;
}

TEST(XlsxSheet, WrittenCellsFormatsBordersAndNamesReadBack) {
    QTemporaryDir tmp;
    Xlsx::Sheet s;
    s.setText(1, 1, QStringLiteral("=1+1"));   // a text that looks like a formula stays a text
    s.setText(1, 2, QStringLiteral("0012"));   // and one that looks like a number
    s.setNumber(2, 1, 12.5);
    s.setDay(2, 2, QDate(2012, 12, 31));
    s.setNumFormat(2, 2, 2, 2, QStringLiteral("[$-411]m\"月\"d\"日(\"aaa\")\""));
    // The formula is stored with its cached result, and the file keeps it without the leading =,
    // as read back for A3.
    s.setFormula(3, 1, QStringLiteral("=SUM(A2:A2)"), 12.5);
    // The cached result is a text; it may be empty, as here, or an error text such as #DIV/0! in
    // C3.
    s.setFormulaText(3, 2, QStringLiteral("=IF(A2=0,\"\",1)"), QString());
    s.setFormulaText(3, 3, QStringLiteral("=AVERAGE(C1:C2)"), QStringLiteral("#DIV/0!"));
    // Every cell of A1:C3 gets thin borders on all four sides. setEdge then overrides the bottom
    // of row 2 with a double line.
    s.setGrid(1, 1, 3, 3, Border::Thin);
    s.setEdge(2, 1, 2, 3, Xlsx::Bottom, Border::Double);
    s.setAlign(1, 1, 1, 3, HAlign::Center);
    // Column B is widened to its longest shown text, here the formatted day in B2.
    s.fitColumns(2, 2);
    // The name refers to B4 and reads back as an absolute reference on Sheet1.
    s.defineName(QStringLiteral("納品日AT"), 4, 2);
    s.addRowBreak(5);
    s.setPage(80);
    const QString path = tmp.filePath(QStringLiteral("a.xlsx"));
    // write returns an empty string on success and an error text otherwise.
    ASSERT_EQ(s.write(path), QString());

    XlsxRead::Book b(path);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.orderFault(), QString());
    // In the file format, s is a shared-string cell and str is a formula with a text result.
    EXPECT_EQ(b.type("A1"), QStringLiteral("s"));
    EXPECT_EQ(b.value("A1"), QStringLiteral("=1+1"));
    EXPECT_EQ(b.formula("A1"), QString());
    EXPECT_EQ(b.type("B1"), QStringLiteral("s"));
    EXPECT_EQ(b.value("B1"), QStringLiteral("0012"));
    EXPECT_EQ(b.value("A2").toDouble(), 12.5);
    // A day is stored as its serial number; only the number format makes it show as a date.
    EXPECT_EQ(b.value("B2").toDouble(), Xlsx::DaySerial(QDate(2012, 12, 31)));
    EXPECT_EQ(b.formula("A3"), QStringLiteral("SUM(A2:A2)"));
    EXPECT_EQ(b.value("A3").toDouble(), 12.5);
    EXPECT_EQ(b.type("B3"), QStringLiteral("str"));
    EXPECT_EQ(b.value("B3"), QString());
    EXPECT_EQ(b.value("C3"), QStringLiteral("#DIV/0!"));

    // Each cell carries its format, alignment and all four borders.
    const auto a1 = b.style("A1");
    EXPECT_EQ(a1.align, QStringLiteral("center"));
    for (const QString& side : a1.border)
        EXPECT_EQ(side, QStringLiteral("thin"));
    const auto b2 = b.style("B2");
    EXPECT_EQ(b2.numFmt, QStringLiteral("[$-411]m\"月\"d\"日(\"aaa\")\""));
    EXPECT_EQ(b2.border[Xlsx::Bottom], QStringLiteral("double"));
    // Only B2's bottom edge was overridden, so its top stays thin from the grid.
    EXPECT_EQ(b2.border[Xlsx::Top], QStringLiteral("thin"));
    // The cell under the double line shows it on its top.
    EXPECT_EQ(b.style("B3").border[Xlsx::Top], QStringLiteral("double"));
    // Column B fits its day text (12 columns) instead of showing ###.
    EXPECT_GE(b.colWidth(2), 12.0);
    EXPECT_EQ(b.names().value(QStringLiteral("納品日AT")), QStringLiteral("Sheet1!$B$4"));
    // The break from addRowBreak(5) reads back as row 5.
    EXPECT_EQ(b.rowBreaks(), QList<int>{5});
}

namespace {

// A small template: a title, a styled line block, a merged caption, heights.
QString makeTemplate(const QString& dir) {
    Xlsx::Sheet s;
    s.setText(1, 1, QStringLiteral("発注書"));
    // The merged title is on page 1 and is later copied with the page.
    s.mergeCells(1, 1, 1, 3);
    s.setText(2, 1, QStringLiteral(" 御中"));
    s.defineName(QStringLiteral("SNAME"), 2, 1);
    s.setText(3, 2, QStringLiteral("品名"));
    // "@" is the text format, so rows 4 and 5 keep what is written there as text.
    s.setNumFormat(4, 1, 5, 3, QStringLiteral("@"));
    s.setGrid(3, 1, 5, 3, Border::Thin);
    s.setText(4, 2, QStringLiteral("old"));
    s.setText(6, 1, QStringLiteral("備考"));
    s.mergeCells(6, 1, 6, 3); // on the page's last row
    // PEND marks the page's last cell at row 6, column 3, and the test reads it back to size the
    // page copy.
    s.defineName(QStringLiteral("PEND"), 6, 3);
    for (int r = 1; r <= 7; ++r)
        s.setRowHeight(r, 20 + r); // 15 would be the default, not stored
    const QString path = dir + QStringLiteral("/t.xlsx");
    // This uses EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(s.write(path), QString());
    return path;
}

} // namespace

TEST(XlsxTemplate, FillCopyClearBreakAndSave) {
    QTemporaryDir tmp;
    const QString tpl = makeTemplate(tmp.path());
    // The template's bytes are read before any change, so the end can check that saving left it
    // untouched.
    const QByteArray before = [&] {
        QFile f(tpl);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Xlsx::Template t;
    ASSERT_TRUE(t.open(tpl)) << t.error().toStdString();
    // name gives nothing for an unknown name such as SNAMEB, so it can be tested as a condition.
    ASSERT_TRUE(t.name(QStringLiteral("PEND")));
    EXPECT_EQ(t.name(QStringLiteral("PEND"))->row, 6);
    EXPECT_FALSE(t.name(QStringLiteral("SNAMEB")));
    EXPECT_EQ(t.text(2, 1), QStringLiteral(" 御中"));
    // A cell outside the used area reads as an empty text.
    EXPECT_EQ(t.text(9, 9), QString());
    // Row 3's height is 20 + 3, set in makeTemplate.
    EXPECT_EQ(t.rowHeight(3), 23);

    // Template::setText writes text only, so a leading = gives an inline string with no formula.
    t.setText(2, 1, QStringLiteral("=仕入先 御中"));
    t.setText(4, 2, QStringLiteral("0012"));
    t.setText(5, 3, QStringLiteral("3個"));
    // The block of 6 rows by 3 columns, which ends at PEND, is copied to start at row 8. Page 1's
    // row r therefore lands at r + 7, so the title goes to A8 and the note to A13.
    t.copyPage(6, 3, 8);  // page 2 from row 8
    // Rows 11 and 12 are the copies of the line rows 4 and 5. Clearing them removes the values but
    // keeps the @ format and the borders, as checked below.
    t.clear(11, 1, 12, 3); // page 2's lines
    for (int h = 1; h <= 7; ++h)
        t.setRowHeight(7 + h, t.rowHeight(h));
    t.addRowBreak(8);
    t.setText(12, 2, QStringLiteral("new"));
    const QString out = tmp.filePath(QStringLiteral("o.xlsx"));
    // Saving to another path writes the output there and leaves the opened template file as it
    // was.
    ASSERT_TRUE(t.save(out)) << t.error().toStdString();

    XlsxRead::Book b(out);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.orderFault(), QString());
    // The template writes texts inline rather than into the shared-string table.
    EXPECT_EQ(b.type("A2"), QStringLiteral("inlineStr"));
    EXPECT_EQ(b.value("A2"), QStringLiteral("=仕入先 御中"));
    EXPECT_EQ(b.formula("A2"), QString());
    EXPECT_EQ(b.value("B4"), QStringLiteral("0012"));
    EXPECT_EQ(b.style("B4").numFmt, QStringLiteral("@"));
    EXPECT_EQ(b.style("C5").border[Xlsx::Bottom], QStringLiteral("thin"));
    EXPECT_FALSE(b.rowHasSpans(4));
    // Page 2: values, styles, merges and heights of page 1; lines cleared.
    EXPECT_EQ(b.value("A8"), QStringLiteral("発注書"));
    EXPECT_EQ(b.value("A9"), QStringLiteral("=仕入先 御中"));
    EXPECT_EQ(b.value("B10"), QStringLiteral("品名"));
    EXPECT_EQ(b.value("B11"), QString());
    EXPECT_EQ(b.style("B11").numFmt, QStringLiteral("@"));
    EXPECT_EQ(b.style("C12").border[Xlsx::Left], QStringLiteral("thin"));
    EXPECT_EQ(b.value("B12"), QStringLiteral("new"));
    EXPECT_EQ(b.value("A13"), QStringLiteral("備考"));
    QStringList merges = b.merges();
    merges.sort();
    // Sorted as strings, A13:C13 comes before A1:C1 because '3' sorts before ':'. Page 1's merges
    // are kept and page 2 gets its own copies.
    EXPECT_EQ(merges.join(QLatin1Char(' ')).toStdString(), "A13:C13 A1:C1 A6:C6 A8:C8");
    for (int h = 1; h <= 7; ++h)
        EXPECT_EQ(b.rowHeight(7 + h), 20 + h) << h;
    EXPECT_EQ(b.rowBreaks(), QList<int>{8});
    // The name stays on page 1; the copy does not move it.
    EXPECT_EQ(b.names().value(QStringLiteral("PEND")), QStringLiteral("Sheet1!$C$6"));

    // The template itself is unchanged.
    QFile f(tpl);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// open refuses both a missing file and one that is not a zip, and each error names the file.
TEST(XlsxTemplate, UnreadableFilesAreRefusedWithTheirPath) {
    QTemporaryDir tmp;
    Xlsx::Template t;
    EXPECT_FALSE(t.open(tmp.filePath(QStringLiteral("missing.xlsx"))));
    EXPECT_TRUE(t.error().contains(QStringLiteral("missing.xlsx")));
    QFile f(tmp.filePath(QStringLiteral("junk.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    EXPECT_FALSE(t.open(f.fileName()));
    EXPECT_TRUE(t.error().contains(QStringLiteral("junk.xlsx")));
}
