// Choosers filled from the code tables.
#include "data/Db.h"
#include "support/TestEnv.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Inserts one code row and returns its new ID. With the default invalid QVariant the BUN column is
// left out, so parent rows get no BUN and child rows get their parent's ID there. The table name
// is pasted into the SQL, so callers pass only fixed names.
int addRow(const QString& table, const QString& dtv, int odr, const QVariant& bun = {}) {
    if (bun.isValid())
        Db::exec(QStringLiteral("INSERT INTO %1 (DTV, ODR, BUN) VALUES (?, ?, ?)").arg(table),
                 {dtv, odr, bun});
    else
        Db::exec(QStringLiteral("INSERT INTO %1 (DTV, ODR) VALUES (?, ?)").arg(table), {dtv, odr});
    // Read right after the insert so it belongs to this row; the ID is cut to int for the
    // fixture's fields.
    return static_cast<int>(Db::lastInsertId());
}

// Collects the items in display order so that a whole combo's contents can be compared in one
// check.
QStringList texts(const QComboBox& c) {
    QStringList l;
    for (int i = 0; i < c.count(); ++i)
        l << c.itemText(i);
    return l;
}

struct CodeCombos : ::testing::Test {
    ProgDir dir{ProgDir::Db::Empty};
    // IDs of the rows SetUp inserts. They stay 0 until SetUp runs.
    int meat = 0, veg = 0, beef = 0, pork = 0, leaf = 0, empty = 0;
    void SetUp() override {
        // Display order differs from insertion order on purpose.
        veg = addRow("ZKIND2", "野菜", 1);
        meat = addRow("ZKIND2", "肉", 0);
        // 空 gets no child rows, so it can show what an empty sub-list does.
        empty = addRow("ZKIND2", "空", 2);
        // 牛 is inserted last with ODR 0, so a list sorted by ODR must show it before 豚.
        pork = addRow("ZKIND", "豚", 1, meat);
        leaf = addRow("ZKIND", "葉物", 2, veg);
        beef = addRow("ZKIND", "牛", 0, meat);
    }
};

} // namespace

TEST_F(CodeCombos, KindAndSubKindCombos) {
    QComboBox parent, child;
    // Code 1 shows the ZKIND2 rows by ODR, selects the first, and keeps each row's ID as item
    // data.
    basFile::SetKindCombo(1, &parent);
    EXPECT_EQ(texts(parent), (QStringList{"肉", "野菜", "空"}));
    EXPECT_EQ(parent.currentIndex(), 0);
    EXPECT_EQ(basSub::GetComboData(&parent), meat);

    // Only ZKIND rows whose BUN is meat appear, by ODR: 牛 (0), then 豚 (1).
    basFile::SetSubKindCombo(0, &child, meat);
    EXPECT_EQ(texts(child), (QStringList{"牛", "豚"}));
    EXPECT_EQ(child.currentIndex(), 0);
    // The earlier items are dropped, and with no match nothing is selected.
    basFile::SetSubKindCombo(0, &child, empty);
    EXPECT_EQ(child.count(), 0);
    EXPECT_EQ(child.currentIndex(), -1);

    // Given a child ID, SetBunCombo selects the child's parent in the first combo, refills the
    // second with that parent's children, and selects the child.
    basFile::SetBunCombo(&parent, 1, &child, 0, leaf);
    EXPECT_EQ(basSub::GetComboData(&parent), veg);
    EXPECT_EQ(texts(child), QStringList{"葉物"});
    EXPECT_EQ(basSub::GetComboData(&child), leaf);

    basFile::SetBunCombo(&parent, 1, &child, 0, 9999); // unknown class: nothing changes
    EXPECT_EQ(basSub::GetComboData(&parent), veg);
    EXPECT_EQ(texts(child), QStringList{"葉物"});

    // Moving to a child of another parent switches the parent combo back to meat.
    basFile::SetBunCombo(&parent, 1, &child, 0, pork);
    EXPECT_EQ(basSub::GetComboData(&parent), meat);
    EXPECT_EQ(basSub::GetComboData(&child), pork);
}

TEST_F(CodeCombos, ListAndEmptyTable) {
    QListWidget list;
    // Code 0 lists every ZKIND row, with its ID under Qt::UserRole. Unlike the combos, no row is
    // selected.
    basFile::SetKindList(0, &list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("牛"));
    EXPECT_EQ(list.item(2)->data(Qt::UserRole).toInt(), leaf);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());

    QComboBox c;
    basFile::SetKindCombo(6, &c); // SKIND holds no rows
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(c.currentIndex(), -1);
    // The list is reused, and its three earlier rows are cleared.
    basFile::SetKindList(6, &list);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(CodeCombos, DropWithColours) {
    // The default seasons carry the window colour; give one a colour of its own and one none.
    const int spring = Db::scalar("SELECT ID FROM S4KIND WHERE ODR = 0").toInt();
    // The fixture's database is expected to hold four season rows, found here by ODR.
    const int summer = Db::scalar("SELECT ID FROM S4KIND WHERE ODR = 1").toInt();
    Db::exec("UPDATE S4KIND SET COLOR = ? WHERE ID = ?", {basFile::RGB(255, 0, 0), spring});
    Db::exec("UPDATE S4KIND SET COLOR = NULL WHERE ID = ?", {summer});

    xDrop drop;
    // Code 7 fills from S4KIND. The colour goes both to ItemColor and to the item's background
    // role.
    basFile::SetKindDrop(7, &drop);
    ASSERT_EQ(drop.ListCount(), 4);
    EXPECT_EQ(drop.itemText(0), QStringLiteral("春"));
    EXPECT_EQ(drop.ItemData(0), spring);
    EXPECT_EQ(drop.ItemColor(0), basFile::RGB(255, 0, 0));
    EXPECT_EQ(drop.itemData(0, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(drop.ItemColor(1), 0); // Null colour reads as 0
    EXPECT_EQ(drop.ListIndex(), -1);

    // Selection is by item data, so it matches the row ID and not the position.
    basSub::SetListByData(&drop, summer);
    EXPECT_EQ(drop.ListIndex(), 1);
    basSub::SetListByData(&drop, 12345); // no such item: nothing stays selected
    EXPECT_EQ(drop.ListIndex(), -1);

    // With no rows left, a refill must still empty the drop.
    Db::exec("DELETE FROM S4KIND");
    basFile::SetKindDrop(7, &drop);
    EXPECT_EQ(drop.ListCount(), 0);
}
