/*
 * Tests the step-by-step upgrade of old database files. FixtureBuilder writes the layout a file
 * had after a given step into gDBPath. basFile::UpdateTables upgrades it, and the result is
 * compared with a layout that Schema::createCurrent made in a temporary file. The helpers read the
 * file through their own connection, named kConn, and close it before they return. UpgradeEnv
 * counts how often the busy window is shown and hidden and collects messages through Upgrade's
 * hooks. The tests cover the order of steps, a restart after a failure, a second run, and the data
 * the steps convert.
 */
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "support/FixtureBuilder.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace {

// Every helper opens the file under this name and closes the connection again before it returns.
const QString kConn = QStringLiteral("layout");

// Old layouts come from the fixture builder, which the upgrade benchmark shares.
void buildLayout(const QString& path, int step, bool plainZKeys = false) {
    FixtureBuilder::writeOldLayout(path, step, plainZKeys);
}

// Each table maps to its columns in cid order, each written as "name type pk". Indexes are listed
// by name. Layouts compare member by member.
struct Layout {
    std::map<QString, QStringList> tables; // name -> "col type pk" in order
    QStringList indexes;
    bool operator==(const Layout&) const = default;
};

// Internal sqlite_ entries are skipped. Ordering by name keeps the index list comparable between
// two files.
Layout layoutOf(const QString& path) {
    Layout l;
    {
        // The inner braces end the QSqlDatabase and query handles before Db::closeConn runs, so no
        // handle on the connection outlives it.
        QSqlDatabase db = Db::openFile(kConn, path);
        QSqlQuery t =
            Db::exec(db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        while (t.next()) {
            const QString name = t.value(1).toString();
            if (t.value(0).toString() == "index") {
                l.indexes << name;
                continue;
            }
            QSqlQuery c =
                Db::exec(db, "SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid", {name});
            QStringList& cols = l.tables[name];
            while (c.next())
                cols << QStringLiteral("%1 %2 %3")
                            .arg(c.value(0).toString(), c.value(1).toString(), c.value(2).toString());
        }
    }
    Db::closeConn(kConn);
    return l;
}

Layout freshLayout() {
    // The static layout is built once per test process. The temporary directory goes away when the
    // lambda returns, after the layout has been read.
    static Layout fresh = [] {
        QTemporaryDir d;
        const QString path = d.filePath("fresh.db");
        {
            QSqlDatabase db = Db::createFile(kConn, path);
            Schema::createCurrent(db);
        }
        Db::closeConn(kConn);
        return layoutOf(path);
    }();
    return fresh;
}

void expectCurrent(const QString& path) {
    const Layout got = layoutOf(path), want = freshLayout();
    // A missing table fails at once. A column list that differs in name, type, key flag or order
    // shows both sides joined with " | ".
    for (const auto& [name, cols] : want.tables) {
        ASSERT_TRUE(got.tables.count(name)) << name.toStdString();
        EXPECT_EQ(got.tables.at(name).join(" | ").toStdString(), cols.join(" | ").toStdString())
            << name.toStdString();
    }
    // Comparing the sizes catches tables in the upgraded file that a fresh file lacks. The index
    // lists must match name for name.
    EXPECT_EQ(got.tables.size(), want.tables.size());
    EXPECT_EQ(got.indexes, want.indexes);
}

// Runs SQL on the file outside the upgrade.
void onFile(const QString& path, const std::function<void(QSqlDatabase&)>& f) {
    {
        // The handle lives only inside the braces, so closeConn runs after f has finished with it.
        QSqlDatabase db = Db::openFile(kConn, path);
        f(db);
    }
    Db::closeConn(kConn);
}

QVariant valueOf(const QString& path, const QString& sql, const QVariantList& binds = {}) {
    QVariant v;
    // A query with no row comes back as whatever Db::scalar gives. The tests check that result
    // with isNull or isValid.
    onFile(path, [&](QSqlDatabase& db) { v = Db::scalar(db, sql, binds); });
    return v;
}

struct UpgradeEnv {
    ProgDir p{ProgDir::Db::None, false};
    int shown = 0, hidden = 0;
    QStringList messages;
    UpgradeEnv() {
        // Both lambdas capture this, so the destructor clears the hooks before the counters go
        // away.
        Upgrade::setBusyHooks([this] { ++shown; }, [this] { ++hidden; });
        Upgrade::setMessageHook([this](const QString& m) { messages << m; });
    }
    ~UpgradeEnv() {
        Upgrade::setBusyHooks({}, {});
        Upgrade::setMessageHook({});
    }
};

} // namespace

TEST(Upgrade, StepsAgreeWithTheCurrentLayout) {
    // added collects every "TABLE.COL" that some step brings in, either with its table or by
    // adding it.
    std::map<QString, int> added; // "TABLE.COL" -> step
    for (const auto& s : Upgrade::steps())
        for (const auto& a : s.actions) {
            // A table created by a step must carry that step number in Schema. Its columns whose
            // step equals the table's step count as created with it.
            if (a.kind == Upgrade::Action::CreateTable) {
                const TableDef* t = Schema::table(a.table);
                ASSERT_TRUE(t) << a.table.toStdString();
                EXPECT_EQ(t->step, s.no) << a.table.toStdString();
                for (const ColDef& c : t->cols)
                    if (c.step == t->step) added[t->name + "." + c.name] = s.no;
            }
            if (a.kind != Upgrade::Action::AddColumn) continue;
            const QString key = a.table + "." + a.column;
            const TableDef* t = Schema::table(a.table);
            ASSERT_TRUE(t) << key.toStdString();
            const ColDef* c = t->col(a.column);
            // An added column that Schema no longer has is allowed only for KMASTER.NP.
            if (!c) {
                EXPECT_EQ(key, "KMASTER.NP") << "only the moved tray count is not kept";
                continue;
            }
            added[key] = s.no;
            EXPECT_EQ(c->step, s.no) << key.toStdString();
            // The column's ColType decides the SQL type the step must use. For example, Text of
            // width 50 wants "VARCHAR(50)". Any other ColType gives "?", which no step's type
            // matches.
            const QString want = c->type == ColType::Long       ? "INT"
                                 : c->type == ColType::Currency ? "MONEY"
                                 : c->type == ColType::Single   ? "REAL"
                                 : c->type == ColType::Memo     ? "LONGTEXT"
                                 : c->type == ColType::Text     ? QStringLiteral("VARCHAR(%1)").arg(c->width)
                                                                : "?";
            EXPECT_EQ(a.type.toStdString(), want.toStdString()) << key.toStdString();
        }
    // Every column added after its table was created must have been added by some step, or a file
    // upgraded from before that step would lack it.
    for (const TableDef& t : Schema::tables())
        for (const ColDef& c : t.cols)
            if (c.step > 0 && c.step != t.step) {
                EXPECT_TRUE(added.count(t.name + "." + c.name)) << (t.name + "." + c.name).toStdString();
            }
}

TEST(Upgrade, OldestFileReachesTheCurrentLayoutWithDataMoved) {
    UpgradeEnv e;
    buildLayout(gDBPath, 0);
    onFile(gDBPath, [](QSqlDatabase& db) {
        // The null entry stores a Null KIKAKU. The other texts mix a leading mark and price, plain
        // descriptions and runs of spaces.
        const char* specs[] = {"@120 国産", "K1200", "1kg 国産", "12.5円 国産", nullptr, "A4   国産"};
        for (int i = 0; i < 6; ++i) {
            Db::exec(db, "INSERT INTO ZMASTER (ID, NAME, KIKAKU, CODE) VALUES (?, ?, ?, '')",
                     {i + 1, QStringLiteral("材料%1").arg(i + 1),
                      specs[i] ? QVariant(QString::fromUtf8(specs[i])) : QVariant()});
            Db::exec(db, "INSERT INTO ZAIRYOU (RID, ZID, ODR) VALUES (1, ?, ?)", {i + 1, i});
            Db::exec(db, "INSERT INTO KZMASTER (KID, ZID, ODR) VALUES (1, ?, ?)", {i + 1, i});
        }
        // ZID 99 has no ZMASTER row, so these lines refer to an ingredient that no longer exists.
        Db::exec(db, "INSERT INTO ZAIRYOU (RID, ZID, ODR) VALUES (1, 99, 9)");
        Db::exec(db, "INSERT INTO KZMASTER (KID, ZID, ODR) VALUES (1, 99, 9)");
        Db::exec(
            db,
            "INSERT INTO RECIPE (KIND, DATE, SEASON, CUIS, BGENKA, NAME) VALUES (1, '2003-04-01', 2, 3, 100, "
            "'古い献立')");
        Db::exec(db, "INSERT INTO KMASTER (NAME, MAXV) VALUES ('古い料理', 5)");
    });
    basFile::UpdateTables();
    // One upgrade shows the busy window once and hides it once, and the dedicated upgrade
    // connection is gone afterwards.
    EXPECT_EQ(e.shown, 1);
    EXPECT_EQ(e.hidden, 1);
    EXPECT_FALSE(QSqlDatabase::contains("dishora_upgrade")) << "the upgrade connection is closed";
    expectCurrent(gDBPath);

    // A leading mark such as "@" or "K" followed by a number is split into KTANI and KTANKA, and
    // the rest stays in KIKAKU. Runs of spaces collapse to one. Null becomes an empty string. Text
    // with no mark at the front is kept whole.
    struct Want {
        int zid;
        const char *kikaku, *ktanka, *ktani;
    } wants[] = {{1, "国産", "120", "@"},    {2, "", "1200", "K"}, {3, "1kg 国産", "", ""},
                 {4, "12.5円 国産", "", ""}, {5, "", "", ""},      {6, "A4 国産", "", ""}};
    for (const char* table : {"ZMASTER", "ZAIRYOU"})
        for (const auto& w : wants) {
            const QString col = QString(table) == "ZMASTER" ? "ID" : "ZID";
            onFile(gDBPath, [&](QSqlDatabase& db) {
                QSqlQuery q = Db::exec(
                    db, QStringLiteral("SELECT KIKAKU, KTANKA, KTANI FROM %1 WHERE %2 = ?").arg(table, col),
                    {w.zid});
                ASSERT_TRUE(q.next());
                EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(w.kikaku)) << table << w.zid;
                EXPECT_FALSE(q.value(0).isNull()) << table << w.zid;
                EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(w.ktanka)) << table << w.zid;
                EXPECT_EQ(q.value(2).toString(), QString::fromUtf8(w.ktani)) << table << w.zid;
            });
        }
    // KZMASTER keeps the text unsplit, and the row for the missing ingredient stays Null, while
    // ZAIRYOU's row for it becomes an empty string.
    EXPECT_EQ(valueOf(gDBPath, "SELECT KIKAKU FROM KZMASTER WHERE ZID = 1").toString(), "@120 国産");
    EXPECT_TRUE(valueOf(gDBPath, "SELECT KIKAKU FROM KZMASTER WHERE ZID = 99").isNull())
        << "deleted ingredient keeps Null";
    EXPECT_EQ(valueOf(gDBPath, "SELECT KIKAKU FROM ZAIRYOU WHERE ZID = 99").toString(), "");
    EXPECT_EQ(valueOf(gDBPath, "SELECT NAME FROM RECIPE").toString(), "古い献立");
    EXPECT_EQ(valueOf(gDBPath, "SELECT DATE FROM RECIPE").toString(), "2003-04-01");
    EXPECT_EQ(valueOf(gDBPath, "SELECT NAME FROM KMASTER").toString(), "古い料理");
    // The seasons are seeded by the upgrade with the same names, orders and colour as on a fresh
    // file.
    EXPECT_EQ(valueOf(gDBPath,
                      "SELECT GROUP_CONCAT(DTV || ODR || COLOR, ',') FROM (SELECT * FROM S4KIND ORDER BY ID)")
                  .toString(),
              "春0-2147483643,夏1-2147483643,秋2-2147483643,冬3-2147483643");
    EXPECT_EQ(
        valueOf(gDBPath, "SELECT GROUP_CONCAT(DTV, ',') FROM (SELECT * FROM CUKIND ORDER BY ID)").toString(),
        "洋食,和食,中華,フランス");
    EXPECT_EQ(valueOf(gDBPath, "SELECT MSGMEMO FROM SYSMEMO WHERE ID = 1").toString(), Schema::defaultMemo());
    EXPECT_TRUE(e.messages.isEmpty());

    // A second start finds the marker and does nothing.
    onFile(gDBPath,
           [](QSqlDatabase& db) { Db::exec(db, "UPDATE ZMASTER SET KIKAKU = '@5 x' WHERE ID = 1"); });
    // The second run must not show the busy window or convert the text again, so the manual edit
    // survives.
    basFile::UpdateTables();
    EXPECT_EQ(e.shown, 1);
    EXPECT_EQ(valueOf(gDBPath, "SELECT KIKAKU FROM ZMASTER WHERE ID = 1").toString(), "@5 x");
}

TEST(Upgrade, IntermediateLayouts) {
    // Each run starts from a fresh UpgradeEnv, so every run must hide the busy window exactly
    // once.
    for (int step : {14, 26, 43, 60, 64}) {
        SCOPED_TRACE(step);
        UpgradeEnv e;
        buildLayout(gDBPath, step);
        // The tray count in NP must reach NPR as the number 3.
        if (step == 26)
            onFile(gDBPath,
                   [](QSqlDatabase& db) { Db::exec(db, "INSERT INTO KMASTER (NAME, NP) VALUES ('x', 3)"); });
        basFile::UpdateTables();
        expectCurrent(gDBPath);
        // Files built after the seasons were first seeded must not receive a second set.
        EXPECT_EQ(valueOf(gDBPath, "SELECT COUNT(*) FROM S4KIND").toInt(), 4) << "no second set of seasons";
        EXPECT_EQ(valueOf(gDBPath, "SELECT COUNT(*) FROM SYSMEMO").toInt(), 1);
        if (step == 26) {
            EXPECT_EQ(valueOf(gDBPath, "SELECT NPR FROM KMASTER").toDouble(), 3.0);
        }
        EXPECT_EQ(e.hidden, 1);
    }
}

// A file upgraded by an earlier release has the marker: the steps after it
// still add their indexes, once, and a start with nothing to do shows no busy
// window.
TEST(Upgrade, MarkedFileGetsTheLaterIndexes) {
    UpgradeEnv e;
    {
        QSqlDatabase db = Db::createFile(kConn, gDBPath);
        Schema::createCurrent(db);
        // Dropping only the indexes of steps after the marker step gives a file that looks already
        // upgraded but lacks those indexes.
        for (const IndexDef& i : Schema::indexes())
            if (i.step > Upgrade::kMarkerStep) Db::exec(db, QStringLiteral("DROP INDEX %1").arg(i.name));
        Db::exec(db, "INSERT INTO ZAIRYOU (RID, ZID, ODR) VALUES (1, 7, 0)");
    }
    Db::closeConn(kConn);
    basFile::UpdateTables();
    EXPECT_EQ(e.shown, 1);
    EXPECT_EQ(e.hidden, 1);
    expectCurrent(gDBPath);
    for (const char* idx : {"ZAIRYOU_ZID", "DISHORA_KID"})
        EXPECT_TRUE(valueOf(gDBPath, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {idx})
                        .isValid())
            << idx;
    EXPECT_EQ(valueOf(gDBPath, "SELECT ZID FROM ZAIRYOU").toInt(), 7);
    // Lines of an ingredient are found through the index, not by a scan.
    onFile(gDBPath, [](QSqlDatabase& db) {
        QSqlQuery q = Db::exec(db, "EXPLAIN QUERY PLAN SELECT ID FROM ZAIRYOU WHERE ZID = 7");
        QString plan;
        // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, which names the index the
        // query uses.
        while (q.next())
            plan += q.value(3).toString();
        EXPECT_TRUE(plan.contains("ZAIRYOU_ZID")) << plan.toStdString();
    });

    // Once the indexes exist, a further run finds nothing to do and does not show the busy window.
    basFile::UpdateTables();
    EXPECT_EQ(e.shown, 1) << "nothing left to do";
}

TEST(Upgrade, FailedStepLeavesTheFileAsBeforeItAndResumes) {
    UpgradeEnv e;
    buildLayout(gDBPath, 0);
    // A view over CUIS makes the drop of step 6 fail after SEASON went.
    onFile(gDBPath, [](QSqlDatabase& db) {
        Db::exec(db, "INSERT INTO RECIPE (KIND, SEASON, CUIS) VALUES (1, 2, 3)");
        Db::exec(db, "CREATE VIEW OLDCUIS AS SELECT CUIS FROM RECIPE");
    });
    try {
        // The error must name step 6, the step that failed.
        basFile::UpdateTables();
        FAIL() << "expected a failure";
    } catch (const DbError& err) {
        EXPECT_TRUE(err.message().contains("手順 6")) << err.message().toStdString();
    }
    EXPECT_EQ(e.shown, 1);
    // The busy window is hidden even though the upgrade failed, and the upgrade connection is
    // closed.
    EXPECT_EQ(e.hidden, 1) << "the busy window never stays up";
    EXPECT_FALSE(QSqlDatabase::contains("dishora_upgrade"));
    // Step 5 stays committed, step 6 is undone as a whole, and no later step has run:
    // KMASTER.SEASON and IDXWORK are still missing.
    onFile(gDBPath, [](QSqlDatabase& db) {
        EXPECT_TRUE(Db::columnExists(db, "KKIND2", "PRFX")) << "step 5 stays";
        EXPECT_TRUE(Db::columnExists(db, "RECIPE", "SEASON")) << "step 6 rolled back whole";
        EXPECT_TRUE(Db::columnExists(db, "RECIPE", "CUIS"));
        EXPECT_FALSE(Db::columnExists(db, "KMASTER", "SEASON"));
        EXPECT_FALSE(Db::tableExists(db, "IDXWORK"));
        Db::exec(db, "DROP VIEW OLDCUIS");
    });
    // Once the view is dropped, the next run resumes from step 6 and keeps the recipe row.
    basFile::UpdateTables();
    expectCurrent(gDBPath);
    EXPECT_EQ(valueOf(gDBPath, "SELECT COUNT(*) FROM RECIPE").toInt(), 1);
}

TEST(Upgrade, DuplicateIngredientKeys) {
    UpgradeEnv e;
    buildLayout(gDBPath, 37, true);
    onFile(gDBPath, [](QSqlDatabase& db) {
        struct Row {
            int id;
            QVariant shiire;
            const char* name;
        } rows[] = {{5, 1, "before"},      {6, QVariant(), "6a"}, {6, 3, "6b"}, {7, 3, "7a"},
                    {7, QVariant(), "7b"}, {8, 3, "8a"},          {8, 4, "8b"}, {8, QVariant(), "8c"}};
        // IDs 6 and 7 each have one row with a SHIIRE value and one without. ID 8 has two
        // different SHIIRE values and one Null.
        for (const auto& r : rows)
            Db::exec(db, "INSERT INTO ZMASTER (ID, SHIIRE, NAME) VALUES (?, ?, ?)", {r.id, r.shiire, r.name});
    });
    basFile::UpdateTables();
    // A row with a SHIIRE value wins over a Null one with the same ID. The two valued rows of ID 8
    // cannot be resolved, so both stay, and only its Null row goes.
    EXPECT_EQ(
        valueOf(gDBPath, "SELECT GROUP_CONCAT(NAME, ',') FROM (SELECT NAME FROM ZMASTER ORDER BY rowid)")
            .toString(),
        "before,6b,7a,8a,8b");
    // Reported by each of the three passes.
    EXPECT_EQ(e.messages, QStringList(3, "自動修復できない重複データがあります。ID=8"));
    // IDXWORK is left in place after a duplicate that could not be repaired.
    onFile(gDBPath, [](QSqlDatabase& db) { EXPECT_TRUE(Db::tableExists(db, "IDXWORK")); });
}

TEST(Upgrade, MessagesWithoutHookAreCollected) {
    ProgDir p{ProgDir::Db::None, false};
    // The collected messages persist between tests, so the list is cleared before and after this
    // one.
    Upgrade::clearCollectedMessages();
    buildLayout(gDBPath, 64, true);
    onFile(gDBPath, [](QSqlDatabase& db) {
        // With no message hook set, the refusal for ID 1, which has two SHIIRE values, goes to the
        // collected list.
        Db::exec(db, "INSERT INTO ZMASTER (ID, SHIIRE) VALUES (1, 1), (1, 2)");
        basFile::DelDupZMaster(db);
    });
    EXPECT_EQ(Upgrade::collectedMessages(), QStringList{"自動修復できない重複データがあります。ID=1"});
    Upgrade::clearCollectedMessages();
}

// Empty rows are converted by one statement and the others through their
// distinct texts: a table of many mixed rows ends exactly as row by row, and
// texts that differ only in case keep their own results.
TEST(Upgrade, GradeTextsOfManyMixedRows) {
    UpgradeEnv e;
    buildLayout(gDBPath, 43);
    struct Case {
        const char* old; // nullptr = Null
        const char *kikaku, *ktanka, *ktani;
    } cases[] = {
        {nullptr, "", "", ""},
        {"@120 国産", "国産", "120", "@"},
        {"", "", "", ""},
        {"K1200", "", "1200", "K"},
        {"   ", "", "", ""},
        {"国産 1kg", "国産 1kg", "", ""},
        {"A4   国産", "A4 国産", "", ""},
        {"  200g×10 業務用 ", "200g×10 業務用", "", ""},
        {"K1,200 国産", "K1,200 国産", "", ""}, // a comma is no price after a mark
        {"k0.5", "", "0.5", "k"},
        {"K0.5", "", "0.5", "K"},
        {"K", "K", "", ""},
    };
    // 1300 rows cycle through the 12 cases. Since 1300 = 108 × 12 + 4, the first four cases appear
    // 109 times and the rest 108.
    const int n = 1300;
    const int kinds = static_cast<int>(std::size(cases));
    onFile(gDBPath, [&](QSqlDatabase& db) {
        // All 2600 inserts go into one transaction, which is committed once at the end.
        TransGuard g(db);
        for (int i = 0; i < n; ++i) {
            const Case& c = cases[i % kinds];
            const QVariant old = c.old ? QVariant(QString::fromUtf8(c.old)) : QVariant();
            Db::exec(db, "INSERT INTO ZMASTER (ID, NAME, KIKAKU) VALUES (?, 'x', ?)", {i + 1, old});
            Db::exec(db, "INSERT INTO ZAIRYOU (RID, ZID, ODR, KIKAKU) VALUES (1, ?, ?, ?)", {i + 1, i, old});
        }
        g.commit();
    });
    basFile::UpdateTables();
    for (const char* table : {"ZMASTER", "ZAIRYOU"}) {
        onFile(gDBPath, [&](QSqlDatabase& db) {
            QSqlQuery q = Db::exec(
                db, QStringLiteral("SELECT KIKAKU, KTANKA, KTANI FROM %1 ORDER BY rowid").arg(table));
            int i = 0;
            // Row i is checked against cases[i % kinds], on the basis that rowid order follows the
            // order of insertion.
            for (; q.next(); ++i) {
                const Case& c = cases[i % kinds];
                SCOPED_TRACE(testing::Message()
                             << table << " row " << i << " '" << (c.old ? c.old : "Null") << "'");
                // No result column may be Null, not even for a Null source text.
                for (int k = 0; k < 3; ++k)
                    ASSERT_FALSE(q.value(k).isNull()) << k;
                ASSERT_EQ(q.value(0).toString(), QString::fromUtf8(c.kikaku));
                ASSERT_EQ(q.value(1).toString(), QString::fromUtf8(c.ktanka));
                ASSERT_EQ(q.value(2).toString(), QString::fromUtf8(c.ktani));
            }
            // The row count shows that the conversion neither dropped nor added any rows.
            EXPECT_EQ(i, n);
        });
    }
}
