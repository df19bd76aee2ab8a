// Loading one recipe of 40 lines completely, beside the bare SQL reads the
// same load needs.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/PreparedQuery.h"
#include "data/RecipeLines.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

struct LargeDb {
    int rid = 0;
    LargeDb() {
        Bench::openSharedLarge();
        rid = Bench::recipeOf40Lines();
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
    return Bench::meanMicros([&] { f(rid); }, 50, 500);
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
    Bench::printRatio(QStringLiteral("recipe %1, %2 lines: full load").arg(rid).arg(lines.size()), full,
                      QStringLiteral("bare reads"), bare);
    benchmark::Shutdown();
    return 0;
}
