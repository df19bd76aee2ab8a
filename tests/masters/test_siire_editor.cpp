/*
 * Tests for the supplier editor window and its save helper. Each test opens a ProgDir, seeds rows,
 * starts a message-box script, then drives the window by its buttons. The helpers seed food groups
 * (ZKIND2) and suppliers (SMASTER) with group links (SMBUN). They also read links, names and
 * ticked list rows back, so each test checks both the window state and the rows on disk. The
 * scripted MsgBox records every box shown and answers from the queue filled by pushAnswer, so an
 * answer must be pushed before the click that asks.
 */
#include "data/Db.h"
#include "data/Schema.h"
#include "masters/frmSiire.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ids of the three seeded food groups; the tests assume veg shows as list row 0, since ticking
// item(0) later adds a veg link.
struct Groups {
    int veg = 0, meat = 0, fish = 0;
};

// ODR 0, 1, 2 gives the list order veg, meat, fish.
Groups makeGroups() {
    Groups g;
    g.veg = DbRow("ZKIND2").set("DTV", "野菜").set("ODR", 0).insert();
    g.meat = DbRow("ZKIND2").set("DTV", "肉").set("ODR", 1).insert();
    g.fish = DbRow("ZKIND2").set("DTV", "魚").set("ODR", 2).insert();
    return g;
}

// Writes one SMBUN row per entry, duplicates included, so {meat, meat, fish} stores three link
// rows; ODR is fixed at 5 so a later save can be checked for keeping it.
int addSupplier(const QString& name, const QList<int>& links) {
    const int id = DbRow("SMASTER").set("NAME", name).set("TEL", "03").set("ODR", 5).insert();
    for (int b : links)
        DbRow("SMBUN").set("SID", id).set("BUN", b).insert();
    return id;
}

// Sorted by BUN, so expected lists such as {veg, meat, fish} assume insert ids rise in insertion
// order.
QList<int> links(int sid) {
    QList<int> out;
    QSqlQuery q = Db::exec("SELECT BUN FROM SMBUN WHERE SID = ? ORDER BY BUN", {sid});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Texts of the checked rows in list order, used to compare ticks against group names.
QStringList ticked(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked) out << l->item(i)->text();
    return out;
}

// Reads the stored name directly, independent of what the window shows.
QString name(int id) {
    return Db::scalar("SELECT NAME FROM SMASTER WHERE ID = ?", {id}).toString();
}

} // namespace

TEST(frmSiire, LoadsASupplierAndARenameToAnotherNameKeepsTheWindowOpen) {
    ProgDir p;
    const Groups g = makeGroups();
    const int mine = addSupplier(QStringLiteral("O'Hara商店"), {g.meat, g.meat, g.fish});
    // A link row with no BUN; it must tick nothing on load, and after the save below links(mine)
    // holds exactly three groups, so neither it nor the repeated meat row survives.
    DbRow("SMBUN").set("SID", mine).insert(); // a link without a group
    const int other = addSupplier(QStringLiteral("魚'屋"), {g.fish});
    MsgBox::startScript();

    frmSiire w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("仕入先"));
    // Register stays disabled until a supplier is loaded with setCurCode.
    EXPECT_FALSE(w.cmdRegist->isEnabled());
    w.setCurCode(mine);
    EXPECT_TRUE(w.cmdRegist->isEnabled());
    EXPECT_EQ(w.CurCode(), mine);
    EXPECT_EQ(w.txtName->text(), QStringLiteral("O'Hara商店"));
    EXPECT_EQ(ticked(w.lstKind), (QStringList{"肉", "魚"})) << "a repeated link ticks once";
    EXPECT_FALSE(w.isModified());

    // Renamed to the other supplier's name: refused, nothing written, the window keeps its data.
    w.show();
    // Taking the other supplier's name must trip the duplicate check, which excludes only the row
    // being edited.
    w.txtName->setText(QStringLiteral("魚'屋"));
    w.txtAdr->setText(QStringLiteral("築地"));
    w.cmdRegist->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("同名の仕入れ先が存在します"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("重複エラー"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::NoIcon);
    // The refusal keeps the window open with its unsaved address, and neither supplier's stored
    // name changes.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.CurCode(), mine);
    EXPECT_EQ(w.txtAdr->text(), QStringLiteral("築地"));
    EXPECT_EQ(name(mine), QStringLiteral("O'Hara商店"));
    EXPECT_EQ(name(other), QStringLiteral("魚'屋"));

    // Saved over itself under a new name, with one link per ticked group.
    w.txtName->setText(QStringLiteral("O'Hara精肉"));
    // Ticking veg on top of the loaded meat and fish should save three links, one per ticked
    // group.
    w.lstKind->item(0)->setCheckState(Qt::Checked);
    w.cmdRegist->click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(w.CurCode(), mine);
    EXPECT_EQ(name(mine), QStringLiteral("O'Hara精肉"));
    EXPECT_EQ(Db::scalar("SELECT ADR FROM SMASTER WHERE ID = ?", {mine}).toString(), QStringLiteral("築地"));
    EXPECT_EQ(Db::scalar("SELECT ODR FROM SMASTER WHERE ID = ?", {mine}).toInt(), 5)
        << "the order is the list's";
    EXPECT_EQ(links(mine), (QList<int>{g.veg, g.meat, g.fish}));
    EXPECT_EQ(links(other), QList<int>{g.fish});
}

// setBunrui preselects the group of the list the editor was opened from, without counting as a
// change.
TEST(frmSiire, NewSupplierFromTheListsFoodGroup) {
    ProgDir p;
    const Groups g = makeGroups();
    const int existing = addSupplier(QStringLiteral("八百屋"), {g.veg});
    MsgBox::startScript();

    frmSiire w;
    w.setBunrui(g.meat);
    EXPECT_EQ(ticked(w.lstKind), QStringList{"肉"});
    EXPECT_FALSE(w.isModified());
    w.setBunrui(0);
    EXPECT_TRUE(ticked(w.lstKind).isEmpty()) << "削除された分類 ticks nothing";
    w.setBunrui(g.meat);

    // The handler runs once exec shows the window modally: an empty name is refused first, then
    // the existing name 八百屋, then a unique name is added, which closes the dialog and ends exec.
    onModal<frmSiire>([](frmSiire* d) {
        d->cmdAddNew->click();
        EXPECT_EQ(MsgBox::shownBoxes().value(0).text, QStringLiteral("仕入先を入力してください。"));
        d->txtName->setText(QStringLiteral("八百屋"));
        d->cmdAddNew->click();
        EXPECT_EQ(MsgBox::shownBoxes().value(1).text,
                  QStringLiteral("同じ名前のデータがすでに登録されています。"));
        EXPECT_EQ(MsgBox::shownBoxes().value(1).title, QStringLiteral("入力エラー"));
        EXPECT_TRUE(d->isVisible());
        d->txtName->setText(QStringLiteral("肉屋"));
        d->txtTel->setText(QStringLiteral("03-0000"));
        d->cmdAddNew->click();
    });
    w.exec();
    const int id = w.CurCode();
    // -1 marks no supplier; after adding, CurCode holds the new row's id.
    ASSERT_NE(id, -1);
    ASSERT_NE(id, existing);
    EXPECT_EQ(name(id), QStringLiteral("肉屋"));
    EXPECT_EQ(Db::scalar("SELECT FAX FROM SMASTER WHERE ID = ?", {id}).toString(), QString())
        << "an empty box is an empty text";
    // An empty fax box is stored as empty text, not NULL.
    EXPECT_FALSE(Db::scalar("SELECT FAX FROM SMASTER WHERE ID = ?", {id}).isNull());
    EXPECT_EQ(links(id), QList<int>{g.meat});

    // A row that is gone: empty boxes, 上書登録 adds a supplier; no group ticked writes no link.
    frmSiire gone;
    // Id 9999 has no row: the boxes stay empty, CurCode reports -1, and Register then inserts a
    // new supplier instead of updating.
    gone.setCurCode(9999);
    EXPECT_TRUE(gone.cmdRegist->isEnabled());
    EXPECT_EQ(gone.CurCode(), -1);
    EXPECT_TRUE(gone.txtName->text().isEmpty());
    gone.show();
    gone.txtName->setText(QStringLiteral("新しい店"));
    gone.cmdRegist->click();
    EXPECT_TRUE(gone.isHidden());
    EXPECT_EQ(name(gone.CurCode()), QStringLiteral("新しい店"));
    EXPECT_TRUE(links(gone.CurCode()).isEmpty());
}

TEST(frmSiire, TicksAskBeforeTheyAreDroppedAndLongTextsAreRefused) {
    ProgDir p;
    const Groups g = makeGroups();
    const int id = addSupplier(QStringLiteral("店"), {g.veg});
    MsgBox::startScript();
    frmSiire w;
    w.setCurCode(id);
    w.show();
    // The current row is set before Select All so the test can check that ticking everything
    // leaves it at row 1.
    w.lstKind->setCurrentRow(1);
    w.cmdSelAll->click();
    EXPECT_EQ(ticked(w.lstKind).size(), 3);
    EXPECT_EQ(w.lstKind->currentRow(), 1);
    EXPECT_TRUE(w.isModified()) << "a tick alone is a change";
    // No is queued before close, so the discard prompt answers No and the window stays visible.
    MsgBox::pushAnswer(QMessageBox::No);
    w.close();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("データが変更されています。破棄しますか？"));
    EXPECT_TRUE(w.isVisible());

    // The address box takes no more than its column's 128 characters.
    w.txtAdr->clear();
    // Typing 130 characters stops at 128; nothing is saved, so the links on disk keep only veg.
    QTest::keyClicks(w.txtAdr, QString(130, QChar('a')));
    EXPECT_EQ(w.txtAdr->text().size(), 128);
    EXPECT_EQ(links(id), QList<int>{g.veg});

    MsgBox::pushAnswer(QMessageBox::Yes);
    w.cmdCancel->click();
    EXPECT_TRUE(w.isHidden());
    // Cancelling with Yes hides the window and clears CurCode back to -1.
    EXPECT_EQ(w.CurCode(), -1);
}

TEST(basSiire, SaveIsOneTransaction) {
    ProgDir p;
    const Groups g = makeGroups();
    // The trigger aborts every SMBUN insert, so each Save below fails while writing links.
    const int id = addSupplier(QStringLiteral("店"), {g.veg});
    // The links cannot be written: the supplier row stays as it was.
    Db::exec("CREATE TRIGGER nolink BEFORE INSERT ON SMBUN BEGIN SELECT RAISE(ABORT, 'no'); END");
    // The update fails after the rename would be written, yet the name stays 店 and the veg link
    // stays, so the rename and the link rewrite roll back together.
    EXPECT_THROW(basSiire::Save({QStringLiteral("改名"), {}, {}, {}, {}}, id, {g.meat}), DbError);
    EXPECT_EQ(name(id), QStringLiteral("店"));
    EXPECT_EQ(links(id), QList<int>{g.veg});
    // A failed add leaves the supplier count at 1: the new SMASTER row is rolled back too.
    EXPECT_THROW(basSiire::Save({QStringLiteral("新店"), {}, {}, {}, {}}, -1, {g.meat}), DbError);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM SMASTER").toInt(), 1);
    // NameTaken skips the row whose id it is given, so 店 is free for its own id but taken for -1.
    EXPECT_TRUE(basSiire::NameTaken(QStringLiteral("店"), -1));
    EXPECT_FALSE(basSiire::NameTaken(QStringLiteral("店"), id));
}
