// The selection list on the large fixture, each beside its bare SQL: the list
// of the largest ingredient class with its first page, and the list of
// "削除された分類" over every ingredient with a few hundred unclassified.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/PreparedQuery.h"
#include "masters/SelectList.h"

#include <QColor>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct SelectDb {
    QTemporaryDir dir;
    QString path;
    int largestClass = 0;
    int classRows = 0;
    int unclassified = 0;
    SelectDb() {
        path = dir.filePath(QStringLiteral("RECIPE.MDB"));
        Bench::buildLarge(path, QStringLiteral("bench-select"), [this](QSqlDatabase& db) {
            // A few hundred ingredients whose class no longer exists.
            Db::exec(db, QStringLiteral("UPDATE ZMASTER SET BUNRUI = BUNRUI + 100000 WHERE ID % 40 = 0"));
            QSqlQuery q =
                Db::exec(db, QStringLiteral("SELECT BUNRUI, COUNT(*) FROM ZMASTER WHERE BUNRUI < 100000 "
                                            "GROUP BY BUNRUI ORDER BY 2 DESC LIMIT 1"));
            Bench::Require(q.next(), "select: the fixture has no classified ingredient");
            largestClass = q.value(0).toInt();
            classRows = q.value(1).toInt();
            unclassified =
                Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZMASTER WHERE BUNRUI >= 100000")).toInt();
            Bench::Require(unclassified > 0, "select: no ingredient was left without its class");
        });
        // The lists must find what they are timed on.
        Bench::SwapShared use(path);
        Bench::Guarded("select: the lists could not be loaded", [this] {
            SelectList cls;
            cls.LoadClass(largestClass);
            Bench::Require(cls.count() > 0, "select: the largest class lists nothing");
            SelectList gone;
            gone.LoadUnclassified();
            Bench::Require(gone.count() == unclassified,
                           "select: 削除された分類 does not list the ingredients without their class");
        });
    }
};

SelectDb& sdb() {
    static SelectDb d;
    return d;
}

// The other benchmarks keep their database: this one is swapped in and out.
struct UseSelectDb : Bench::SwapShared {
    UseSelectDb() : Bench::SwapShared(sdb().path) {}
};

// The list of the class and the texts, colours and markers of its first page.
void loadClassList() {
    SelectList l;
    l.LoadClass(sdb().largestClass);
    for (int p = 0; p < SelectList::kPageSize; ++p) {
        const int pos = l.posOfPlace(p);
        if (pos < 0) continue;
        const SelItem& it = l.items()[pos];
        benchmark::DoNotOptimize(it.text.size());
        benchmark::DoNotOptimize(
            QColor::fromRgb(it.color & 0xFF, (it.color >> 8) & 0xFF, (it.color >> 16) & 0xFF));
        benchmark::DoNotOptimize(it.marker);
    }
}

// The count query and one row query with the supplier names joined.
void bareClassList() {
    const int cls = sdb().largestClass;
    benchmark::DoNotOptimize(
        Db::scalar(QStringLiteral("SELECT COUNT(*) AS Cnt FROM ZMASTER WHERE BUNRUI = ?"), {cls}));
    QSqlQuery q = Db::exec(
        QStringLiteral(
            "SELECT Z.ID, Z.NAME, Z.BCOLOR, Z.HID, S.NAME FROM ZMASTER Z LEFT JOIN SMASTER S ON S.ID = "
            "Z.SHIIRE WHERE Z.BUNRUI = ? AND (Z.NETP <> 0 OR Z.HID = 0 OR Z.HID IS NULL) ORDER BY Z.ODR"),
        {cls});
    while (q.next())
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(q.value(i));
}

void loadUnclassified() {
    SelectList l;
    l.LoadUnclassified();
    benchmark::DoNotOptimize(l.count());
}

// The statements of the search alone: one pass over the rows, one prepared
// existence query per row, the WORKZ inserts in one transaction.
void bareUnclassified() {
    TransGuard g;
    Db::exec(QStringLiteral("DROP TABLE IF EXISTS WORKZ"));
    Db::exec(QStringLiteral("CREATE TABLE WORKZ(ID INT, NAME CHAR(50), BCOLOR INT, NETP INT)"));
    PreparedQuery add(QStringLiteral("INSERT INTO WORKZ (ID, NAME, BCOLOR, NETP) VALUES (?, ?, ?, ?)"));
    PreparedQuery exists(QStringLiteral("SELECT 1 FROM ZKIND WHERE ID = ?"));
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT Z.ID, Z.NAME, Z.BUNRUI, Z.BCOLOR, Z.NETP, S.NAME FROM ZMASTER Z "
                                "LEFT JOIN SMASTER S ON S.ID = Z.SHIIRE ORDER BY Z.ODR"));
    while (q.next())
        if (!exists.run({q.value(2)}).next()) add.run({q.value(0), q.value(1), q.value(3), q.value(4)});
    Db::exec(QStringLiteral("DROP TABLE WORKZ"));
    g.commit();
}

// For reference: the same rows in one anti-join.
void antiJoin() {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT Z.ID, Z.NAME, Z.BCOLOR, Z.NETP, S.NAME FROM ZMASTER Z "
                                          "LEFT JOIN SMASTER S ON S.ID = Z.SHIIRE "
                                          "WHERE NOT EXISTS (SELECT 1 FROM ZKIND K WHERE K.ID = Z.BUNRUI) "
                                          "ORDER BY Z.ODR"));
    while (q.next())
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(q.value(i));
}

using Bench::meanMicros;

void BM_SelectClassList(benchmark::State& st) {
    UseSelectDb use;
    for (auto _ : st)
        loadClassList();
}
BENCHMARK(BM_SelectClassList)->Unit(benchmark::kMicrosecond);

void BM_SelectClassListBare(benchmark::State& st) {
    UseSelectDb use;
    for (auto _ : st)
        bareClassList();
}
BENCHMARK(BM_SelectClassListBare)->Unit(benchmark::kMicrosecond);

void BM_SelectUnclassified(benchmark::State& st) {
    UseSelectDb use;
    for (auto _ : st)
        loadUnclassified();
}
BENCHMARK(BM_SelectUnclassified)->Unit(benchmark::kMillisecond);

void BM_SelectUnclassifiedBare(benchmark::State& st) {
    UseSelectDb use;
    for (auto _ : st)
        bareUnclassified();
}
BENCHMARK(BM_SelectUnclassifiedBare)->Unit(benchmark::kMillisecond);

// One line per comparison, measured side by side in this run.
void BM_SelectFigures(benchmark::State& st) {
    for (auto _ : st) {
        UseSelectDb use;
        const double full = meanMicros(loadClassList, 20, 200), bare = meanMicros(bareClassList, 20, 200);
        std::printf(
            "select: class of %d rows, list and first page %.0f us, bare count + joined rows %.0f us, "
            "ratio %.2f\n",
            sdb().classRows, full, bare, full / bare);
        const double search = meanMicros(loadUnclassified, 3, 20),
                     bareS = meanMicros(bareUnclassified, 3, 20), anti = meanMicros(antiJoin, 3, 20);
        std::printf(
            "select: 削除された分類 (%d of 10000), search %.1f ms, bare statements %.1f ms, ratio %.2f; "
            "anti-join %.1f ms\n",
            sdb().unclassified, search / 1000, bareS / 1000, search / bareS, anti / 1000);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_SelectFigures)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
