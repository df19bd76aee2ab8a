// The dish document: 上書登録 of a dish of 20 lines beside the bare writes
// of the same rows in one transaction, and opening it into the editor state
// (load, lines completed, row texts and totals) beside the bare reads.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/PreparedQuery.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "masters/DishDoc.h"
#include "support/FixtureBuilder.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Holds the number of the one saved dish that every timing below opens and saves again.
struct DishDb {
    int kid = 0; // a dish of 20 lines
};

// Opens the shared large database and loads the masters, then fills a new document with 20
// ingredients and saves it as the editor would, returning the number the save gave it. Each
// Require stops the run on a shortfall instead of timing an empty dish.
DishDb makeDishDb() {
    DishDb db;
    Bench::openSharedLarge();
    basFile::LoadSyuBun();
    basFile::LoadTani();
    // A dish of 20 lines, saved as the editor saves it.
    DishDoc d;
    d.FormLoad();
    d.SetCurCode(-1);
    d.Name = d.PName = QStringLiteral("ベンチ献立");
    // The small fixture has 240 ingredients.
    const int skip = Bench::isShort() ? 100 : 500;
    // OFFSET skips the first ingredients and LIMIT keeps at most 20; in the short run, skipping
    // 100 of the small fixture's 240 leaves 140.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM ZMASTER ORDER BY ID LIMIT 20 OFFSET ?"), {skip});
    while (q.next())
        d.AddZai(q.value(0).toInt());
    Bench::Require(
        d.ZaiList.size() == 20,
        QStringLiteral("dish document: the shared database has fewer than 20 ingredients past the first %1")
            .arg(skip));
    // Weights run 10 to 29; every fifth line (i = 4, 9, 14, 19) gets WEI2 2, so four lines have 2
    // and sixteen have 1.
    for (size_t i = 0; i < d.ZaiList.size(); ++i) {
        d.ZaiList[i].WEI = 10.0f + i;
        d.ZaiList[i].WEI2 = (i % 5 == 4) ? 2 : 1;
    }
    const DishResult saved = d.SaveDish(0, false);
    Bench::Require(saved.ok(),
                   QStringLiteral("dish document: the dish was not saved: %1").arg(saved.Message));
    // CurCode is read only after the save succeeded; the next check rejects a number that is not
    // positive.
    db.kid = d.CurCode;
    Bench::Require(db.kid > 0, "dish document: the saved dish has no number");
    return db;
}

DishDb& dishDb() {
    // A function-local static, so the dish is made on the first call only and every later call
    // shares it.
    static DishDb db = Bench::Guarded("dish document: the dish could not be made", makeDishDb);
    return db;
}

// The editor's open path: load by number, UpdateN, each line's row texts at the display count,
// then the totals. DoNotOptimize keeps each result from being dropped as unused.
void docOpen(int kid) {
    DishDoc d;
    d.SetCurCode(kid);
    d.UpdateN();
    const int n = d.DispCount();
    for (int i = 0; i < d.GetListCount(); ++i)
        benchmark::DoNotOptimize(d.RowTexts(i, n));
    benchmark::DoNotOptimize(d.ShowTotal());
}

// The dish row, its lines and their 20 ingredient rows, values read.
void bareReads(int kid) {
    {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM KMASTER WHERE ID = ?"), {kid});
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
    // The ingredient ids are gathered in line order (ODR, then ID), so the last query reads one
    // ingredient per line, repeats included.
    std::vector<int> zids;
    {
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT ZID, WEI, WEI2, TEKAZU FROM KZMASTER WHERE KID = ? ORDER BY ODR, ID"),
            {kid});
        while (q.next()) {
            // Columns 1 to 3 (WEI, WEI2, TEKAZU) are only read; column 0 is kept as the ingredient
            // id.
            for (int i = 1; i < 4; ++i)
                benchmark::DoNotOptimize(q.value(i));
            zids.push_back(q.value(0).toInt());
        }
    }
    // Prepared once outside the loop, so the 20 lookups share one statement; it lists 25 columns,
    // matching the read loop's count.
    PreparedQuery z(QStringLiteral(
        "SELECT NAME, PNAME, KIKAKU, MAKER, KTANKA, KTANI, KAKAKU, KAKAKUW, KTYPE, TANI, TW, HAKI, TGSKYU, "
        "SHIIRE, STANI, IRI, BUNRUI, NAIYOU, SOURYOU, FUE, BUDOM, HID, HKTANKA, HKIKAKU, HMAKER "
        "FROM ZMASTER WHERE ID = ?"));
    for (int id : zids) {
        QSqlQuery& r = z.run({id});
        if (r.next())
            for (int i = 0; i < 25; ++i)
                benchmark::DoNotOptimize(r.value(i));
    }
}

// One UPDATE, one DELETE and 20 INSERTs in one transaction.
void bareWrites(int kid, const ZaiInfoList& lines) {
    // The UPDATE, the DELETE and the 20 INSERTs commit once. The picture name comes from the
    // number, e.g. kid 57 gives "L57b.jpg".
    QSqlDatabase c = Db::conn();
    c.transaction();
    const QString pic = QStringLiteral("L%1b.jpg").arg(kid);
    Db::exec(
        QStringLiteral("UPDATE KMASTER SET NAME = ?, PNAME = ?, KNO = ?, BUNRUI = ?, SHIKOMI = ?, "
                       "TOUJITSU = ?, QNIN = ?, QWEI = ?, QKK = ?, MAKE = ?, COMBI = ?, ADV = ?, DEKI = ?, "
                       "WPP = ?, NPR = ?, PIC = ?, PIC2 = ?, PIC3 = ?, SEASON = ?, CUIS = ?, WAGIF = ?, "
                       "HID = NULL WHERE ID = ?"),
        {QStringLiteral("ベンチ献立"),
         QStringLiteral("ベンチ献立"),
         1,
         1,
         QString(),
         QString(),
         0,
         0.0,
         0.0,
         QString(),
         QString(),
         QString(),
         QString(),
         0.0,
         0.0,
         pic,
         pic,
         pic,
         0,
         0,
         0,
         kid});
    // All lines are deleted, then written again, with ODR set to the list index so the saved order
    // matches ZaiList.
    Db::exec(QStringLiteral("DELETE FROM KZMASTER WHERE KID = ?"), {kid});
    PreparedQuery ins(
        QStringLiteral("INSERT INTO KZMASTER (KID, ZID, WEI, WEI2, TEKAZU, ODR) VALUES (?, ?, ?, ?, ?, ?)"));
    for (size_t i = 0; i < lines.size(); ++i)
        ins.run({kid, lines[i].ZID, double(lines[i].WEI), int(lines[i].WEI2), int(lines[i].TEKAZU), int(i)});
    c.commit();
}

using Bench::medians;

void BM_DishDoc(benchmark::State& st) {
    DishDb& db = dishDb();
    DishDoc saved;
    saved.FormLoad();
    saved.SetCurCode(db.kid);
    // The benchmark stops unless the saved dish loads under its own number with all 20 lines.
    Bench::Require(saved.CurCode == db.kid && saved.GetListCount() == 20,
                   "dish document: the dish did not load with its 20 lines");
    // A save that fails would time the failure.
    auto resave = [&] {
        Bench::Require(saved.SaveDish(0, false).ok(), "dish document: a save of the dish failed");
    };
    for (auto _ : st) {
        // medians times the two lambdas over 301 rounds and returns the pair of medians in
        // microseconds.
        const auto [open, reads] = medians([&] { docOpen(db.kid); }, [&] { bareReads(db.kid); }, 301);
        const auto [save, writes] = medians(
            resave, [&] { bareWrites(db.kid, saved.ZaiList); }, 201);
        const QVariant sync = Db::scalar(QStringLiteral("PRAGMA synchronous"));
        Db::exec(QStringLiteral("PRAGMA synchronous = OFF"));
        const auto [saveCpu, writesCpu] = medians(
            resave, [&] { bareWrites(db.kid, saved.ZaiList); }, 201);
        Db::exec(QStringLiteral("PRAGMA synchronous = %1").arg(sync.toInt()));
        // The bare writes ran last, so one more document save leaves the dish as the document
        // writes it.
        resave();
        std::printf(
            "dish document, %d lines: open (load, lines, row texts, totals) %.1f us, bare reads %.1f us, "
            "ratio %.2f (medians)\n",
            saved.GetListCount(), open, reads, open / reads);
        std::printf("dish document 上書登録: %.1f us, bare writes in one transaction %.1f us, ratio %.2f "
                    "(medians)\n",
                    save, writes, save / writes);
        std::printf("  without disk sync: save %.1f us, bare writes %.1f us, ratio %.2f (medians)\n", saveCpu,
                    writesCpu, saveCpu / writesCpu);
        // A ratio above 1 means the document costs more than the bare work.
        st.counters["open_ratio"] = open / reads;
        st.counters["open_us"] = open;
        st.counters["save_ratio"] = save / writes;
        st.counters["save_us"] = save;
    }
}
// One iteration: the medians taken inside the loop are the figures reported.
BENCHMARK(BM_DishDoc)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
