/*
 * Tests PurgeOldData and PurgeOldXls, mostly on the store database built by PurgeFixture. The
 * purge removes received rows dated before the cutoff, their link rows, and the dishes and
 * ingredients that only those rows used. It also removes the matching picture files and old
 * workbook files. It works through a TMP column that must be gone afterwards, even after a
 * failure. The tests check the ids left in each table and the files left in each folder. They also
 * check a repeat run, a leftover TMP column, and a stage that fails.
 */
#include "data/Purge.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "support/Files.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// The cutoff day itself is kept; only earlier dates are purged.
const QDate kCutoff(2010, 3, 1);

// Maps kNull to a null QVariant and passes any other value through.
QVariant hid(int v) {
    return v == INT_MIN ? QVariant() : QVariant(v);
}
constexpr int kNull = INT_MIN;

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The table name is pasted into the SQL text, and only fixed table names are passed.
std::set<int> ids(const QString& table) {
    std::set<int> out;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM %1").arg(table));
    while (q.next())
        out.insert(q.value(0).toInt());
    return out;
}

// True when none of the six purged tables still has the TMP column.
bool noTmpColumn() {
    for (const char* t : {"RECIPE", "DISHORA", "ZAIRYOU", "KMASTER", "KZMASTER", "ZMASTER"})
        if (Db::columnExists(Db::conn(), t, "TMP")) return false;
    return true;
}

// A store database with received and own rows on both sides of the cutoff.
// IDs are given so that the expectations below can name them.
struct PurgeFixture {
    PurgeFixture() {
        struct R {
            int id, hid;
            const char* date;
            const char* pic;
        } recipes[] = {
            {1, 5, "2010-02-28", ""},       // received, a day before the cutoff: goes
            {2, 5, "2010-03-01", "r2.JPG"}, // on the cutoff day: stays
            {3, 1, "2009-01-01", ""},       // head-office id 1: never by age
            {4, 0, "2009-01-01", ""},       // own
            {5, kNull, "2009-01-01", ""},   // own
            {6, 7, nullptr, ""},            // no date: stays
        };
        for (const R& r : recipes)
            DbRow("RECIPE")
                .set("ID", r.id)
                .set("HID", hid(r.hid))
                .set("DATE", r.date ? QVariant(QString::fromLatin1(r.date)) : QVariant())
                .set("PIC", QString::fromLatin1(r.pic))
                .insert();
        // The link tables: their integer columns, then one row each (kNull: Null).
        struct Links {
            const char* table;
            std::vector<const char*> cols;
            std::vector<std::vector<int>> rows;
        } const links[] = {
            {"DISHORA", {"ID", "RID", "KID", "HID"}, {{1, 1, 1, 5}, {2, 1, 5, 0}, {3, 2, 6, 5}}},
            {"ZAIRYOU", {"ID", "RID", "KID", "ZID", "HID"}, {{1, 1, 1, 1, 5}, {2, 1, 2, 2, 0}, {3, 2, 3, 3, 5}}},
            {"KZMASTER", {"ID", "KID", "ZID", "HID"}, {{1, 1, 4, 5}, {2, 1, 5, 0}, {3, 3, 6, 5}}},
        };
        // Every value goes through hid, so a kNull entry stores NULL.
        for (const Links& t : links)
            for (const std::vector<int>& row : t.rows) {
                DbRow r{QString::fromLatin1(t.table)};
                for (size_t i = 0; i < row.size(); ++i)
                    r.set(QString::fromLatin1(t.cols[i]), hid(row[i]));
                r.insert();
            }
        struct K {
            int id, hid;
            const char* pic2;
        } dishes[] = {{1, 5, "K1b.jpg"}, {2, 5, ""}, {3, 5, "k3B.jpg"}, {4, -1, ""}, {5, 0, ""}, {6, 5, ""}};
        for (const K& k : dishes)
            DbRow("KMASTER")
                .set("ID", k.id)
                .set("HID", hid(k.hid))
                .set("PIC2", QString::fromLatin1(k.pic2))
                .insert();
        // A kept dish's other picture columns name files too.
        Db::exec("UPDATE KMASTER SET PIC = 'K5a.JPG', PIC3 = 'k5c.jpg' WHERE ID = 5");
        // Ingredient 7 has NETP 1 and 8 has HID 0, and both are kept although unused. Ingredient 9
        // has NETP NULL and goes.
        struct M {
            int id, hid, netp;
        } ingredients[] = {{1, 5, 0}, {2, 5, 0}, {3, 5, 0}, {4, 5, 0},    {5, 5, 0},
                           {6, 5, 0}, {7, 5, 1}, {8, 0, 0}, {9, 5, kNull}};
        for (const M& m : ingredients)
            DbRow("ZMASTER").set("ID", m.id).set("HID", hid(m.hid)).set("NETP", hid(m.netp)).insert();

        QDir().mkpath(gRpicDir);
        QDir().mkpath(gKpicDir);
        // The names vary in case, prefix and extension, to check which picture files are tied to
        // rows.
        for (const char* n : {"R2.jpg", "R99.jpg", "R1'x.jpg", "photo.jpg", "R12.png"})
            writeFile(QDir(gRpicDir).filePath(n));
        for (const char* n : {"K1b.jpg", "K3b.jpg", "L5b.jpg", "K7'b.jpg", "K5a.jpg", "K5C.jpg"})
            writeFile(QDir(gKpicDir).filePath(n));
        // Only names ending in six digits before .xls are candidates, and the digits are compared
        // as text with the cutoff.
        for (const char* n : {"A100215.xls", "B100228.XLS", "A100301.xls", "A10021X.xls", "a.xls",
                              "A991231.xls", "A100215.xlsx"})
            writeFile(QDir(gProgDir).filePath(n));
    }
};

} // namespace

TEST(PurgeOldData, RemovesOldReceivedDataAndWhatOnlyItUsed) {
    ProgDir p;
    PurgeFixture f;
    basFile::PurgeOldData(kCutoff);

    EXPECT_EQ(ids("RECIPE"), (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(ids("DISHORA"), (std::set<int>{2, 3})) << "own dish row of a deleted recipe stays";
    EXPECT_EQ(ids("ZAIRYOU"), (std::set<int>{2, 3})) << "own line of a deleted recipe stays";
    // 1: used only by a deleted line and a deleted dish row; 4: saved with head-office ingredients, unused.
    EXPECT_EQ(ids("KMASTER"), (std::set<int>{2, 3, 5, 6}));
    EXPECT_EQ(ids("KZMASTER"), (std::set<int>{2, 3})) << "own ingredient-list row of a deleted dish stays";
    // 1: only a deleted line; 4: only the list of a deleted dish; 9: NETP null, unused.
    EXPECT_EQ(ids("ZMASTER"), (std::set<int>{2, 3, 5, 6, 7, 8}));
    EXPECT_TRUE(noTmpColumn());

    // R99.jpg and R1'x.jpg go. R2.jpg stays because recipe 2 is kept, and R12.png and photo.jpg
    // stay too.
    EXPECT_EQ(sorted(QDir(gRpicDir).entryList(QDir::Files)), (QStringList{"R12.png", "R2.jpg", "photo.jpg"}));
    // K1b.jpg of deleted dish 1 and K7'b.jpg go. K3b.jpg, K5a.jpg and K5C.jpg stay because kept
    // dishes name them in other case, and L5b.jpg stays.
    EXPECT_EQ(sorted(QDir(gKpicDir).entryList(QDir::Files)),
              (QStringList{"K3b.jpg", "K5C.jpg", "K5a.jpg", "L5b.jpg"}));
    // A100215.xls and B100228.XLS fall before 100301 and go. A991231.xls stays because 991231
    // compares higher as text, and so do names with a non-digit, no digits, or an .xlsx extension.
    EXPECT_EQ(sorted(QDir(gProgDir).entryList({"*.xls*"}, QDir::Files)),
              (QStringList{"A100215.xlsx", "A10021X.xls", "A100301.xls", "A991231.xls", "a.xls"}));

    // A second purge finds nothing more to do.
    basFile::PurgeOldData(kCutoff);
    EXPECT_EQ(ids("RECIPE"), (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(ids("KMASTER"), (std::set<int>{2, 3, 5, 6}));
    EXPECT_EQ(ids("ZMASTER"), (std::set<int>{2, 3, 5, 6, 7, 8}));
    EXPECT_TRUE(noTmpColumn());
}

TEST(PurgeOldData, RunsAfterAnInterruptedPurgeLeftItsColumn) {
    ProgDir p;
    PurgeFixture f;
    // TMP already exists with every row set to 1, and the purge must still reach the same result.
    Db::exec("ALTER TABLE KMASTER ADD TMP INT");
    Db::exec("UPDATE KMASTER SET TMP = 1");
    basFile::PurgeOldData(kCutoff);
    EXPECT_EQ(ids("KMASTER"), (std::set<int>{2, 3, 5, 6}));
    EXPECT_TRUE(noTmpColumn());
}

TEST(PurgeOldData, AFailingStageRollsBackAndLeavesNoColumn) {
    ProgDir p;
    PurgeFixture f;
    // The trigger makes every delete from ZAIRYOU abort, so the purge throws at that stage.
    Db::exec("CREATE TRIGGER keep_lines BEFORE DELETE ON ZAIRYOU BEGIN SELECT RAISE(ABORT, 'locked'); END");
    EXPECT_THROW(basFile::PurgeOldData(kCutoff), DbError);
    EXPECT_EQ(ids("RECIPE"), (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(ids("DISHORA"), (std::set<int>{2, 3})) << "the stage before the failure stays done";
    EXPECT_EQ(ids("ZAIRYOU"), (std::set<int>{1, 2, 3})) << "the failing stage deletes nothing";
    EXPECT_EQ(ids("KMASTER").size(), 6u) << "later stages did not run";
    EXPECT_TRUE(noTmpColumn());
    // With the obstacle gone the next purge completes.
    Db::exec("DROP TRIGGER keep_lines");
    basFile::PurgeOldData(kCutoff);
    EXPECT_EQ(ids("ZAIRYOU"), (std::set<int>{2, 3}));
    EXPECT_EQ(ids("ZMASTER"), (std::set<int>{2, 3, 5, 6, 7, 8}));
}

// The six characters before .xls are compared as text with 100301. So 100228 and 000101 go, any
// prefix length is accepted, and 991231 stays.
TEST(PurgeOldXls, ComparesTheSixDigitDateAsText) {
    ProgDir p(ProgDir::Db::None);
    for (const char* n : {"A100215.xls", "A100301.xls", "A10021X.xls", "a.xls", "A991231.xls", "100228.xls",
                          "長い名前000101.xls"})
        writeFile(QDir(gProgDir).filePath(n));
    QDir(gProgDir).mkdir("X100101.xls"); // a folder is no workbook
    basFile::PurgeOldXls(kCutoff);
    EXPECT_EQ(sorted(QDir(gProgDir).entryList({"*.xls"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)),
              (QStringList{"A10021X.xls", "A100301.xls", "A991231.xls", "X100101.xls", "a.xls"}));
}
