// The cost split, cost ratio and 17 nutrient totals of one recipe of 40 lines,
// and the cost-ratio texts of the 14 recipes of one kind in a half month,
// each beside the bare SQL work it needs.
#include "BenchSupport.h"
#include "calc/Eiyou.h"
#include "calc/Genka.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/SummaryGroups.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// makeCalcDb sets this up once, and calcDb hands it to every benchmark in this file.
struct CalcDb {
    int rid = 0;
    QVariantList halfMonth; // 14 recipe IDs of one kind in date order
};

CalcDb makeCalcDb() {
    CalcDb db;
    Bench::openSharedLarge();
    // The tax rate and LoadSyuBun are set after the fixture opens and before any cost is computed,
    // so every benchmark here works at the same rate of 0.05.
    gZeiRate = 0.05;
    basFile::LoadSyuBun();
    db.rid = Bench::recipeOf40Lines();
    // A recipe with no KIND, or no row at all, gives 0 and stops the run below.
    const int kind = Db::scalar(QStringLiteral("SELECT KIND FROM RECIPE WHERE ID = ?"), {db.rid}).toInt();
    Bench::Require(kind > 0, "calc: the recipe of 40 lines has no kind");
    // These are the first 14 dated recipes of that kind by date; fewer than 14 stops the run.
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE IS NOT NULL ORDER BY DATE LIMIT 14"),
        {kind});
    while (q.next())
        db.halfMonth << q.value(0);
    Bench::Require(db.halfMonth.size() == 14, "calc: the kind has fewer than 14 recipes on days");
    return db;
}

CalcDb& calcDb() {
    // This function-local static runs the setup when the first benchmark asks for it; an exception
    // inside it stops the run through Guarded.
    static CalcDb db = Bench::Guarded("calc: the recipes could not be read", makeCalcDb);
    return db;
}

void recipeCost(int rid) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {rid});
    q.next();
    std::vector<RecipeLine> lines;
    basGenka::LoadCostLines(rid, lines);
    GenkaRec t, a;
    // GetGenka fills both GenkaRec values from the cost lines and the recipe row; the sum and the
    // rate are then computed from them.
    basFile::GetGenka(lines, t, a, q.record());
    t.Shoku = a.Shoku = 1;
    Money total, totalTax;
    QString ratio, mat, cont;
    basFile::CalcGenkaSum(a, total, totalTax, ratio);
    basFile::CalcGenkaRate(t, mat, cont);
    EiyouTotals e;
    basFile::CalcEiyou(lines, e);
    // DoNotOptimize keeps the nutrient totals and the ratio text live, so that the computation is
    // not dropped.
    benchmark::DoNotOptimize(e.data());
    benchmark::DoNotOptimize(ratio.data());
}

// The statements the computation runs, values read as they come.
void recipeCostBare(int rid) {
    QSqlQuery r = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {rid});
    if (r.next())
        for (int i = 0; i < r.record().count(); ++i)
            benchmark::DoNotOptimize(r.value(i));
    QSqlQuery z =
        Db::exec(QStringLiteral("SELECT ZAIRYOU.KID, ZAIRYOU.KAKAKU, ZAIRYOU.RGRP, ZAIRYOU.ZID, ZAIRYOU.QT,"
                                " ZAIRYOU.QT2, ZAIRYOU.KIKAKU, ZAIRYOU.KTANKA, ZAIRYOU.KTANI, ZAIRYOU.MAKER,"
                                " ZMASTER.BUNRUI"
                                " FROM ZAIRYOU LEFT JOIN ZMASTER ON ZMASTER.ID = ZAIRYOU.ZID"
                                " WHERE ZAIRYOU.RID = ? ORDER BY ZAIRYOU.ODR, ZAIRYOU.ID"),
                 {rid});
    QVariantList ids;
    QStringList marks;
    while (z.next()) {
        for (int i = 0; i < 11; ++i)
            benchmark::DoNotOptimize(z.value(i));
        // One ZID and one "?" are kept per line, so the query below binds one placeholder per
        // line: 40 lines give IN with 40 marks.
        ids << z.value(3);
        marks << QStringLiteral("?");
    }
    QSqlQuery d =
        Db::exec(QStringLiteral("SELECT KID, RPTR, CNT FROM DISHORA WHERE RID = ? ORDER BY ID"), {rid});
    while (d.next())
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(d.value(i));
    // A ZID repeated in the list still matches its ZMASTER row only once.
    QSqlQuery n =
        Db::exec(QStringLiteral("SELECT ID, TW, CAL, PROT, OIL, HC, Na, Ka, Ca, P, Fe, VA, VD, VB1, VB2, VC, "
                                "COL, Fb, NaCl FROM ZMASTER WHERE ID IN (%1)")
                     .arg(marks.join(',')),
                 ids);
    while (n.next())
        for (int i = 0; i < 19; ++i)
            benchmark::DoNotOptimize(n.value(i));
}

void clearCache(const QVariantList& ids) {
    // The stored ratio text of each recipe is emptied with one UPDATE per ID, so the uncached
    // timings start with nothing stored.
    for (const QVariant& id : ids)
        Db::exec(QStringLiteral("UPDATE RECIPE SET MGENKAR = NULL WHERE ID = ?"), {id});
}

void halfMonthRatios(const QVariantList& ids) {
    // Taking the size keeps each returned text in use.
    for (const QVariant& id : ids)
        benchmark::DoNotOptimize(basGenka::GetGenkaR(id.toInt()).size());
}

// What the uncached texts need: the reads of the split and one write a recipe.
void halfMonthBare(const QVariantList& ids, bool writes = true) {
    for (const QVariant& id : ids) {
        // Per recipe: the stored text is read, then the reads of the cost split, then one write.
        QSqlQuery m = Db::exec(QStringLiteral("SELECT MGENKAR FROM RECIPE WHERE ID = ?"), {id});
        m.next();
        benchmark::DoNotOptimize(m.value(0));
        QSqlQuery r = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {id});
        if (r.next())
            for (int i = 0; i < r.record().count(); ++i)
                benchmark::DoNotOptimize(r.value(i));
        QSqlQuery z =
            Db::exec(QStringLiteral("SELECT ZAIRYOU.KID, ZAIRYOU.KAKAKU, ZAIRYOU.RGRP, ZAIRYOU.ZID, "
                                    "ZAIRYOU.QT, ZAIRYOU.QT2, ZAIRYOU.KIKAKU, ZAIRYOU.KTANKA, ZAIRYOU.KTANI,"
                                    " ZAIRYOU.MAKER, ZMASTER.BUNRUI FROM ZAIRYOU LEFT JOIN ZMASTER ON "
                                    "ZMASTER.ID = ZAIRYOU.ZID WHERE ZAIRYOU.RID = ? ORDER BY ZAIRYOU.ODR, "
                                    "ZAIRYOU.ID"),
                     {id});
        while (z.next())
            for (int i = 0; i < 11; ++i)
                benchmark::DoNotOptimize(z.value(i));
        QSqlQuery d =
            Db::exec(QStringLiteral("SELECT KID, RPTR, CNT FROM DISHORA WHERE RID = ? ORDER BY ID"), {id});
        while (d.next())
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(d.value(i));
        // Without writes the loop gives the reads alone, which BM_CalcRatios prints separately;
        // the value written is a fixed text.
        if (writes)
            Db::exec(QStringLiteral("UPDATE RECIPE SET MGENKAR = ? WHERE ID = ?"),
                     {QStringLiteral("74.4%"), id});
    }
}

void halfMonthCachedBare(const QVariantList& ids) {
    for (const QVariant& id : ids) {
        QSqlQuery m = Db::exec(QStringLiteral("SELECT MGENKAR FROM RECIPE WHERE ID = ?"), {id});
        m.next();
        // Converting to a string and taking its size puts the conversion into the timed work, as
        // GetGenkaR's result is used.
        benchmark::DoNotOptimize(m.value(0).toString().size());
    }
}

void BM_RecipeCostNutrition40(benchmark::State& st) {
    const int rid = calcDb().rid;
    for (auto _ : st)
        recipeCost(rid);
}
BENCHMARK(BM_RecipeCostNutrition40)->Unit(benchmark::kMicrosecond);

void BM_RecipeCostNutrition40Bare(benchmark::State& st) {
    const int rid = calcDb().rid;
    for (auto _ : st)
        recipeCostBare(rid);
}
BENCHMARK(BM_RecipeCostNutrition40Bare)->Unit(benchmark::kMicrosecond);

void BM_HalfMonthRatiosUncached(benchmark::State& st) {
    const QVariantList ids = calcDb().halfMonth;
    for (auto _ : st) {
        // Clearing runs with the timer paused, so only the 14 texts, their writes included, are
        // timed.
        st.PauseTiming();
        clearCache(ids);
        st.ResumeTiming();
        halfMonthRatios(ids);
    }
}
BENCHMARK(BM_HalfMonthRatiosUncached)->Unit(benchmark::kMicrosecond);

void BM_HalfMonthRatiosUncachedBare(benchmark::State& st) {
    const QVariantList ids = calcDb().halfMonth;
    // halfMonthBare writes in every pass itself, so nothing needs resetting between iterations.
    for (auto _ : st)
        halfMonthBare(ids);
}
BENCHMARK(BM_HalfMonthRatiosUncachedBare)->Unit(benchmark::kMicrosecond);

void BM_HalfMonthRatiosCached(benchmark::State& st) {
    const QVariantList ids = calcDb().halfMonth;
    // One untimed pass first stores the texts, so every timed pass finds them stored.
    halfMonthRatios(ids);
    for (auto _ : st)
        halfMonthRatios(ids);
}
BENCHMARK(BM_HalfMonthRatiosCached)->Unit(benchmark::kMicrosecond);

void BM_HalfMonthRatiosCachedBare(benchmark::State& st) {
    const QVariantList ids = calcDb().halfMonth;
    for (auto _ : st)
        halfMonthCachedBare(ids);
}
BENCHMARK(BM_HalfMonthRatiosCachedBare)->Unit(benchmark::kMicrosecond);

template <class F> double meanMicros(F f, int n) {
    // A tenth of n is used as warm calls: 400 gives 40 warm and 400 timed calls, and 100 gives 10;
    // the short run makes one call and none warm.
    return Bench::meanMicros(f, n / 10, n);
}

// Prints each computation beside its bare SQL work, as a ratio.
void BM_CalcRatios(benchmark::State& st) {
    CalcDb& db = calcDb();
    for (auto _ : st) {
        const double cost = meanMicros([&] { recipeCost(db.rid); }, 400);
        const double costBare = meanMicros([&] { recipeCostBare(db.rid); }, 400);
        QElapsedTimer t;
        double unc = 0, uncBare = 0;
        const int n = Bench::reps(30);
        // The uncached pair is timed by hand because the cache has to be cleared, untimed, before
        // each pass; the computation and its bare work then run back to back.
        for (int i = 0; i < n; ++i) {
            clearCache(db.halfMonth);
            t.start();
            halfMonthRatios(db.halfMonth);
            unc += t.nsecsElapsed() / 1000.0;
            t.start();
            halfMonthBare(db.halfMonth);
            uncBare += t.nsecsElapsed() / 1000.0;
        }
        // The sums become means: 30 passes totalling 6000 us give 200 us.
        unc /= n;
        uncBare /= n;
        const double readsOnly = meanMicros([&] { halfMonthBare(db.halfMonth, false); }, 100);
        // One pass runs before the cached timings, as in BM_HalfMonthRatiosCached.
        halfMonthRatios(db.halfMonth);
        const double cached = meanMicros([&] { halfMonthRatios(db.halfMonth); }, 400);
        const double cachedBare = meanMicros([&] { halfMonthCachedBare(db.halfMonth); }, 400);
        Bench::printRatio(
            QStringLiteral("recipe %1 (40 lines) cost split + ratio + 17 nutrients:").arg(db.rid), cost,
            QStringLiteral("bare reads"), costBare);
        Bench::printRatio(
            QStringLiteral("half month (%1 recipes) cost-ratio texts, uncached:").arg(db.halfMonth.size()),
            unc, QStringLiteral("bare reads+writes"), uncBare);
        std::printf("  (of which the 14 bare reads alone: %.1f us; the rest is the 14 single-row commits of "
                    "the cache)\n",
                    readsOnly);
        Bench::printRatio(QStringLiteral("half month cost-ratio texts, cached:"), cached,
                          QStringLiteral("bare reads"), cachedBare);
        // The counters put the three ratios into the benchmark's report as well; for example, 300
        // us over 100 us gives a cost_ratio of 3.
        st.counters["cost_ratio"] = cost / costBare;
        st.counters["halfmonth_ratio"] = unc / uncBare;
        st.counters["cached_ratio"] = cached / cachedBare;
    }
}
// Iterations(1): the body runs once and makes its own repeated timings, and the time reported is
// that of the whole body.
BENCHMARK(BM_CalcRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
