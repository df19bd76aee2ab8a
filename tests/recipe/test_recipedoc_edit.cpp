// The recipe document's editing: dish groups, moves, deletes, adopted lines,
// line commands, cell entry with its refusals, rescaling and the rebuild of a
// dish taken back from the dish editor.
#include "RecipeDocWorld.h"

#include "calc/QtyText.h"
#include "data/Fields.h"

namespace {

// Flattens the lines to their ingredient ids, in order, so that whole layouts can be compared in
// one check.
std::vector<int> zids(const RecipeDoc& d) {
    std::vector<int> v;
    for (const RecipeLine& l : d.RcpLines)
        v.push_back(l.Zai.ZID);
    return v;
}
std::vector<int> groups(const RecipeDoc& d) {
    std::vector<int> v;
    for (const RecipeLine& l : d.RcpLines)
        v.push_back(l.RGRP);
    return v;
}

// Lines labelled by ZID in groups: {{grp, {zid...}}, ...}.
RecipeDoc labelled(std::initializer_list<std::pair<int, std::vector<int>>> gs) {
    RecipeDoc d;
    for (const auto& [g, zs] : gs)
        for (int z : zs) {
            RecipeLine l;
            l.RGRP = g;
            l.KID = 100 + g;
            l.Zai.ZID = z;
            d.RcpLines.push_back(l);
        }
    return d;
}

} // namespace

TEST(RecipeDocGroups, NewDishTakesSmallestFreeNumber) {
    RecipeDocWorld w;
    struct Case {
        const char* name;
        std::vector<int> before; // groups present (one line each)
        int deleteLine;          // -1 none
        int expected;
    } cases[] = {
        {"empty recipe", {}, -1, 1},
        {"gap at 2", {1, 3}, -1, 2},
        {"after 1 and 2", {1, 2}, -1, 3},
        {"group 1 deleted", {1, 2}, 0, 1},
        {"order does not matter", {3, 1}, -1, 2},
    };
    for (const Case& c : cases) {
        RecipeDoc d;
        for (int g : c.before) {
            RecipeLine l;
            l.RGRP = g;
            l.KID = w.dishC;
            d.RcpLines.push_back(l);
        }
        if (c.deleteLine >= 0) {
            ASSERT_TRUE(d.DelDish(c.deleteLine));
        }
        const size_t n = d.RcpLines.size();
        ASSERT_TRUE(d.AddDish(w.dishA)) << c.name;
        ASSERT_EQ(d.RcpLines.size(), n + 3) << c.name;
        for (size_t i = n; i < d.RcpLines.size(); ++i)
            EXPECT_EQ(d.RcpLines[i].RGRP, c.expected) << c.name;
    }
    // The same dish twice: two groups, one behind the other.
    RecipeDoc d = w.docWith({w.dishA, w.dishA});
    // Adding the same dish twice gives two separate groups, not one merged group.
    EXPECT_EQ(groups(d), (std::vector<int>{1, 1, 1, 2, 2, 2}));
}

TEST(RecipeDocGroups, AddDishFromMasterAndDefaults) {
    RecipeDocWorld w;
    RecipeDoc d;
    // SetDef loads the kind's default dishes and target costs without counting them as a change.
    d.SetDef(QDate(2026, 3, 2), w.kind, 0);
    // Default dishes in KOTEI order, not a change.
    ASSERT_EQ(d.RcpLines.size(), 4u);
    EXPECT_EQ(zids(d), (std::vector<int>{w.zMeat, w.zPiece, w.zSalt, w.zCarrot}));
    EXPECT_FALSE(d.DataModi);
    EXPECT_EQ(d.TargetGenka.URI, Money::fromInt(600));
    const RecipeLine& meat = d.RcpLines[0];
    EXPECT_EQ(meat.NAME, "生姜焼");
    EXPECT_EQ(meat.PNAME, "生姜焼P");
    EXPECT_EQ(meat.CNT, 1);
    EXPECT_EQ(meat.InfoFlg, 1);
    EXPECT_EQ(meat.STOCK, 1);
    EXPECT_EQ(meat.SiireName, "肉屋");
    EXPECT_EQ(meat.Zai.KIKAKU, "豚肉規格");
    EXPECT_EQ(meat.KAKAKU, Money::fromInt(100));          // 100 g at 1000 per kg
    EXPECT_EQ(d.RcpLines[1].KAKAKU, Money::fromInt(100)); // 2 pieces at 50
    EXPECT_EQ(d.RcpLines[2].STOCK, 2);                    // seasoning: not ordered
    EXPECT_EQ(d.RcpLines[3].FLG, 1);
    // Cost split of all lines.
    EXPECT_EQ(d.ActualGenka.FUKU, Money::fromInt(100 + 100 + 32));
    EXPECT_EQ(d.ActualGenka.AGI, Money::fromRaw(6000)); // 3 g salt at 200 per kg

    // A dish without lines adds nothing and marks nothing.
    EXPECT_FALSE(d.AddDish(w.dishEmpty));
    EXPECT_FALSE(d.AddDish(999999));
    EXPECT_EQ(d.RcpLines.size(), 4u);
    EXPECT_FALSE(d.DataModi);
    EXPECT_TRUE(d.AddDish(w.dishC));
    EXPECT_TRUE(d.DataModi);
}

TEST(RecipeDocGroups, KindChangeOnlyForUntouchedNewRecipe) {
    RecipeDocWorld w;
    RecipeDoc d;
    d.SetDef(QDate(2026, 3, 2), w.bareKind, 0);
    EXPECT_TRUE(d.RcpLines.empty());
    // The second argument is whether text has been typed. When it is false and DataModi is unset,
    // the lines are rebuilt from the new kind's defaults.
    EXPECT_TRUE(d.ChangeKind(w.kind, false));
    EXPECT_EQ(d.RcpLines.size(), 4u);
    EXPECT_FALSE(d.DataModi);
    // Back to a kind without defaults: no lines and no costs left.
    EXPECT_TRUE(d.ChangeKind(w.bareKind, false));
    EXPECT_TRUE(d.RcpLines.empty());
    EXPECT_EQ(d.ActualGenka.FUKU, Money());
    // Typed text or a change keeps the dishes.
    d.ChangeKind(w.kind, false);
    EXPECT_FALSE(d.ChangeKind(w.bareKind, true));
    EXPECT_EQ(d.RcpLines.size(), 4u);
    d.ToggleStock(0);
    EXPECT_FALSE(d.ChangeKind(w.bareKind, false));
    EXPECT_EQ(d.RcpLines.size(), 4u);
    EXPECT_EQ(d.Kind, w.bareKind);
}

TEST(RecipeDocGroups, AdoptedLinesApplyOnceToMatchingIngredients) {
    RecipeDocWorld w;
    // Each entry gives the ZID, hand count, amount, a flag, the grade, a text, the unit and the
    // maker. docWith applies each entry to the first matching line of a dish and clears the whole
    // list, including the unmatched carrot entry.
    gAdoptLines = {{w.zMeat, 3, 150, 1, "特選", "200円", "枚", "新メーカー"},
                   {w.zCarrot, 1, 999, 1, "", "", "", ""}}; // not in the dish: ignored
    RecipeDoc d = w.docWith({w.dishA});
    EXPECT_TRUE(gAdoptLines.empty());
    const RecipeLine& meat = d.RcpLines[0];
    EXPECT_FLOAT_EQ(meat.Zai.WEI, 150);
    EXPECT_EQ(meat.TEKAZU, 3);
    EXPECT_EQ(meat.Zai.KIKAKU, "特選");
    EXPECT_EQ(meat.Zai.MAKER, "新メーカー");
    // The adopted 150 g at 1000 yen per kg gives 150 yen.
    EXPECT_EQ(meat.KAKAKU, Money::fromInt(150)); // the adopted amount's price
    EXPECT_FLOAT_EQ(d.RcpLines[1].Zai.WEI, 2);   // master amounts elsewhere
    // Nothing pending: the next dish has the master's amounts.
    d.AddDish(w.dishA);
    EXPECT_FLOAT_EQ(d.RcpLines[3].Zai.WEI, 100);
}

// The start layout is 11,12 | 31 | 21,22, in groups 1, 3 and 2. Each move returns the line the
// cursor goes to, which is the first line of the moved group for group moves, or -1 when nothing
// could move.
TEST(RecipeDocGroups, MovesKeepGroupNumbers) {
    using V = std::vector<int>;
    struct Case {
        const char* name;
        int (RecipeDoc::*op)(int);
        int line;
        int cursor; // -1 nothing moved
        V order;
    } cases[] = {
        {"group up", &RecipeDoc::MoveGroupUp, 2, 0, {31, 11, 12, 21, 22}},
        {"group up from its 2nd line", &RecipeDoc::MoveGroupUp, 4, 2, {11, 12, 21, 22, 31}},
        {"group up on first group", &RecipeDoc::MoveGroupUp, 1, -1, {11, 12, 31, 21, 22}},
        {"group down", &RecipeDoc::MoveGroupDown, 0, 1, {31, 11, 12, 21, 22}},
        {"group down from middle", &RecipeDoc::MoveGroupDown, 2, 4, {11, 12, 21, 22, 31}},
        {"group down on last group", &RecipeDoc::MoveGroupDown, 4, -1, {11, 12, 31, 21, 22}},
        {"line up", &RecipeDoc::MoveLineUp, 1, 0, {12, 11, 31, 21, 22}},
        {"line up on group's first line", &RecipeDoc::MoveLineUp, 3, -1, {11, 12, 31, 21, 22}},
        {"line down", &RecipeDoc::MoveLineDown, 3, 4, {11, 12, 31, 22, 21}},
        {"line down on group's last line", &RecipeDoc::MoveLineDown, 1, -1, {11, 12, 31, 21, 22}},
        {"line down in a one-line group", &RecipeDoc::MoveLineDown, 2, -1, {11, 12, 31, 21, 22}},
        {"no line", &RecipeDoc::MoveGroupUp, 9, -1, {11, 12, 31, 21, 22}},
    };
    for (const Case& c : cases) {
        RecipeDoc d = labelled({{1, {11, 12}}, {3, {31}}, {2, {21, 22}}});
        EXPECT_EQ((d.*c.op)(c.line), c.cursor) << c.name;
        EXPECT_EQ(zids(d), c.order) << c.name;
        // DataModi is set exactly when a move happened.
        EXPECT_EQ(d.DataModi, c.cursor >= 0) << c.name;
        for (const RecipeLine& l : d.RcpLines)
            EXPECT_EQ(l.RGRP, l.Zai.ZID / 10) << c.name;
    }
    // Columns 0, 1 and those right of the maker column move the group.
    struct ColCase {
        int col, maker;
        bool group;
    } cols[] = {{0, 10, true},   {1, 10, true},  {2, 10, false}, {5, 10, false},
                {10, 10, false}, {11, 10, true}, {13, 10, true}, {5, -1, true}};
    for (const ColCase& c : cols)
        EXPECT_EQ(RecipeDoc::MovesGroup(c.col, c.maker), c.group) << c.col << " " << c.maker;
}

TEST(RecipeDocGroups, DeletesOfDishesAndLines) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA, w.dishB, w.dishC});
    // Deleting by any line of a group removes the whole group. Here group 1's three lines go, and
    // FUKU is recomputed from the two lines left.
    ASSERT_TRUE(d.DelDish(1)); // any line of the group
    EXPECT_EQ(zids(d), (std::vector<int>{w.zCarrot, w.zMilk}));
    EXPECT_TRUE(d.DataModi);
    EXPECT_EQ(d.ActualGenka.FUKU, Money::fromInt(32 + 60));
    EXPECT_FALSE(d.DelDish(-1));
    // Index 2 is out of range once only two lines remain, so DelDish returns false.
    EXPECT_FALSE(d.DelDish(2));
    // The only line of a dish: the dish goes.
    ASSERT_TRUE(d.DelZai(0));
    EXPECT_EQ(groups(d), (std::vector<int>{3}));
    ASSERT_TRUE(d.DelZai(0));
    EXPECT_TRUE(d.RcpLines.empty());
    EXPECT_EQ(d.ActualGenka.FUKU, Money());
    // With the recipe empty, the smallest free group number is 1 again.
    d.AddDish(w.dishB);
    EXPECT_EQ(d.RcpLines[0].RGRP, 1);
}

TEST(RecipeDocLines, AddAndChangeIngredient) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA, w.dishB});
    d.RcpLines[2].SKSJ = "冷蔵";
    d.RcpLines[2].HKAKAKU = Money::fromInt(77);
    d.RcpLines[2].TMQTS = "2箱";
    // From the first line of dish A: behind A's last line.
    EXPECT_EQ(d.AddZai(0, w.zMilk), 3);
    const RecipeLine& n = d.RcpLines[3];
    EXPECT_EQ(n.Zai.ZID, w.zMilk);
    EXPECT_EQ(n.RGRP, 1);
    EXPECT_EQ(n.KID, w.dishA);
    EXPECT_FLOAT_EQ(n.Zai.WEI, 0);
    EXPECT_EQ(n.Zai.WEI2, 1);
    EXPECT_EQ(n.KAKAKU, Money());
    EXPECT_EQ(n.SKSJ, "冷蔵");     // the line fields of the line above
    EXPECT_EQ(n.HKAKAKU, Money()); // not the copied ingredient's head-office price
    EXPECT_TRUE(n.TMQTS.isEmpty());
    EXPECT_EQ(n.Zai.KIKAKU, "牛乳規格");
    EXPECT_TRUE(d.DataModi);
    // On the last group: appended at the end.
    EXPECT_EQ(d.AddZai(4, w.zSalt), 5);
    EXPECT_EQ(d.AddZai(-1, w.zSalt), -1);

    d.DataModi = false;
    d.RcpLines[0].HKAKAKU = Money::fromInt(55);
    d.RcpLines[0].TMQTS = "1kg";
    // ChgZai keeps the amount and prices it from the new master: 100 g of carrot comes to 40 yen.
    // It clears the head-office price and order quantity and takes the new master's grade.
    d.ChgZai(0, w.zCarrot);
    const RecipeLine& c = d.RcpLines[0];
    EXPECT_EQ(c.Zai.ZID, w.zCarrot);
    EXPECT_FLOAT_EQ(c.Zai.WEI, 100); // the amount stays
    EXPECT_EQ(c.KAKAKU, Money::fromInt(40));
    EXPECT_EQ(c.HKAKAKU, Money());
    EXPECT_TRUE(c.TMQTS.isEmpty());
    EXPECT_EQ(c.Zai.KIKAKU, "人参規格");
    EXPECT_TRUE(d.DataModi);
    // Nothing chosen: the line is priced again, not marked.
    d.DataModi = false;
    d.RcpLines[0].KAKAKU = Money::fromInt(1);
    // With nothing chosen, the line is only priced again, which undoes the 1-yen value set above
    // without marking a change.
    d.ChgZai(0, std::nullopt);
    EXPECT_EQ(d.RcpLines[0].KAKAKU, Money::fromInt(40));
    EXPECT_FALSE(d.DataModi);
}

// qtf, qt and cnt set Qtf, Qt and the group count. For "24000" with Qtf 1, the amount is divided
// by Qt and by the count: 24000 / (200 × 2) = 60. kg and L multiply by 1000.
TEST(RecipeDocCells, QuantityEntry) {
    RecipeDocWorld w;
    struct Case {
        const char* text;
        int zid;
        int qtf, qt, cnt;
        bool ok;
        float wei;
        int wei2;
    } cases[] = {
        {"120", 0, 0, 1, 1, true, 120, 1},      {"1/2", 0, 0, 1, 1, true, 1, 2},
        {"1.5kg", 0, 0, 1, 1, true, 1500, 1},   {"1,200", 0, 0, 1, 1, true, 1200, 1},
        {"1.5/2kg", 0, 0, 1, 1, true, 1500, 2}, {"24000", 0, 1, 200, 2, true, 60, 1},
        {"1.5L", 1, 0, 1, 1, true, 1500, 1}, // the line's own larger unit
        {"250ml", 1, 0, 1, 1, true, 250, 1},    {"2/0", 0, 0, 1, 1, false, 100, 1},
        {"2/", 0, 0, 1, 1, false, 100, 1},      {"2/40000", 0, 0, 1, 1, false, 100, 1},
        {"2/-3", 0, 0, 1, 1, false, 100, 1},    {"2/32767", 0, 0, 1, 1, true, 2, 32767},
    };
    for (const Case& c : cases) {
        // A zid of 1 picks dish C, whose first line is given 100 as its amount before the entry.
        RecipeDoc d = w.docWith({c.zid == 1 ? w.dishC : w.dishA});
        d.Qtf = c.qtf;
        d.Qt = c.qt;
        d.SetGrpCnt(d.RcpLines[0].RGRP, Money::fromInt(c.cnt));
        if (c.zid == 1) d.RcpLines[0].Zai.WEI = 100;
        d.RcpLines[0].TMQTS = "3箱";
        // Divisors of 0, empty, negative or 40000 are refused, while 32767 is accepted. A refusal
        // keeps the amount, which is 100 in these cases, and the order quantity "3箱".
        const CellEdit e = d.SetQtyText(0, c.text);
        EXPECT_EQ(e.accepted, c.ok) << c.text;
        EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, c.wei) << c.text;
        EXPECT_EQ(d.RcpLines[0].Zai.WEI2, c.wei2) << c.text;
        EXPECT_EQ(d.DataModi, c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(d.RcpLines[0].TMQTS.isEmpty()) << c.text;
            // Confirming the shown text again changes nothing.
            const float before = d.RcpLines[0].Zai.WEI;
            // The EditorText shown after an accepted entry must parse back to the same amount.
            EXPECT_TRUE(d.SetQtyText(0, e.EditorText).accepted) << e.EditorText.toStdString();
            EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, before) << e.EditorText.toStdString();
        } else {
            EXPECT_FALSE(e.Message.isEmpty());
            EXPECT_EQ(d.RcpLines[0].TMQTS, "3箱");
        }
    }
    RecipeDoc d = w.docWith({w.dishA});
    // 200 g of meat comes to 200 yen, and FUKU adds the 100-yen pieces. The salt is counted in AGI
    // instead.
    d.SetQtyText(0, "200");
    EXPECT_EQ(d.RcpLines[0].KAKAKU, Money::fromInt(200));
    EXPECT_EQ(d.ActualGenka.FUKU, Money::fromInt(300));
}

TEST(RecipeDocCells, CountPriceAndOrderEntry) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA, w.dishB});
    struct CntCase {
        const char* text;
        bool ok;
        int cnt;
    } cnts[] = {{"3", true, 3},   {"2.9", true, 2}, {"0", false, 2},
                {"-1", false, 2}, {"", false, 2},   {"3000000000", false, 2},
                {"4x", false, 2}, {"４", true, 4},  {"２", true, 2}}; // read whole; full-width digits
    for (const CntCase& c : cnts) {
        EXPECT_EQ(d.SetCntText(1, c.text).accepted, c.ok) << c.text;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d.RcpLines[i].CNT, c.cnt) << c.text;
        EXPECT_EQ(d.RcpLines[3].CNT, 1);
    }
    // Each line's price is multiplied by its count: 2 × (100 + 100) for dish A, plus carrot's 32.
    EXPECT_EQ(d.ActualGenka.FUKU, Money::fromInt(2 * 200 + 32));

    // Yen signs and grouping commas are removed first. Raw 12345000 is 1234.5, which the editor
    // shows with two decimals, while PriceStartText gives it plain.
    CellEdit e = d.SetPriceText(3, "\\1,234.5");
    EXPECT_TRUE(e.accepted);
    EXPECT_EQ(d.RcpLines[3].KAKAKU, Money::fromRaw(12345000));
    EXPECT_EQ(e.EditorText, "1,234.50");
    EXPECT_EQ(d.PriceStartText(3), "1234.5");
    // A number too large for the price is refused, and the earlier price stays.
    EXPECT_FALSE(d.SetPriceText(3, "99999999999999999999").accepted);
    EXPECT_EQ(d.RcpLines[3].KAKAKU, Money::fromRaw(12345000));

    d.DataModi = false;
    EXPECT_TRUE(d.SetOrderQtyText(3, "2箱").accepted);
    EXPECT_EQ(d.RcpLines[3].TMQTS, "2箱");
    EXPECT_TRUE(d.DataModi);
    // "0" clears the order quantity instead of storing "0". A 33-character text is refused.
    EXPECT_TRUE(d.SetOrderQtyText(3, "0").accepted);
    EXPECT_TRUE(d.RcpLines[3].TMQTS.isEmpty());
    EXPECT_FALSE(d.SetOrderQtyText(3, QString(33, QChar(u'箱'))).accepted);

    d.DataModi = false;
    // STOCK switches between 1 and 2, and every toggle counts as a change.
    d.ToggleStock(0);
    EXPECT_EQ(d.RcpLines[0].STOCK, 2);
    d.ToggleStock(0);
    EXPECT_EQ(d.RcpLines[0].STOCK, 1);
    EXPECT_TRUE(d.DataModi);

    // Set price and man-hours count as changes.
    d.DataModi = false;
    d.SetSetPrice(Money::fromInt(980));
    EXPECT_TRUE(d.DataModi);
    d.DataModi = false;
    d.SetManHours(7);
    EXPECT_TRUE(d.DataModi);
    EXPECT_EQ(d.ActualGenka.URI, Money::fromInt(980));
    EXPECT_EQ(d.ActualGenka.TEKAZU, 7);

    // Cost table: set price and man-hours in columns 2 and 3 only.
    d.DataModi = false;
    // SetCostText takes a row and a column. Row 15 is the set price and row 16 is man-hours, and
    // only columns 2 and 3 accept input. Man-hours drop the fraction: 8.5 becomes 8.
    EXPECT_TRUE(d.SetCostText(15, 3, "\\1,200").accepted);
    EXPECT_EQ(d.ActualGenka.URI, Money::fromInt(1200));
    EXPECT_TRUE(d.DataModi);
    EXPECT_TRUE(d.SetCostText(16, 2, "8.5").accepted);
    EXPECT_EQ(d.ActualGenka.TEKAZU, 8);
    EXPECT_FALSE(d.SetCostText(16, 2, "9999999999").accepted);
    EXPECT_EQ(d.ActualGenka.TEKAZU, 8);
    // Not numbers, negatives and numbers beyond the range are refused and
    // store nothing (they became 0, the leading digits or a cut number).
    const QString money = QStringLiteral("範囲を超えています。(0 ～ 922337203685477)");
    const QString hours = QStringLiteral("範囲を超えています。(0 ～ 2147483647)");
    struct Refused {
        int row;
        const char* text;
        QString message;
    } refused[] = {
        {15, "abc", basSub::kNotNumberMsg}, {15, "1O0", basSub::kNotNumberMsg}, {15, "-5", money},
        {15, "1e308", money},              {15, "3.4e38", money},              {16, "12x", basSub::kNotNumberMsg},
        {16, "-3", hours},                 {16, "1e12", hours},
    };
    for (const Refused& c : refused) {
        const CellEdit e = d.SetCostText(c.row, 2, QString::fromUtf8(c.text));
        EXPECT_FALSE(e.accepted) << c.text;
        EXPECT_EQ(e.Message, c.message) << c.text;
    }
    EXPECT_EQ(d.ActualGenka.URI, Money::fromInt(1200));
    EXPECT_EQ(d.ActualGenka.TEKAZU, 8);
    // Full-width digits and a trailing 円 are accepted.
    EXPECT_TRUE(d.SetCostText(15, 2, QStringLiteral("９８０円")).accepted);
    EXPECT_EQ(d.ActualGenka.URI, Money::fromInt(980));
    EXPECT_TRUE(d.SetCostText(15, 2, "1200").accepted);
    // Column 1 and row 14 are not editable, so these two calls leave URI at 1200.
    d.SetCostText(15, 1, "5");
    d.SetCostText(14, 2, "5");
    EXPECT_EQ(d.ActualGenka.URI, Money::fromInt(1200));

    // ReadCount rounds an exact half to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. It
    // returns nullopt for non-numbers and for values beyond int.
    EXPECT_EQ(RecipeDoc::ReadCount("12.5"), 12);
    EXPECT_EQ(RecipeDoc::ReadCount("13.5"), 14);
    EXPECT_EQ(RecipeDoc::ReadCount("abc"), std::nullopt);
    EXPECT_EQ(RecipeDoc::ReadCount("１２０"), 120);
    EXPECT_EQ(RecipeDoc::ReadCount("3000000000"), std::nullopt);
}

TEST(RecipeDocCells, RescaleByWeightAndPrice) {
    RecipeDocWorld w;
    // Dish A: meat 100 g (100 yen), 2 pieces of 40 g (100 yen, fixed), salt
    // (not weighed): 180 g, 80 g of it fixed.
    RecipeDoc d = w.docWith({w.dishA, w.dishB});
    // UpdGrpSum writes each group's total weight (GrpWei) and its fixed per-piece part (GrpWeiP)
    // onto the group's lines.
    d.UpdGrpSum();
    EXPECT_EQ(d.RcpLines[0].GrpWei, Money::fromInt(180));
    EXPECT_EQ(d.RcpLines[0].GrpWeiP, Money::fromInt(80));
    EXPECT_EQ(d.WeiSubStartText(0), "180");

    // Only the adjustable 100 g is scaled: (280 − 80) / 100 = 2, so meat goes 100 → 200 and salt 3
    // → 6. The fixed 80 g stays. SUMWF keeps the 280 g entered.
    CellEdit e = d.SetWeiSubText(1, "280");
    EXPECT_TRUE(e.accepted);
    EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, 200);
    EXPECT_EQ(d.RcpLines[0].KAKAKU, Money::fromInt(200));
    EXPECT_FLOAT_EQ(d.RcpLines[1].Zai.WEI, 2); // per piece: untouched
    EXPECT_FLOAT_EQ(d.RcpLines[2].Zai.WEI, 6);
    EXPECT_EQ(d.RcpLines[0].SUMWF, Money::fromInt(280));
    EXPECT_EQ(d.RcpLines[0].GrpWei, Money::fromInt(280));
    EXPECT_FLOAT_EQ(d.RcpLines[3].Zai.WEI, 80); // other dish untouched

    // Not above the fixed part: refused, nothing changed.
    e = d.SetWeiSubText(0, "80");
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(e.Message, "81g 以上にしてください");
    EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, 200);

    // 0 restores the dish master's amounts and clears the serving weight.
    EXPECT_TRUE(d.SetWeiSubText(0, "0").accepted);
    EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, 100);
    EXPECT_FLOAT_EQ(d.RcpLines[2].Zai.WEI, 3);
    EXPECT_EQ(d.RcpLines[0].KAKAKU, Money::fromInt(100));
    EXPECT_EQ(d.RcpLines[0].SUMWF, Money());

    // Price subtotal, yen signs and grouping dropped: the adjustable part
    // from 100.6 to 201.2 doubles.
    for (const char* t : {"\\301.2", "¥301.2", "￥301.2"}) {
        d.SetWeiSubText(0, "0");
        // The start text is 100 + 100 + 0.6. Of the 301.2 target, the fixed piece line keeps its
        // 100 yen.
        EXPECT_EQ(d.PriceSubStartText(0), "200.6");
        EXPECT_TRUE(d.SetPriceSubText(0, QString::fromUtf8(t)).accepted) << t;
        EXPECT_EQ(d.RcpLines[0].KAKAKU, Money::fromInt(200)) << t;
        EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, 200) << t;
        EXPECT_FLOAT_EQ(d.RcpLines[2].Zai.WEI, 6) << t;
        EXPECT_EQ(d.RcpLines[1].KAKAKU, Money::fromInt(100)) << t;
    }
    // 100 yen does not exceed the fixed 100, so it is refused.
    e = d.SetPriceSubText(0, "\\100");
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(e.Message, "101円以上にしてください");
    // A comma that groups no three digits is no number, not 100.
    e = d.SetPriceSubText(0, "\\1,00");
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(e.Message, basSub::kNotNumberMsg);

    // A dish without adjustable lines accepts anything but changes nothing.
    RecipeDoc p = w.docWith({w.dishA});
    p.DelZai(2);
    p.DelZai(0);
    EXPECT_TRUE(p.SetWeiSubText(0, "500").accepted);
    EXPECT_TRUE(p.SetPriceSubText(0, "1").accepted);
    EXPECT_FLOAT_EQ(p.RcpLines[0].Zai.WEI, 2);
}

TEST(RecipeDocCells, ScaleGrpKeepsPerPersonAmountOfDividedLines) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA});
    // 100 g for 2 persons: 50 g and 50 yen a person.
    d.SetQtyText(0, "100/2");
    ASSERT_EQ(d.RcpLines[0].KAKAKU, Money::fromInt(50));
    // ScaleGrp(group, T, C) scales the group's amounts by T / C. Here that is 300 / 150 = 2, and
    // the divided line becomes 100 per 1, so the per-person amount goes from 50 to 100.
    d.ScaleGrp(1, Money::fromInt(300), Money::fromInt(150));
    EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, 100);
    EXPECT_EQ(d.RcpLines[0].Zai.WEI2, 1);
    EXPECT_EQ(d.RcpLines[0].KAKAKU, Money::fromInt(100));
    EXPECT_EQ(basSub::LineAmount(d.RcpLines[0].Zai), d.RcpLines[0].KAKAKU);
    // No change for C <= 0 or T = C; a negative target is 0.
    d.ScaleGrp(1, Money::fromInt(5), Money());
    // The first call has C = 0 and the second has T equal to C, so neither changes anything.
    d.ScaleGrp(1, Money::fromInt(5), Money::fromInt(5));
    EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, 100);
    // A target of −5 is treated as 0, so the amount and price both drop to zero.
    d.ScaleGrp(1, Money::fromInt(-5), Money::fromInt(5));
    EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, 0);
    EXPECT_EQ(d.RcpLines[0].KAKAKU, Money());
    // Rounded to hundredths, an exact half going down.
    struct Case {
        const char* qty;
        int t, c;
        float want;
    } cases[] = {
        {"0.25", 1, 2, 0.12f}, // 0.125: not 0.13
        {"0.35", 1, 2, 0.17f}, // 0.175: not 0.18
        {"0.27", 1, 2, 0.14f}, // 0.135 as a float is a little above the half
        {"3", 1, 3, 1.f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(d.SetQtyText(0, c.qty).accepted);
        // A T/C of 1/2 halves the amount, which is then rounded to hundredths: 0.125 becomes 0.12.
        d.ScaleGrp(1, Money::fromInt(c.t), Money::fromInt(c.c));
        EXPECT_FLOAT_EQ(d.RcpLines[0].Zai.WEI, c.want) << c.qty;
    }
}

TEST(RecipeDocDishEditor, HandOverAndRebuild) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishB, w.dishA, w.dishC});
    d.RcpDate = QDate(2026, 3, 5);
    d.Qt = 120;
    // Group 2 (dish A) at lines 1..3.
    d.SetGrpCnt(2, Money::fromInt(2));
    d.SetGrpSumWF(2, Money::fromInt(150));
    d.RcpLines[1].MAKE = "独自の作り方";
    d.RcpLines[1].SZNAME = "指示名";
    d.RcpLines[1].SKSJ = "前日";
    d.RcpLines[1].STOCK = 2;
    d.RcpLines[1].HKAKAKU = Money::fromInt(9);
    d.RcpLines[1].Zai.KIKAKU = "手入力";
    d.RcpLines[2].BASYO = "常温";

    // DishEditArgs builds what the dish editor receives. CurCode is the group's KID, PersonWei is
    // its SUMWF, ShokuCnt is Qt, KRV3 is the group count, and MakeText comes from the group's
    // MAKE.
    const DishHandOver h = d.DishEditArgs(2, "テスト弁当");
    EXPECT_EQ(h.PrnStr, "(2026年3月5日、テスト弁当)");
    EXPECT_EQ(h.CurCode, w.dishA);
    EXPECT_FLOAT_EQ(h.PersonWei, 150);
    EXPECT_EQ(h.ShokuCnt, 120);
    EXPECT_EQ(h.KRV3, 2);
    ASSERT_EQ(h.Lines.size(), 3u);
    EXPECT_EQ(h.Lines[0].ZID, w.zMeat);
    EXPECT_EQ(h.MakeText, "独自の作り方");

    DishHandOver back = h;
    back.AWmode = 3;
    back.MakeText.clear(); // equal to the master's again
    back.KumiText = "ご飯と";
    back.Lines = {{w.zCarrot, 30, 1, 0},
                  {w.zMeat, 120, 1, 2},
                  {w.zPiece, 1, 1, 0},
                  {w.zSalt, 2, 1, 0},
                  {w.zMeat, 10, 1, 0}};
    gAdoptLines = {{w.zMeat, 0, 1, 1, "", "", "", ""}};
    d.DataModi = false;
    d.TakeDishBack(3, back);
    EXPECT_TRUE(gAdoptLines.empty());
    EXPECT_TRUE(d.DataModi);
    ASSERT_EQ(d.RcpLines.size(), 7u);
    EXPECT_EQ(groups(d), (std::vector<int>{1, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(zids(d),
              (std::vector<int>{w.zCarrot, w.zCarrot, w.zMeat, w.zPiece, w.zSalt, w.zMeat, w.zMilk}));
    const RecipeLine& added = d.RcpLines[1];
    // The new carrot line gets the group's count, serving weight and SZNAME, and STOCK 2, but no
    // SKSJ. 30 g at 40 yen per 100 g gives 12 yen.
    EXPECT_EQ(added.STOCK, 2);
    EXPECT_TRUE(added.SKSJ.isEmpty());
    EXPECT_EQ(added.CNT, 2);
    EXPECT_EQ(added.SUMWF, Money::fromInt(150));
    EXPECT_EQ(added.SZNAME, "指示名");
    EXPECT_EQ(added.KAKAKU, Money::fromInt(12));
    for (int i : {2, 5}) { // both meat lines take the first old meat line's values
        const RecipeLine& m = d.RcpLines[i];
        EXPECT_EQ(m.STOCK, 2);
        EXPECT_EQ(m.SKSJ, "前日");
        EXPECT_EQ(m.Zai.KIKAKU, "豚肉規格"); // the master's again
        EXPECT_EQ(m.HKAKAKU, Money());
    }
    // TEKAZU comes from the fourth field of the returned meat line.
    EXPECT_EQ(d.RcpLines[2].TEKAZU, 2);
    EXPECT_EQ(d.RcpLines[2].KAKAKU, Money::fromInt(120));
    EXPECT_EQ(d.RcpLines[3].BASYO, "常温");
    for (int i = 1; i <= 5; ++i) {
        // With AWmode 3, every rebuilt line here has FLG 3 and the dish's name, KUMI and empty
        // MAKE.
        EXPECT_EQ(d.RcpLines[i].FLG, 3);
        EXPECT_EQ(d.RcpLines[i].KID, w.dishA);
        EXPECT_EQ(d.RcpLines[i].NAME, "生姜焼");
        EXPECT_TRUE(d.RcpLines[i].MAKE.isEmpty());
        EXPECT_EQ(d.RcpLines[i].KUMI, "ご飯と");
    }
    // Carrot 32, then count 2 × (12 + 120 + 50 + 10) for group 2, then milk 60.
    EXPECT_EQ(d.ActualGenka.FUKU, Money::fromInt(32 + 2 * (12 + 120 + 50 + 10) + 60));

    // Fewer lines: later groups move up; a dish gone from the master keeps its id.
    back.CurCode = -1;
    back.Lines = {{w.zPiece, 3, 1, 0}};
    d.TakeDishBack(1, back);
    EXPECT_EQ(groups(d), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(d.RcpLines[1].KID, w.dishA);
    EXPECT_EQ(d.RcpLines[1].KAKAKU, Money::fromInt(150));
}

TEST(RecipeDocHelpers, MarketPriceAndWorkbookTexts) {
    RecipeDocWorld w;
    struct Case {
        qint64 raw;
        const char* text;
    } cases[] = {
        {0, "---"}, {125000, "12/kg"}, {135000, "14/kg"}, {400000000, "40000/kg"}, {-25000, "-2/kg"}};
    for (const Case& c : cases) {
        ZaiInfo z;
        z.TGSKYU = Money::fromRaw(c.raw);
        EXPECT_EQ(RecipeDoc::SikyouText(z), c.text);
    }
    Db::exec("CREATE TABLE RKINDN (ID INT, NAME2 VARCHAR(50))");
    Db::exec("INSERT INTO RKINDN VALUES (?, ?)", {w.kind, "弁当"});
    Db::exec("INSERT INTO RKINDN VALUES (?, ?)", {w.bareKind, "../弁当"});
    RecipeDoc d;
    d.Kind = w.kind;
    d.RcpDate = QDate(2012, 3, 5);
    // The path is the kind's NAME2 from RKINDN, then the date as yymmdd, then ".xls", inside w.p.
    EXPECT_EQ(d.MoriBookPath(), w.p.file("弁当120305.xls"));
    d.Kind = 12345; // no received short name
    // When the kind has no RKINDN row, the name part is left out.
    EXPECT_EQ(d.MoriBookPath(), w.p.file("120305.xls"));
    d.Kind = w.bareKind;
    // A NAME2 holding "../" gives an empty path.
    EXPECT_EQ(d.MoriBookPath(), "");

    EXPECT_EQ(d.HeaderText(), "2012/03/05(月)");

    // The register-first question, also for a recipe never registered.
    RecipeDoc r = w.docWith({w.dishA, w.dishB, w.dishA});
    // For a recipe with no CurCode, registering first is always asked and the question says 新規登録.
    // Once CurCode is set, it is asked only when the argument is true, and the question says 上書登録.
    EXPECT_TRUE(r.NeedsRegisterFirst(false));
    EXPECT_EQ(r.RegisterFirstText(), "データが変更されています。新規登録して印刷しますか？");
    r.CurCode = 5;
    EXPECT_FALSE(r.NeedsRegisterFirst(false));
    EXPECT_TRUE(r.NeedsRegisterFirst(true));
    EXPECT_EQ(r.RegisterFirstText(), "データが変更されています。上書登録して印刷しますか？");
    const std::vector<std::pair<QString, int>> dishes = {{"生姜焼", 1}, {"人参炒め", 2}, {"生姜焼", 3}};
    // Dish names come in group order together with their group numbers, and a repeated dish is
    // listed again.
    EXPECT_EQ(r.DishList(), dishes);
    gKndMode = 1;
    d.SpNo = 17;
    // With gKndMode 1, the header and PrnStr show SpNo instead of the date.
    EXPECT_EQ(d.HeaderText(), "No.17");
    EXPECT_EQ(d.PrnStr("特注"), "(17、特注)");
}
