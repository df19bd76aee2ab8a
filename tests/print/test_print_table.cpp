// The drawing layer's later additions on the document, the table engine on
// the recording target, and the column layout reader.
#include "RecTarget.h"
#include "print/ColumnLayout.h"
#include "print/PrintDoc.h"
#include "print/PrintTable.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Print;

TEST(DrawingLayer, PenStyleClipPagesAndBreaks) {
    PrintDoc d;
    d.StartDoc();
    PrintTarget& t = d;
    EXPECT_EQ(t.PenStyle(), PenSolid);
    for (int s : {PenDash, PenDot, PenSolid}) {
        t.SetPenStyle(s);
        EXPECT_EQ(t.PenStyle(), s);
    }
    t.SetPenStyle(7); // no such style: solid
    EXPECT_EQ(t.PenStyle(), PenSolid);

    t.SetClip(QRect(100, 100, 500, 300));
    EXPECT_EQ(t.Clip(), QRect(100, 100, 500, 300));
    t.NewPage();
    EXPECT_EQ(d.PageCount(), 2);
    t.SetPageSize(PaperA3, Landscape);
    EXPECT_EQ(t.PageSizeTwips(), PaperTwips(PaperA3, Landscape));

    // Without kept breaks a box of one line joins the lines (the recipe
    // sheet's behaviour); with them each line stands below the last.
    const QString two = QStringLiteral("1人当りの\r\n純使用量");
    t.SetClip(QRect());
    d.StartDoc();
    t.TextBox(two, 0, 0, 2000, 600);
    EXPECT_EQ(d.PageTexts(0), QStringList{QStringLiteral("1人当りの 純使用量")});
    EXPECT_FALSE(t.KeepBreaks());
    t.SetKeepBreaks(true);
    t.SetTextAlign(AlignCenterMiddle);
    const int h = t.TextBox(two, 0, 0, 2000, 600);
    EXPECT_EQ(d.PageTexts(0).mid(1), (QStringList{QStringLiteral("1人当りの"), QStringLiteral("純使用量")}));
    const auto pos = d.PageTextPositions(0);
    ASSERT_EQ(pos.size(), 3);
    EXPECT_GT(pos[2].y(), pos[1].y());
    EXPECT_GT(h, 0);

    // Line spacing stretches the measured height.
    const int single = t.TextBox(QStringLiteral("亜\n亜\n亜"), 0, 0, 1000, 0, true, true);
    t.SetLineSpacing(150);
    const int wide = t.TextBox(QStringLiteral("亜\n亜\n亜"), 0, 0, 1000, 0, true, true);
    EXPECT_NEAR(wide, single * 1.5, 2);
    t.SetLineSpacing(10); // below single spacing: single
    EXPECT_EQ(t.LineSpacing(), 100);
}

namespace {

struct TableRec : ::testing::Test {
    RecTarget r;
    TablePrinter tp{&r};
    void SetUp() override {
        r.size = 10; // 200 twips a character
        r.SetPageSize(PaperA4, Portrait);
        tp.SetMargins(567, 1440, 567, 1440);
        tp.SetHeader(QStringLiteral("左|中央|右"));
        tp.SetFooter(QStringLiteral("|- %d -|"));
        tp.BeginDoc();
    }
    QVector<TableColumn> cols() const {
        return {{2000, QStringLiteral("名前"), 12, CellLeft},
                {1000, QStringLiteral("価格\r\n(円)"), 8, CellRight},
                {1000, QStringLiteral("訂"), 9, CellCenter}};
    }
    QStringList boxes(const QString& text) const {
        QStringList out;
        for (const QString& o : r.ops)
            if (o.startsWith(QLatin1String("box")) && o.contains(QLatin1Char(' ') + text + QLatin1String(" @")))
                out << o;
        return out;
    }
    int pages() const { return r.ops.count(QStringLiteral("page")) + 1; }
};

} // namespace

TEST_F(TableRec, HeaderRowFooterAlignAndWrap) {
    tp.StartTable(cols());
    // The header row: caption sizes per cell, centred, the broken caption on
    // two lines; the page header's three parts; the footer of page 1.
    EXPECT_EQ(boxes(QStringLiteral("名前")).size(), 1);
    EXPECT_TRUE(boxes(QStringLiteral("名前"))[0].contains(QLatin1String("@12")));
    EXPECT_TRUE(boxes(QStringLiteral("名前"))[0].startsWith(QLatin1String("box a7")));
    EXPECT_TRUE(boxes(QStringLiteral("価格\r\n(円)"))[0].contains(QLatin1String("@8")));
    for (const char* part : {"左", "中央", "右", "- 1 -"})
        EXPECT_EQ(boxes(QString::fromUtf8(part)).size(), 1) << part;
    EXPECT_TRUE(boxes(QStringLiteral("左"))[0].startsWith(QLatin1String("box a6")));
    EXPECT_TRUE(boxes(QStringLiteral("右"))[0].startsWith(QLatin1String("box a8")));
    EXPECT_EQ(r.size, 10); // the body font again

    // A cell wider than its column wraps and makes the whole row taller; the
    // other cells stand at the top of it in their column's alignment.
    const int before = r.ops.size();
    tp.AddRow({QStringLiteral("あいうえおかきくけこさしすせそ"), QStringLiteral("1,234"), QStringLiteral("5")});
    const QStringList added = r.ops.mid(before);
    const QString name = added.filter(QStringLiteral("あいう"))[0];
    const QString price = added.filter(QStringLiteral("1,234"))[0];
    EXPECT_TRUE(price.startsWith(QLatin1String("box a2")));
    EXPECT_TRUE(added.filter(QStringLiteral(" 5 @"))[0].startsWith(QLatin1String("box a1")));
    // 15 characters in a 1920-twip cell of 200-twip characters: 2 lines.
    const QStringList f = name.split(QLatin1Char(' '));
    EXPECT_EQ(f[5].toInt(), 2 * 200) << name.toStdString();
    // Frame and inner lines: 4 verticals and the bottom line per row.
    EXPECT_EQ(added.filter(QRegularExpression(QStringLiteral("^line"))).size(), 5);
}

TEST_F(TableRec, ContinuationRepeatsHeaderRowAndPageParts) {
    tp.StartTable(cols());
    for (int i = 0; i < 200; ++i)
        tp.AddRow({QStringLiteral("行%1").arg(i), QString::number(i), QString()});
    EXPECT_GT(pages(), 2);
    EXPECT_EQ(tp.Page(), pages());
    EXPECT_EQ(boxes(QStringLiteral("名前")).size(), pages());
    EXPECT_EQ(boxes(QStringLiteral("中央")).size(), pages());
    EXPECT_EQ(boxes(QStringLiteral("- %1 -").arg(pages())).size(), 1);
    // No row stands below the bottom margin.
    const int limit = PaperTwips(PaperA4, Portrait).height() - 1440;
    for (const QString& o : r.ops)
        if (o.startsWith(QLatin1String("line"))) {
            EXPECT_LE(o.split(QLatin1Char(' '))[4].toInt(), limit) << o.toStdString();
        }
    // All 200 rows, each once.
    for (int i : {0, 57, 199})
        EXPECT_EQ(boxes(QStringLiteral("行%1").arg(i)).size(), 1);
}

TEST_F(TableRec, PageWithoutTableKeepsFooterOnly) {
    tp.StartTable(cols());
    tp.AddRow({QStringLiteral("a"), QString(), QString()});
    tp.NewPage(); // an empty group follows: its page holds no table
    tp.NewPage();
    tp.SetHeader(QStringLiteral("次|中央|右"));
    tp.StartTable(cols());
    EXPECT_EQ(pages(), 3);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(boxes(QStringLiteral("- %1 -").arg(p)).size(), 1);
    EXPECT_EQ(boxes(QStringLiteral("中央")).size(), 2); // pages 1 and 3
    EXPECT_EQ(boxes(QStringLiteral("次")).size(), 1);
}

TEST(ColumnLayout, Records) {
    struct Case {
        const char* text;
        int n;
        SlashRule rule;
        bool ok;
        std::vector<std::pair<int, const char*>> cols; // width, caption
    } cases[] = {
        {"10,\"名前\",9,0\r\n20,\"価格/(円)/税\",8,0\r\n", 2, SlashRule::FirstToBreak, true,
         {{10, "名前"}, {20, "価格\r\n(円)/税"}}},
        {"10,\"a/b\",9,0\r\n", 1, SlashRule::Keep, true, {{10, "a/b"}}},
        // Items split by line breaks, quoted commas and blanks kept, blank lines skipped.
        {"10\r\n\"x, y \"\r\n9\r\n0\r\n\r\n 7 , z ,8.5,1\r\n", 2, SlashRule::Keep, true, {{10, "x, y "}, {7, "z"}}},
        // Records past n are not read.
        {"1,a,9,0\n2,b,9,0\n3,c,9,0\n", 2, SlashRule::Keep, true, {{1, "a"}, {2, "b"}}},
        {"10,\"a\",9,0\r\n", 2, SlashRule::Keep, false, {}},         // too few records
        {"10,\"a\",9\r\n", 1, SlashRule::Keep, false, {}},           // a record cut short
        {"x,\"a\",9,0\r\n", 1, SlashRule::Keep, false, {}},          // width no number
        {"10.5,\"a\",9,0\r\n", 1, SlashRule::Keep, false, {}},       // width not whole
        {"10,\"a\",big,0\r\n", 1, SlashRule::Keep, false, {}},       // size no number
        {"", 0, SlashRule::Keep, true, {}},
    };
    for (const Case& c : cases) {
        QVector<FmtCol> out{{QStringLiteral("kept"), 1, 1, 0}};
        const bool ok = ParseColumnLayout(QString::fromUtf8(c.text), c.n, c.rule, out);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(out.size(), 1) << c.text; // left as it was
            continue;
        }
        ASSERT_EQ(out.size(), int(c.cols.size())) << c.text;
        for (size_t i = 0; i < c.cols.size(); ++i) {
            EXPECT_EQ(out[i].widthMm, c.cols[i].first) << c.text;
            EXPECT_EQ(out[i].caption, QString::fromUtf8(c.cols[i].second)) << c.text;
        }
    }
}
