// The where-used search: its lines for an ingredient and a dish on a real
// database, and its window offscreen (layout, targets, the empty result).
#include "DishDocWorld.h"

#include "app/FillLinks.h"
#include "masters/SrcRef.h"
#include "masters/frmSrcRef.h"
#include "support/Modal.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLinks.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using basSub::Px;
using basSub::PxRect;

namespace {

// Adds a recipe kind and two dishes, plus a dish whose class 9999 has no row. It also adds a dated
// recipe and a special one with SPNO 12; row links a dish into a recipe and line records an
// ingredient use there.
struct SrcWorld : DishDocWorld {
    int kind = 0, dishA = 0, dishB = 0, lost = 0, rDay = 0, rSp = 0;
    SrcWorld() {
        kind = ins(DbRow("RKIND").set("DTV", "幕の内弁当").set("ODR", 0));
        dishA = dish("生姜焼", clsA1, 7, {{zMeat, 100, 1}});
        dishB = dish("豚汁", clsB1, 12, {{zSalt, 2, 1}, {zMeat, 20, 1}});
        // Uses meat like the others, yet must appear in neither ingredient list nor dish search.
        lost = dish("分類なし", 9999, 1, {{zMeat, 5, 1}}); // its class is gone: not listed
        rDay = ins(DbRow("RECIPE").set("KIND", kind).set("DATE", QDate(2026, 1, 5)));
        rSp = ins(DbRow("RECIPE").set("KIND", kind).set("DATE", QDate(2026, 2, 1)).set("SPNO", 12));
        row(rDay, dishA, 1);
        row(rDay, dishB, 2);
        row(rSp, dishA, 1);
        // Two DISHORA rows for dishA in rSp, but only one ZAIRYOU line, so RefDish lists rSp twice
        // while RefZaiRecipes lists it once.
        row(rSp, dishA, 2); // the dish twice in one recipe
        line(rDay, dishA, zMeat, 1);
        line(rDay, dishB, zMeat, 2);
        line(rDay, dishB, zSalt, 2);
        line(rSp, dishA, zMeat, 1);
    }
    void row(int rid, int kid, int grp) {
        DbRow("DISHORA").set("RID", rid).set("KID", kid).set("RPTR", grp).insert();
    }
    void line(int rid, int kid, int zid, int grp) {
        DbRow("ZAIRYOU").set("RID", rid).set("KID", kid).set("ZID", zid).set("RGRP", grp).insert();
    }
};

TEST(SrcRefLines, IngredientInRecipesAndDishes) {
    SrcWorld w;
    // One line per ZAIRYOU row: the date as yyyy/MM/dd, or [特注] and SPNO for rSp, then the kind
    // and the dish name.
    EXPECT_EQ(SrcRef::RefZaiRecipes(w.zMeat), (QStringList{
                                                  "2026/01/05 : 幕の内弁当: 生姜焼",
                                                  "2026/01/05 : 幕の内弁当: 豚汁",
                                                  "[特注] 12 : 幕の内弁当: 生姜焼",
                                              }));
    // Main class, class, the label of prefix and number, the name.
    EXPECT_EQ(SrcRef::RefZaiDishes(w.zMeat), (QStringList{
                                                 "主菜 : 肉料理 : [AB-    7]:生姜焼",
                                                 "副菜 : 和え物 : [B-   12]:豚汁",
                                             }));
    // An ingredient with no ZAIRYOU line yields an empty list.
    EXPECT_TRUE(SrcRef::RefZaiRecipes(w.zMilk).isEmpty());
}

TEST(SrcRefLines, DishInRecipes) {
    SrcWorld w;
    EXPECT_EQ(SrcRef::RefDish(w.dishA),
              (QStringList{"2026/01/05 : 幕の内弁当", "[特注] 12 : 幕の内弁当", "[特注] 12 : 幕の内弁当"}));
    // lost is in no recipe, so the search is empty.
    EXPECT_TRUE(SrcRef::RefDish(w.lost).isEmpty());
}

// Every List1 row text in display order.
QStringList listed(const frmSrcRef& f) {
    QStringList out;
    for (int i = 0; i < f.List1->count(); ++i)
        out << f.List1->item(i)->text();
    return out;
}

TEST(SrcRefWindow, LayoutTargetsAndEmptyResult) {
    SrcWorld w;
    MsgBox::startScript();
    frmSrcRef f;
    EXPECT_EQ(f.size(), QSize(Px(8880), Px(5775)));
    EXPECT_EQ(f.windowTitle(), "参照検索");
    EXPECT_EQ(f.lblTitle->geometry(), PxRect(360, 120, 3195, 315));
    EXPECT_EQ(f.Frame1->geometry(), PxRect(360, 540, 4815, 555));
    EXPECT_EQ(f.Frame1->title(), "検索対象");
    EXPECT_EQ(f.optKnd0->text(), "レシピ");
    EXPECT_EQ(f.optKnd1->text(), "献立マスター");
    EXPECT_EQ(f.cmdClose->geometry(), PxRect(7440, 360, 1155, 375));
    EXPECT_EQ(f.List1->geometry(), PxRect(300, 1200, 8535, 4335));

    // Kind 0 searches an ingredient: the title shows the passed name, the target frame is shown,
    // recipes is selected first, and the three recipe lines fill the list.
    f.SetID(0, w.zMeat, "豚肉");
    EXPECT_EQ(f.lblTitle->text(), "豚肉");
    EXPECT_FALSE(f.Frame1->isHidden());
    EXPECT_TRUE(f.optKnd0->isChecked());
    EXPECT_EQ(listed(f).size(), 3);
    // Switching the target reruns the search against dishes.
    f.optKnd1->click();
    EXPECT_EQ(listed(f), SrcRef::RefZaiDishes(w.zMeat));
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());

    // An unused ingredient: the message, then an empty list.
    frmSrcRef g;
    // The empty result shows the message before the list is left empty.
    g.SetID(0, w.zMilk, "牛乳");
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, "使用されていません");
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, "検索結果");
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(g.List1->count(), 0);
    // Each search that finds nothing shows the message again, so the count rises to 2.
    g.optKnd1->click();
    EXPECT_EQ(MsgBox::shownBoxes().size(), 2);

    // A dish search has no second target.
    frmSrcRef h;
    // Kind 1 searches a dish; the target frame is hidden because only recipes are searched.
    h.SetID(1, w.dishA, "[AB-    7]:生姜焼");
    EXPECT_TRUE(h.Frame1->isHidden());
    EXPECT_EQ(listed(h), SrcRef::RefDish(w.dishA));
}

TEST(SrcRefWindow, OpenedThroughTheLinkAndClosed) {
    SrcWorld w;
    // Clears the links before and after so other tests never see srcRef set.
    WindowLinks::links() = {};
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().srcRef);
    QStringList seen;
    onModal<frmSrcRef>([&](frmSrcRef* f) {
        seen = listed(*f);
        seen.prepend(f->lblTitle->text());
        f->cmdClose->click();
    });
    WindowLinks::links().srcRef(nullptr, 1, w.dishB, "豚汁");
    // dishB sits only in the dated recipe, so a single line follows the title.
    EXPECT_EQ(seen, (QStringList{"豚汁", "2026/01/05 : 幕の内弁当"}));
    WindowLinks::links() = {};
}

} // namespace
