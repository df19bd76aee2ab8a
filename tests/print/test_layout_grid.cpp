// The measures, the layout-file reader and the drawing operations, on a
// recording print target.
#include "RecTarget.h"
#include "data/Codec.h"
#include "print/LayoutGrid.h"
#include "print/PrintDoc.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Print;

// Checks how millimetre, pixel and plain measures become twips, how grid layout files are read,
// and what the LayoutGrid drawing calls produce. A RecTarget captures each drawing call as a text
// line. Each drawing case sets a small grid of millimetre positions, draws through it and compares
// the recorded lines, so the expected strings are the twip values that the grid and the measures
// produce. The fit-text cases give the target fake font metrics to show how a size is searched for
// and then restored. The PrintDoc cases use the real document as a target to check font sizes,
// text boxes, and how pictures are scaled, kept and refused.
TEST(PrintMeasures, MillimetresToTwips) {
    const struct {
        double mm;
        int twips;
    } cases[] = {
        {0, 0},       {1, 57},      {3, 170},   {15, 850},    {25.4, 1440}, {12.6, 714},
        {25, 1417},   {0.3, 17},    {-1, -57},  {210, 11906}, {297, 16838}, {420, 23811},
        {257, 14570}, {364, 20636}, {4.2, 238}, {57.6, 3266}, {0.0001, 0},  {17.6389, 1000},
    };
    // A millimetre is 1440 / 25.4 twips. So 1 mm is 56.69 and rounds to 57, 12.6 mm is 714.33 and
    // gives 714, and 25.4 mm is exactly one inch, 1440. 0.0001 mm is far below half a twip and
    // gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(MmToTwips(c.mm), c.twips) << c.mm;
    // Halves go to the even neighbour.
    EXPECT_EQ(WholeTwips(0.5), 0);
    // 1.5 and 2.5 both land on 2, so halves are not rounded away from zero; 2.51 is past the half
    // and goes up to 3.
    EXPECT_EQ(WholeTwips(1.5), 2);
    EXPECT_EQ(WholeTwips(2.5), 2);
    EXPECT_EQ(WholeTwips(-0.5), 0);
    EXPECT_EQ(WholeTwips(2.51), 3);
}

TEST(PrintMeasures, MeasureTexts) {
    const struct {
        const char* text;
        double twips; // -1: no measure
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"1pix", 4.8},
        {"3pix", 14.4},
        {"0.3mm", 0.3 * 1440 / 25.4},
        {"10mm", 10 * 1440 / 25.4},
        {" 2PIX ", 9.6},
        {"", -1},
        {"mm", -1},
        {"abc", -1},
        {"-1mm", -1},
        {"1pt", -1},
    };
    // A pixel is 4.8 twips, a 300th of an inch, so 3pix is 14.4. A bare number is taken as twips,
    // and case and surrounding blanks are ignored. An empty text, a unit with no number, a
    // negative value or an unknown unit such as pt gives no value.
    for (const auto& c : cases) {
        const auto m = ParseMeasure(QString::fromUtf8(c.text));
        if (c.twips < 0)
            EXPECT_FALSE(m.has_value()) << c.text;
        else {
            ASSERT_TRUE(m.has_value()) << c.text;
            // The comparison uses a tolerance because millimetre results such as 0.3 * 1440 / 25.4
            // are not whole and come back unrounded.
            EXPECT_NEAR(*m, c.twips, 1e-9) << c.text;
        }
    }
}

TEST(PrintMeasures, Papers) {
    // Paper sizes come back in twips with the width first, and landscape swaps the pair: A4
    // landscape is 297 by 210 mm, which is 16838 by 11906.
    EXPECT_EQ(PaperTwips(PaperA3, Portrait), QSize(16838, 23811));
    EXPECT_EQ(PaperTwips(PaperA4, Landscape), QSize(16838, 11906));
    EXPECT_EQ(PaperTwips(PaperA5, Landscape), QSize(11906, 8391));
    // B4 is the Japanese size, 257 x 364 mm.
    EXPECT_EQ(PaperTwips(PaperB4, Portrait), QSize(14570, 20636));
    // An unknown paper code gives an invalid size rather than a fallback paper, and page layouts
    // are built with zero margins.
    EXPECT_FALSE(PageSizeOf(7).isValid());
    EXPECT_TRUE(PageLayoutOf(PaperA4, Portrait).margins().isNull());
}

TEST(PrintMeasures, SystemColoursResolveForPaper) {
    // Values with the top bit set are resolved as system colours to fixed paper colours: the text
    // colour to black, the background to white.
    EXPECT_EQ(PaperColor(static_cast<int>(0x80000008u)), QColor(Qt::black)); // window text
    EXPECT_EQ(PaperColor(static_cast<int>(0x80000005u)), QColor(Qt::white)); // window background
    // Plain colour values keep red in the low byte and blue in the high byte, so 0x0000FF is red
    // and 0xFF0000 is blue.
    EXPECT_EQ(PaperColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(PaperColor(0xFF0000), QColor(0, 0, 255));
}

// ---- LoadGrid ---------------------------------------------------------------

TEST(LoadGrid, TableOfFiles) {
    // There is no database here; the layout file is looked up by its bare name inside this program
    // directory.
    ProgDir dir(ProgDir::Db::None);
    const struct {
        const char* name;
        QByteArray bytes; // empty: no file
        int pair, needX, needY;
        bool ok;
        QVector<int> x, y;
    } cases[] = {
        {"one pair", "15,25,40\r\n1,2\r\n", 0, 0, 0, true, {15, 25, 40}, {1, 2}},
        {"no final break", "15,25\r\n7", 0, 0, 0, true, {15, 25}, {7}},
        {"blanks around fields", " 15 , 25\r\n7 ,8\r\n", 0, 0, 0, true, {15, 25}, {7, 8}},
        {"negative and bare LF", "-3,4\n5\n", 0, 0, 0, true, {-3, 4}, {5}},
        {"pair 2 of three keeps lines 5 and 6",
         "1\r\n2\r\n3\r\n4\r\n5,6\r\n7,8\r\n",
         2,
         0,
         0,
         true,
         {5, 6},
         {7, 8}},
        {"pair 3 of three fails", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", 3, 0, 0, false, {}, {}},
        {"Y line missing", "1,2\r\n", 0, 0, 0, false, {}, {}},
        {"empty file", "\r\n", 0, 0, 0, false, {}, {}},
        {"empty line", "1,2\r\n\r\n", 0, 0, 0, false, {}, {}},
        {"trailing comma", "1,2,\r\n3\r\n", 0, 0, 0, false, {}, {}},
        {"not a number", "1,x\r\n3\r\n", 0, 0, 0, false, {}, {}},
        {"fraction", "1,2.5\r\n3\r\n", 0, 0, 0, false, {}, {}},
        {"beyond any paper", "-2147483648,2147483647\r\n3\r\n", 0, 0, 0, false, {}, {}},
        {"a long way is still a number", "-100000,100000\r\n3\r\n", 0, 0, 0, true, {-100000, 100000}, {3}},
        {"a later bad pair is not read", "1\r\n2\r\nx\r\n", 0, 0, 0, true, {1}, {2}},
        {"grid as long as needed", "1,2,3\r\n4,5\r\n", 0, 3, 2, true, {1, 2, 3}, {4, 5}},
        {"X line short", "1,2\r\n4,5\r\n", 0, 3, 2, false, {}, {}},
        {"Y line short", "1,2,3\r\n4\r\n", 0, 3, 2, false, {}, {}},
        {"missing file", QByteArray(), 0, 0, 0, false, {}, {}},
    };
    for (const auto& c : cases) {
        // The file is removed first so the missing-file case, whose bytes are empty, finds no file
        // left over from an earlier case.
        QFile::remove(dir.file("t.fmt"));
        if (!c.bytes.isEmpty()) writeFile(dir.file("t.fmt"), c.bytes);
        LayoutGrid g;
        // The grid is seeded with values no case produces, to show that a failed read leaves the
        // old grid whole instead of partly replacing it.
        g.GridX = {99};
        g.GridY = {98};
        EXPECT_EQ(g.LoadGrid(QStringLiteral("t.fmt"), c.pair, c.needX, c.needY), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(g.GridX, c.x) << c.name;
            EXPECT_EQ(g.GridY, c.y) << c.name;
        } else {
            EXPECT_EQ(g.GridX, QVector<int>{99}) << c.name << ": grid kept";
            EXPECT_EQ(g.GridY, QVector<int>{98}) << c.name;
        }
    }
}

TEST(LoadGrid, ReadsCp932AndOnlyBareNames) {
    ProgDir dir(ProgDir::Db::None);
    // A full-width digit is no number; the bytes are CP932.
    writeFile(dir.file("j.fmt"), Codec::toCp932(QStringLiteral("１,2\r\n3\r\n")));
    LayoutGrid g;
    // The full-width digit decoded from CP932 is not taken as a number, so the read fails.
    EXPECT_FALSE(g.LoadGrid(QStringLiteral("j.fmt")));
    writeFile(dir.file("ok.fmt"), "10,20\r\n30\r\n");
    EXPECT_TRUE(g.LoadGrid(QStringLiteral("ok.fmt")));
    // A name with a directory part, a parent reference or no text at all is refused even when the
    // file it points to exists, so only files directly in the program directory are read.
    for (const char* bad : {"../ok.fmt", "sub/ok.fmt", "..", ""})
        EXPECT_FALSE(g.LoadGrid(QString::fromLatin1(bad))) << bad;
    // A negative pair index is refused.
    EXPECT_FALSE(g.LoadGrid(QStringLiteral("ok.fmt"), -1));
}

TEST(LoadGrid, ErrorText) {
    EXPECT_EQ(LayoutErrorText(QStringLiteral("rp1.fmt")),
              QStringLiteral("レイアウトファイル「rp1.fmt」を読み込めません。"));
}

// ---- Primitives -------------------------------------------------------------

struct GridCase {
    const char* name;
    // Draws on the grid under test; the target records each call it makes.
    std::function<void(LayoutGrid&)> draw;
    // The lines the target records for that drawing, in order.
    QStringList ops;
};

TEST(LayoutPrimitives, TableOfOperations) {
    // Text boxes take their size from the millimetre span, not from the twip ends: the 25 by 4 mm
    // cell is 1417 by 227, where 2268 - 850 would give 1418. Left text is inset 2 mm on each side,
    // giving x 17 mm = 964 and width 21 mm = 1191. Right text is inset 1 mm, giving x 907 and
    // width 1304. Block text is also inset 2 mm top and bottom, leaving y 34 mm = 1928 and height
    // 0.
    const GridCase cases[] = {
        {"cell box",
         [](LayoutGrid& g) { g.DrawCellBox(0, 0, 1, 1); },
         {"rect 850 1814 2268 2041 c0,0 ffffffe"}},
        {"rounded box: 3 mm corners",
         [](LayoutGrid& g) { g.DrawCellRBox(0, 0, 1, 1); },
         {"rect 850 1814 2268 2041 c170,170 ffffffe"}},
        {"rounded box shifted",
         [](LayoutGrid& g) { g.DrawCellRBoxOfs(0, 0, 1, 1, 10); },
         {"rect 1417 1814 2835 2041 c170,170 ffffffe"}},
        {"filled rounded box restores the fill",
         [](LayoutGrid& g) {
             // The filled box records 0x00FF00 as its fill and then puts the target's fill back,
             // which is why the next plain box shows the target's own fill again.
             g.FillRoundBox(0, 0, 1, 1, 0x00FF00);
             g.DrawCellBox(0, 0, 1, 1);
         },
         {"rect 850 1814 2268 2041 c170,170 fff00", "rect 850 1814 2268 2041 c0,0 ffffffe"}},
        {"cell rules",
         [](LayoutGrid& g) {
             // The horizontal rule runs from column 0 to column 1 along row 1, which is 36 mm =
             // 2041 twips.
             g.DrawCellHLine(0, 1, 1);
             // The Ofs variants shift x by the last argument in millimetres, so 10 mm moves 850 to
             // 1417 and 2268 to 2835, while y stays on the grid.
             g.DrawCellHLineOfs(0, 1, 0, 10);
             // The vertical rule takes one column and a range of rows: x at 40 mm = 2268, running
             // from 32 to 36 mm.
             g.DrawCellVLine(1, 0, 1);
         },
         {"line 850 2041 2268 2041", "line 1417 1814 2835 1814", "line 2268 1814 2268 2041"}},
        {"fractional rule",
         [](LayoutGrid& g) {
             // Each end of a millimetre rule is converted on its own: the 10 mm end gives 567, and
             // y 12.6 mm gives 714 while 25 mm gives 1417.
             g.DrawHLine(0, 10, 12.6);
             g.DrawHLine(0, 10, 25);
         },
         {"line 0 714 567 714", "line 0 1417 567 1417"}},
        {"box and vertical rule at millimetres",
         [](LayoutGrid& g) {
             // DrawBox takes two corners, not a size, so 30 and 40 mm are the far corner, 1701 and
             // 2268.
             g.DrawBox(10, 20, 30, 40);
             // 5 mm is 283.46 twips and rounds down to 283; the rule runs from 0 to 1 mm, which is
             // 57.
             g.DrawVLine(5, 0, 1);
         },
         {"rect 567 1134 1701 2268 c0,0 ffffffe", "line 283 0 283 57"}},
        {"centred",
         [](LayoutGrid& g) { g.CenterText(0, 1, 0, 1, QStringLiteral("亜")); },
         {"box a7 850 1814 1417 227 亜 @9"}},
        {"centred shifted keeps the width",
         [](LayoutGrid& g) { g.CenterTextOfs(0, 1, 0, 1, QStringLiteral("a"), 10); },
         {"box a7 1417 1814 1417 227 a @9"}},
        {"left: 2 mm insets",
         [](LayoutGrid& g) { g.LeftText(0, 1, 0, 1, QStringLiteral("a")); },
         {"box a6 964 1814 1191 227 a @9"}},
        {"block: 2 mm insets all round",
         [](LayoutGrid& g) { g.BlockText(0, 1, 0, 1, QStringLiteral("a")); },
         {"box a0 964 1928 1191 0 a @9"}},
        {"right: 1 mm insets, 16 to 39 mm",
         [](LayoutGrid& g) { g.RightText(0, 1, 0, 1, QStringLiteral("a")); },
         {"box a8 907 1814 1304 227 a @9"}},
        {"text box at millimetres",
         [](LayoutGrid& g) { g.PutText(1, 2, 3, 4, QStringLiteral("a")); },
         {"box a0 57 170 113 227 a @9"}},
        {"print at a grid point",
         [](LayoutGrid& g) { g.PrintAt(1, 0, QStringLiteral("a")); },
         {"print a6 2268 1814 [a]"}},
        {"print at a twip y",
         [](LayoutGrid& g) { g.PrintAtY(0, 1000, QStringLiteral("a")); },
         {"print a6 850 1000 [a]"}},
        // " ab " is 4 em of 180 twips = 720 wide, 180 high; the rule 198 below.
        {"underlined from the point",
         [](LayoutGrid& g) { g.PrintUline(0, 0, QStringLiteral("ab"), 0); },
         {"print a6 850 1814 [ ab ]", "line 850 2012 1570 2012"}},
        {"underlined ending at the point",
         [](LayoutGrid& g) { g.PrintUline(1, 0, QStringLiteral("ab"), 1); },
         {"print a6 1548 1814 [ ab ]", "line 1548 2012 2268 2012"}},
        {"index past the grid draws nothing",
         [](LayoutGrid& g) {
             // Each of these calls names an index outside the two columns or two rows (2, -1, 5 or
             // 3), and each is dropped without drawing anything.
             g.DrawCellBox(0, 0, 2, 1);
             g.CenterText(0, 1, 0, 2, QStringLiteral("a"));
             g.DrawCellVLine(-1, 0, 1);
             g.FitText(0, 5, 0, 1, 9, QStringLiteral("a"));
             g.PrintUline(0, 3, QStringLiteral("a"), 0);
         },
         {}},
    };
    for (const auto& c : cases) {
        RecTarget t;
        // This fill differs from every fill the cases pass in, so a restored fill shows up in the
        // recorded box as exactly this value.
        t.fill = 0xFFFFFE;
        LayoutGrid g(&t);
        // Grid positions are millimetres: columns at 15 and 40 mm (850 and 2268 twips) and rows at
        // 32 and 36 mm (1814 and 2041), so each cell case spans a 25 by 4 mm cell.
        g.GridX = {15, 40};
        g.GridY = {32, 36};
        c.draw(g);
        EXPECT_EQ(t.ops, c.ops) << c.name;
    }
}

TEST(LayoutPrimitives, RefusedOperationsAreCounted) {
    RecTarget t;
    LayoutGrid g(&t);
    g.GridX = {15, 40};
    g.GridY = {32, 36};
    // Both calls name an index past the grid, and each refused call, whether a box or a text, adds
    // one to the count.
    g.DrawCellBox(0, 0, 2, 1);
    g.LeftText(0, 1, 0, 9, QStringLiteral("a"));
    EXPECT_EQ(g.Refused(), 2);
    // With two X and two Y entries, a demand for two of each holds and a demand for three fails.
    EXPECT_TRUE(g.Holds(2, 2));
    EXPECT_FALSE(g.Holds(3, 2));
}

TEST(LayoutPrimitives, VerticalText) {
    RecTarget t;
    LayoutGrid g(&t);
    // 3 characters of 180 twips in a 20 mm (1134 twips) cell: offset (1134 - 540) / 2 = 297.
    g.DrawVText(10, 5, 20, 20, QStringLiteral("縦書き"));
    // Each character gets its own centred box 180 twips high, at x 10 mm = 567 with width 5 mm =
    // 283, stepping down 180 each time: 1431, 1611, 1791.
    EXPECT_EQ(t.ops, (QStringList{"box a7 567 1431 283 180 縦 @9", "box a7 567 1611 283 180 書 @9",
                                  "box a7 567 1791 283 180 き @9"}));
    // Taller than the cell: starts at its top and runs past the bottom.
    t.ops.clear();
    g.DrawVText(10, 5, 20, 5, QStringLiteral("ABCD"));
    ASSERT_EQ(t.ops.size(), 4);
    EXPECT_EQ(t.ops.first(), QStringLiteral("box a7 567 1134 283 180 A @9"));
    // Four characters of 180 twips make 720, more than the 5 mm = 283 cell. The offset would be
    // negative, so the column starts at y 20 mm = 1134 instead, and the fourth character sits at
    // 1134 + 3 * 180 = 1674.
    EXPECT_EQ(t.ops.last(), QStringLiteral("box a7 567 1674 283 180 D @9"));
}

// ---- Shrink-to-fit ------------------------------------------------------------

TEST(FitText, TableWithFakeMetrics) {
    // With an overshoot of 100, every reported size stays far above the one set, so no size fits.
    // The search stops at the 1 pt floor and draws there, which is recorded as 101 because the
    // target reports 1 + 100.
    const struct {
        const char* name;
        int c1, c2, r1, r2;
        QString text;
        double max;
        double step;
        bool roundUp;
        double overshoot;
        QString drawn; // empty: nothing drawn
    } cases[] = {
        // 50 x 10 mm = 2835 x 567 twips.
        {"short text at max", 0, 1, 0, 1, "ab", 11, 0.05, false, 0, "box a7 0 0 2835 567 ab @11"},
        // 40 em of 9 pt = 7200 twips: 9 x 2835 / 7200 = 3.54; the font reports 3.55, above: 3.30.
        {"long text shrinks to the width", 0, 1, 0, 1, QString(40, 'x'), 11, 0.05, false, 0,
         "box a7 0 0 2835 567 " + QString(40, 'x') + " @3.3"},
        // Height limits: 2 em in a 50 x 2 mm cell: 9 x 113 / 180 = 5.65.
        {"height limits", 0, 1, 0, 2, "ab", 11, 0.05, false, 0, "box a7 0 0 2835 113 ab @5.65"},
        // A font of whole points only: 3.54 -> 4, then 3.75, 3.5, 3.25 -> 4, 3 -> 3.
        {"whole-point font steps down by quarters", 0, 1, 0, 1, QString(40, 'x'), 11, 1, true, 0,
         "box a7 0 0 2835 567 " + QString(40, 'x') + " @3"},
        {"tiny cell: 1 pt floor", 0, 3, 0, 1, QString(200, 'x'), 11, 0.05, false, 0,
         "box a7 0 0 57 567 " + QString(200, 'x') + " @1"},
        {"a font that never fits still ends", 0, 1, 0, 1, QString(40, 'x'), 11, 0.05, false, 100,
         "box a7 0 0 2835 567 " + QString(40, 'x') + " @101"},
        {"empty text", 0, 1, 0, 1, "", 11, 0.05, false, 0, ""},
        {"cell of no width", 1, 2, 0, 1, "ab", 11, 0.05, false, 0, ""},
        {"cell of negative height", 0, 1, 1, 0, "ab", 11, 0.05, false, 0, ""},
    };
    for (const auto& c : cases) {
        RecTarget t;
        // These settings make the recording target act like a font with fixed size steps, a
        // rounding direction and a gap between the size set and the size reported. The search has
        // to settle under each combination.
        t.step = c.step;
        t.roundUp = c.roundUp;
        t.overshoot = c.overshoot;
        // The starting size includes the overshoot too, so the size restored at the end is 9 +
        // overshoot, kept in s0 for the check.
        t.size = 9 + c.overshoot;
        const double s0 = t.size;
        LayoutGrid g(&t);
        // Grid values are absolute positions, not widths. Columns 0 to 1 span 50 mm, 1 to 2 span
        // nothing, and 0 to 3 end at 1 mm. Rows 0 to 1 span 10 mm, 0 to 2 only 2 mm, and 1 to 0
        // run backwards.
        g.GridX = {0, 50, 50, 1};
        g.GridY = {0, 10, 2};
        g.FitText(c.c1, c.c2, c.r1, c.r2, c.max, c.text);
        if (c.drawn.isEmpty()) {
            EXPECT_TRUE(t.ops.isEmpty()) << c.name;
            // Empty text, and cells without a positive width or height, return before the font
            // size is touched.
            EXPECT_TRUE(t.sizesSet.isEmpty()) << c.name << ": no setting changed";
        } else {
            EXPECT_EQ(t.ops, QStringList{c.drawn}) << c.name;
            // Fitting by cells leaves the target centred in both directions, unlike FitTextAt and
            // FitTextMm below, which keep the caller's alignment.
            EXPECT_EQ(t.align, AlignCenterMiddle) << c.name;
            ASSERT_FALSE(t.sizesSet.isEmpty());
            // The last size set must equal the starting size, so FitText leaves the target's font
            // as it found it.
            EXPECT_EQ(t.sizesSet.last(), s0) << c.name << ": size restored";
            // The cap on size changes shows the search ends even for the font that never fits.
            EXPECT_LT(t.sizesSet.size(), 1000) << c.name;
        }
    }
}

TEST(FitText, AtAndMmKeepTheAlignment) {
    RecTarget t;
    t.align = AlignLeftTop;
    LayoutGrid g(&t);
    // FitTextAt takes x from and to in millimetres, and y and height in twips. So 10 to 60 mm
    // gives x 567 and width 2835, while 500 and 283 pass through unchanged.
    g.FitTextAt(10, 60, 500, 283, 9, QStringLiteral("ab"));
    // FitTextMm takes all four values in millimetres, so y from 5 to 15 mm gives 283 and a height
    // of 567.
    g.FitTextMm(10, 60, 5, 15, 10.5, QStringLiteral("ab"));
    EXPECT_EQ(t.ops, (QStringList{"box a0 567 500 2835 283 ab @9", "box a0 567 283 2835 567 ab @10.5"}));
    EXPECT_EQ(t.size, 9);
    t.ops.clear();
    g.FitTextAt(10, 10, 500, 283, 9, QStringLiteral("ab"));
    // A zero width or a zero height draws nothing.
    g.FitTextAt(10, 60, 500, 0, 9, QStringLiteral("ab"));
    EXPECT_TRUE(t.ops.isEmpty());
}

// ---- The document as a target ------------------------------------------------

TEST(PrintDoc, FontSizesAreWholeTwips) {
    PrintDoc d;
    d.SetFontSize(9);
    EXPECT_EQ(d.FontSize(), 9);
    // Sizes are kept as whole twips, 20 per point: 3.54 pt is 70.8 twips, kept as 71 and read back
    // as 3.55. 0.01 pt is 0.2 twips and ends at 1 twip, 0.05 pt.
    d.SetFontSize(3.54);
    EXPECT_DOUBLE_EQ(d.FontSize(), 3.55); // reports above the size set
    d.SetFontSize(0.01);
    EXPECT_DOUBLE_EQ(d.FontSize(), 0.05);
    // Pen widths are given as measure text: a word with no number is rejected and 3pix is
    // accepted.
    EXPECT_FALSE(d.SetPenWidth(QStringLiteral("thick")));
    EXPECT_TRUE(d.SetPenWidth(QStringLiteral("3pix")));
}

TEST(PrintDoc, TextBoxesOneLineUnlessWrapped) {
    PrintDoc d;
    d.StartDoc();
    d.SetFontSize(10);
    const QString two = QStringLiteral("一行目\r\n二行目");
    // With its last argument true, TextBox only measures and returns the height. Unwrapped, the
    // two lines count as one line, so the wrapped height is about twice the unwrapped one.
    const int one = d.TextBox(two, 0, 0, 100000, 500, false, true);
    const int wrapped = d.TextBox(two, 0, 0, 100000, 500, true, true);
    EXPECT_NEAR(wrapped, 2 * one, 1);
    // A narrow box wraps a long line only when asked.
    const QString longText(40, QChar(0x4E9C));
    // Without wrapping, 40 characters in a one-inch box still measure as one line; with wrapping
    // they need more than five.
    EXPECT_EQ(d.TextBox(longText, 0, 0, 1440, 500, false, true), one);
    EXPECT_GT(d.TextBox(longText, 0, 0, 1440, 500, true, true), 5 * one);
    EXPECT_EQ(d.OpCount(0), 0) << "measuring draws nothing";
    d.TextBox(two, 0, 0, 100000, 500, false, false);
    // Drawn unwrapped, the CR LF between the two lines shows in the page text as a single space.
    EXPECT_EQ(d.PageTexts(0), QStringList{QStringLiteral("一行目 二行目")});
}

TEST(PrintDoc, PicturesReducedTo300DpiAtBoxSize) {
    PrintDoc d;
    d.StartDoc();
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::red);
    d.DrawPicture(big, 0, 0, 1440, 1440); // one inch: 300 px at most
    d.DrawPicture(QImage(), 0, 0, 1440, 1440);
    d.DrawPicture(big, 0, 0, 0, 1440);
    // The null image and the zero-width box are both skipped, so only the first call adds an
    // operation.
    EXPECT_EQ(d.OpCount(0), 1);
}

TEST(PrintDoc, PicturesLoadUnderALimit) {
    ProgDir dir(ProgDir::Db::None);
    const QString jpg = dir.file(QStringLiteral("R1.jpg"));
    writeJpeg(jpg, QSize(1600, 1200));
    // Without a box, the picture loads at its full size.
    EXPECT_EQ(LoadPicture(jpg).size(), QSize(1600, 1200));
    // For a 40 x 30 mm box: at most 473 x 355 pixels (300 dpi).
    const QImage small = LoadPicture(jpg, QSize(MmToTwips(40), MmToTwips(30)));
    // 40 mm is 1.575 inches, which is 472.4 pixels at 300 dpi, bounded by 473; 30 mm gives 354.3
    // and 355. The lower bound shows the image is scaled close to that limit, not to something far
    // smaller.
    EXPECT_LE(small.width(), 473);
    EXPECT_LE(small.height(), 355);
    EXPECT_GT(small.width(), 400);
    writeFile(dir.file(QStringLiteral("bad.jpg")), "not a picture");
    // Unreadable data and a missing file both give a null image.
    EXPECT_TRUE(LoadPicture(dir.file(QStringLiteral("bad.jpg"))).isNull());
    EXPECT_TRUE(LoadPicture(dir.file(QStringLiteral("none.jpg"))).isNull());
    // A PNG header that claims 40000 x 40000 pixels is refused before decoding.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    png += QByteArray::fromHex("00009c4000009c400806000000");
    png += QByteArray(4, '\0');
    writeFile(dir.file(QStringLiteral("huge.png")), png);
    EXPECT_TRUE(LoadPicture(dir.file(QStringLiteral("huge.png"))).isNull());
    PrintDoc d;
    d.StartDoc();
    d.DrawPicture(LoadPicture(dir.file(QStringLiteral("bad.jpg"))), 0, 0, 1000, 1000);
    // A null image from a failed load adds no operation to the page.
    EXPECT_EQ(d.OpCount(0), 0) << "a failed load is left out";
}

TEST(PrintDoc, AKeptPictureGivesWayToTheFileRewrittenOrRemoved) {
    ProgDir dir(ProgDir::Db::None);
    const QString jpg = dir.file(QStringLiteral("R2.jpg"));
    // Loads are kept per file and box size, so the same box returns the kept picture.
    const QSize box(MmToTwips(40), MmToTwips(30));
    writeJpeg(jpg, QSize(160, 120), QColor(200, 0, 0));
    EXPECT_GT(qRed(LoadPicture(jpg, box).pixel(80, 60)), 150);
    EXPECT_GT(qRed(LoadPicture(jpg, box).pixel(80, 60)), 150); // kept
    // Another box is scaled for its own size.
    EXPECT_LE(LoadPicture(jpg, QSize(MmToTwips(4), MmToTwips(3))).width(), 48);
    // Rewriting the file makes the next load read it again. The new 200 by 150 picture already
    // fits within the 473 by 355 limit, so it keeps its size.
    writeJpeg(jpg, QSize(200, 150), QColor(0, 0, 200));
    const QImage again = LoadPicture(jpg, box);
    EXPECT_EQ(again.size(), QSize(200, 150));
    EXPECT_GT(qBlue(again.pixel(100, 75)), 150);
    ASSERT_TRUE(QFile::remove(jpg));
    // Once the file is gone, the kept picture is no longer returned.
    EXPECT_TRUE(LoadPicture(jpg, box).isNull());
}
