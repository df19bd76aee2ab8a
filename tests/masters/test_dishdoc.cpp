// The dish editor's state without its window: load, numbering, the input
// check, quantity entry, totals, line commands, scaling, 採用 and the print
// values, on a real database.
#include "DishDocWorld.h"

#include "calc/QtyText.h"
#include "support/Files.h"
#include "support/Pictures.h"

#include <QDir>

namespace {

TEST(DishDocLoad, FlagsBaseValuesAndChoices) {
    DishDocWorld w;
    struct Case {
        QVariant wagif;
        bool wcont, kosu;
    } cases[] = {
        {0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {QVariant(), false, false}};
    for (const Case& c : cases) {
        const int id = w.dish("料理", w.clsA2, 4, {{w.zMeat, 100, 1}}, c.wagif);
        DishDoc d = w.open(id);
        EXPECT_EQ(d.Wcont, c.wcont) << c.wagif.toString().toStdString();
        EXPECT_EQ(d.Kosu, c.kosu) << c.wagif.toString().toStdString();
    }
    // QNIN 0 or Null: base people; QWEI Null: base weight, a stored 0 shows 0.
    const int a = w.dish("A", w.clsA2, 4, {{w.zMeat, 100, 1}});
    Db::exec("UPDATE KMASTER SET QNIN = 0, QWEI = NULL, QKK = 350.5, SEASON = ?, CUIS = 999 WHERE ID = ?",
             {w.season, a});
    DishDoc d = w.open(a);
    EXPECT_EQ(d.QninText, "200");
    EXPECT_EQ(d.MWText, "150");
    EXPECT_EQ(d.MMText, "350.5");
    EXPECT_EQ(d.Season, w.season);
    EXPECT_EQ(d.Cuis, 0); // not offered: nothing chosen
    EXPECT_EQ(d.Bunrui2, w.mainA);
    EXPECT_EQ(d.Bunrui, w.clsA2);
    EXPECT_EQ(d.NoText, "4");
    EXPECT_EQ(d.MstMake, "作り方");
    EXPECT_EQ(d.Shikomi, "仕込");
    ASSERT_EQ(d.ZaiList.size(), 1u);
    EXPECT_EQ(d.ZaiList[0].PNAME, "豚肉P");
    EXPECT_EQ(d.ZaiList[0].TEKAZU, 2);
    EXPECT_FALSE(d.DataModi);
    Db::exec("UPDATE KMASTER SET QNIN = 12, QWEI = 0 WHERE ID = ?", {a});
    DishDoc e = w.open(a);
    EXPECT_EQ(e.QninText, "12");
    EXPECT_EQ(e.MWText, "0");
}

TEST(DishDocLoad, DeletedClassKeepsTheWindowsChoiceAndMissingDishIsNew) {
    DishDocWorld w;
    const int id = w.dish("消えた分類", 9999, 3, {{w.zMeat, 10, 1}});
    DishDoc d = w.open(id);
    // The first main class in display order and its first class.
    EXPECT_EQ(d.Bunrui2, w.mainB);
    EXPECT_EQ(d.Bunrui, w.clsB1);
    EXPECT_EQ(d.Name, "消えた分類");

    DishDoc gone = w.open(id + 100);
    EXPECT_EQ(gone.CurCode, -1);
    EXPECT_EQ(gone.NoText, "1");
    EXPECT_EQ(w.open(-1).DekiText, DishDoc::DekiTemplate());
}

TEST(DishDocLoad, RecipeModeReadsNoLinesAndPicturesOnlyByBareName) {
    DishDocWorld w;
    const int id = w.dish("写真", w.clsA1, 1, {{w.zMeat, 10, 1}});
    writeJpeg(QDir(gKpicDir).filePath("L1b.jpg"), QSize(40, 30));
    writeJpeg(w.p.file("outside.jpg"), QSize(20, 10));
    Db::exec("UPDATE KMASTER SET PIC2 = 'L1b.jpg' WHERE ID = ?", {id});
    // SetMode(2) first, as the recipe editor calls it.
    DishDoc r;
    r.FormLoad();
    r.SetMode(2, 150);
    r.SetCurCode(id);
    EXPECT_TRUE(r.ZaiList.empty());
    EXPECT_EQ(r.Picture.size(), QSize(40, 30));

    Db::exec("UPDATE KMASTER SET PIC2 = '../outside.jpg' WHERE ID = ?", {id});
    DishDoc o = w.open(id);
    EXPECT_TRUE(o.Picture.isNull());
}

TEST(DishDocNumbering, PerMainClassThroughTheClass) {
    DishDocWorld w;
    w.dish("a", w.clsA1, 7, {{w.zMeat, 1, 1}});
    w.dish("b", w.clsA2, 12, {{w.zMeat, 1, 1}}); // another class of the same main class
    w.dish("c", w.clsB1, 30, {{w.zMeat, 1, 1}});
    DishDoc d;
    d.FormLoad();
    d.SetBunrui2(w.mainA);
    d.SetBunrui(w.clsA1);
    d.SetCurCode(-1);
    EXPECT_EQ(d.NoText, "13");
    EXPECT_EQ(d.Bunrui, w.clsA1);
    // A class of another main class is not offered.
    d.SetBunrui(w.clsB1);
    EXPECT_EQ(d.Bunrui, w.clsA1);

    DishDoc f;
    f.FormLoad(); // first main class: B
    f.SetCurCode(-1);
    EXPECT_EQ(f.NoText, "31");
    f.SetBunrui2(w.mainEmpty);
    EXPECT_EQ(f.GetMaxKno(), 0);
    EXPECT_EQ(f.Bunrui, 0);

    // The save numbers a new dish in the main class chosen at that moment.
    d.ChooseMainClass(w.mainB);
    d.Name = d.PName = "新しい和え物";
    d.AddZai(w.zMeat);
    ASSERT_TRUE(d.SaveDish(0, false).ok());
    EXPECT_EQ(Db::scalar("SELECT KNO FROM KMASTER WHERE ID = ?", {d.CurCode}).toInt(), 31);
}

TEST(DishDocCheck, InputRulesInOrder) {
    DishDocWorld w;
    w.dish("O'Brien 煮", w.clsA1, 1, {{w.zMeat, 1, 1}});
    DishDoc d = w.open(-1);
    d.SetBunrui2(w.mainA);
    EXPECT_EQ(d.CheckInput(0), "献立名を入力してください。");
    d.Name = "O'Brien 煮";
    EXPECT_EQ(d.CheckInput(0), "印刷献立名を入力してください。");
    d.PName = " ";
    EXPECT_EQ(d.CheckInput(0), "材料を入力してください。");
    d.AddZai(w.zMeat);
    EXPECT_EQ(d.CheckInput(0), "");
    // The quote is bound: the duplicate test finds the stored name.
    EXPECT_EQ(d.CheckInput(1), "同じ名前のデータがすでに登録されています。");
    d.Name = "o'brien 煮"; // names compare without ASCII case
    EXPECT_EQ(d.CheckInput(1), "同じ名前のデータがすでに登録されています。");
    d.Name = "別の名前";
    EXPECT_EQ(d.CheckInput(1), "");
    // A main class without classes: refused by the check and by the save.
    d.ChooseMainClass(w.mainEmpty);
    EXPECT_EQ(d.CheckInput(0), "先に分類を登録してください");
    const int before = Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt();
    const DishResult r = d.SaveDish(0, false);
    EXPECT_EQ(r.status, DishResult::Refused);
    EXPECT_EQ(r.Title, "入力エラー");
    EXPECT_EQ(r.Message, "先に分類を登録してください");
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt(), before);
}

TEST(DishDocEntry, QuantityTextsPerPersonAndBatch) {
    DishDocWorld w;
    const int id = w.dish("x", w.clsA1, 1, {{w.zMeat, 10, 1}, {w.zMilk, 10, 1}});
    DishDoc d = w.open(id);
    d.Entry = false;
    struct Case {
        bool batch;
        int line;
        const char* text;
        float wei;
        int wei2;
        const char* shown;
    } cases[] = {
        {false, 0, "25", 25, 1, "25g"},         {false, 0, "1/3", 1, 3, "1/3g"},
        {false, 0, "2.346", 2.35f, 1, "2.35g"}, {false, 0, "1,200g", 1200, 1, "1.2kg"},
        {true, 0, "500", 4, 1, "500g"},         {true, 0, "1.5kg", 12, 1, "1.50kg"},
        {true, 1, "1.5L", 12, 1, "1.50L"}, // the line's own larger unit
    };
    for (const Case& c : cases) {
        d.Entry = c.batch;
        d.EntryQT = 125;
        const DishCellEdit e = d.SetQtyText(c.line, QString::fromUtf8(c.text));
        EXPECT_TRUE(e.accepted) << c.text;
        EXPECT_FLOAT_EQ(d.ZaiList[c.line].WEI, c.wei) << c.text;
        EXPECT_EQ(d.ZaiList[c.line].WEI2, c.wei2) << c.text;
        EXPECT_EQ(e.EditorText, QString::fromUtf8(c.shown)) << c.text;
    }
    // A divisor outside 1 to 32767 is refused and changes nothing.
    d.Entry = false;
    for (const char* t : {"5/0", "5/", "5/40000"}) {
        d.ZaiList[0].WEI = 7;
        d.ZaiList[0].WEI2 = 1;
        const DishCellEdit e = d.SetQtyText(0, t);
        EXPECT_FALSE(e.accepted) << t;
        EXPECT_EQ(e.Message, "「/」の後は 1 から 32767 までの数にしてください");
        EXPECT_FLOAT_EQ(d.ZaiList[0].WEI, 7);
    }
    // Confirming the cell as shown keeps an amount the text rounds.
    d.Entry = true;
    d.EntryQT = 125;
    d.ZaiList[0].WEI = 0.3333f;
    d.DataModi = false;
    const DishCellEdit same = d.SetQtyText(0, basSub::ZaiQtyText(d.ZaiList[0], 125, 0, 1));
    EXPECT_TRUE(same.accepted);
    EXPECT_FLOAT_EQ(d.ZaiList[0].WEI, 0.3333f);
    EXPECT_FALSE(d.DataModi);
}

TEST(DishDocTotals, BatchFiguresRowTextsAndSeasonings) {
    DishDocWorld w;
    // 60 g meat, 20 g salt: 80 g per person with seasonings.
    const int id = w.dish("x", w.clsA1, 1, {{w.zMeat, 60, 1}, {w.zSalt, 20, 1}}, 1);
    DishDoc d = w.open(id);
    DishTotals t = d.ShowTotal();
    EXPECT_EQ(t.Nbun, "125人分");
    EXPECT_EQ(t.Ntan, "1人分 80g");
    EXPECT_EQ(t.SubW, "10kg");
    EXPECT_EQ(t.N, 125);
    d.Entry = false;
    t = d.ShowTotal();
    EXPECT_EQ(t.SubW, "80g");
    EXPECT_EQ(t.SubK, "64.00"); // 60 + 4
    // Seasonings left out of the weights, not of the cost.
    d.Wcont = false;
    t = d.ShowTotal();
    EXPECT_EQ(t.SubW, "60g");
    EXPECT_EQ(t.SubK, "64.00");
    EXPECT_EQ(t.Nbun, "167人分");
    // Rows: the seasoning's colour on columns 0 to 5.
    const DishRowTexts r = d.RowTexts(1, 1);
    EXPECT_EQ(r.cells[0], "塩P");
    EXPECT_EQ(r.cells[1], "20g");
    EXPECT_EQ(r.cells[5], "4.00");
    EXPECT_EQ(r.cells[8], "塩規格");
    EXPECT_EQ(r.color, gAgiColor);
    // A recipe's serving weight wins in mode 2.
    d.SetMode(2, 250);
    t = d.ShowTotal();
    EXPECT_EQ(t.Nbun, "40人分");
    EXPECT_EQ(t.Ntan, "1人分 250g");
    // No lines: base people, empty labels.
    DishDoc e = w.open(-1);
    t = e.ShowTotal();
    EXPECT_EQ(t.N, 200);
    EXPECT_EQ(t.Nbun, "");
    EXPECT_EQ(t.SubW, "10kg");
}

TEST(DishDocScale, WeightAndPriceTargets) {
    DishDocWorld w;
    const int id = w.dish("x", w.clsA1, 1, {{w.zMeat, 60, 1}, {w.zSalt, 40, 1}}, 1);
    DishDoc d = w.open(id);
    d.QninText = "1";
    d.MWText = "150";
    EXPECT_EQ(d.AdjustWeight(), "");
    EXPECT_FLOAT_EQ(d.ZaiList[0].WEI, 90);
    EXPECT_FLOAT_EQ(d.ZaiList[1].WEI, 60);
    EXPECT_TRUE(d.DataModi);

    // A per-piece line (30 g) keeps its amount; the target less it scales the rest.
    DishDoc p = w.open(w.dish("y", w.clsA1, 2, {{w.zMeat, 60, 1}, {w.zSalt, 40, 1}, {w.zPiece, 1, 1}}, 1));
    p.QninText = "1";
    p.MWText = "30";
    EXPECT_EQ(p.AdjustWeight(), "31g 以上にしてください");
    EXPECT_FLOAT_EQ(p.ZaiList[0].WEI, 60);
    p.MWText = "150";
    EXPECT_EQ(p.AdjustWeight(), "");
    EXPECT_FLOAT_EQ(p.ZaiList[0].WEI, 72);
    EXPECT_FLOAT_EQ(p.ZaiList[1].WEI, 48);
    EXPECT_FLOAT_EQ(p.ZaiList[2].WEI, 1);

    // Rounded up to hundredths; a line with a divisor is scaled per person
    // and kept with divisor 1, so the totals reach the target.
    DishDoc r = w.open(w.dish("z", w.clsA1, 3, {{w.zMeat, 12.341f, 1}, {w.zMeat, 30, 3}}, 1));
    r.ScaleQty(Money::fromInt(1), Money::fromInt(1)); // equal: nothing
    EXPECT_FLOAT_EQ(r.ZaiList[0].WEI, 12.341f);
    r.ScaleQty(Money::fromInt(2), Money::fromInt(1));
    EXPECT_FLOAT_EQ(r.ZaiList[0].WEI, 24.69f);
    EXPECT_FLOAT_EQ(r.ZaiList[1].WEI, 20);
    EXPECT_EQ(r.ZaiList[1].WEI2, 1);

    // Price: 60 g meat = 60, 40 g salt = 8; target 136 doubles them.
    DishDoc k = w.open(id);
    k.QninText = "1";
    k.MMText = "\\136";
    EXPECT_EQ(k.AdjustPrice(), "");
    EXPECT_FLOAT_EQ(k.ZaiList[0].WEI, 120);
    EXPECT_FLOAT_EQ(k.ZaiList[1].WEI, 80);
    k.MMText = "0";
    EXPECT_EQ(k.AdjustPrice(), "1円以上にしてください");

    // Targets outside what the boxes take are refused naming that range and
    // change no line; the top itself is taken.
    struct Case {
        bool price;
        const char* text;
        const char* why;
    } refused[] = {
        {false, "-1", "範囲を超えています。(0 ～ 9999999)"},
        {false, "10000000", "範囲を超えています。(0 ～ 9999999)"},
        {false, "abc", "数値を入力してください。"},
        {true, "-1", "範囲を超えています。(0 ～ 9999999)"},
        {true, "\\10000000", "範囲を超えています。(0 ～ 9999999)"},
        {true, "abc", "数値を入力してください。"},
    };
    for (const Case& c : refused) {
        DishDoc e = w.open(id);
        e.QninText = "1";
        (c.price ? e.MMText : e.MWText) = QString::fromUtf8(c.text);
        EXPECT_EQ(c.price ? e.AdjustPrice() : e.AdjustWeight(), QString::fromUtf8(c.why)) << c.text;
        EXPECT_FLOAT_EQ(e.ZaiList[0].WEI, 60) << c.text;
    }
    DishDoc top = w.open(id);
    top.QninText = "1";
    top.MMText = "9999999";
    EXPECT_EQ(top.AdjustPrice(), "");
    top.MWText = "9999999";
    EXPECT_EQ(top.AdjustWeight(), "");
}

TEST(DishDocLines, CommandsCopyAndPasteBetweenDishes) {
    DishDocWorld w;
    DishDoc a = w.open(
        w.dish("a", w.clsA1, 1, {{w.zMeat, 10, 1}, {w.zSalt, 2, 1}, {w.zMilk, 30, 4}, {w.zPiece, 1, 1}}));
    EXPECT_FALSE(a.SwapLine(3));
    EXPECT_FALSE(a.SwapLine(-1));
    EXPECT_FALSE(a.DataModi);
    EXPECT_TRUE(a.SwapLine(0));
    EXPECT_EQ(a.ZaiList[0].ZID, w.zSalt);
    // Rows 2 and 4 (lines 1 and 3), in the grid's order.
    EXPECT_FALSE(a.Copy({}));
    ASSERT_TRUE(a.Copy({1, 3}));
    DishDoc b = w.open(w.dish("b", w.clsA1, 2, {{w.zSalt, 5, 1}}));
    Db::exec("UPDATE ZMASTER SET PNAME = '新しい名' WHERE ID = ?", {w.zMeat});
    b.Paste();
    ASSERT_EQ(b.ZaiList.size(), 3u);
    EXPECT_EQ(b.ZaiList[1].ZID, w.zMeat);
    EXPECT_EQ(b.ZaiList[1].PNAME, "新しい名"); // from the master at pasting
    EXPECT_FLOAT_EQ(b.ZaiList[1].WEI, 10);
    EXPECT_EQ(b.ZaiList[2].ZID, w.zPiece);
    EXPECT_EQ(b.ZaiList[2].TEKAZU, 0);
    EXPECT_TRUE(b.DataModi);
    b.AddZai(w.zMilk);
    EXPECT_EQ(b.ZaiList.back().WEI2, 1);
    EXPECT_FLOAT_EQ(b.ZaiList.back().WEI, 0);
    EXPECT_TRUE(b.DelLine(0));
    EXPECT_EQ(b.ZaiList.size(), 3u);
    EXPECT_FALSE(b.DelLine(3));
}

TEST(DishDocAdopt, HandedOverOnceAndOnlyOutsideRecipeMode) {
    DishDocWorld w;
    const int id = w.dish("a", w.clsA1, 1, {{w.zMeat, 30, 3}, {w.zSalt, 2, 1}});
    DishDoc empty = w.open(-1, 1);
    EXPECT_FALSE(empty.Adopt());
    EXPECT_EQ(empty.CloseMode, 0);

    DishDoc d = w.open(id, 1);
    d.DataModi = true;
    ASSERT_TRUE(d.Adopt());
    EXPECT_EQ(d.CloseMode, 1);
    EXPECT_EQ(d.CurCode, id);
    EXPECT_FALSE(d.DataModi);
    EXPECT_EQ(d.AdoptedCount(), 2);
    ASSERT_EQ(gAdoptLines.size(), 2u);
    const AdoptLine& a = gAdoptLines[0];
    EXPECT_EQ(a.ZID, w.zMeat);
    EXPECT_FLOAT_EQ(a.WEI, 30);
    EXPECT_EQ(a.WEI2, 3);
    EXPECT_EQ(a.TEKAZU, 2);
    EXPECT_EQ(a.KIKAKU, "豚肉規格");
    EXPECT_EQ(a.KTANKA, "100円");
    EXPECT_EQ(a.KTANI, "袋");
    EXPECT_EQ(a.MAKER, "M");

    // An editor that closed otherwise reports nothing pending, whatever the list holds.
    DishDoc s = w.open(id, 1);
    s.Name = "a";
    ASSERT_TRUE(s.Register(false, false).ok());
    EXPECT_EQ(s.CloseMode, 2);
    EXPECT_EQ(s.AdoptedCount(), 0);

    // Mode 2: the recipe editor reads the lines itself; none stay pending.
    DishDoc r;
    r.FormLoad();
    r.SetMode(2, 100);
    r.SetCurCode(id);
    r.SetListData(w.zMeat, 12, 1, 1);
    r.UpdateListData();
    ASSERT_TRUE(r.Adopt());
    EXPECT_TRUE(gAdoptLines.empty());
    EXPECT_EQ(r.AdoptedCount(), 0);
    int zid = 0, wei2 = 0, tek = 0;
    float wei = 0;
    r.GetListData(0, zid, wei, wei2, tek);
    EXPECT_EQ(zid, w.zMeat);
    EXPECT_FLOAT_EQ(wei, 12);
}

TEST(DishDocRecipe, OverridesAgainstTheMaster) {
    DishDocWorld w;
    const int id = w.dish("a", w.clsA1, 1, {{w.zMeat, 30, 1}});
    DishDoc d;
    d.FormLoad();
    d.SetMode(2, 150);
    d.SetCurCode(id);
    d.SetAWmode(2);
    EXPECT_TRUE(d.Kosu);
    EXPECT_FALSE(d.Wcont);
    d.ShokuCnt = 200;
    d.MakeText = "作り方"; // equal to the master's
    d.Shikomi = "自分の仕込";
    d.UpdateListData();
    EXPECT_FLOAT_EQ(d.Wpp, 30);
    EXPECT_FLOAT_EQ(d.Np, 3);
    EXPECT_EQ(d.GetMakeText(), "");
    EXPECT_EQ(d.GetShikomi(), "自分の仕込");
    EXPECT_EQ(d.GetToujitsu(), "");
    EXPECT_FLOAT_EQ(d.GetWpp(), 30);
    EXPECT_FALSE(d.DataModi);
    d.SetAWmode(3);
    EXPECT_EQ(d.GetAWmode(), 3);
    EXPECT_TRUE(d.DataModi);
}

TEST(DishDocPrint, NinPpnNnFromOneFunction) {
    struct Case {
        int n;
        bool entry;
        double w;
        float personWei;
        int mode;
        bool kosu;
        int krv3;
        int nin;
        const char* ppn;
        int nn;
    } cases[] = {
        {125, true, 80, 0, 0, false, 0, 125, "80g", 125}, // batch view
        {125, false, 80, 0, 1, false, 0, 1, "80g", 125},  // per person
        {40, true, 80, 250, 2, false, 0, 40, "250g", 40}, // the recipe's weight
        {40, true, 80, 250, 1, false, 0, 40, "80g", 125}, // not in mode 2
        {40, true, 80, 250, 2, true, 3, 40, "3ヶ", 40},   // pieces
        {0, true, 0, 0, 0, false, 0, 1, "", 0},           // nothing weighs
        {200, true, 1234.5, 0, 0, false, 0, 200, "1.23kg", 8},
    };
    for (const Case& c : cases) {
        const DishPrintValues v =
            DishCalc::PrintValues(c.n, c.entry, Money::fromDouble(c.w), c.personWei, c.mode, c.kosu, c.krv3);
        EXPECT_EQ(v.nin, c.nin) << c.ppn;
        EXPECT_EQ(v.ppn, QString::fromUtf8(c.ppn));
        EXPECT_EQ(v.nn, c.nn) << c.ppn;
    }
}

} // namespace
