// The selection list without widgets, on real database files: queries, item
// texts, filters, pages, selection, the search for unclassified items and the
// commands' effect on rows, order and picture files.
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "masters/SelectList.h"
#include "support/Files.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Inserts a food-group row into ZKIND2 and returns the ID that insert() gives back; the tests use
// that ID as the BUN of classes and of supplier links.
int addGroup(const QString& name, int odr = 0) {
    return DbRow("ZKIND2").set("DTV", name).set("ODR", odr).insert();
}
// Inserts a class into ZKIND under the given group through BUN and returns its ID.
int addClass(const QString& name, int group, int odr = 0) {
    return DbRow("ZKIND").set("DTV", name).set("BUN", group).set("ODR", odr).insert();
}
// Inserts the supplier, then one SMBUN link per entry of groups. An empty vector leaves it
// unlinked. A group ID without a ZKIND2 row still gets its link, which the unclassified-supplier
// test relies on.
int addSupplier(const QString& name, int odr, QVector<int> groups) {
    const int id = DbRow("SMASTER").set("NAME", name).set("ODR", odr).insert();
    for (int g : groups)
        DbRow("SMBUN").set("SID", id).set("BUN", g).insert();
    return id;
}
// Ingredient fields in brace order: name, class, order, then SHIIRE (0 for no supplier), HID, NETP
// and BCOLOR. A call such as {"x", c, 3, s, QVariant(), 0, 0x00FF00} fills them by position and
// leaves HID null.
struct Z {
    QString name;
    int cls;
    int odr;
    QVariant shiire = 0;
    QVariant hid = QVariant();
    QVariant netp = 0;
    QVariant bcolor = QVariant();
};
// Writes all seven fields of z to ZMASTER, so the defaults of Z reach the row too, and returns the
// new ID.
int addIng(const Z& z) {
    return DbRow("ZMASTER")
        .set("NAME", z.name)
        .set("BUNRUI", z.cls)
        .set("ODR", z.odr)
        .set("SHIIRE", z.shiire)
        .set("HID", z.hid)
        .set("NETP", z.netp)
        .set("BCOLOR", z.bcolor)
        .insert();
}
// n ingredients of one class named N00..; their IDs in list order.
QVector<int> addMany(int cls, int n) {
    QVector<int> ids;
    for (int i = 0; i < n; ++i)
        ids << addIng({QStringLiteral("N%1").arg(i, 2, 10, QChar('0')), cls, i});
    return ids;
}
// items() holds the whole loaded list, not only the current page, so these helpers see every page.
QVector<int> ids(const SelectList& l) {
    QVector<int> out;
    for (const SelItem& it : l.items())
        out << it.ID;
    return out;
}
QStringList texts(const SelectList& l) {
    QStringList out;
    for (const SelItem& it : l.items())
        out << it.text;
    return out;
}
// The table name is spliced into the SQL text while the ID is bound, so only the fixed table names
// of these tests belong here.
int odrOf(const QString& table, int id) {
    return readLong(Db::scalar(QStringLiteral("SELECT ODR FROM %1 WHERE ID = ?").arg(table), {id}));
}
// Reads the first value of the result as a number; used for COUNT(*) and for single ODR values.
int rows(const QString& sql, const QVariantList& b = {}) {
    return readLong(Db::scalar(sql, b));
}
// A trigger that fails the statement when it touches the row id.
void failOn(const QString& event, const QString& table, int id) {
    // The WHEN clause limits the abort to the one row, so statements touching other rows pass
    // until that row is reached. The trigger is always named failx, so a test sets at most one and
    // drops it by that name.
    Db::exec(
        QStringLiteral("CREATE TRIGGER failx %1 ON %2 WHEN OLD.ID = %3 BEGIN SELECT RAISE(ABORT, 'x'); END")
            .arg(event, table)
            .arg(id));
}

} // namespace

TEST(SelectList, IngredientTextsOrderFilterAndColours) {
    ProgDir p;
    const int g = addGroup("野菜");
    const int c = addClass("葉物", g);
    const int other = addClass("根菜", g);
    const int s = addSupplier("八百屋", 0, {g});
    addIng({"外のクラス", other, 0, s});
    const int a = addIng({"キャベツ", c, 3, s, QVariant(), 0, 0x00FF00});
    const int b = addIng({"O'Brien", c, 1, 0});                             // no supplier
    const int d = addIng({"消えた仕入先", c, 2, 9999});                     // supplier row gone
    addIng({"本部 非公開", c, 0, s, 55, 0});                                // head office, not published
    const int e = addIng({"本部 公開", c, 4, s, 56, 1});                    // head office, published
    const int f = addIng({"本部ゼロ", c, 5, QVariant(), 0, 0, QVariant()}); // HID 0 counts as local

    // Expected order is by ODR: b 1, d 2, a 3, e 4, f 5. The head-office row with ODR 0 and NETP 0
    // is not listed, and neither is the row of the other class.
    SelectList l(SelectList::kModeIngredients);
    l.LoadClass(c);
    EXPECT_EQ(ids(l), (QVector<int>{b, d, a, e, f}));
    // Each text is the name, a space and the supplier's NAME in brackets. The brackets stay empty
    // both when SHIIRE is 0 and when it points at a missing SMASTER row, and the apostrophe passes
    // through unchanged.
    EXPECT_EQ(texts(l), (QStringList{"O'Brien []", "消えた仕入先 []", "キャベツ [八百屋]",
                                     "本部 公開 [八百屋]", "本部ゼロ []"}));
    // a was given BCOLOR 0x00FF00, and color carries it as the same integer.
    EXPECT_EQ(l.items()[2].color, 0x00FF00);
    EXPECT_EQ(l.items()[0].color, 0); // null colour: none of its own
    QVector<int> markers;
    for (const SelItem& it : l.items())
        markers << it.marker;
    // Only e, the head-office row with HID 56 and NETP 1, is marked; f with HID 0 is listed like a
    // local row and stays unmarked.
    EXPECT_EQ(markers, (QVector<int>{0, 0, 0, 1, 0}));
    // A class without rows, and one that does not exist, list nothing.
    l.LoadClass(other + 100);
    EXPECT_EQ(l.count(), 0);
}

TEST(SelectList, DishLabelsByPrefixAndNumber) {
    ProgDir p;
    const int mainA = DbRow("KKIND2").set("DTV", "主菜").set("PRFX", "A").set("ODR", 0).insert();
    const int mainNone = DbRow("KKIND2").set("DTV", "無印").set("ODR", 1).insert();
    const int cls = DbRow("KKIND").set("DTV", "焼物").set("BUN", mainA).set("ODR", 0).insert();
    auto dish = [&](const char* name, int kno, QVariant hid = QVariant()) {
        return (int)DbRow("KMASTER")
            .set("NAME", QString::fromUtf8(name))
            .set("BUNRUI", cls)
            .set("KNO", kno)
            .set("HID", hid)
            .insert();
    };
    const int d7 = dish("焼魚", 7);
    // HID 9 makes this the one marked dish. Its six-digit number is not cut, so its label runs one
    // character wider than the others.
    const int big = dish("大番号", 123456, 9);
    const int d12 = dish("煮物", 12);

    SelectList l(SelectList::kModeDishes);
    // The second argument is the main class whose PRFX starts each label.
    l.LoadClass(cls, mainA);
    // Dishes sort by KNO (7, 12, 123456), not by insertion.
    EXPECT_EQ(ids(l), (QVector<int>{d7, d12, big}));
    const QString label = l.items()[0].text.left(10);
    // Ten characters: "[A-", four spaces and 7, then "]:", so KNO is right-aligned in five places.
    EXPECT_EQ(label, QStringLiteral("[A-    7]:"));
    EXPECT_EQ(texts(l), (QStringList{"[A-    7]:焼魚", "[A-   12]:煮物", "[A-123456]:大番号"}));
    EXPECT_EQ(l.items()[2].marker, 1);
    EXPECT_EQ(l.items()[0].marker, 0);
    // A main class without prefix, and no main class at all.
    l.LoadClass(cls, mainNone);
    // mainNone has no PRFX, so nothing stands before the dash; main class 0 has no row and gives
    // the same label.
    EXPECT_EQ(l.items()[0].text, QStringLiteral("[-    7]:焼魚"));
    l.LoadClass(cls, 0);
    EXPECT_EQ(l.items()[0].text, QStringLiteral("[-    7]:焼魚"));
}

// Suppliers appear under every group they are linked to through SMBUN, ordered by their own ODR
// rather than by link order.
TEST(SelectList, SuppliersUnderEachLinkedGroupByOneOrder) {
    ProgDir p;
    const int g1 = addGroup("野菜"), g2 = addGroup("肉");
    const int both = addSupplier("総合商社", 2, {g1, g2});
    const int veg = addSupplier("八百屋", 1, {g1});
    addSupplier("リンクなし", 0, {});
    SelectList l(SelectList::kModeSuppliers);
    l.LoadClass(g1);
    // veg has ODR 1 and both has ODR 2. The unlinked supplier appears under no group.
    EXPECT_EQ(ids(l), (QVector<int>{veg, both}));
    // Supplier texts are the bare NAME, without brackets.
    EXPECT_EQ(texts(l), (QStringList{"八百屋", "総合商社"}));
    l.LoadClass(g2);
    EXPECT_EQ(ids(l), (QVector<int>{both}));
}

TEST(SelectList, PagesOfThirty) {
    // Each count gets its own ProgDir, so the 31-row run starts on a fresh database rather than on
    // top of the 30 rows.
    for (int n : {30, 31}) {
        ProgDir p;
        const int c = addClass("c", addGroup("g"));
        const QVector<int> all = addMany(c, n);
        // A default-constructed list lists these ZMASTER rows, as the ingredient mode does.
        SelectList l;
        l.LoadClass(c);
        ASSERT_EQ(l.count(), n);
        EXPECT_FALSE(l.PrevPage());
        // posOfPlace gives page × 30 + place, or -1 past the end; on page 0, place 29 is index 29.
        EXPECT_EQ(l.posOfPlace(29), 29);
        if (n == 30) {
            EXPECT_FALSE(l.NextPage()) << "one page only";
            EXPECT_EQ(l.page(), 0);
            continue;
        }
        ASSERT_TRUE(l.SelectPlace(3));
        ASSERT_TRUE(l.NextPage());
        EXPECT_EQ(l.page(), 1);
        EXPECT_EQ(l.selPlace(), -1) << "turning clears the selection";
        // Page 1, place 0 is 1 × 30 + 0 = 30, the 31st item. Place 1 would be 31, beyond the end,
        // so it gives -1.
        EXPECT_EQ(l.posOfPlace(0), 30);
        EXPECT_EQ(l.items()[l.posOfPlace(0)].ID, all[30]);
        EXPECT_EQ(l.posOfPlace(1), -1);
        EXPECT_FALSE(l.SelectPlace(1)) << "an empty place is not selected";
        EXPECT_FALSE(l.NextPage());
        // PrevPage succeeds because the failed NextPage left the list on page 1.
        EXPECT_TRUE(l.PrevPage());
    }
}

TEST(SelectList, SelectingByIdentifierAndPosition) {
    ProgDir p;
    const int c = addClass("c", addGroup("g"));
    const QVector<int> all = addMany(c, 40);
    SelectList l;
    // Before LoadClass the list is empty, so no ID can be found.
    EXPECT_FALSE(l.SelectID(all[0])) << "nothing loaded yet";
    EXPECT_EQ(l.SelID(), -1);
    l.LoadClass(c);
    // Index 33 lies on page 33 / 30 = 1 at place 33 % 30 = 3, and SelectID turns to that page.
    ASSERT_TRUE(l.SelectID(all[33]));
    EXPECT_EQ(l.page(), 1);
    EXPECT_EQ(l.selPlace(), 3);
    EXPECT_EQ(l.SelID(), all[33]);
    // Not found: selection cleared, page kept.
    EXPECT_FALSE(l.SelectID(123456));
    EXPECT_EQ(l.SelID(), -1);
    EXPECT_EQ(l.page(), 1);
    // FindSel: -1 changes nothing; a missing ID goes to page 0 with nothing selected.
    l.SetSelPos(35);
    l.FindSel(-1);
    EXPECT_EQ(l.SelID(), all[35]);
    l.FindSel(999999);
    // A missing ID turns back to page 0 here, whereas the failed SelectID above kept page 1.
    EXPECT_EQ(l.page(), 0);
    EXPECT_EQ(l.SelID(), -1);
    // Index 29 is the last place of page 0.
    l.FindSel(all[29]);
    EXPECT_EQ(l.page(), 0);
    EXPECT_EQ(l.selPlace(), 29);
    // Another mode empties the list.
    l.setMode(SelectList::kModeSuppliers);
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.SelID(), -1);
}

TEST(SelectList, GroupOfClass) {
    ProgDir p;
    const int g = addGroup("g");
    const int c = addClass("c", g);
    // GroupOfClass reads the class's BUN; a class ID with no ZKIND row gives -1.
    EXPECT_EQ(SelectList::GroupOfClass(c), g);
    EXPECT_EQ(SelectList::GroupOfClass(c + 50), -1);
}

TEST(SelectList, UnclassifiedIngredientsThroughWorkTable) {
    ProgDir p;
    const int g = addGroup("g");
    const int c = addClass("c", g);
    const int s = addSupplier("仕入", 0, {g});
    addIng({"分類あり", c, 0, s});
    // Class 777 has no ZKIND row; NETP 1 and BCOLOR 0x0000FF travel with the row into the list.
    const int lostLocal = addIng({"消えた分類", 777, 5, s, QVariant(), 1, 0x0000FF});
    // BUNRUI 0 with HID 12 and NETP 0 is an unpublished head-office row. LoadClass hides such
    // rows, but the unclassified search lists it.
    const int lostHo = addIng({"本部 非公開", 0, 1, 0, 12, 0});
    const int lostNull = addIng({"分類なし", 0, 2});
    // A NULL class counts as unclassified, just as a missing one does.
    Db::exec("UPDATE ZMASTER SET BUNRUI = NULL WHERE ID = ?", {lostNull});
    // A WORKZ of the head-office upload's layout is made afresh and dropped.
    Db::exec("CREATE TABLE WORKZ(OTHER TEXT)");
    SelectList l;
    l.LoadUnclassified();
    // Order is by ODR: lostHo 1, lostNull 2, lostLocal 5. The classified row is left out.
    EXPECT_EQ(ids(l), (QVector<int>{lostHo, lostNull, lostLocal}));
    EXPECT_EQ(texts(l), (QStringList{"本部 非公開 []", "分類なし []", "消えた分類 [仕入]"}));
    // The marker follows NETP here, and the colour comes along.
    EXPECT_EQ(l.items()[2].marker, 1);
    EXPECT_EQ(l.items()[2].color, 0x0000FF);
    EXPECT_EQ(l.items()[0].marker, 0);
    // The pre-made WORKZ with another layout did not stop the search, and no WORKZ is left
    // afterwards.
    EXPECT_FALSE(Db::tableExists(Db::conn(), "WORKZ"));
}

TEST(SelectList, UnclassifiedDishesSuppliersAndProgress) {
    ProgDir p;
    const int main = DbRow("KKIND2").set("DTV", "主菜").set("PRFX", "A").insert();
    const int cls = DbRow("KKIND").set("DTV", "焼物").set("BUN", main).insert();
    DbRow("KMASTER").set("NAME", "ある").set("BUNRUI", cls).set("KNO", 1).insert();
    const int lost =
        DbRow("KMASTER").set("NAME", "ない").set("BUNRUI", 99).set("KNO", 7).set("HID", 3).insert();
    SelectList dishes(SelectList::kModeDishes);
    dishes.LoadUnclassified();
    ASSERT_EQ(ids(dishes), QVector<int>{lost});
    // Class 99 has no row, so there is no main class and no PRFX. The label shows "?" where the
    // prefix would go.
    EXPECT_EQ(dishes.items()[0].text, QStringLiteral("[?-    7]:ない"));
    // Unlike the listed dish with HID 9 above, HID 3 does not mark this unclassified dish.
    EXPECT_EQ(dishes.items()[0].marker, 0);

    const int g = addGroup("g");
    addSupplier("リンクあり", 0, {g});
    const int noLink = addSupplier("リンクなし", 1, {});
    // Both links name groups without ZKIND2 rows, so this supplier counts as unclassified.
    const int goneGroup = addSupplier("群が消えた", 2, {g + 40, g + 41});
    // One of its links reaches an existing group, which is enough to keep it off the unclassified
    // list.
    const int mixed = addSupplier("片方あり", 3, {g + 40, g});
    (void)mixed;
    SelectList sup(SelectList::kModeSuppliers);
    sup.LoadUnclassified();
    // noLink and goneGroup are listed in supplier ODR order, 1 then 2.
    EXPECT_EQ(ids(sup), (QVector<int>{noLink, goneGroup}));

    // Progress after every twentieth row read, classified or not.
    const int c = addClass("c", g);
    addMany(c, 45);
    QStringList seen;
    SelectList ing;
    // Of the 45 rows read, the 20th and 40th report their names, N19 and N39 by their zero-based
    // numbering. Forty-five is not a multiple of 20, so the last row gives no call.
    ing.LoadUnclassified([&](const QString& name) { seen << name; });
    EXPECT_EQ(seen, (QStringList{"N19", "N39"}));
    // All 45 rows have class c, so nothing is listed even though progress was reported.
    EXPECT_EQ(ing.count(), 0);
    EXPECT_FALSE(Db::tableExists(Db::conn(), "WORKZ"));
}

TEST(SelectList, CopyStandsAfterItsSourceAcrossThePageBoundary) {
    ProgDir p;
    const int g = addGroup("g");
    const int c = addClass("c", g);
    QVector<int> all = addMany(c, 31);
    // A source with every kind of value and head-office identifiers.
    Db::exec("UPDATE ZMASTER SET KAKAKU = 123.4567, CAL = 45.5, HID = 77, HID2 = 78, NETP = 1, BCOLOR = 255, "
             "KIKAKU = '1kg', SKDATE = '2026-03-01', BUDOM = 0.9, SHIIRE = 4, MAKER = NULL, PNAME = NULL "
             "WHERE ID = ?",
             {all[29]});
    SelectList l;
    l.LoadClass(c);
    // Index 29 is the last place of page 0, so the copy lands at index 30, which is page 1, place
    // 0.
    l.SetSelPos(29);
    const int copy = l.CopySelected();
    ASSERT_GT(copy, 0);
    EXPECT_EQ(l.page(), 1);
    EXPECT_EQ(l.selPlace(), 0);
    // Reload reads the rows again and keeps the selection by ID.
    l.Reload();
    EXPECT_EQ(l.SelID(), copy) << "the reloaded list holds the copy right after its source";
    all.insert(30, copy);
    EXPECT_EQ(ids(l), all);
    // Every listed row's ODR equals its index, so the copy renumbered the rows after it instead of
    // taking a fresh order value.
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(odrOf("ZMASTER", all[i]), i);

    QSqlQuery a = Db::exec("SELECT * FROM ZMASTER WHERE ID = ?", {all[29]});
    QSqlQuery b = Db::exec("SELECT * FROM ZMASTER WHERE ID = ?", {copy});
    ASSERT_TRUE(a.next() && b.next());
    for (const QString& col : Db::columnNames(Db::conn(), "ZMASTER")) {
        // ID is new, NAME gets the mark and ODR is renumbered; every other column must match, NULL
        // included.
        if (col == "ID" || col == "NAME" || col == "ODR") continue;
        EXPECT_EQ(a.value(col), b.value(col)) << col.toStdString();
        EXPECT_EQ(a.value(col).isNull(), b.value(col).isNull()) << col.toStdString() << ": Null stays Null";
    }
    EXPECT_EQ(b.value("NAME").toString(), QStringLiteral("N29[Copy]"));
    // Copying the copy appends the mark again.
    const int copy2 = l.CopySelected();
    EXPECT_EQ(readText(Db::scalar("SELECT NAME FROM ZMASTER WHERE ID = ?", {copy2})),
              QStringLiteral("N29[Copy][Copy]"));
}

TEST(SelectList, CopyFailingHalfWayWritesNothing) {
    ProgDir p;
    const int c = addClass("c", addGroup("g"));
    const QVector<int> all = addMany(c, 5);
    SelectList l;
    l.LoadClass(c);
    // The copy would go to index 2, so the rows after it need new ODR values; the update of all[4]
    // is reached and aborted.
    l.SetSelPos(1);
    failOn("BEFORE UPDATE", "ZMASTER", all[4]); // the renumbering breaks at the last item
    EXPECT_THROW(l.CopySelected(), DbError);
    // The inserted copy is rolled back with the renumbering: five rows and the old order remain.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ZMASTER"), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(odrOf("ZMASTER", all[i]), i);
    EXPECT_EQ(ids(l), all) << "the list is as it was";
    EXPECT_EQ(l.SelID(), all[1]);

    // A name that would outgrow its column is refused before anything is written.
    Db::exec("DROP TRIGGER failx");
    // Forty-eight characters plus the six-character [Copy] mark make 54. The test expects the copy
    // to be refused with no row added.
    Db::exec("UPDATE ZMASTER SET NAME = ? WHERE ID = ?", {QString(48, QChar(u'材')), all[1]});
    EXPECT_THROW(l.CopySelected(), DbError);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ZMASTER"), 5);
    // Nothing selected, or a source gone: no copy.
    l.clearSel();
    // With no selection, CopySelected returns -1 instead of throwing.
    EXPECT_EQ(l.CopySelected(), -1);
    l.SetSelPos(2);
    Db::exec("DELETE FROM ZMASTER WHERE ID = ?", {all[2]});
    // The selected source row no longer exists, so -1 comes back and no row is added; the count of
    // 4 reflects only the delete.
    EXPECT_EQ(l.CopySelected(), -1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ZMASTER"), 4);
}

TEST(SelectList, MovesAcrossPagesAndStoreTheOrder) {
    ProgDir p;
    const int c = addClass("c", addGroup("g"));
    QVector<int> all = addMany(c, 31);
    // ODR 100 on an unlisted head-office row checks that storing the order leaves rows outside the
    // list alone.
    addIng({"本部 非公開", c, 100, 0, 5, 0}); // not listed, keeps its ODR
    SelectList l;
    l.LoadClass(c);
    ASSERT_EQ(l.count(), 31);
    ASSERT_TRUE(l.NextPage());
    // Page 1, place 0 is index 30, the last item.
    ASSERT_TRUE(l.SelectPlace(0));
    // Moving index 30 up swaps it with 29, and the selection follows across the page boundary to
    // page 0, place 29.
    ASSERT_TRUE(l.MoveUp());
    EXPECT_EQ(l.page(), 0);
    EXPECT_EQ(l.selPlace(), 29);
    std::swap(all[29], all[30]);
    EXPECT_EQ(ids(l), all);
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(odrOf("ZMASTER", all[i]), i);
    EXPECT_EQ(rows("SELECT ODR FROM ZMASTER WHERE HID = 5"), 100);
    // Down over the boundary again, then at the end nothing moves.
    ASSERT_TRUE(l.MoveDown());
    EXPECT_EQ(l.page(), 1);
    EXPECT_EQ(l.selPlace(), 0);
    // Index 30 is the last, so nothing moves. Likewise, index 0 cannot move up.
    EXPECT_FALSE(l.MoveDown());
    l.SetSelPos(0);
    EXPECT_FALSE(l.MoveUp());
    l.clearSel();
    EXPECT_FALSE(l.MoveUp());

    // A move whose store fails leaves rows and list as they were.
    std::swap(all[29], all[30]);
    // MoveDown from index 5 swaps 5 and 6. all[20] keeps ODR 20, yet the throw shows the store
    // still updates it. The failure rolls back the rows already written and restores both list and
    // selection.
    failOn("BEFORE UPDATE", "ZMASTER", all[20]);
    l.SetSelPos(5);
    EXPECT_THROW(l.MoveDown(), DbError);
    EXPECT_EQ(ids(l), all);
    EXPECT_EQ(l.selPlace(), 5);
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(odrOf("ZMASTER", all[i]), i);
}

TEST(SelectList, MovingUnclassifiedRenumbersOnlyThem) {
    ProgDir p;
    const int c = addClass("c", addGroup("g"));
    const int kept = addIng({"分類あり", c, 0});
    // Class 999 has no row, so x and y are unclassified, with ODR 1 and 2.
    const int x = addIng({"x", 999, 1}), y = addIng({"y", 999, 2});
    SelectList l;
    l.LoadUnclassified();
    l.SetSelPos(1);
    // After the swap the unclassified rows are renumbered from 0 by list index. kept is outside
    // this list and keeps ODR 0, though it now shares that value with y.
    ASSERT_TRUE(l.MoveUp());
    EXPECT_EQ(odrOf("ZMASTER", y), 0);
    EXPECT_EQ(odrOf("ZMASTER", x), 1);
    EXPECT_EQ(odrOf("ZMASTER", kept), 0);
    // Dishes are ordered by number: no order is written (KMASTER has no ODR).
    SelectList d(SelectList::kModeDishes);
    // Class 5 has no KKIND row, yet LoadClass still finds the dish by BUNRUI.
    DbRow("KMASTER").set("NAME", "d").set("BUNRUI", 5).set("KNO", 3).insert();
    d.LoadClass(5);
    ASSERT_EQ(d.count(), 1);
    EXPECT_NO_THROW(d.SaveOdr());
}

TEST(SelectList, DeleteRowsLinksAndPictureFiles) {
    ProgDir p;
    // Supplier and its links; ingredients that name it keep the number.
    const int g = addGroup("g");
    const int s = addSupplier("消す仕入先", 0, {g, g + 1});
    const int keep = addSupplier("残る", 1, {g});
    const int c = addClass("c", g);
    const int z = addIng({"使う材料", c, 0, s});
    SelectList sup(SelectList::kModeSuppliers);
    sup.LoadClass(g);
    sup.SelectID(s);
    // gKpicDir is the folder searched for dish pictures; suppliers have none there.
    ASSERT_TRUE(sup.DeleteSelected(gKpicDir));
    EXPECT_EQ(sup.selPlace(), -1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMASTER WHERE ID = ?", {s}), 0);
    // Both links of s are removed, including the one to g+1, which has no group row.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMBUN WHERE SID = ?", {s}), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMBUN WHERE SID = ?", {keep}), 1);
    SelectList ing;
    ing.LoadClass(c);
    // The ingredient keeps SHIIRE pointing at the deleted supplier, so its text shows empty
    // brackets.
    EXPECT_EQ(texts(ing), QStringList{"使う材料 []"});
    ing.SelectID(z);
    ASSERT_TRUE(ing.DeleteSelected(gKpicDir));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ZMASTER"), 0);
    // The delete cleared the selection, so a second call has nothing to delete.
    EXPECT_FALSE(ing.DeleteSelected(gKpicDir)) << "nothing selected";

    // A dish: its lines, its row, its pictures (the same name three times).
    QDir().mkpath(gKpicDir);
    writeFile(QDir(gKpicDir).filePath("L1b.jpg"));
    writeFile(QDir(gKpicDir).filePath("other.jpg"));
    const int k = DbRow("KMASTER")
                      .set("NAME", "d")
                      .set("BUNRUI", 5)
                      .set("KNO", 1)
                      .set("PIC", "L1b.jpg")
                      .set("PIC2", "L1b.jpg")
                      .set("PIC3", "L1b.jpg")
                      .insert();
    const int k2 = DbRow("KMASTER").set("NAME", "d2").set("BUNRUI", 5).set("KNO", 2).insert();
    // k gets two lines and k2 one, so the delete must remove exactly the lines of k.
    for (int kid : {k, k, k2})
        DbRow("KZMASTER").set("KID", kid).set("ZID", 1).insert();
    SelectList d(SelectList::kModeDishes);
    d.LoadClass(5);
    d.SelectID(k);
    ASSERT_TRUE(d.DeleteSelected(gKpicDir));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KMASTER WHERE ID = ?", {k}), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {k}), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {k2}), 1);
    // PIC, PIC2 and PIC3 all name L1b.jpg. The file is removed, and the repeated name causes no
    // failure, while other.jpg, which no dish names, stays.
    EXPECT_FALSE(QFile::exists(QDir(gKpicDir).filePath("L1b.jpg")));
    EXPECT_TRUE(QFile::exists(QDir(gKpicDir).filePath("other.jpg")));

    // Three different names: every one of the files goes.
    for (const char* n : {"L3.jpg", "L3b.jpg", "L3c.jpg"})
        writeFile(QDir(gKpicDir).filePath(n));
    const int k3 = DbRow("KMASTER")
                       .set("NAME", "d3")
                       .set("BUNRUI", 5)
                       .set("KNO", 3)
                       .set("PIC", "L3.jpg")
                       .set("PIC2", "L3b.jpg")
                       .set("PIC3", "L3c.jpg")
                       .insert();
    // Reloads so that the new dish k3 is in the list before SelectID.
    d.LoadClass(5);
    d.SelectID(k3);
    ASSERT_TRUE(d.DeleteSelected(gKpicDir));
    for (const char* n : {"L3.jpg", "L3b.jpg", "L3c.jpg"})
        EXPECT_FALSE(QFile::exists(QDir(gKpicDir).filePath(n))) << n;
    EXPECT_TRUE(QFile::exists(QDir(gKpicDir).filePath("other.jpg")));
}

TEST(SelectList, PictureNamesOutsideTheFolderDeleteNothing) {
    ProgDir p;
    QDir().mkpath(gKpicDir);
    QDir().mkpath(QDir(gKpicDir).filePath("sub"));
    writeFile(p.file("RECIPE.keep"));
    writeFile(QDir(gKpicDir).filePath("sub/in.jpg"));
    writeFile(p.file("Kpic2.jpg"));
    // Each of these must give an empty path: parent steps, a subfolder path, the two dot names, a
    // backslash form and an absolute path.
    const QStringList bad = {"../RECIPE.keep",  "sub/in.jpg",          "..",          ".",
                             "..\\RECIPE.keep", p.file("RECIPE.keep"), "../Kpic2.jpg"};
    for (const QString& name : bad)
        EXPECT_TRUE(SelectList::PicturePath(gKpicDir, name).isEmpty()) << name.toStdString();
    // A plain file name resolves to its absolute path inside gKpicDir.
    EXPECT_EQ(SelectList::PicturePath(gKpicDir, "K1b.jpg"), QDir(gKpicDir).absoluteFilePath("K1b.jpg"));

    const int k = DbRow("KMASTER")
                      .set("NAME", "d")
                      .set("BUNRUI", 5)
                      .set("PIC", "../RECIPE.keep")
                      .set("PIC2", "sub/in.jpg")
                      .set("PIC3", "../Kpic2.jpg")
                      .insert();
    SelectList d(SelectList::kModeDishes);
    d.LoadClass(5);
    d.SelectID(k);
    // The row is deleted even though no picture path was accepted, and every file those names
    // point at stays, the one inside sub included.
    ASSERT_TRUE(d.DeleteSelected(gKpicDir));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KMASTER"), 0);
    EXPECT_TRUE(QFile::exists(p.file("RECIPE.keep")));
    EXPECT_TRUE(QFile::exists(QDir(gKpicDir).filePath("sub/in.jpg")));
    EXPECT_TRUE(QFile::exists(p.file("Kpic2.jpg")));
}

TEST(SelectList, DeleteFailingHalfWayKeepsRowsAndPictures) {
    ProgDir p;
    QDir().mkpath(gKpicDir);
    writeFile(QDir(gKpicDir).filePath("K9b.jpg"));
    const int k = DbRow("KMASTER").set("NAME", "d").set("BUNRUI", 5).set("PIC", "K9b.jpg").insert();
    DbRow("KZMASTER").set("KID", k).set("ZID", 1).insert();
    failOn("BEFORE DELETE", "KMASTER", k); // the lines go first, then the row fails
    SelectList d(SelectList::kModeDishes);
    d.LoadClass(5);
    d.SelectID(k);
    // The abort rolls back the already deleted line. The picture file is left, so files are not
    // touched before the row delete succeeds.
    EXPECT_THROW(d.DeleteSelected(gKpicDir), DbError);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {k}), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KMASTER"), 1);
    EXPECT_TRUE(QFile::exists(QDir(gKpicDir).filePath("K9b.jpg")));

    const int g = addGroup("g");
    const int s = addSupplier("s", 0, {g});
    // This trigger has no WHEN clause, so every SMBUN delete aborts; it is named apart from failx.
    Db::exec("CREATE TRIGGER fails BEFORE DELETE ON SMBUN BEGIN SELECT RAISE(ABORT, 'x'); END");
    SelectList sup(SelectList::kModeSuppliers);
    sup.LoadClass(g);
    sup.SelectID(s);
    // The DbError comes from the link delete, and the supplier's own row is restored.
    EXPECT_THROW(sup.DeleteSelected(gKpicDir), DbError);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMASTER"), 1) << "the supplier row is back";
}
