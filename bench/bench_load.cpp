// Loading one recipe of 40 lines completely, beside the bare SQL reads the
// same load needs.
#include "data/Db.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"
#include "support/FixtureBuilder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct LargeDb {
    QTemporaryDir dir;
    int rid = 0;
    LargeDb() {
        Globals::setPaths(dir.path());
        {
            QSqlDatabase db = Db::createFile(QStringLiteral("bench-create"), gDBPath);
            Schema::createCurrent(db);
            FixtureBuilder(db).build(FixtureBuilder::Size::Large);
        }
        Db::closeConn(QStringLiteral("bench-create"));
        Db::openShared(gDBPath);
        QVariant v =
            Db::scalar(QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID HAVING COUNT(*) = 40 LIMIT 1"));
        if (!v.isValid())
            v = Db::scalar(
                QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID ORDER BY ABS(COUNT(*) - 40) LIMIT 1"));
        rid = v.toInt();
    }
};

LargeDb& large() {
    static LargeDb db;
    return db;
}

void fullLoad(int rid) {
    RecipeLines lines;
    basFile::LoadRecipeLines(rid, lines, 2);
    benchmark::DoNotOptimize(lines.data());
}

// The same statements, values read as they come, no records filled.
void bareReads(int rid) {
    struct L {
        int kid, grp, zid;
    };
    std::vector<L> ls;
    QSqlQuery q = Db::exec(basFile::kRecipeLineSql, {rid});
    while (q.next()) {
        for (int i = 0; i < 27; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ls.push_back({q.value(0).toInt(), q.value(2).toInt(), q.value(5).toInt()});
    }
    PreparedQuery z(QStringLiteral(
        "SELECT NAME, PNAME, KIKAKU, MAKER, KTANKA, KTANI, KAKAKU, KAKAKUW, KTYPE, TANI, TW, HAKI, TGSKYU, "
        "SHIIRE, STANI, IRI, BUNRUI, NAIYOU, SOURYOU, FUE, BUDOM, HID, HKTANKA, HKIKAKU, HMAKER "
        "FROM ZMASTER WHERE ID = ?"));
    std::vector<int> sup;
    for (const L& l : ls) {
        QSqlQuery& r = z.run({l.zid});
        if (r.next()) {
            for (int i = 0; i < 25; ++i)
                benchmark::DoNotOptimize(r.value(i));
            sup.push_back(r.value(13).toInt());
        }
    }
    PreparedQuery k(QStringLiteral(
        "SELECT KMASTER.ID, KMASTER.NAME, KMASTER.PNAME, KMASTER.SHIKOMI, KMASTER.TOUJITSU, KMASTER.BUNRUI, "
        "KMASTER.MAKE, KMASTER.PIC2, KMASTER.WAGIF, KKIND2.FLG "
        "FROM (KMASTER INNER JOIN KKIND ON KMASTER.BUNRUI = KKIND.ID) INNER JOIN KKIND2 ON KKIND.BUN = "
        "KKIND2.ID "
        "WHERE KMASTER.ID = ?"));
    PreparedQuery s(QStringLiteral("SELECT NAME FROM SMASTER WHERE ID = ?"));
    PreparedQuery d(
        QStringLiteral("SELECT SZNAME, SUMWF, MAKE, DEKI, KUMI, ADVI, KWPP, KNP, SHIKOMI, TOUJITSU, CNT, "
                       "FLG FROM DISHORA WHERE RID = ? AND +RPTR = ? ORDER BY ID"));
    int lastKid = -1, lastGrp = -1;
    for (const L& l : ls) {
        if (l.kid != lastKid) {
            QSqlQuery& r = k.run({l.kid});
            if (r.next())
                for (int i = 0; i < 10; ++i)
                    benchmark::DoNotOptimize(r.value(i));
            lastKid = l.kid;
        }
        if (l.grp != lastGrp) {
            QSqlQuery& r = d.run({rid, l.grp});
            if (r.next())
                for (int i = 0; i < 12; ++i)
                    benchmark::DoNotOptimize(r.value(i));
            lastGrp = l.grp;
        }
    }
    for (int id : sup) {
        QSqlQuery& r = s.run({id});
        if (r.next()) benchmark::DoNotOptimize(r.value(0));
    }
}

void BM_LoadRecipe40(benchmark::State& st) {
    const int rid = large().rid;
    for (auto _ : st)
        fullLoad(rid);
}
BENCHMARK(BM_LoadRecipe40)->Unit(benchmark::kMicrosecond);

void BM_BareReads40(benchmark::State& st) {
    const int rid = large().rid;
    for (auto _ : st)
        bareReads(rid);
}
BENCHMARK(BM_BareReads40)->Unit(benchmark::kMicrosecond);

double meanMicros(void (*f)(int), int rid) {
    for (int i = 0; i < 50; ++i)
        f(rid);
    QElapsedTimer t;
    t.start();
    const int n = 500;
    for (int i = 0; i < n; ++i)
        f(rid);
    return t.nsecsElapsed() / 1000.0 / n;
}

} // namespace

int main(int argc, char** argv) {
    // The recipe editor's benchmark makes windows: offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const int rid = large().rid;
    RecipeLines lines;
    basFile::LoadRecipeLines(rid, lines);
    const double full = meanMicros(fullLoad, rid), bare = meanMicros(bareReads, rid);
    std::printf("recipe %d, %zu lines: full load %.1f us, bare reads %.1f us, ratio %.2f\n", rid,
                lines.size(), full, bare, full / bare);
    benchmark::Shutdown();
    return 0;
}
