/*
 * Tests merging a transfer file, built at the head office, into a store database. In the table
 * test each case starts from a fresh World holding one head-office recipe. It adds head-office
 * rows, builds the file, adds store rows, merges, and then checks the store rows and the
 * MergeOutput. The other tests check that a merge is refused, or rolled back, and leaves the store
 * dump unchanged, that a recipe sent again replaces its lines, and that received recipes are
 * priced at store prices. A single shared connection is switched between the head office and the
 * store by useHo and useStore, so each helper has to run on the side its comment names.
 */
#include "calc/Genka.h"
#include "calendar/CalLogic.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "exchange/core/Merge.h"
#include "exchange/core/TransferBuild.h"
#include "support/ExchangeFixture.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

using namespace ExFix;
using Exchange::MergeOutput;
using Exchange::Result;

namespace {

// kSrc is the recipe's date at the head office and kDst is the date it takes at the store, as set
// by the transfer item built in World.
const QDate kSrc(2026, 3, 2);
const QDate kDst(2026, 4, 6);

// Every row of every table of the shared database, and its layout: equal
// dumps mean an unchanged database.
QString dump() {
    // The layout text comes first, ordered by type and name, so that an added trigger, view or
    // table changes the dump. The rows of each table follow, in rowid order.
    QString out;
    QStringList tables;
    {
        QSqlQuery q = Db::exec("SELECT name, sql FROM sqlite_master ORDER BY type, name");
        while (q.next()) {
            out += q.value(1).toString() + '\n';
            // Only tables get their rows dumped; indexes, triggers and views appear only through
            // their SQL text.
            if (q.value(1).toString().startsWith("CREATE TABLE")) tables << q.value(0).toString();
        }
    }
    for (const QString& t : tables) {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        const int n = q.record().count();
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                out += (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString()) + '|';
            out += '\n';
        }
    }
    return out;
}

// A head office with one recipe of kind A on kSrc: a dish of two
// ingredients (人参 50 g, 玉葱 30 g) with pictures on both.
struct World {
    ExchangeWorld w;
    // Head-office IDs: the two ingredients, the dish and the recipe.
    int z1 = 0, z2 = 0, d1 = 0, r1 = 0;
    QVector<Exchange::TransItem> items;
    World() {
        w.useHo();
        z1 = AddZai(Zai("人参").Price(Money::fromInt(300)));
        z2 = AddZai(Zai("玉葱").Price(Money::fromInt(200)));
        d1 = AddDish("肉じゃが", {{z1, 50}, {z2, 30}}, "K7.jpg");
        r1 = AddRecipe(w.codes.kindA, kSrc, {d1}, "R1.jpg");
        items = {{w.codes.kindA, kSrc, kDst}};
        // The store number is 7, so the limit cases can target this store with 7 and another store
        // with 8.
        gMiseNo = 7;
    }
    // Builds at the head office and leaves the shared connection on the store.
    void send() {
        w.useHo();
        Exchange::BuildOutput bo;
        // Builds the transfer file that every later merge reads from gSubDBPath.
        const Result r = Exchange::BuildTransfer(items, bo);
        ASSERT_TRUE(r.ok()) << r.text.toStdString();
        // Any store setup and the merge that follow run against the store.
        w.useStore();
    }
    Result merge(MergeOutput& out, bool purge = true) {
        w.useStore();
        Exchange::MergeOptions o;
        o.purge = purge;
        // Unlike the table loop, which calls MergeReceived without options, this sets purge
        // explicitly, with true by default.
        return Exchange::MergeReceived(gSubDBPath, out, {}, o);
    }
    // Finds the store recipe whose HID links it to r1; toInt on a missing row gives 0, which the
    // "gone" checks use.
    int storeRecipe() { return Value("SELECT ID FROM RECIPE WHERE HID = ?", {r1}).toInt(); }
};

struct Case {
    const char* what;
    std::function<void(World&)> ho;    // more head-office rows (connection on the head office)
    std::function<void(World&)> store; // the store before the merge (connection on the store)
    std::function<void(World&, const MergeOutput&)> check;
};

} // namespace

TEST(Merge, TableOfCases) {
    const Case cases[] = {
        {"new rows", nullptr, nullptr,
         [](World& t, const MergeOutput& out) {
             const int rid = t.storeRecipe();
             ASSERT_GT(rid, 0);
             EXPECT_EQ(Value("SELECT DATE FROM RECIPE WHERE ID = ?", {rid}).toString(), "2026-04-06");
             EXPECT_EQ(Value("SELECT KIND FROM RECIPE WHERE ID = ?", {rid}).toInt(), t.w.codes.kindA);
             EXPECT_EQ(Count("KMASTER WHERE HID = ?", {t.d1}), 1);
             // Both received ingredients arrive as head-office rows: their HID is set and SHIIRE
             // is left null.
             EXPECT_EQ(Count("ZMASTER WHERE HID IS NOT NULL AND HID <> 0 AND SHIIRE IS NULL"), 2);
             EXPECT_EQ(Count("DISHORA WHERE RID = ?", {rid}), 1);
             // Lines on the local dish and ingredients, priced from them (the
             // head office sends 0 as the store price).
             EXPECT_EQ(Count("ZAIRYOU z JOIN ZMASTER m ON m.ID = z.ZID JOIN KMASTER k ON k.ID = z.KID "
                             "WHERE z.RID = ? AND z.KAKAKU = 0 AND m.HID > 0 AND k.HID = ?",
                             {rid, t.d1}),
                       2);
             // The cached cost ratio is cleared so that it is worked out again from store prices.
             EXPECT_TRUE(Value("SELECT MGENKAR FROM RECIPE WHERE ID = ?", {rid}).isNull());
             EXPECT_EQ(Count("RKINDN"), 2);
             // The received picture gets a local name built from the head-office ID, RH<r1>.jpg,
             // and recipePics pairs it with the name on the server.
             EXPECT_EQ(Value("SELECT PIC FROM RECIPE WHERE ID = ?", {rid}).toString(),
                       QStringLiteral("RH%1.jpg").arg(t.r1));
             ASSERT_EQ(out.recipePics.size(), 1);
             EXPECT_EQ(out.recipePics[0],
                       qMakePair(QStringLiteral("R1.jpg"), QStringLiteral("RH%1.jpg").arg(t.r1)));
             ASSERT_EQ(out.dishPics.size(), 1);
             EXPECT_EQ(out.dishPics[0],
                       qMakePair(QStringLiteral("K7.jpg"), QStringLiteral("KH%1.jpg").arg(t.d1)));
             // With one received recipe, firstDate is its store date.
             EXPECT_EQ(out.firstDate, kDst);
         }},
        {"a recipe merged before is overwritten in place, its lines replaced", nullptr,
         [](World& t) {
             // An earlier store recipe makes the local IDs differ from the head-office ones, so
             // the linked recipe below gets local ID 2.
             AddRecipe(t.w.codes.kindB, {2026, 1, 1}, {}); // shifts the local IDs
             const int z = AddZai(Zai("店の材料"));
             const int d = AddDish("店の献立", {{z, 10}});
             // HID r1 marks this recipe as merged before; QT and MGENKAR are then set so the check
             // can show they were overwritten with 0 and null.
             const int rid = AddRecipe(t.w.codes.kindA, {2026, 1, 1}, {d}, "", t.r1);
             Db::exec("UPDATE RECIPE SET QT = 55, MGENKAR = '12.3%' WHERE ID = ?", {rid});
         },
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(Count("RECIPE WHERE HID = ?", {t.r1}), 1);
             const int rid = t.storeRecipe();
             EXPECT_EQ(rid, 2) << "same local ID";
             EXPECT_EQ(Value("SELECT DATE FROM RECIPE WHERE ID = ?", {rid}).toString(), "2026-04-06");
             EXPECT_EQ(Value("SELECT QT FROM RECIPE WHERE ID = ?", {rid}).toInt(), 0);
             EXPECT_TRUE(Value("SELECT MGENKAR FROM RECIPE WHERE ID = ?", {rid}).isNull());
             EXPECT_EQ(Count("ZAIRYOU WHERE RID = ?", {rid}), 2) << "the store's old line is gone";
             EXPECT_EQ(Count("DISHORA WHERE RID = ?", {rid}), 1);
         }},
        {"a matched dish's ingredient list is replaced", nullptr,
         [](World& t) {
             const int z = AddZai(Zai("店の材料"));
             // The store already holds the dish linked to d1, with one store line and a store
             // picture; the merge keeps its local ID 1 and replaces both its list and its picture.
             AddDish("肉じゃが", {{z, 10}}, "L1b.jpg", t.d1);
         },
         [](World& t, const MergeOutput&) {
             const int kid = Value("SELECT ID FROM KMASTER WHERE HID = ?", {t.d1}).toInt();
             EXPECT_EQ(kid, 1);
             EXPECT_EQ(Count("KZMASTER WHERE KID = ?", {kid}), 2);
             EXPECT_EQ(Count("KZMASTER WHERE KID = ? AND HID > 0", {kid}), 2);
             EXPECT_EQ(Value("SELECT PIC2 FROM KMASTER WHERE ID = ?", {kid}).toString(),
                       QStringLiteral("KH%1.jpg").arg(t.d1));
         }},
        {"a store ingredient of a received name is kept and prices the received lines", nullptr,
         [](World&) { AddZai(Zai("人参").Price(Money::fromInt(500))); },
         [](World& t, const MergeOutput&) {
             // Only one row of that name remains, so the received ingredient maps onto the store's
             // row, which keeps its null HID.
             EXPECT_EQ(Count("ZMASTER WHERE NAME = '人参'"), 1);
             const int own = Value("SELECT ID FROM ZMASTER WHERE NAME = '人参'").toInt();
             EXPECT_TRUE(Value("SELECT HID FROM ZMASTER WHERE ID = ?", {own}).isNull());
             EXPECT_EQ(Value("SELECT KAKAKU FROM ZAIRYOU WHERE ZID = ? AND RID = ?", {own, t.storeRecipe()})
                           .toString(),
                       "25")
                 << "50 g at 500 a kg";
             EXPECT_EQ(Count("KZMASTER WHERE ZID = ?", {own}), 1);
         }},
        {"a received line with a divisor (30/3) is priced for its share",
         [](World& t) {
             // QT2 3 divides the 30 g line, giving 10 g: 10/1000 × 600 = 6.
             Db::exec("UPDATE ZAIRYOU SET QT2 = 3 WHERE RID = ? AND ZID = ?", {t.r1, t.z2});
         },
         [](World&) { AddZai(Zai("玉葱").Price(Money::fromInt(600))); },
         [](World& t, const MergeOutput&) {
             const int own = Value("SELECT ID FROM ZMASTER WHERE NAME = '玉葱'").toInt();
             EXPECT_EQ(
                 Value("SELECT QT2 FROM ZAIRYOU WHERE ZID = ? AND RID = ?", {own, t.storeRecipe()}).toInt(),
                 3);
             EXPECT_EQ(Value("SELECT KAKAKU FROM ZAIRYOU WHERE ZID = ? AND RID = ?", {own, t.storeRecipe()})
                           .toString(),
                       "6")
                 << "10 g at 600 a kg";
         }},
        {"a store line without a price, not received in this merge, is priced as well", nullptr,
         [](World& t) {
             const int z = AddZai(Zai("店の大根").Price(Money::fromInt(400)));
             const int rid = AddRecipe(t.w.codes.kindB, {2026, 4, 7}, {AddDish("店の煮物", {{z, 50}})});
             // A store line with a null price, outside the received recipe; repricing fills every
             // null price in the store, not just the received lines.
             Db::exec("UPDATE ZAIRYOU SET KAKAKU = NULL WHERE RID = ?", {rid});
         },
         [](World&, const MergeOutput&) {
             EXPECT_EQ(Value("SELECT z.KAKAKU FROM ZAIRYOU z JOIN ZMASTER m ON m.ID = z.ZID "
                             "WHERE m.NAME = '店の大根'")
                           .toString(),
                       "20")
                 << "50 g at 400 a kg";
             EXPECT_EQ(Count("ZAIRYOU WHERE KAKAKU IS NULL"), 0);
         }},
        {"head-office duplicates are folded into the kept row",
         [](World& t) {
             // A second 玉葱 and a second 肉じゃが at the head office. The recipe is rebuilt with all
             // three dishes, so r1 takes the new ID.
             const int dup = AddZai(Zai("玉葱").Price(Money::fromInt(250)));
             const int d2 = AddDish("玉葱スープ", {{dup, 40}});
             const int dupK = AddDish("肉じゃが", {{t.z1, 20}});
             Db::exec("DELETE FROM ZAIRYOU WHERE RID = ?", {t.r1});
             Db::exec("DELETE FROM DISHORA WHERE RID = ?", {t.r1});
             Db::exec("DELETE FROM RECIPE WHERE ID = ?", {t.r1});
             t.r1 = AddRecipe(t.w.codes.kindA, kSrc, {t.d1, d2, dupK}, "R1.jpg");
         },
         nullptr,
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(Count("ZMASTER WHERE NAME = '玉葱'"), 1);
             // Duplicates fold into the row with the lower HID, z2. The lines are 2 from d1, 1
             // from d2 and 1 from dupK, which gives the 4 below with no dangling ZID or KID.
             EXPECT_EQ(Value("SELECT HID FROM ZMASTER WHERE NAME = '玉葱'").toInt(), t.z2)
                 << "the lower HID stays";
             EXPECT_EQ(Count("KMASTER WHERE NAME = '肉じゃが'"), 1);
             const int rid = t.storeRecipe();
             EXPECT_EQ(Count("ZAIRYOU WHERE RID = ? AND ZID NOT IN (SELECT ID FROM ZMASTER)", {rid}), 0);
             EXPECT_EQ(Count("ZAIRYOU WHERE RID = ? AND KID NOT IN (SELECT ID FROM KMASTER)", {rid}), 0);
             EXPECT_EQ(Count("DISHORA WHERE RID = ? AND KID NOT IN (SELECT ID FROM KMASTER)", {rid}), 0);
             EXPECT_EQ(Count("ZAIRYOU WHERE RID = ?", {rid}), 4);
         }},
        {"an ingredient received earlier folds into one received now, for the store's lines too", nullptr,
         [](World& t) {
             // The store already has a 玉葱 received earlier under HID 9000, used by a store dish;
             // it folds into the row received now, and the store's line follows it.
             const int old = AddZai(Zai("玉葱").Hid(9000));
             AddRecipe(t.w.codes.kindB, {2026, 5, 1}, {AddDish("店の献立", {{old, 10}})});
         },
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(Count("ZMASTER WHERE NAME = '玉葱'"), 1);
             const int kept = Value("SELECT ID FROM ZMASTER WHERE NAME = '玉葱'").toInt();
             EXPECT_EQ(Value("SELECT HID FROM ZMASTER WHERE ID = ?", {kept}).toInt(), t.z2);
             EXPECT_EQ(
                 Count("ZAIRYOU WHERE ZID = ? AND RID IN (SELECT ID FROM RECIPE WHERE HID IS NULL)", {kept}),
                 1);
             // Two list rows point at the kept 玉葱: one from d1 and one from the store dish.
             EXPECT_EQ(Count("KZMASTER WHERE ZID = ?", {kept}), 2);
             EXPECT_EQ(Count("ZAIRYOU WHERE ZID NOT IN (SELECT ID FROM ZMASTER)"), 0);
         }},
        {"a file without recipes: the cutoff is three months before today",
         [](World& t) {
             // No head-office recipe exists on 2026-03-09, so the file carries none and firstDate
             // falls back to today.
             t.items = {{t.w.codes.kindA, {2026, 3, 9}, kDst}};
             // With today at 2026-05-31, three months back has no 31st, so the cutoff is the month
             // end, 2026-02-28.
             Globals::setToday({2026, 5, 31});
         },
         nullptr,
         [](World&, const MergeOutput& out) {
             EXPECT_EQ(out.firstDate, QDate(2026, 5, 31));
             EXPECT_EQ(out.cutoff, QDate(2026, 2, 28));
             EXPECT_TRUE(out.recipePics.isEmpty());
             EXPECT_EQ(Count("RECIPE"), 0);
             // Today is reset inside the check so that later cases use the real date again.
             Globals::setToday(QDate());
         }},
        {"the store's own recipe of the kind and day wins", nullptr,
         [](World& t) {
             const int z = AddZai(Zai("店の材料"));
             // A store recipe (null HID) for kind A on kDst takes the slot: the received recipe,
             // its lines, its dish rows and its picture entry are all dropped.
             AddRecipe(t.w.codes.kindA, kDst, {AddDish("店の献立", {{z, 10}})});
         },
         [](World& t, const MergeOutput& out) {
             EXPECT_EQ(Count("RECIPE WHERE KIND = ? AND DATE = ?", {t.w.codes.kindA, "2026-04-06"}), 1);
             EXPECT_EQ(t.storeRecipe(), 0) << "the received recipe is gone";
             EXPECT_EQ(Count("ZAIRYOU"), 1);
             EXPECT_EQ(Count("DISHORA"), 1);
             EXPECT_TRUE(out.recipePics.isEmpty()) << "no picture for a recipe that is gone";
         }},
        {"the recipe received now wins over one received before", nullptr,
         [](World& t) {
             const int z = AddZai(Zai("前の材料").Hid(900));
             // A recipe received earlier (HID 999) with a dish and ingredient received earlier
             // holds the same slot; the new one replaces it and leaves no orphan lines.
             AddRecipe(t.w.codes.kindA, kDst, {AddDish("前の献立", {{z, 10}}, "", 901)}, "", 999);
         },
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(Count("RECIPE WHERE KIND = ? AND DATE = ?", {t.w.codes.kindA, "2026-04-06"}), 1);
             EXPECT_GT(t.storeRecipe(), 0);
             EXPECT_EQ(Count("RECIPE WHERE HID = 999"), 0);
             EXPECT_EQ(Count("ZAIRYOU WHERE RID NOT IN (SELECT ID FROM RECIPE)"), 0);
         }},
        {"two received recipes of one kind and day: the lowest HID stays",
         [](World& t) { AddRecipe(t.w.codes.kindA, kSrc, {t.d1}); }, nullptr,
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(Count("RECIPE"), 1);
             EXPECT_EQ(Value("SELECT HID FROM RECIPE").toInt(), t.r1);
             EXPECT_EQ(Count("ZAIRYOU"), 2);
         }},
        {"a limit of this store keeps the kind's recipes and their rows out",
         [](World& t) { AddLimit(7, t.w.codes.kindA); }, nullptr,
         [](World&, const MergeOutput& out) {
             EXPECT_EQ(Count("RECIPE"), 0);
             EXPECT_EQ(Count("DISHORA"), 0);
             EXPECT_EQ(Count("ZAIRYOU"), 0);
             EXPECT_TRUE(out.recipePics.isEmpty());
         }},
        {"a limit of another store has no effect", [](World& t) { AddLimit(8, t.w.codes.kindA); }, nullptr,
         [](World& t, const MergeOutput&) {
             EXPECT_GT(t.storeRecipe(), 0);
             EXPECT_EQ(Count("ZAIRYOU"), 2);
         }},
        {"renaming shorter than the kinds", nullptr, [](World&) { AddRename("本店A", "SA", "logo.png"); },
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(
                 Value("SELECT DTV || '|' || NAME2 || '|' || PIC FROM RKIND WHERE ID = ?", {t.w.codes.kindA})
                     .toString(),
                 "本店A|SA|logo.png");
             EXPECT_EQ(
                 Value("SELECT DTV || '|' || NAME2 FROM RKIND WHERE ID = ?", {t.w.codes.kindB}).toString(),
                 "B定食|B");
             EXPECT_EQ(Value("SELECT NAME2 FROM RKINDN WHERE ID = ?", {t.w.codes.kindA}).toString(), "A");
         }},
        {"renaming longer than the kinds", nullptr,
         [](World&) {
             // Empty fields leave the kind's value alone: A keeps NAME2 A and B keeps DTV B定食. The
             // third row has no kind to pair with and adds none.
             AddRename("本店A", "", "");
             AddRename("", "SB", "b.png");
             AddRename("余り", "X", "x.png");
         },
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(
                 Value("SELECT DTV || '|' || NAME2 FROM RKIND WHERE ID = ?", {t.w.codes.kindA}).toString(),
                 "本店A|A");
             EXPECT_EQ(
                 Value("SELECT DTV || '|' || NAME2 || '|' || PIC FROM RKIND WHERE ID = ?", {t.w.codes.kindB})
                     .toString(),
                 "B定食|SB|b.png");
             EXPECT_EQ(Count("RKIND"), 2);
         }},
        {"a store line whose HID equals a received line of another recipe is untouched", nullptr,
         [](World& t) {
             const int z = AddZai(Zai("店の材料"));
             const int rid = AddRecipe(t.w.codes.kindB, {2026, 5, 1}, {AddDish("店の献立", {{z, 10}})});
             // The head office's first line has ID 1.
             Db::exec("UPDATE ZAIRYOU SET HID = 1, QT = 77 WHERE RID = ?", {rid});
         },
         [](World&, const MergeOutput&) {
             // The store line sharing HID 1 with a received line of another recipe keeps its QT
             // 77, so lines are matched only within the received recipe.
             EXPECT_EQ(Count("ZAIRYOU WHERE HID = 1 AND QT = 77 AND RID IN (SELECT ID FROM RECIPE WHERE HID "
                             "IS NULL)"),
                       1);
         }},
        {"lines of an ingredient and a dish the head office deleted point at nothing",
         [](World& t) {
             // A head-office line names dish 4444 and ingredient 9999, which exist nowhere at the
             // head office; RGRP 9 lets the check find it.
             DbRow("ZAIRYOU")
                 .set("RID", t.r1)
                 .set("KID", 4444)
                 .set("ZID", 9999)
                 .set("QT", 5.0)
                 .set("RGRP", 9)
                 .insert();
         },
         [](World&) {
             // Store rows with those very IDs must not catch the received line, which arrives with
             // ZID and KID set to 0.
             DbRow("ZMASTER").set("ID", 9999).set("NAME", "店の材料").insert();
             DbRow("KMASTER").set("ID", 4444).set("NAME", "店の献立").insert();
         },
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(Count("ZAIRYOU WHERE RID = ? AND RGRP = 9 AND ZID = 0 AND KID = 0", {t.storeRecipe()}),
                       1);
             EXPECT_EQ(Count("ZAIRYOU WHERE ZID = 9999 OR KID = 4444"), 0);
         }},
        {"a dish group whose dish is not in the file: its list stays out, its row points at nothing",
         [](World& t) {
             const int z3 = AddZai(Zai("生姜"));
             const int d3 = AddDish("生姜の佃煮", {{z3, 5}});
             // d3 is tied to the recipe only by a dish-group row (RPTR 2), so the file lacks the
             // dish. Its row lands with KID 0, its list stays out, and the unused 生姜 is purged.
             DbRow("DISHORA").set("RID", t.r1).set("KID", d3).set("RPTR", 2).set("CNT", 1).insert();
         },
         nullptr,
         [](World& t, const MergeOutput&) {
             EXPECT_EQ(Count("KMASTER"), 1);
             EXPECT_EQ(Count("KZMASTER"), 2) << "only the list of the dish in the file";
             EXPECT_EQ(Count("DISHORA WHERE RID = ?", {t.storeRecipe()}), 2);
             EXPECT_EQ(Count("DISHORA WHERE RID = ? AND KID = 0", {t.storeRecipe()}), 1);
             EXPECT_EQ(Count("ZMASTER WHERE NAME = '生姜'"), 0) << "received, used by nothing: purged";
         }},
        {"the purge cutoff is three months before the first date, at a month end",
         [](World& t) {
             // The item lands on 2026-05-31, so firstDate is that day and the cutoff is
             // 2026-02-28.
             t.items = {{t.w.codes.kindA, kSrc, {2026, 5, 31}}};
         },
         [](World& t) {
             // HID 50, dated 2026-02-27, is before the cutoff and is purged; HID 51, dated on the
             // cutoff day itself, stays.
             AddRecipe(t.w.codes.kindB, {2026, 2, 27}, {}, "", 50);
             AddRecipe(t.w.codes.kindB, {2026, 2, 28}, {}, "", 51);
         },
         [](World&, const MergeOutput& out) {
             EXPECT_EQ(out.firstDate, QDate(2026, 5, 31));
             EXPECT_EQ(out.cutoff, QDate(2026, 2, 28));
             EXPECT_EQ(Count("RECIPE WHERE HID = 50"), 0);
             EXPECT_EQ(Count("RECIPE WHERE HID = 51"), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh World for each case: head-office rows go in before send so they are in the file,
        // and store rows after send so they are on the store.
        World t;
        if (c.ho) c.ho(t);
        t.send();
        if (c.store) c.store(t);
        MergeOutput out;
        QStringList shown;
        const Result r = Exchange::MergeReceived(gSubDBPath, out, [&](const QString& s) { shown << s; });
        ASSERT_TRUE(r.ok()) << r.text.toStdString();
        // The three progress steps are reported once each, in this order.
        EXPECT_EQ(shown, (QStringList{"データの格納中", "重複データの確認中", "価格の再計算中"}));
        // The attached head-office file is detached after the merge, and no temporary table
        // survives it.
        EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'hq'").toInt(), 0);
        EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM temp.sqlite_master").toInt(), 0) << "no work table left";
        c.check(t, out);
    }
}

TEST(Merge, RefusesAHostileFileAndLeavesTheStoreUnchanged) {
    World t;
    // The file is built but never merged; the store holds only its own recipe, whose picture name
    // R1.jpg collides with the received one.
    t.send();
    AddRecipe(t.w.codes.kindA, {2026, 1, 5}, {AddDish("店の献立", {{AddZai(Zai("店の材料")), 10}})},
              "R1.jpg");
    const QString before = dump();
    const QString good = gSubDBPath + ".good";
    ASSERT_TRUE(QFile::copy(gSubDBPath, good));
    struct Case {
        const char* what;
        const char* sql; // run on the received file; nullptr: damage its bytes
    } cases[] = {
        {"a trigger", "CREATE TRIGGER t AFTER INSERT ON RECIPE BEGIN SELECT 1; END"},
        {"a view", "CREATE VIEW v AS SELECT * FROM RECIPE"},
        {"a missing column", "ALTER TABLE ZAIRYOU DROP COLUMN ZID"},
        {"a missing table", "DROP TABLE KZMASTER"},
        {"a picture name with ../", "UPDATE RECIPE SET PIC = '../RECIPE.jpg'"},
        {"a dish picture in a folder", "UPDATE KMASTER SET PIC3 = 'sub/K1.jpg'"},
        {"a picture that is no jpg", "UPDATE KMASTER SET PIC2 = 'K1.exe'"},
        {"ingredients without their key",
         "ALTER TABLE ZMASTER RENAME TO Z0;; CREATE TABLE ZMASTER AS SELECT * FROM Z0;; DROP TABLE Z0"},
        {"a damaged page", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(gSubDBPath);
        ASSERT_TRUE(QFile::copy(good, gSubDBPath));
        // The copy is made writable so that the statements or byte writes below can change it.
        QFile::setPermissions(gSubDBPath, QFile::ReadOwner | QFile::WriteOwner);
        if (c.sql) {
            {
                QSqlDatabase f = Db::openFile("hostile", gSubDBPath);
                // ";; " separates several statements within a single case.
                for (const QString& stmt : QString::fromUtf8(c.sql).split(";; "))
                    Db::exec(f, stmt);
            }
            // Closed only after the handle has gone out of scope, so no QSqlDatabase object still
            // holds the connection.
            Db::closeConn("hostile");
        } else {
            QFile f(gSubDBPath);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            // Writes 64 bytes of A5 starting 8 bytes into every second 4096-byte block after the
            // first, leaving the first 4096 bytes untouched.
            for (qint64 at = 4096; at + 4096 <= size; at += 8192) {
                f.seek(at + 8);
                f.write(QByteArray(64, '\xA5'));
            }
        }
        MergeOutput out;
        const Result r = Exchange::MergeReceived(gSubDBPath, out);
        EXPECT_EQ(r.kind, Result::Refused) << r.text.toStdString();
        EXPECT_TRUE(r.text.startsWith("受信したデータを取り込めません。"));
        // Each damaged file is refused with the fixed message prefix, and the store dump stays
        // equal to the one taken before.
        EXPECT_EQ(dump(), before);
    }
    // Not a database at all.
    writeFile(gSubDBPath + ".txt", "not a database");
    MergeOutput out;
    EXPECT_EQ(Exchange::MergeReceived(gSubDBPath + ".txt", out).kind, Result::Refused);
    EXPECT_EQ(dump(), before);
}

TEST(Merge, AFailureHalfWayLeavesTheStoreAsItWas) {
    World t;
    t.send();
    AddZai(Zai("人参").Price(Money::fromInt(500)));
    // Any insert into ZAIRYOU now aborts, so the merge fails partway through, after earlier steps
    // have already written.
    Db::exec("CREATE TRIGGER stop_lines BEFORE INSERT ON ZAIRYOU BEGIN SELECT RAISE(ABORT, 'stopped'); END");
    const QString before = dump();
    MergeOutput out;
    const Result r = Exchange::MergeReceived(gSubDBPath, out);
    // A failure during the work is reported as Failed, not Refused, and carries the trigger's
    // text. The equal dump shows that every earlier write was undone.
    EXPECT_EQ(r.kind, Result::Failed);
    EXPECT_TRUE(r.text.contains("stopped")) << r.text.toStdString();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'hq'").toInt(), 0);
    // Without the obstacle the same file merges.
    Db::exec("DROP TRIGGER stop_lines");
    EXPECT_TRUE(Exchange::MergeReceived(gSubDBPath, out).ok());
    // After the trigger is dropped the same file merges, landing the two lines.
    EXPECT_EQ(Count("ZAIRYOU"), 2);
}

TEST(Merge, ARecipeSentAgainAfterASaveAtTheHeadOfficeReplacesItsLines) {
    World t;
    t.send();
    MergeOutput out;
    ASSERT_TRUE(t.merge(out).ok());
    const int rid = t.storeRecipe();
    ASSERT_EQ(Count("ZAIRYOU WHERE RID = ?", {rid}), 2);

    // Saving at the head office writes every line of the recipe anew.
    t.w.useHo();
    Db::exec("DELETE FROM ZAIRYOU WHERE RID = ?", {t.r1});
    Db::exec("DELETE FROM DISHORA WHERE RID = ?", {t.r1});
    Db::exec("DELETE FROM RECIPE WHERE ID = ?", {t.r1});
    AddRecipe(t.w.codes.kindA, kSrc, {t.d1}, "R1.jpg");
    // The new recipe is given back the ID r1, and the orphaned lines and dish rows are pointed at
    // it, so only the line IDs change.
    Db::exec("UPDATE RECIPE SET ID = ? WHERE ID = (SELECT MAX(ID) FROM RECIPE)", {t.r1});
    Db::exec("UPDATE ZAIRYOU SET RID = ? WHERE RID NOT IN (SELECT ID FROM RECIPE)", {t.r1});
    Db::exec("UPDATE DISHORA SET RID = ? WHERE RID NOT IN (SELECT ID FROM RECIPE)", {t.r1});
    t.send();
    ASSERT_TRUE(t.merge(out).ok());
    EXPECT_EQ(t.storeRecipe(), rid);
    EXPECT_EQ(Count("RECIPE"), 1);
    EXPECT_EQ(Count("ZAIRYOU WHERE RID = ?", {rid}), 2) << "replaced, not doubled";
    EXPECT_EQ(Count("DISHORA WHERE RID = ?", {rid}), 1);
    // The first lines had IDs 1 and 2; the two new lines with higher HIDs replace them under the
    // same local recipe.
    EXPECT_EQ(Count("ZAIRYOU WHERE HID > 2"), 2) << "the new lines";
}

TEST(Merge, RoundTripShowsReceivedRecipesPricedByTheStore) {
    World t;
    // The head office works out its cost ratio: the cached ratio travels in the file.
    t.w.useHo();
    // Head-office prices: 2000 for every ingredient, 100 for the z1 line and 60 for the other.
    // GetGenkaR then caches a ratio in MGENKAR, which travels in the file.
    Db::exec("UPDATE ZMASTER SET KAKAKU = 2000");
    Db::exec("UPDATE ZAIRYOU SET KAKAKU = CASE ZID WHEN ? THEN 100 ELSE 60 END", {t.z1});
    const QString hoRatio = basGenka::GetGenkaR(t.r1);
    ASSERT_FALSE(Value("SELECT MGENKAR FROM RECIPE WHERE ID = ?", {t.r1}).isNull());
    t.send();

    // The store prices 人参 at 400 a kg and has a recipe picture of its own.
    const int own = AddZai(Zai("人参").Price(Money::fromInt(400)));
    // A store recipe on kDst of kind B, with a picture file R1.jpg of its own whose content is
    // "store".
    const int ownRecipe = AddRecipe(t.w.codes.kindB, kDst, {}, "R1.jpg");
    writeFile(QDir(gRpicDir).filePath("R1.jpg"), "store");
    MergeOutput out;
    ASSERT_TRUE(t.merge(out).ok());
    // The download places the pictures under their local names.
    for (const auto& [server, local] : out.recipePics) {
        // No local name is R1.jpg in any case, so the download cannot overwrite the store's
        // picture.
        EXPECT_NE(local.toLower(), "r1.jpg");
        writeFile(QDir(gRpicDir).filePath(local), "head office");
    }
    EXPECT_EQ(readFile(QDir(gRpicDir).filePath("R1.jpg")), "store");
    EXPECT_EQ(Value("SELECT PIC FROM RECIPE WHERE ID = ?", {ownRecipe}).toString(), "R1.jpg");

    // The calendar lookup for kind A on kDst finds the merged recipe.
    const int rid = CalLogic::LookupRecipe(t.w.codes.kindA, 0, kDst, 0);
    ASSERT_EQ(rid, t.storeRecipe());
    // The z1 line is repriced from the store's 人参: 50 g at 400 a kg gives 20. The other line is 0
    // because the store has no price for it.
    EXPECT_EQ(Value("SELECT KAKAKU FROM ZAIRYOU WHERE RID = ? AND ZID = ?", {rid, own}).toString(), "20");
    EXPECT_EQ(Value("SELECT KAKAKU FROM ZAIRYOU WHERE RID = ? AND ZID <> ?", {rid, own}).toString(), "0");
    const QString cal = CalLogic::CalText(rid);
    // 20 yen taxed at 5% against a set price of 500: 4.2%.
    EXPECT_TRUE(cal.endsWith(basGenka::GetGenkaR(rid))) << cal.toStdString();
    // The ratio is worked out again from store prices, so it differs from the one cached at the
    // head office.
    EXPECT_NE(basGenka::GetGenkaR(rid), hoRatio);
    // The purge that followed the merge kept both pictures that rows name.
    EXPECT_TRUE(QFile::exists(QDir(gRpicDir).filePath(out.recipePics[0].second)));
}
