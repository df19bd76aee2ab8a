// The dish editor as the recipe editor's 献立マスター opens it, through the
// program's links.
#include "../recipe/FrmMainWorld.h"
#include "app/FillLinks.h"
#include "data/AdoptLines.h"
#include "masters/frmDishora.h"
#include "masters/frmDishoraSub.h"

#include <QCheckBox>

// The recipe editor's dish button opens the dish editor on the current row's dish; a line deleted
// there and 登録 change only the recipe document's lines for that dish.
TEST(frmDishoraRecipe, DishOfARecipeThroughTheRecipeEditor) {
    FrmMainWorld W;
    basMain::FillWindowLinks();
    WindowLinks::links().select = nullptr;
    auto w = W.newRecipe();
    ASSERT_TRUE(w->cmdDishora->isEnabled());
    // Counts the recipe document's lines that belong to dish kid.
    const auto linesOf = [&](int kid) {
        int n = 0;
        for (const auto& l : w->Doc().RcpLines)
            n += l.KID == kid ? 1 : 0;
        return n;
    };
    ASSERT_EQ(linesOf(W.dishA), 3);
    w->VSFlexGrid1->setRowCol(1, 0);
    bool seen = false;
    // Both handlers are set before the click: the texts page is closed with 決定, then the editor is
    // driven.
    onModal<frmDishoraSub>([](frmDishoraSub* p) { p->cmdClose->click(); });
    onModal<frmDishora>([&](frmDishora* d) {
        seen = true;
        EXPECT_FALSE(d->cmdOk->isEnabled());
        EXPECT_FALSE(d->cmdAddNew->isEnabled());
        EXPECT_TRUE(d->cmdReg->isEnabled());
        EXPECT_EQ(d->txtName->text(), QStringLiteral("生姜焼"));
        EXPECT_EQ(d->VSFlexGrid1->Rows(), 4) << "the recipe's lines";
        EXPECT_FALSE(d->Modified());
        // Row 3 is deleted before 登録, so 3 lines become 2.
        d->VSFlexGrid1->setRowCol(3, 0);
        d->cmdDel->click();
        d->cmdReg->click();
    });
    w->cmdDishora->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(linesOf(W.dishA), 2) << "the adopted lines replace the dish's";
    EXPECT_TRUE(gAdoptLines.empty()) << "nothing left pending for the next dish";
    EXPECT_TRUE(w->Modified());
    // The dish master is untouched.
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {W.dishA}).toInt(), 3);
}
