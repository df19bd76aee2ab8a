/*
 * Tests the head-office transfer build, the price multiplier and the store upload file against a
 * real database and the files they write. ExchangeWorld sets up the folders, useHo makes it a head
 * office, and HoData then fills the source tables; each test creates them in that order.
 * Exchange::BuildTransfer or MakeSZDB writes a separate SQLite file. FileReader opens that file
 * read-only on its own connection, so the test can check it alongside the main database. Each
 * expected count below follows from which recipes were chosen and which dishes and ingredients
 * they reach.
 */
#include "data/Db.h"
#include "data/FileCheck.h"
#include "data/Globals.h"
#include "data/MiseNo.h"
#include "data/Schema.h"
#include "exchange/core/StoreUpload.h"
#include "exchange/core/TransferBuild.h"
#include "support/ExchangeFixture.h"
#include "support/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace ExFix;
using Exchange::TransItem;

namespace {

// One fixed connection name is shared by every FileReader. Readers are scoped so that each one
// closes before the next build or reader uses the name.
const QString kFileConn = QStringLiteral("transfer-file");

// Reads the built file on its own connection.
struct FileReader {
    explicit FileReader(const QString& path) : db(DbCheck::OpenReadOnly(kFileConn, path)) {}
    // The handle is released before closeConn because Qt keeps a connection in use while any
    // QSqlDatabase copy of it is alive.
    ~FileReader() {
        db = QSqlDatabase();
        Db::closeConn(kFileConn);
    }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return Db::scalar(db, sql, binds); }
    // The caller supplies the FROM clause and any condition, e.g. "RECIPE WHERE HID = ID". It is
    // appended to SELECT COUNT(*) as given.
    int count(const QString& fromWhere, const QVariantList& binds = {}) {
        return value(QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere, binds).toInt();
    }
    // Lists the file's user tables by name, leaving out SQLite's own sqlite_ tables, so the result
    // can be compared as a sorted list.
    QStringList tables() {
        QStringList out;
        QSqlQuery q = Db::exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                   "'sqlite_%' ORDER BY name");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QSqlDatabase db;
};

// A head office with two kinds, a dish group without lines and an
// always-published ingredient nobody uses.
struct HoData {
    // Ids of the five ingredients, three dishes and three recipes the tests check against.
    int z1, z2, z3, zNetp, zUnused, d1, d2, d3, r1, r2, r3;
    explicit HoData(const ExchangeWorld& w) {
        // The only ingredient with a grade: a 200 price, grade texts and Shiire 3. The head-office
        // value checks read it back.
        z1 = AddZai(Zai("人参").Price(Money::fromInt(200)).Grade("国産", "120円/kg", "メーカーA").Shiire(3));
        z2 = AddZai(Zai("玉葱").Price(Money::fromInt(150)));
        z3 = AddZai(Zai("生姜").Price(Money::fromInt(900)));
        // Netp(1) marks the ingredient that the build is expected to send although no dish uses
        // it.
        zNetp = AddZai(Zai("塩").Price(Money::fromInt(100)).Netp(1));
        zUnused = AddZai(Zai("使わない材料"));
        d1 = AddDish("肉じゃが", {{z1, 50}, {z2, 30}}, "K1.jpg");
        d2 = AddDish("玉葱スープ", {{z2, 40}});
        d3 = AddDish("生姜の佃煮", {{z3, 5}}, "K3.jpg");
        // r1 and r3 are kind A on 3/2 and 3/3, the two that are sent. r2 is kind B and stays
        // behind.
        r1 = AddRecipe(w.codes.kindA, {2026, 3, 2}, {d1}, "R1.jpg");
        // A dish group whose dish has no lines in this recipe.
        DbRow("DISHORA").set("RID", r1).set("KID", d3).set("RPTR", 2).set("CNT", 1).insert();
        r2 = AddRecipe(w.codes.kindB, {2026, 3, 2}, {d2});
        r3 = AddRecipe(w.codes.kindA, {2026, 3, 3}, {d1, d2});
        // Adds the one PUBLIMIT row, which the build copies as a whole table.
        AddLimit(7, w.codes.kindB);
    }
};

} // namespace

TEST(TransferBuild, WritesTheChosenRecipesWithTheirMastersAndHeadOfficeValues) {
    ExchangeWorld w;
    w.useHo();
    HoData ho(w);
    // With multiplier 1.1 the head-office price of z1 is 220 (200 × 1.1) and its unit price is 132
    // (120 × 1.1).
    gPriceMpl = 1.1f;
    // Only the source date 2026-03-02 has a workbook. The output lists it under the destination
    // name A260406.xls.
    writeFile(QDir(gProgDir).filePath("A260302.xls"));
    Exchange::BuildOutput out;
    QStringList shown;
    // Each item gives a kind, a source date and a destination date. The callback collects the
    // progress texts.
    const auto res = Exchange::BuildTransfer(
        {{w.codes.kindA, {2026, 3, 2}, {2026, 4, 6}}, {w.codes.kindA, {2026, 3, 3}, {2026, 4, 7}}}, out,
        [&](const QString& t) { shown << t; });
    ASSERT_TRUE(res.ok()) << res.text.toStdString();
    EXPECT_EQ(shown, QStringList{"転送データの準備中"});
    // Neither the compaction target nor the RECIPE2 working table is left behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(gSubDBDir).filePath("$$TEMP$$.MDB")));
    EXPECT_FALSE(Db::tableExists(Db::conn(), "RECIPE2"));

    FileReader f(gSubDBPath);
    EXPECT_EQ(f.tables(),
              (QStringList{"CUKIND",  "DISHORA",  "KKIND",   "KKIND2",  "KMASTER", "KZMASTER", "PUBLIMIT",
                           "RECIPE",  "RKIND",    "S4KIND",  "SYSITEM", "SYSMEMO", "SYUAGI",   "SYUGOHAN",
                           "SYUMISO", "SYUSHEET", "ZAIRYOU", "ZKIND",   "ZKIND2",  "ZMASTER",  "ZUNIT"}));
    // The main tables' own layout: keys and types travel.
    EXPECT_TRUE(f.value("SELECT sql FROM sqlite_master WHERE name = 'RECIPE'")
                    .toString()
                    .contains("ID INTEGER PRIMARY KEY AUTOINCREMENT"));
    // ZMASTER in the built file has exactly the main database's columns.
    EXPECT_EQ(Db::columnNames(f.db, "ZMASTER"), Db::columnNames(Db::conn(), "ZMASTER"));

    // Recipes: moved, identifiers kept, servings and person in charge cleared.
    EXPECT_EQ(f.count("RECIPE"), 2);
    EXPECT_EQ(f.value("SELECT DATE FROM RECIPE WHERE ID = ?", {ho.r1}).toString(), "2026-04-06");
    EXPECT_EQ(f.value("SELECT DATE FROM RECIPE WHERE ID = ?", {ho.r3}).toString(), "2026-04-07");
    // Both recipes keep their own id as HID, with servings and person in charge cleared and a
    // picture value present.
    EXPECT_EQ(f.count("RECIPE WHERE HID = ID AND QT = 0 AND QT2 = 0 AND TANTOU = '' AND PIC IS NOT NULL"), 2);
    EXPECT_EQ(f.value("SELECT PIC FROM RECIPE WHERE ID = ?", {ho.r1}).toString(), "R1.jpg");
    // Dish groups and lines of the sent recipes; dishes follow the lines,
    // dish ingredients follow the dish groups.
    EXPECT_EQ(f.count("DISHORA WHERE HID = ID"), 4);
    // The lines are d1's two in r1 plus d1's two and d2's one in r3, which makes 5. The dish
    // groups are r1's d1 and d3 plus r3's d1 and d2, which makes 4.
    EXPECT_EQ(f.count("ZAIRYOU WHERE HID = ID"), 5);
    EXPECT_EQ(f.count("KMASTER WHERE HID = ID"), 2);
    EXPECT_EQ(f.count("KMASTER WHERE ID = ?", {ho.d3}), 0) << "a dish group without lines sends no dish row";
    EXPECT_EQ(f.count("KZMASTER WHERE KID = ? AND HID = ID", {ho.d3}), 1) << "but its ingredient list";
    // Ingredients of lines and lists, and the always-published one.
    EXPECT_EQ(f.count("ZMASTER WHERE HID = ID AND HID2 = ID"), 4);
    EXPECT_EQ(f.count("ZMASTER WHERE ID = ?", {ho.zNetp}), 1);
    EXPECT_EQ(f.count("ZMASTER WHERE ID = ?", {ho.zUnused}), 0);
    // Head-office values; local values and suppliers cleared.
    QSqlQuery z = Db::exec(f.db,
                           "SELECT HKAKAKU, HKTANKA, HKIKAKU, HMAKER, HKTANI, KAKAKU, KIKAKU, MAKER, KTANKA, "
                           "SHIIRE, STANI, IRI, KTANI FROM ZMASTER WHERE ID = ?",
                           {ho.z1});
    ASSERT_TRUE(z.next());
    // Taking 1.1f as the decimal 1.1 keeps the product at exactly 220.
    EXPECT_EQ(z.value(0).toString(), "220") << "1.1 x 200, not 220.0000048";
    // 132 is 1.1 × the 120 of z1's "120円/kg" grade text, and "kg" from that text becomes HKTANI.
    EXPECT_EQ(z.value(1).toString(), "132");
    EXPECT_EQ(z.value(2).toString(), "国産");
    EXPECT_EQ(z.value(3).toString(), "メーカーA");
    EXPECT_EQ(z.value(4).toString(), "kg");
    // The store's own price, spec, maker and unit price are emptied, and SHIIRE, STANI and IRI are
    // null.
    EXPECT_EQ(z.value(5).toInt(), 0);
    EXPECT_EQ(z.value(6).toString(), "");
    EXPECT_EQ(z.value(7).toString(), "");
    EXPECT_EQ(z.value(8).toString(), "");
    EXPECT_TRUE(z.value(9).isNull());
    EXPECT_TRUE(z.value(10).isNull());
    EXPECT_TRUE(z.value(11).isNull());
    EXPECT_EQ(z.value(12).toString(), "kg");
    z = QSqlQuery();
    // All five lines are cleared the same way and keep head-office values above 0.
    EXPECT_EQ(f.count("ZAIRYOU WHERE KAKAKU = 0 AND KIKAKU = '' AND HKAKAKU > 0 AND KTANI = 'kg'"), 5);
    EXPECT_EQ(f.value("SELECT HKIKAKU FROM ZAIRYOU WHERE ZID = ? LIMIT 1", {ho.z1}).toString(), "国産");
    // Whole tables.
    EXPECT_EQ(f.count("PUBLIMIT"), 1);
    EXPECT_EQ(f.count("ZUNIT WHERE HID = ID"), 1);
    EXPECT_EQ(f.count("RKIND WHERE HID = ID"), 2);

    // Only the sent dishes that have a picture are listed, each as "picture,name". d3 sends no
    // dish row, so K3.jpg is not listed.
    EXPECT_EQ(out.dishPics, QStringList{"K1.jpg,肉じゃが"});
    EXPECT_EQ(out.recipePics, QStringList{"R1.jpg"});
    ASSERT_EQ(out.workbooks.size(), 1);
    // The second member of each workbook pair is its name under the destination date.
    EXPECT_EQ(out.workbooks[0].second, "A260406.xls");
}

TEST(TransferBuild, RefusesClashingItemsAndCleansUpAfterItself) {
    ExchangeWorld w;
    w.useHo();
    HoData ho(w);
    const int a = w.codes.kindA, b = w.codes.kindB;
    // Each case names its items and either the refusal text expected or nullptr when the build
    // must succeed.
    struct Case {
        const char* what;
        QVector<TransItem> items;
        const char* refusal; // nullptr: built
    } cases[] = {
        {"same source twice",
         {{a, {2026, 3, 2}, {2026, 4, 6}}, {a, {2026, 3, 2}, {2026, 4, 7}}},
         "転送元の日付が重なっています"},
        {"same destination twice",
         {{a, {2026, 3, 2}, {2026, 4, 6}}, {a, {2026, 3, 3}, {2026, 4, 6}}},
         "転送先の日付が重なっています"},
        {"same dates in two kinds",
         {{a, {2026, 3, 2}, {2026, 4, 6}}, {b, {2026, 3, 2}, {2026, 4, 6}}},
         nullptr},
        {"a day without recipes", {{a, {2026, 3, 9}, {2026, 4, 6}}}, nullptr},
    };
    // The file is removed before each case so that a refusal can be shown to create no file.
    for (const Case& c : cases) {
        QFile::remove(gSubDBPath);
        Exchange::BuildOutput out;
        const auto res = Exchange::BuildTransfer(c.items, out);
        if (c.refusal) {
            EXPECT_EQ(res.kind, Exchange::Result::Refused) << c.what;
            EXPECT_EQ(res.text, QString::fromUtf8(c.refusal)) << c.what;
            EXPECT_FALSE(QFileInfo::exists(gSubDBPath)) << c.what;
        } else {
            EXPECT_TRUE(res.ok()) << c.what << res.text.toStdString();
        }
    }

    // A compaction target left by an interrupted run is removed first.
    const QString tmp = QDir(gSubDBDir).filePath("$$TEMP$$.MDB");
    // An arbitrary non-database file stands where the compaction target goes. It must be gone
    // after a successful build.
    writeFile(tmp, "left over");
    Exchange::BuildOutput out;
    ASSERT_TRUE(Exchange::BuildTransfer({{a, {2026, 3, 2}, {2026, 4, 6}}}, out).ok());
    EXPECT_FALSE(QFileInfo::exists(tmp));
    // The result must be an SQLite file.
    EXPECT_TRUE(DbCheck::HasSqliteHeader(gSubDBPath));
    {
        // With the multiplier 1 the head-office values are the prices themselves.
        FileReader f(gSubDBPath);
        // z2 has no grade text, so its head-office unit price is 0.
        EXPECT_EQ(f.value("SELECT HKAKAKU || '|' || HKTANKA FROM ZMASTER WHERE ID = ?", {ho.z1}).toString(),
                  "200|120");
        EXPECT_EQ(f.value("SELECT HKAKAKU || '|' || HKTANKA FROM ZMASTER WHERE ID = ?", {ho.z2}).toString(),
                  "150|0");
    }

    // A build that fails half way leaves no file at all.
    Db::exec("DROP TABLE PUBLIMIT");
    const auto res = Exchange::BuildTransfer({{a, {2026, 3, 2}, {2026, 4, 6}}}, out);
    EXPECT_EQ(res.kind, Exchange::Result::Failed);
    EXPECT_FALSE(QFileInfo::exists(gSubDBPath));
    EXPECT_FALSE(QFileInfo::exists(tmp));
    // After the failure no database named xfer is still attached to the main connection.
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'xfer'").toInt(), 0);
}

// MulShortest reads a float multiplier as its shortest decimal form and rounds half to even. For
// example, 0.3 × raw 5 gives raw 1.5, which becomes 2.
TEST(TransferBuild, MultiplierIsTakenAsItsShortestDecimal) {
    struct Case {
        float m;
        Money amount, want;
    } cases[] = {
        {1.1f, Money::fromInt(200), Money::fromInt(220)},
        {1.0f, Money::fromRaw(12345), Money::fromRaw(12345)},
        {0.3f, Money::fromRaw(5), Money::fromRaw(2)}, // 1.5 raw: halves to even
        {0.7f, Money::fromRaw(5), Money::fromRaw(4)}, // 3.5 raw: halves to even
        {1.05f, Money::fromInt(-100), Money::fromInt(-105)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exchange::MulShortest(c.amount, c.m), c.want) << c.m;
}

// MakeSZDB writes the store's upload file: every supplier, and one SUBZR row for each ingredient
// used by an existing recipe.
TEST(StoreUpload, HoldsTheIngredientsOfExistingRecipesAndEverySupplier) {
    ExchangeWorld w;
    for (const char* s : {"八百屋", "肉屋"})
        DbRow("SMASTER").set("NAME", QString::fromUtf8(s)).insert();
    // Raw 2000123 reads back as "200.0123". The 16-character grade text is longer than the
    // 12-character KTANKA column.
    const int z1 = AddZai(Zai("人参")
                              .Price(Money::fromRaw(2000123))
                              .Grade("国産", "1234567890123456円", "メーカーA")
                              .Shiire(2));
    const int z2 = AddZai(Zai("玉葱"));
    const int d1 = AddDish("肉じゃが", {{z1, 50}});
    const int d2 = AddDish("玉葱炒め", {{z2, 50}});
    AddRecipe(w.codes.kindA, {2026, 3, 2}, {d1});
    AddRecipe(w.codes.kindA, {2026, 3, 3}, {d1});
    const int gone = AddRecipe(w.codes.kindA, {2026, 3, 4}, {d2});
    Db::exec("DELETE FROM RECIPE WHERE ID = ?", {gone}); // its lines stay behind
    gMiseNo = 7;
    // SetTransFile names the upload file from gMiseNo, so store 7 gives SZDB7.MDB.
    basMain::SetTransFile();
    EXPECT_EQ(QFileInfo(gTransPath).fileName(), "SZDB7.MDB");
    // The old file's text content must be replaced by a proper database.
    writeFile(gTransPath, "previous");

    ASSERT_TRUE(Exchange::MakeSZDB().ok());
    FileReader f(gTransPath);
    // Only these three tables, and SYSITEM stays empty.
    EXPECT_EQ(f.tables(), (QStringList{"SMASTER", "SUBZR", "SYSITEM"}));
    EXPECT_EQ(f.count("SYSITEM"), 0);
    EXPECT_EQ(f.count("SMASTER"), 2);
    EXPECT_EQ(f.count("SUBZR"), 1) << "one row per ingredient; none for lines of deleted recipes";
    QSqlQuery q = Db::exec(f.db, "SELECT ZID, KAKAKU, KTANKA, KTANI, KMAKER, KIKAKU, SHIIRE FROM SUBZR");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), z1);
    EXPECT_EQ(q.value(1).toString(), "200.0123");
    EXPECT_EQ(q.value(2).toString(), "123456789012") << "cut to the column's 12 characters";
    EXPECT_EQ(q.value(3).toString(), "kg");
    EXPECT_EQ(q.value(4).toString(), "メーカーA");
    EXPECT_EQ(q.value(5).toString(), "国産");
    EXPECT_EQ(q.value(6).toInt(), 2);
}
