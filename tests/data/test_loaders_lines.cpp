/*
 * Checks how recipe lines are loaded and saved: group numbering by runs of the same dish
 * (SetRptrNo), run counts, dish master details (GetKMasterInfo), DISHORA rows found and written
 * per group (GetDishoraRows, SetDishoraRows), and the full LoadRecipeLines. LinesEnv builds a
 * small world through DbRow inserts, each test its own, so no state carries between tests. The
 * loaders match DISHORA rows to lines by group number (RPTR against RGRP) and fall back to the
 * dish when no row has the group.
 */
#include "data/Db.h"
#include "data/Globals.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"
#include "support/FixtureBuilder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A small hand-made recipe world: one main class, one class, dishes A and B,
// two ingredients with a supplier, one recipe.
struct LinesEnv {
    ProgDir p;
    int cls = 0, dishA = 0, dishB = 0, z1 = 0, z2 = 0, sup = 0, rid = 0;
    // Order matters: the class needs the main class ID, the dishes need cls, and z1 needs the
    // supplier ID. The recipe's KIND 1 is a plain number with no RKIND row.
    LinesEnv() {
        const int main =
            static_cast<int>(DbRow("KKIND2").set("DTV", "主菜").set("ODR", 0).set("FLG", 1).insert());
        cls = static_cast<int>(DbRow("KKIND").set("DTV", "主菜1").set("ODR", 0).set("BUN", main).insert());
        dishA = dish("A", 1, "作り方", "");
        dishB = dish("B", 0, "", "");
        sup = static_cast<int>(DbRow("SMASTER").set("NAME", "八百屋").insert());
        z1 = static_cast<int>(DbRow("ZMASTER").set("NAME", "人参").set("SHIIRE", sup).insert());
        z2 = static_cast<int>(DbRow("ZMASTER").set("NAME", "塩").insert());
        rid = static_cast<int>(DbRow("RECIPE").set("KIND", 1).set("DATE", QDate(2026, 1, 5)).insert());
    }
    // WAGIF goes into the line's flags, and MAKE and PIC2 decide its InfoFlg. The new KMASTER ID
    // is returned.
    int dish(const QString& name, int wagif, const QString& make, const QString& pic2) {
        return static_cast<int>(DbRow("KMASTER")
                                    .set("NAME", name)
                                    .set("PNAME", name + "p")
                                    .set("BUNRUI", cls)
                                    .set("WAGIF", wagif)
                                    .set("MAKE", make)
                                    .set("PIC2", pic2)
                                    .set("SHIKOMI", "仕込" + name)
                                    .insert());
    }
    // grp may be a Null QVariant, to write lines of the older layout that have no group number.
    void line(int kid, int zid, QVariant grp, int odr) {
        DbRow("ZAIRYOU")
            .set("RID", rid)
            .set("KID", kid)
            .set("ZID", zid)
            .set("RGRP", grp)
            .set("QT", 10)
            .set("QT2", 1)
            .set("STOCK", 1)
            .set("ODR", odr)
            .insert();
    }
    // rptr may be Null or 0, like rows of older files. cnt and flg may be Null or out of range to
    // test the readers.
    int dishora(int kid, QVariant rptr, const QString& szname, QVariant cnt = 1, QVariant flg = 0) {
        return static_cast<int>(DbRow("DISHORA")
                                    .set("RID", rid)
                                    .set("KID", kid)
                                    .set("RPTR", rptr)
                                    .set("SZNAME", szname)
                                    .set("CNT", cnt)
                                    .set("FLG", flg)
                                    .insert());
    }
    int rows() const { return Db::scalar("SELECT COUNT(*) FROM DISHORA WHERE RID = ?", {rid}).toInt(); }
};

// Lines with only KID set; every other field keeps its default.
RecipeLines kids(std::initializer_list<int> ks) {
    RecipeLines v;
    for (int k : ks) {
        RecipeLine l;
        l.KID = k;
        v.push_back(l);
    }
    return v;
}

} // namespace

TEST(LoadersLines, GroupNumbersAndRunCounts) {
    RecipeLines l = kids({1, 1, 2, 2, 1});
    // Runs of the same KID get numbers from 1, and a return to an earlier dish starts a new group:
    // 1,1,2,2,1 becomes 1,1,2,2,3.
    basFile::SetRptrNo(l);
    std::vector<int> got;
    for (const auto& x : l)
        got.push_back(x.RGRP);
    EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 2, 3}));
    RecipeLines m = kids({1, 1, 2});
    m[2].RGRP = 4;
    // A list in which any line already has a number is left as it is: m[0] stays 0.
    basFile::SetRptrNo(m);
    EXPECT_EQ(m[0].RGRP, 0);
    EXPECT_EQ(m[2].RGRP, 4);
    RecipeLines none;
    // An empty list must pass without error.
    basFile::SetRptrNo(none);

    RecipeLines r = kids({5, 5, 7});
    // Counts the lines from the index onward that share that line's KID. From 0 this is 5,5,
    // giving 2; an index past the end gives 0.
    EXPECT_EQ(basSub::GetRunCount(r, 0), 2);
    EXPECT_EQ(basSub::GetRunCount(r, 1), 1);
    EXPECT_EQ(basSub::GetRunCount(r, 2), 1);
    EXPECT_EQ(basSub::GetRunCount(r, 3), 0);
}

TEST(LoadersLines, DishDataFlagsAndDeletedDish) {
    LinesEnv e;
    // The picture folder is created first. The second file sits one level above it, so the "../"
    // name points to a real file and must still be refused.
    QDir().mkpath(gKpicDir);
    QFile f(QDir(gKpicDir).filePath("K1b.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile outside(QDir(gKpicDir).filePath("../outside.jpg"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    const int both = e.dish("C", 0, "煮る", "K1b.jpg");
    const int spaces = e.dish("D", 0, "   ", "missing.jpg");
    const int escape = e.dish("E", 0, "", "../outside.jpg");
    const int wildcard = e.dish("F", 0, "", "*.jpg");
    const int orphan = e.dish("G", 0, "", "");
    Db::exec("UPDATE KMASTER SET BUNRUI = 999 WHERE ID = ?", {orphan});

    RecipeLines l = kids({e.dishA, e.dishA, both, spaces, escape, wildcard, orphan, 424242});
    l[6].PNAME = "old";
    // InfoFlg is 1 for a dish with a method and 3 with a method and an existing picture. A blank
    // method, a missing picture, a name leaving the folder or a wildcard each give 0. An unknown
    // KID or a missing class gives the deleted name and clears PNAME.
    basFile::GetKMasterInfo(l);
    EXPECT_EQ(l[1].NAME, "A");
    EXPECT_EQ(l[1].PNAME, "Ap");
    EXPECT_EQ(l[1].SHIKOMI, "仕込A");
    EXPECT_EQ(l[1].InfoFlg, 1);
    EXPECT_EQ(l[1].FLG, 1);
    EXPECT_EQ(l[1].KFLG, 1);
    EXPECT_EQ(l[1].KBunrui, e.cls);
    EXPECT_EQ(l[2].InfoFlg, 3);
    EXPECT_EQ(l[3].InfoFlg, 0);
    EXPECT_EQ(l[4].InfoFlg, 0) << "a picture name is used only inside its folder";
    EXPECT_EQ(l[5].InfoFlg, 0);
    EXPECT_EQ(l[6].NAME, "削除されました") << "a dish without its class counts as deleted";
    EXPECT_EQ(l[6].PNAME, QString());
    EXPECT_EQ(l[7].NAME, "削除されました");
}

TEST(LoadersLines, DishRowsCountsFlagsAndFallback) {
    LinesEnv e;
    e.dishora(e.dishA, 1, "盛付A", QVariant(), 2);
    e.dishora(e.dishB, 2, "盛付B", -3, 1);
    // An empty MAKE and a zero KWPP in the row must not overwrite what the line already holds.
    Db::exec("UPDATE DISHORA SET MAKE = '', KWPP = 0, DEKI = '出来' WHERE RID = ?", {e.rid});
    RecipeLines l = kids({e.dishA, e.dishA, e.dishB, e.dishB});
    l[0].RGRP = l[1].RGRP = 1;
    l[2].RGRP = l[3].RGRP = 5; // no row for group 5: found by dish
    basFile::GetKMasterInfo(l);
    for (auto& x : l) {
        x.MAKE = "own";
        x.KWPP = 1.5f;
    }
    // Group 1 finds its row by RPTR, and group 5 has none, so it falls back to dish B's row. A
    // Null or negative CNT reads as 1. FLG takes bit 1 from the dish master and the other bits
    // from the row: WAGIF 1 with row flag 2 gives 3.
    basFile::GetDishoraRows(e.rid, l);
    EXPECT_EQ(l[1].SZNAME, "盛付A");
    EXPECT_EQ(l[1].CNT, 1);
    EXPECT_EQ(l[1].FLG, 3) << "WAGIF 1 with row flag 2";
    EXPECT_EQ(l[1].MAKE, "own");
    EXPECT_EQ(l[1].KWPP, 1.5f);
    EXPECT_EQ(l[1].DEKI, "出来");
    EXPECT_EQ(l[3].SZNAME, "盛付B");
    EXPECT_EQ(l[3].CNT, 1);
    EXPECT_EQ(l[3].FLG, 0) << "bit 1 always comes from the dish master";

    RecipeLines n = kids({e.dishA});
    n[0].RGRP = 9;
    n[0].SZNAME = "x";
    n[0].SUMWF = Money::fromInt(3);
    n[0].KID = 31337;
    // No row for group 9 and no row for KID 31337: the row fields are reset to their defaults
    // instead of kept.
    basFile::GetDishoraRows(e.rid, n);
    EXPECT_EQ(n[0].SZNAME, QString());
    EXPECT_EQ(n[0].SUMWF, Money());
}

TEST(LoadersLines, WritingDishRows) {
    LinesEnv e;
    const int byGroup = e.dishora(e.dishA, 1, "old");
    const int zeroRow = e.dishora(e.dishB, 0, "zero");
    RecipeLines l = kids({e.dishB, e.dishA, e.dishB, e.dishB});
    l[0].RGRP = 1; // the dish of group 1 was replaced: the row keeps its KID
    l[1].RGRP = 2;
    l[2].RGRP = l[3].RGRP = 3;
    for (auto& x : l) {
        x.SZNAME = "new";
        x.CNT = 2;
        x.FLG = 2;
        x.ShikomiR = "仕込R";
    }
    // One row per group. Group 1 keeps its row and that row's KID. Group 2 has no row of its own,
    // so dish A gets a new row with RPTR 2. Group 3 adopts dish B's RPTR 0 row and renumbers it 3.
    basFile::SetDishoraRows(e.rid, l);
    EXPECT_EQ(e.rows(), 3);
    QSqlQuery q = Db::exec(
        "SELECT ID, KID, RPTR, SZNAME, CNT, SHIKOMI FROM DISHORA WHERE RID = ? ORDER BY RPTR", {e.rid});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), byGroup);
    EXPECT_EQ(q.value(1).toInt(), e.dishA);
    EXPECT_EQ(q.value(3).toString(), "new");
    EXPECT_EQ(q.value(5).toString(), "仕込R");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toInt(), e.dishA);
    EXPECT_EQ(q.value(2).toInt(), 2);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), zeroRow) << "an old row of the dish takes the group's number";
    EXPECT_EQ(q.value(2).toInt(), 3);
    // Ending the read frees the connection before the next save writes.
    q.finish();
    basFile::SetDishoraRows(e.rid, l);
    EXPECT_EQ(e.rows(), 3) << "a second save adds nothing";

    // Failure half way rolls back every row and leaves no transaction open.
    l[2].SZNAME = QString(51, QChar('x'));
    l[0].SZNAME = "changed";
    EXPECT_THROW(basFile::SetDishoraRows(e.rid, l), DbError);
    EXPECT_EQ(Db::scalar("SELECT SZNAME FROM DISHORA WHERE ID = ?", {byGroup}).toString(), "new");
    EXPECT_TRUE(QSqlQuery(Db::conn()).exec("BEGIN"));
    QSqlQuery(Db::conn()).exec("ROLLBACK");
    // An empty list must not throw.
    basFile::SetDishoraRows(e.rid, RecipeLines{});
}

TEST(LoadersLines, OldFileWithoutGroupNumbers) {
    LinesEnv e;
    // Lines A, A, B, B, A without numbers; rows of the older layout with RPTR
    // Null (A) and 0 (B).
    int odr = 0;
    for (int k : {e.dishA, e.dishA, e.dishB, e.dishB, e.dishA})
        e.line(k, e.z1, QVariant(), odr++);
    e.dishora(e.dishA, QVariant(), "rowA", 2);
    e.dishora(e.dishB, 0, "rowB", 3);
    RecipeLines l;
    // Lines read without numbers are numbered by runs: A, A, B, B, A gives 1, 1, 2, 2, 3. Each
    // group then finds the old row of its dish by KID, so group 3 shares rowA.
    basFile::LoadRecipeLines(e.rid, l);
    ASSERT_EQ(l.size(), 5u);
    std::vector<int> grp;
    for (const auto& x : l)
        grp.push_back(x.RGRP);
    EXPECT_EQ(grp, (std::vector<int>{1, 1, 2, 2, 3}));
    EXPECT_EQ(l[0].SZNAME, "rowA");
    EXPECT_EQ(l[2].SZNAME, "rowB") << "each dish finds its own row";
    EXPECT_EQ(l[2].CNT, 3);
    EXPECT_EQ(l[4].SZNAME, "rowA");
    // The save adopts rowA for group 1 and rowB for group 2, adds one row for group 3, and numbers
    // the Null RPTR.
    basFile::SetDishoraRows(e.rid, l);
    EXPECT_EQ(e.rows(), 3) << "old rows adopted, only the second group of A is new";
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM DISHORA WHERE RID = ? AND RPTR IS NULL", {e.rid}).toInt(), 0);
}

TEST(LoadersLines, FullLoadOnFixture) {
    ProgDir p;
    const auto info = FixtureBuilder(Db::conn()).build(FixtureBuilder::Size::Small);
    RecipeLines l;
    // Every loaded line must have a group of at least 1 and a count of at least 1. The deleted
    // ingredient gets its placeholder name and no supplier, while every other ingredient has a
    // supplier name.
    basFile::LoadRecipeLines(info.recipes.first(), l, 2);
    ASSERT_GT(l.size(), 5u);
    bool deletedZai = false, deletedDish = false;
    for (const auto& x : l) {
        EXPECT_EQ(x.STOCK, 1);
        if (x.Zai.ZID == info.deletedIngredient) {
            deletedZai = true;
            EXPECT_EQ(x.Zai.NAME, "削除された材料");
            EXPECT_EQ(x.SiireName, QString());
        } else {
            EXPECT_FALSE(x.SiireName.isEmpty());
        }
        if (x.KID == info.deletedDish) {
            deletedDish = true;
            EXPECT_EQ(x.NAME, "削除されました");
        }
        EXPECT_GE(x.CNT, 1);
        EXPECT_GE(x.RGRP, 1);
    }
    EXPECT_TRUE(deletedZai);
    EXPECT_TRUE(deletedDish);
    RecipeLines none;
    // An unknown recipe ID gives an empty list.
    basFile::LoadRecipeLines(999999, none);
    EXPECT_TRUE(none.empty());

    const int id = static_cast<int>(DbRow("SMASTER").set("NAME", "x").insert());
    // GetIdentity gives the ID of the last row inserted on that connection.
    EXPECT_EQ(basFile::GetIdentity(Db::conn()), id);
}
