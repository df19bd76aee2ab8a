/*
 * Drives the fixed-item editor (frmKotei) and its save routine against KOTEI rows, each tying a
 * recipe kind (RTYPE) to a dish (KID) at a position (ODR) with a 0/1 tick (KOME). Helpers seed two
 * kinds and four dishes, write KOTEI rows, read them back in ODR order, and render the list widget
 * as text with a trailing star on ticked rows. A fake selection window is installed through
 * WindowLinks so 追加 can be driven with a chosen dish id. Scripted message boxes record every
 * prompt and answer with pushed replies.
 */
#include "app/frmMent.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "masters/frmKotei.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLinks.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

struct FakeDishList : WindowLinks::SelectWindow {
    // Static because the editor makes its own instance through the factory. answer is what SelID
    // returns, where -1 means nothing was picked; mode and mode2 keep the last SetMode arguments
    // and start at -9, so a missing call shows up.
    static inline int answer = -1, mode = -9, mode2 = -9;
    void SetMode(int md, int md2) override {
        mode = md;
        mode2 = md2;
    }
    void SetBun(int) override {}
    void setSelID(int) override {}
    // The dialog always reports acceptance, so whether a dish was picked rests only on answer.
    int exec() override { return 1; }
    int SelID() const override { return answer; }
};

struct DishLink {
    DishLink() {
        // Active only for this object's scope and cleared on exit; an editor built without it has
        // no link and keeps 追加 disabled, as the first test checks.
        WindowLinks::links().select = [] { return std::make_unique<FakeDishList>(); };
    }
    ~DishLink() { WindowLinks::links().select = nullptr; }
};

struct Kinds {
    int bento = 0, don = 0;
    int rice = 0, fish = 0, salad = 0, soup = 0;
};

Kinds makeKinds() {
    Kinds k;
    k.bento = DbRow("RKIND").set("DTV", "幕の内弁当").set("ODR", 0).insert();
    k.don = DbRow("RKIND").set("DTV", "丼").set("ODR", 1).insert();
    k.rice = DbRow("KMASTER").set("NAME", "白飯").insert();
    k.fish = DbRow("KMASTER").set("NAME", "焼き魚").insert();
    k.salad = DbRow("KMASTER").set("NAME", "サラダ").insert();
    k.soup = DbRow("KMASTER").set("NAME", "味噌汁").insert();
    return k;
}

struct Row {
    int kid, odr, kome;
    bool operator==(const Row&) const = default;
};

// The rows come back in ODR order, so comparing whole vectors checks the saved order and the tick
// together.
std::vector<Row> stored(int rtype) {
    std::vector<Row> out;
    QSqlQuery q = Db::exec("SELECT KID, ODR, KOME FROM KOTEI WHERE RTYPE = ? ORDER BY ODR", {rtype});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    return out;
}

void put(int rtype, const std::vector<Row>& rows) {
    for (const Row& r : rows)
        DbRow("KOTEI").set("RTYPE", rtype).set("KID", r.kid).set("ODR", r.odr).set("KOME", r.kome).insert();
}

// A row ends in "*" when ticked, so {"焼き魚", "白飯*", ""} means the second row holds the tick. An
// empty text is a KID with no KMASTER row.
QStringList texts(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text() + (l->item(i)->checkState() == Qt::Checked ? "*" : "");
    return out;
}

} // namespace

TEST(frmKotei, OpenedFromTheSettingsWindowMovesTicksAndSavesTheShownKind) {
    ProgDir p;
    const Kinds k = makeKinds();
    // 4242 names no dish; it must keep its row and third place through the save.
    put(k.bento, {{k.fish, 0, 0}, {k.rice, 1, 1}, {4242, 2, 0}});
    put(k.don, {{k.soup, 0, 0}});
    MsgBox::startScript();

    frmMent m;
    m.show();
    ASSERT_TRUE(m.cmdKotei->isVisible());
    bool seen = false;
    onModal<frmKotei>([&](frmKotei* w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("固定品目設定"));
        EXPECT_EQ(w->comboRecipe->currentText(), QStringLiteral("幕の内弁当"));
        EXPECT_FALSE(w->cmdAdd->isEnabled()) << "no selection list linked";
        EXPECT_EQ(texts(w->List1), (QStringList{"焼き魚", "白飯*", ""}))
            << "a dish that is gone keeps its place";
        EXPECT_FALSE(w->changed());

        // The rice tick follows its dish when rows move; a second tick moves it.
        w->List1->setCurrentRow(1);
        w->cmdUp->click();
        EXPECT_EQ(w->List1->currentRow(), 0);
        EXPECT_EQ(texts(w->List1), (QStringList{"白飯*", "焼き魚", ""}));
        w->cmdUp->click();
        EXPECT_EQ(w->List1->currentRow(), 0) << "↑ on the first row does nothing";
        // Ticking row 1 clears row 0's tick, so at most one row holds it.
        w->List1->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(texts(w->List1), (QStringList{"白飯", "焼き魚*", ""}));
        w->List1->setCurrentRow(2);
        w->cmdDown->click();
        // ↓ on the last row leaves it in place; the earlier moves have already marked the list
        // changed.
        EXPECT_EQ(w->List1->currentRow(), 2);
        EXPECT_TRUE(w->changed());

        // Another kind, answered No: the combo shows the list's own kind again.
        MsgBox::pushAnswer(QMessageBox::No);
        // With unsaved edits, switching kind asks 破棄確認. No puts the combo back on index 0 and
        // keeps the edited list.
        w->comboRecipe->setCurrentIndex(1);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("破棄確認"));
        EXPECT_EQ(w->comboRecipe->currentIndex(), 0);
        EXPECT_EQ(w->listKind(), k.bento);
        EXPECT_EQ(texts(w->List1), (QStringList{"白飯", "焼き魚*", ""}));
        w->cmdOk->click();
    });
    m.cmdKotei->click();
    EXPECT_TRUE(seen);
    // Rows are renumbered from 0 in the shown order, the tick now sits on the fish, and the
    // missing dish 4242 is still third.
    EXPECT_EQ(stored(k.bento), (std::vector<Row>{{k.rice, 0, 0}, {k.fish, 1, 1}, {4242, 2, 0}}));
    EXPECT_EQ(stored(k.don), (std::vector<Row>{{k.soup, 0, 0}})) << "other kinds stay";
}

TEST(frmKotei, AddDeleteAndTheDiscardPrompt) {
    ProgDir p;
    const Kinds k = makeKinds();
    put(k.don, {{k.soup, 0, 1}});
    DishLink link;
    MsgBox::startScript();

    frmKotei w;
    ASSERT_TRUE(w.cmdAdd->isEnabled());
    w.show();
    // Index 1 is 丼, because the kinds are listed by ODR.
    w.comboRecipe->setCurrentIndex(1);
    EXPECT_EQ(texts(w.List1), QStringList{"味噌汁*"});

    // A tick alone counts: 取り消し asks (No keeps the window).
    w.List1->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(w.changed());
    MsgBox::pushAnswer(QMessageBox::No);
    w.cmdCancel->click();
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(w.isVisible());

    FakeDishList::answer = k.salad;
    w.List1->setCurrentRow(0);
    // The fake window is opened with modes 1 and 0 and hands back the salad; the new row is
    // appended last and unticked.
    w.cmdAdd->click();
    EXPECT_EQ(FakeDishList::mode, 1);
    EXPECT_EQ(FakeDishList::mode2, 0);
    EXPECT_EQ(texts(w.List1), (QStringList{"味噌汁", "サラダ"})) << "appended unticked as the last row";
    MsgBox::clearShown();
    // The salad is already listed, so a second add is refused with a 登録エラー box and the count stays
    // at 2.
    w.cmdAdd->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("すでに登録されています。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("登録エラー"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(w.List1->count(), 2);
    FakeDishList::answer = -1;
    w.cmdAdd->click();
    EXPECT_EQ(w.List1->count(), 2) << "nothing picked, nothing added";

    w.List1->setCurrentRow(0);
    w.cmdDel->click();
    // After the soup is deleted, the salad is the only row; ticking it saves KOME 1 at ODR 0.
    w.List1->item(0)->setCheckState(Qt::Checked);
    w.cmdOk->click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(stored(k.don), (std::vector<Row>{{k.salad, 0, 1}}));

    // Saving an empty list deletes the kind's rows.
    frmKotei w2;
    // These edits are made before the window is shown, and they are still saved, leaving 丼 with no
    // rows.
    w2.comboRecipe->setCurrentIndex(1);
    w2.List1->setCurrentRow(0);
    w2.cmdDel->click();
    w2.show();
    w2.cmdOk->click();
    EXPECT_TRUE(stored(k.don).empty());
}

TEST(frmKotei, WithoutKindsNothingIsWritten) {
    ProgDir p;
    // There is no RKIND row, so the combo stays empty and 登録 must leave this row alone.
    DbRow("KOTEI").set("RTYPE", 0).set("KID", 1).set("ODR", 0).set("KOME", 0).insert();
    frmKotei w;
    EXPECT_EQ(w.comboRecipe->count(), 0);
    EXPECT_EQ(w.List1->count(), 0);
    w.show();
    w.cmdOk->click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KOTEI").toInt(), 1);
}

TEST(basKotei, SaveIsOneTransaction) {
    ProgDir p;
    const Kinds k = makeKinds();
    put(k.bento, {{k.fish, 0, 0}, {k.rice, 1, 1}});
    // The trigger aborts any insert of the salad, so Save throws partway through the new list. The
    // old two rows must come back intact, which shows the delete and the inserts commit or roll
    // back together.
    Db::exec("CREATE TRIGGER nosalad BEFORE INSERT ON KOTEI WHEN NEW.KID = " + QString::number(k.salad) +
             " BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(basKotei::Save(k.bento, {{k.rice, "", true}, {k.salad, "", false}}), DbError);
    EXPECT_EQ(stored(k.bento), (std::vector<Row>{{k.fish, 0, 0}, {k.rice, 1, 1}})) << "rolled back whole";
}
