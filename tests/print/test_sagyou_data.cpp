// The work-instruction data without a window: the cells computed for the
// planned servings, edits in memory, and saves read back from the database.
#include "SagyouWorld.h"
#include "print/SagyouData.h"

#include <gtest/gtest.h>

using namespace Sagyou;

namespace {

struct SagyouDataTest : ::testing::Test {
    SagyouWorld w;
    SagyouData d;
    void SetUp() override { d.Load(w.rid); }
    RowCells row(int line) const { return d.Row(line, d.GroupOf(line)); }
};

} // namespace

TEST_F(SagyouDataTest, HeaderAndLinesOfTheRecipe) {
    EXPECT_EQ(d.DateText(), QStringLiteral("3月5日(木)"));
    EXPECT_EQ(d.KindName, QStringLiteral("テスト弁当"));
    EXPECT_EQ(d.SyokuText(), QStringLiteral("予定数 200食"));
    EXPECT_EQ(d.Loaded.Tantou, QStringLiteral("山田"));
    EXPECT_EQ(d.Loaded.Tejun, QStringLiteral("盛る\r\n包む"));
    EXPECT_EQ(d.Loaded.Title2, QStringLiteral("題二"));
    ASSERT_EQ(d.Lines.size(), 7u);
    EXPECT_EQ(d.Lines[0].YOUKI, QStringLiteral("容器"));
    EXPECT_FALSE(d.LineModi);

    // Servings of 0 or none count as one; a recipe without a row has no lines.
    Db::exec("UPDATE RECIPE SET QT = 0, DATE = NULL WHERE ID = ?", {w.rid});
    d.Load(w.rid);
    EXPECT_EQ(d.SyokuText(), QStringLiteral("予定数 1食"));
    EXPECT_EQ(d.DateText(), QString());
    d.Load(w.rid + 1000);
    EXPECT_TRUE(d.Lines.empty());
    EXPECT_TRUE(d.Groups().empty());
}

TEST_F(SagyouDataTest, GroupsAlternateTheirMarkAndCarryTheirTrayServings) {
    const std::vector<Group> g = d.Groups();
    ASSERT_EQ(g.size(), 5u);
    const struct {
        int first, count, batch;
        bool mark;
    } want[] = {
        {0, 2, 67, false},                     // 10 kg / 150 g
        {2, 2, 67, true},  {4, 1, 125, false}, // 10 kg / 80 g of carrot
        {5, 1, 200, true},                     // 10 kg / 50 g of egg
        {6, 1, 0, false},                      // seasonings alone weigh nothing
    };
    for (size_t i = 0; i < g.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g[i].first, want[i].first);
        EXPECT_EQ(g[i].count, want[i].count);
        EXPECT_EQ(g[i].batch, want[i].batch);
        EXPECT_EQ(g[i].mark, want[i].mark);
    }
}

TEST_F(SagyouDataTest, ComputedCellsForTwoHundredServings) {
    const struct {
        int line, col;
        const char* want;
    } cases[] = {
        // 200 servings at 67 a tray: 2000 / 67 taken up to 30 tenths.
        {0, ColName, "唐揚P"},
        {0, ColBT, "3.0"},
        {0, ColMori, "150g"},
        // The twin group begins with a blank, so that it merges on its own.
        {2, ColName, " 唐揚P"},
        {3, ColBT, " 3.0"},
        {3, ColMori, " 150g"},
        // A class without batch counts: a full-width space.
        {4, ColName, "人参の煮物"},
        {4, ColBT, "　"},
        {4, ColMori, "　"},
        // Counted in pieces: the count replaces the weight.
        {5, ColBT, " 1.0"},
        {5, ColMori, " 2ヶ"},
        // No weight: no trays; the weight per serving of its group.
        {6, ColBT, "---"},
        {6, ColMori, "0g"},
        {0, ColZai, "鶏肉P"},
        {0, ColSiire, "肉の山田"},
        {0, ColPrice, "kg980"},
        {0, ColKikaku, "国産"},
        // Use and order: 3.0 trays of 67 servings; 1.6 trays of 125.
        {0, ColShiyou, "20.10kg"},
        {0, ColOrder, "20.10kg"},
        {1, ColShiyou, "402g"},
        {4, ColShiyou, "16kg"},
        // Two pieces of 50 g for one tray of 200.
        {5, ColShiyou, "20kg"},
        // Without trays the plain amount for the servings.
        {6, ColShiyou, "1kg"},
        {6, ColOrder, "1kg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row(c.line).text[c.col], QString::fromUtf8(c.want))
            << "line " << c.line << " col " << c.col;
    EXPECT_EQ(row(1).zaiColor, gAgiColor);
    EXPECT_EQ(row(0).zaiColor, Schema::kColorWindowText);

    // Typed texts win over the computed ones.
    d.Lines[0].SHIYOU = QStringLiteral("20kg弱");
    d.Lines[0].TMQTS = QStringLiteral("2箱");
    EXPECT_EQ(row(0).text[ColShiyou], QStringLiteral("20kg弱"));
    EXPECT_EQ(row(0).text[ColOrder], QStringLiteral("2箱"));
}

TEST_F(SagyouDataTest, EditsNameTheWholeGroupAndAreCutAtTheirWidths) {
    // The name as shown is no change.
    EXPECT_FALSE(d.SetCell(2, ColName, QStringLiteral("唐揚P")));
    EXPECT_FALSE(d.LineModi);
    EXPECT_TRUE(d.SetCell(3, ColName, QStringLiteral("若鶏の唐揚")));
    EXPECT_TRUE(d.LineModi);
    EXPECT_EQ(d.Lines[2].SZNAME, QStringLiteral("若鶏の唐揚"));
    EXPECT_EQ(d.Lines[3].SZNAME, QStringLiteral("若鶏の唐揚"));
    EXPECT_TRUE(d.Lines[0].SZNAME.isEmpty()) << "the twin group keeps its name";
    EXPECT_EQ(d.NameText(2), QStringLiteral("若鶏の唐揚"));
    // Emptied: the print name again.
    d.SetCell(2, ColName, QString());
    EXPECT_EQ(d.NameText(3), QStringLiteral("唐揚P"));

    const struct {
        int col;
        QString RecipeLine::*field;
        int width;
    } cols[] = {
        {ColName, &RecipeLine::SZNAME, 50},   {ColShiyou, &RecipeLine::SHIYOU, 32},
        {ColOrder, &RecipeLine::TMQTS, 32},   {ColSksj, &RecipeLine::SKSJ, 64},
        {ColReizou, &RecipeLine::BASYOC, 32}, {ColReitou, &RecipeLine::BASYOI, 32},
        {ColJouon, &RecipeLine::BASYO, 32},   {ColSkm, &RecipeLine::SKM, 16},
        {ColZaiko, &RecipeLine::ZAIKO, 32},
    };
    const QString longText = QString(70, QChar(0x3042)); // あ...
    for (const auto& c : cols) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(ColWidth(c.col), c.width);
        EXPECT_TRUE(Editable(c.col));
        EXPECT_TRUE(d.SetCell(4, c.col, longText));
        EXPECT_EQ((d.Lines[4].*c.field).size(), c.width);
    }
    for (int c = ColBT; c <= ColKikaku; ++c) {
        EXPECT_FALSE(Editable(c));
        EXPECT_FALSE(d.SetCell(0, c, QStringLiteral("x")));
    }
}

TEST_F(SagyouDataTest, SeasoningOrdersBlankOnlySeasoningLines) {
    d.Lines[0].TMQTS = QStringLiteral("2箱");
    EXPECT_TRUE(d.ClearAgiOrders());
    EXPECT_TRUE(d.LineModi);
    for (size_t i = 0; i < d.Lines.size(); ++i) {
        const bool agi = i == 1 || i == 3 || i == 6;
        EXPECT_EQ(row(int(i)).text[ColOrder] == QStringLiteral(" "), agi) << i;
    }
    EXPECT_EQ(d.Lines[0].TMQTS, QStringLiteral("2箱"));
    EXPECT_TRUE(d.Lines[4].TMQTS.isEmpty());
    d.LineModi = false;
    EXPECT_FALSE(d.ClearAgiOrders()) << "a second run changes nothing";
    EXPECT_FALSE(d.LineModi);
    // Emptied again: the computed quantity comes back.
    d.SetCell(1, ColOrder, QString());
    EXPECT_EQ(row(1).text[ColOrder], QStringLiteral("402g"));
}

TEST_F(SagyouDataTest, SaveWritesTextsLinesAndDishRowsAsTyped) {
    d.SetCell(0, ColName, QStringLiteral("鶏の'唐揚'"));
    d.SetCell(4, ColSksj, QStringLiteral("乱切り; DROP TABLE ZAIRYOU; '"));
    d.SetCell(5, ColReizou, QStringLiteral("○"));
    d.SetCell(6, ColOrder, QStringLiteral(" "));
    Texts t{QStringLiteral("O'Hara"), QStringLiteral("一\r\n二 'x'"), QStringLiteral("題一"), QString()};
    const SaveResult r = d.Save(t, true);
    ASSERT_TRUE(r.ok) << r.Message.toStdString();
    EXPECT_TRUE(r.wrote);
    EXPECT_FALSE(d.LineModi);

    EXPECT_EQ(w.recipe("TANTOU"), QStringLiteral("O'Hara"));
    EXPECT_EQ(w.recipe("TEJUN"), QStringLiteral("一\r\n二 'x'"));
    EXPECT_EQ(w.recipe("FTTL2"), QString());
    EXPECT_EQ(w.zairyou(4, "SKSJ"), QStringLiteral("乱切り; DROP TABLE ZAIRYOU; '"));
    EXPECT_EQ(w.zairyou(5, "BASYOC"), QStringLiteral("○"));
    EXPECT_EQ(w.zairyou(6, "TMQTS"), QStringLiteral(" ")) << "a single blank is stored as typed";
    EXPECT_EQ(w.zairyou(0, "YOUKI"), QStringLiteral("容器")) << "written back as loaded";
    EXPECT_EQ(Db::scalar("SELECT SZNAME FROM DISHORA WHERE RID = ? AND RPTR = 1", {w.rid}).toString(),
              QStringLiteral("鶏の'唐揚'"));
    // The other dish-row values go back as they were.
    EXPECT_EQ(Db::scalar("SELECT SUMWF FROM DISHORA WHERE RID = ? AND RPTR = 1", {w.rid}).toInt(), 150);
    EXPECT_EQ(Db::scalar("SELECT MAKE FROM DISHORA WHERE RID = ? AND RPTR = 3", {w.rid}).toString(),
              QStringLiteral("作り方3"));
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM DISHORA WHERE RID = ?", {w.rid}).toInt(), 5);

    SagyouData again;
    again.Load(w.rid);
    EXPECT_EQ(again.NameText(1), QStringLiteral("鶏の'唐揚'"));
    EXPECT_EQ(again.Lines[5].BASYOC, QStringLiteral("○"));
    EXPECT_EQ(again.Row(6, again.GroupOf(6)).text[ColOrder], QStringLiteral(" "));
}

TEST_F(SagyouDataTest, NothingEditedWritesNothing) {
    SagyouWorld::failWrites("RECIPE");
    SagyouWorld::failWrites("ZAIRYOU");
    const qint64 before = SagyouWorld::changes();
    const SaveResult r = d.Save(Texts{QStringLiteral("別人"), {}, {}, {}}, false);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.wrote);
    EXPECT_EQ(SagyouWorld::changes(), before);
    EXPECT_EQ(w.recipe("TANTOU"), QStringLiteral("山田"));
}

TEST_F(SagyouDataTest, FailureRollsBackEverythingAndKeepsTheEdits) {
    d.SetCell(0, ColSkm, QStringLiteral("前日"));
    d.SetCell(4, ColName, QStringLiteral("新しい名前"));
    // The recipe's texts are written first, the lines then fail.
    SagyouWorld::failWrites("ZAIRYOU");
    const Texts t{QStringLiteral("佐藤"), {}, {}, {}};
    SaveResult r = d.Save(t, true);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.wrote);
    EXPECT_TRUE(r.Message.startsWith(QStringLiteral("作業指示表を登録できませんでした。")))
        << r.Message.toStdString();
    EXPECT_EQ(w.recipe("TANTOU"), QStringLiteral("山田"));
    EXPECT_EQ(w.zairyou(0, "SKM"), QString());
    EXPECT_EQ(Db::scalar("SELECT SZNAME FROM DISHORA WHERE RID = ? AND RPTR = 3", {w.rid}).toString(),
              QStringLiteral("人参の煮物"));
    EXPECT_TRUE(d.LineModi);
    EXPECT_EQ(d.Lines[0].SKM, QStringLiteral("前日"));

    // The same edits go through once the database takes them.
    SagyouWorld::allowWrites("ZAIRYOU");
    r = d.Save(t, true);
    ASSERT_TRUE(r.ok) << r.Message.toStdString();
    EXPECT_EQ(w.recipe("TANTOU"), QStringLiteral("佐藤"));
    EXPECT_EQ(w.zairyou(0, "SKM"), QStringLiteral("前日"));
}

TEST_F(SagyouDataTest, LineDeletedMeanwhileIsSkipped) {
    Db::exec("DELETE FROM ZAIRYOU WHERE ID = ?", {w.lineIds[4]});
    d.SetCell(5, ColZaiko, QStringLiteral("3"));
    const SaveResult r = d.Save({}, false);
    ASSERT_TRUE(r.ok) << r.Message.toStdString();
    EXPECT_EQ(w.zairyou(5, "ZAIKO"), QStringLiteral("3"));
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM ZAIRYOU WHERE RID = ?", {w.rid}).toInt(), 6);
}
