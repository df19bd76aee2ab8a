/*
 * Tests the code-table layer. It loads classification tables of kinds 0 to 8 into the parallel
 * arrays of a CodeList, rewrites a table from such a list, and answers single-row lookups. Two
 * helpers support the checks: one reads a table back as text in display order, the other builds
 * lists from id/name pairs. The rewrite checks cover ID reuse, prefix splitting, ordering,
 * head-office keys and rollback on failure. Each test opens its own ProgDir before touching the
 * database.
 */
#include "data/CodeTables.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace basFile;

namespace {
// Rows of a table as "ID|DTV|ODR|extra" in ODR order.
QStringList rows(const char* table, const char* extra = "HID") {
    // A NULL extra column prints as "null", so expectations can tell a missing value from an empty
    // string. ID breaks ties between equal ODR values. Table and column names are formatted into
    // the statement text rather than bound.
    QStringList out;
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT ID, DTV, ODR, %1 FROM %2 ORDER BY ODR, ID").arg(extra, table));
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString());
    return out;
}

// resize runs first so every parallel array has the list's length. Only ids and names are filled
// here, so tests set bun, colors, kama or flg themselves where they matter.
CodeList listOf(std::initializer_list<std::pair<int, const char*>> items) {
    CodeList l;
    l.resize(static_cast<int>(items.size()));
    int i = 0;
    for (const auto& [id, name] : items) {
        l.ids[i] = id;
        l.names[i] = QString::fromUtf8(name);
        ++i;
    }
    return l;
}
} // namespace

TEST(CodeTables, TableNamesAndBadKinds) {
    ProgDir p;
    const char* names[] = {"ZKIND", "ZKIND2", "KKIND",  "KKIND2", "TKIND",
                           "RKIND", "SKIND",  "S4KIND", "CUKIND"};
    // Kinds 0 to 8 map in order to the nine table names; 9 and -1 fall just outside that range on
    // either side.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(GeTblName(k), names[k]);
    for (int bad : {9, -1}) {
        // GeTblName must raise FatalCalled carrying the message checked below. Reaching
        // ADD_FAILURE means no fatal was raised.
        try {
            GeTblName(bad);
            ADD_FAILURE() << "no fatal for " << bad;
        } catch (const FatalCalled& e) {
            EXPECT_EQ(e.text, QStringLiteral("Error  GeTblName : %1").arg(bad));
        }
    }
    CodeList l;
    EXPECT_THROW(GetKindData(9, 0, l), FatalCalled);
    EXPECT_THROW(SetKindData(-1, l), FatalCalled);
    // The four rows are the seasons already present in the database, which kind 7 reads further
    // down.
    EXPECT_EQ(rows("S4KIND").size(), 4) << "a bad kind touches no table";
}

TEST(CodeTables, LoadFillsTheParallelArraysInDisplayOrder) {
    ProgDir p;
    CodeList l;
    l.names = {"x"}; // replaced, not appended to
    // Kind 0 is ZKIND, which has no rows here, so the load yields zero entries and clears every
    // parallel array.
    GetKindData(0, 0, l);
    EXPECT_EQ(l.count(), 0);
    EXPECT_TRUE(l.ids.isEmpty() && l.bun.isEmpty() && l.colors.isEmpty() && l.kama.isEmpty() &&
                l.flg.isEmpty());

    Db::exec(
        "INSERT INTO KKIND (ID, DTV, ODR, BUN, COLOR) VALUES (5, 'b', 1, 3, 255), (6, 'a', 0, NULL, NULL)");
    Db::exec("INSERT INTO KKIND2 (ID, DTV, ODR, PRFX, KAMA, FLG) VALUES (1, 'Soup', 0, 'A', 40, 1), "
             "(2, 'Soup', 1, '', NULL, NULL), (3, 'Rice', 2, NULL, 0, 0)");
    // Kind 2 reads KKIND in ODR order, so ID 6 (ODR 0) comes before ID 5. Its NULL BUN reads as 0
    // and its NULL COLOR as the window colour.
    GetKindData(2, 0, l);
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(l.names, (QVector<QString>{"a", "b"}));
    EXPECT_EQ(l.ids, (QVector<int>{6, 5}));
    EXPECT_EQ(l.bun, (QVector<int>{0, 3}));
    EXPECT_EQ(l.colors, (QVector<int>{Schema::kColorWindow, 255})) << "Null colour reads as 0x80000005";

    // Kind 3 reads KKIND2. With 1 as the second argument, a non-empty PRFX is joined as
    // "PRFX:name", so 'A' and 'Soup' give "A:Soup"; empty and NULL prefixes leave the name bare.
    // NULL KAMA and FLG read as 0, and colours for this table are 0 rather than the window colour.
    GetKindData(3, 1, l);
    EXPECT_EQ(l.names, (QVector<QString>{"A:Soup", "Soup", "Rice"}));
    EXPECT_EQ(l.kama, (QVector<int>{40, 0, 0}));
    EXPECT_EQ(l.flg, (QVector<int>{1, 0, 0}));
    EXPECT_EQ(l.colors, (QVector<int>{0, 0, 0}));
    // With 0 as the second argument the prefix is left out even where one is stored.
    GetKindData(3, 0, l);
    EXPECT_EQ(l.names, (QVector<QString>{"Soup", "Soup", "Rice"}));

    GetKindData(7, 1, l);
    EXPECT_EQ(l.names, (QVector<QString>{"春", "夏", "秋", "冬"}));
    EXPECT_EQ(l.colors, QVector<int>(4, Schema::kColorWindow));
    EXPECT_EQ(l.bun, QVector<int>(4, 0));
}

TEST(CodeTables, RewriteSplitsPrefixesAndKeepsUnitNamesWhole) {
    ProgDir p;
    // The split happens at the first colon only. "A:B:C" stores prefix A with name "B:C", and ":X"
    // stores an empty prefix. Entries with ID -1 take IDs 1 to 4 in list order, and ODR follows
    // position.
    CodeList l = listOf({{-1, "A:B:C"}, {-1, ":X"}, {-1, "Soup"}, {-1, "ABCD:長い名前"}});
    l.kama = {10, 0, 100, 0};
    l.flg = {1, 0, 0, 1};
    SetKindData(3, l);
    EXPECT_EQ(rows("KKIND2", "PRFX"), (QStringList{"1|B:C|0|A", "2|X|1|", "3|Soup|2|", "4|長い名前|3|ABCD"}));
    // ID 0 matches no row, and the lookup then gives 0.
    EXPECT_EQ(GetKKind2Kama(0), 0);
    // Reloading with prefixes rebuilds the typed names, except ":X": its empty prefix returns it
    // as plain "X".
    GetKindData(3, 1, l);
    EXPECT_EQ(l.names, (QVector<QString>{"A:B:C", "X", "Soup", "ABCD:長い名前"}));
    EXPECT_EQ(l.kama, (QVector<int>{10, 0, 100, 0}));
    EXPECT_EQ(l.flg, (QVector<int>{1, 0, 0, 1}));

    // Kind 4 is TKIND. Here the colon stays inside the name, so "g:kg" is stored whole, and HID
    // stays NULL for new rows.
    SetKindData(4, listOf({{-1, "g:kg"}, {-1, "個"}}));
    EXPECT_EQ(rows("TKIND"), (QStringList{"1|g:kg|0|null", "2|個|1|null"}));

    SetKindData(4, CodeList());
    // The two rows are ":X" and "Soup" from the kind 3 rewrite; the TKIND writes leave KKIND2
    // alone.
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KKIND2 WHERE PRFX = ''").toInt(), 2)
        << "no prefix is the empty text";
    EXPECT_TRUE(rows("TKIND").isEmpty()) << "an empty list deletes every row";
}

TEST(CodeTables, RewriteKeepsNamedRowsAndTheirHeadOfficeKeys) {
    ProgDir p;
    for (int id = 1; id <= 8; ++id)
        Db::exec("INSERT INTO ZKIND (ID, DTV, ODR, BUN, HID) VALUES (?, ?, ?, ?, ?)",
                 {id, QStringLiteral("old%1").arg(id), id - 1, 100 + id, 1000 + id});
    // IDs 7 and 3 keep their rows and their HID values 1007 and 1003. The new entry takes 9, one
    // past the highest ID 8. IDs 1, 2, 4, 5, 6 and 8 are absent from the list, so their rows go.
    // DTV, BUN and ODR come from the list.
    CodeList l = listOf({{7, "b"}, {-1, "c"}, {3, "a"}});
    l.bun = {70, 90, 30};
    SetKindData(0, l);
    EXPECT_EQ(rows("ZKIND"), (QStringList{"7|b|0|1007", "9|c|1|null", "3|a|2|1003"}));
    EXPECT_EQ(rows("ZKIND", "BUN"), (QStringList{"7|b|0|70", "9|c|1|90", "3|a|2|30"}));

    // Colours of dish classes, seasons and cuisines are written, including system colours.
    CodeList s = listOf({{2, "夏"}, {1, "春"}});
    // The expected rows show the window colour stored as its signed 32-bit value and RGB(255,0,0)
    // stored as 255.
    s.colors = {Schema::kColorWindow, basFile::RGB(255, 0, 0)};
    SetKindData(7, s);
    EXPECT_EQ(rows("S4KIND", "COLOR"), (QStringList{"2|夏|0|-2147483643", "1|春|1|255"}));
}

TEST(CodeTables, ARowDeletedElsewhereSinceTheLoadComesBackUnderItsId) {
    ProgDir p;
    // FLG 257 needs more than 8 bits, so the load must keep the value at full width.
    Db::exec("INSERT INTO KKIND2 (ID, DTV, ODR, PRFX, KAMA, FLG) VALUES (1, '主菜', 0, 'M', 60, 257), "
             "(2, '副菜', 1, '', 0, 0), (5, '汁', 2, '', 0, 0)");
    CodeList l;
    GetKindData(3, 1, l);
    EXPECT_EQ(l.flg, (QVector<int>{257, 0, 0})) << "all 32 bits of FLG";
    // The loaded list still carries IDs 1, 2 and 5. The rewrite therefore stores rows 1 and 5
    // again under those IDs, using the list's values, and the new entry takes 6.
    Db::exec("DELETE FROM KKIND2 WHERE ID IN (1, 5)"); // another window
    l.names[0] = QStringLiteral("M:主菜!");
    // Each parallel array gets one element so all of them stay the same length.
    l.ids.append(-1);
    l.names.append(QStringLiteral("新"));
    l.bun.append(0);
    l.colors.append(0);
    l.kama.append(0);
    l.flg.append(0);
    SetKindData(3, l);
    EXPECT_EQ(rows("KKIND2", "FLG"), (QStringList{"1|主菜!|0|257", "2|副菜|1|0", "5|汁|2|0", "6|新|3|0"}))
        << "the stale rows are stored again, with their own IDs; a new row takes a fresh one";
    // KAMA 60 for row 1 comes from the loaded list, because the table row was gone when the save
    // ran.
    EXPECT_EQ(rows("KKIND2", "KAMA")[0], QStringLiteral("1|主菜!|0|60"));
}

TEST(CodeTables, FailedRewriteLeavesTheTableAsItWas) {
    ProgDir p;
    const QStringList before = rows("S4KIND", "COLOR");
    // The first two entries are valid, so the failure on the third must also undo them; the table
    // must match its state before the call.
    CodeList l = listOf({{4, "冬"}, {-1, "新"}, {1, QString(17, 'x').toUtf8().constData()}}); // DTV holds 16
    l.colors = {1, 2, 3};
    EXPECT_THROW(SetKindData(7, l), DbError);
    EXPECT_EQ(rows("S4KIND", "COLOR"), before);

    CodeList k = listOf({{-1, "ABCDE:too long prefix"}});
    // A prefix longer than PRFX allows makes the write fail, and no partial row may remain.
    EXPECT_THROW(SetKindData(3, k), DbError);
    EXPECT_TRUE(rows("KKIND2").isEmpty());
}

TEST(CodeTables, SingleRowLookups) {
    ProgDir p;
    Db::exec("INSERT INTO KKIND2 (ID, DTV, ODR, PRFX, KAMA, FLG) VALUES (1, '主菜', 0, 'M', 60, 1), "
             "(2, NULL, 1, NULL, NULL, NULL)");
    Db::exec(
        "INSERT INTO KKIND (ID, DTV, ODR, BUN) VALUES (10, '肉', 0, 1), (11, '魚', 1, 2), (12, '卵', 2, 99)");
    // The lookups take a KKIND ID and follow its BUN to KKIND2. ID 10 reaches row 1. ID 11 reaches
    // row 2, whose NULLs read as "" and 0. ID 12 points at a missing row 99, and ID 13 has no
    // KKIND row, so both give empty values.
    struct K {
        int id;
        const char* name;
        int kama;
        int flg;
        const char* prfx;
    } ks[] = {{10, "主菜", 60, 1, "M"}, {11, "", 0, 0, ""}, {12, "", 0, 0, ""}, {13, "", 0, 0, ""}};
    for (const auto& k : ks) {
        EXPECT_EQ(GetKKind2Name(k.id), QString::fromUtf8(k.name)) << k.id;
        EXPECT_EQ(GetKKind2Kama(k.id), k.kama) << k.id;
        EXPECT_EQ(GetKKind2Flg(k.id), k.flg) << k.id;
        EXPECT_EQ(GetKKind2Prfx(k.id), QString::fromUtf8(k.prfx)) << k.id;
    }
    EXPECT_TRUE(ExistKKind(10));
    EXPECT_FALSE(ExistKKind(13));

    // Ingredient class texts: group and class, class alone, nothing.
    Db::exec("INSERT INTO ZKIND2 (ID, DTV, ODR) VALUES (1, '野菜', 0)");
    Db::exec("INSERT INTO ZKIND (ID, DTV, ODR, BUN) VALUES (20, '葉物', 0, 1), (21, '根菜', 1, 2), (22, 'x', "
             "2, NULL)");
    Db::exec("INSERT INTO ZMASTER (ID, NAME, BUNRUI) VALUES (1, 'a', 20), (2, 'b', 21), (3, 'c', 23), (4, "
             "'d', NULL)");
    // The lookup takes a ZMASTER ID, follows BUNRUI to ZKIND, then follows that row's BUN to
    // ZKIND2, giving "group : class". A missing group leaves the class alone. A missing class, a
    // NULL BUNRUI or a missing master gives "".
    EXPECT_EQ(GetZKindText(1), "野菜 : 葉物");
    EXPECT_EQ(GetZKindText(2), "根菜") << "deleted food group";
    EXPECT_EQ(GetZKindText(3), "") << "deleted class";
    EXPECT_EQ(GetZKindText(4), "");
    EXPECT_EQ(GetZKindText(99), "");
    EXPECT_TRUE(ExistZKind(21));
    EXPECT_FALSE(ExistZKind(23));

    // Suppliers: no rows, rows naming only deleted groups, one existing group.
    Db::exec("INSERT INTO SMBUN (SID, BUN) VALUES (2, 7), (2, 8), (3, 7), (3, 1), (4, NULL)");
    // Supplier 3 qualifies through BUN 1 even though it also lists 7. Suppliers with only 7 and 8,
    // with a NULL BUN, or with no rows do not qualify.
    EXPECT_FALSE(ExistSmbun(1));
    EXPECT_FALSE(ExistSmbun(2));
    EXPECT_TRUE(ExistSmbun(3));
    EXPECT_FALSE(ExistSmbun(4));

    // Seasons and cuisines.
    Db::exec("INSERT INTO S4KIND (ID, DTV, ODR, COLOR) VALUES (9, '通年', 4, NULL)");
    struct S {
        int id;
        const char* text;
        int color;
    } ss[] = {{0, "", basFile::RGB(255, 255, 255)}, {1, "春", Schema::kColorWindow}, {9, "通年", 0}};
    for (const auto& s : ss) {
        QString text = "stale";
        int color = 42;
        GetSeason(s.id, text, color);
        EXPECT_EQ(text, QString::fromUtf8(s.text)) << s.id;
        EXPECT_EQ(color, s.color) << s.id;
    }
    QString text;
    int color = 0;
    GetCuisine(4, text, color);
    EXPECT_EQ(text, "フランス");
    EXPECT_EQ(color, Schema::kColorWindow);
    // Cuisine 5 has no row, so the text is cleared and the colour set to white, as for a missing
    // season.
    GetCuisine(5, text, color);
    EXPECT_EQ(text, "");
    EXPECT_EQ(color, 0xFFFFFF);
}
