// The where-used search (参照検索) on the large fixture, beside its bare work:
// the places of use of an ingredient used nowhere, of the most used
// ingredient, and of the most used dish, each beside the same statements
// with their values read as they come and no texts built. Then the same
// searches on a copy without the indexes by ingredient and by dish, as files
// had them before the upgrade that adds them.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "masters/SrcRef.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct RefDb {
    QTemporaryDir dir;
    QString path, bare; // with the indexes, and a copy without them
    int unused = 0, zid = 0, kid = 0;
    int zidUses = 0, kidUses = 0;
    qint64 lines = 0;
    RefDb() {
        path = dir.filePath(QStringLiteral("RECIPE.MDB"));
        Bench::buildLarge(path, QStringLiteral("bench-srcref"), [this](QSqlDatabase& db) {
            unused = Db::scalar(db, QStringLiteral("SELECT MAX(ID) + 1 FROM ZMASTER")).toInt();
            QSqlQuery q = Db::exec(
                db, QStringLiteral("SELECT ZID, COUNT(*) FROM ZAIRYOU GROUP BY ZID ORDER BY 2 DESC LIMIT 1"));
            Bench::Require(q.next(), "where-used search: the fixture has no recipe line");
            zid = q.value(0).toInt();
            zidUses = q.value(1).toInt();
            q = Db::exec(
                db, QStringLiteral("SELECT KID, COUNT(*) FROM DISHORA GROUP BY KID ORDER BY 2 DESC LIMIT 1"));
            Bench::Require(q.next(), "where-used search: the fixture has no dish in a recipe");
            kid = q.value(0).toInt();
            kidUses = q.value(1).toInt();
            q.finish();
            lines = Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZAIRYOU")).toLongLong();
        });
        bare = dir.filePath(QStringLiteral("noindex.db"));
        Bench::Require(QFile::copy(path, bare),
                       "where-used search: the copy without indexes could not be made");
        // Both indexes must go, or the copy times the indexed search again.
        int dropped = 0;
        Bench::Guarded("where-used search: the indexes could not be dropped", [&] {
            {
                QSqlDatabase db = Db::openFile(QStringLiteral("bench-srcref"), bare);
                for (const IndexDef& i : Schema::indexes())
                    if (i.name == QLatin1String("ZAIRYOU_ZID") || i.name == QLatin1String("DISHORA_KID")) {
                        Db::exec(db, QStringLiteral("DROP INDEX %1").arg(i.name));
                        ++dropped;
                    }
            }
            Db::closeConn(QStringLiteral("bench-srcref"));
        });
        Bench::Require(dropped == 2,
                       "where-used search: the copy still has an index by ingredient or by dish");
    }
};

RefDb& rdb() {
    static RefDb d;
    return d;
}

// The search of an ingredient as its window runs it: recipe lines, then dish lines.
void refIngredient(int zid) {
    benchmark::DoNotOptimize(SrcRef::RefZaiRecipes(zid).size());
    benchmark::DoNotOptimize(SrcRef::RefZaiDishes(zid).size());
}

void refDish(int kid) {
    benchmark::DoNotOptimize(SrcRef::RefDish(kid).size());
}

void readAll(const QString& sql, int id, int cols) {
    QSqlQuery q = Db::exec(sql, {id});
    while (q.next())
        for (int i = 0; i < cols; ++i)
            benchmark::DoNotOptimize(q.value(i));
}

// The same statements, values read as they come, no texts built.
void bareIngredient(int zid) {
    readAll(QStringLiteral("SELECT RECIPE.DATE, RKIND.DTV, RECIPE.SPNO, KMASTER.NAME FROM "
                           "KMASTER INNER JOIN (RKIND INNER JOIN (ZAIRYOU INNER JOIN RECIPE ON "
                           "ZAIRYOU.RID = RECIPE.ID) ON RKIND.ID = RECIPE.KIND) "
                           "ON KMASTER.ID = ZAIRYOU.KID WHERE ZAIRYOU.ZID = ? ORDER BY ZAIRYOU.ID"),
            zid, 4);
    readAll(QStringLiteral(
                "SELECT KMASTER.NAME, KMASTER.KNO, KKIND.DTV, KKIND2.DTV, KKIND2.PRFX FROM "
                "(KKIND INNER JOIN KKIND2 ON KKIND.BUN = KKIND2.ID) INNER JOIN "
                "(KZMASTER INNER JOIN KMASTER ON KZMASTER.KID = KMASTER.ID) ON KKIND.ID = KMASTER.BUNRUI "
                "WHERE KZMASTER.ZID = ? ORDER BY KZMASTER.ID"),
            zid, 5);
}

void bareDish(int kid) {
    readAll(QStringLiteral("SELECT RECIPE.DATE, RKIND.DTV, RECIPE.SPNO FROM "
                           "((RECIPE INNER JOIN DISHORA ON RECIPE.ID = DISHORA.RID) "
                           "INNER JOIN KMASTER ON DISHORA.KID = KMASTER.ID) "
                           "INNER JOIN RKIND ON RECIPE.KIND = RKIND.ID "
                           "WHERE DISHORA.KID = ? ORDER BY DISHORA.ID"),
            kid, 3);
}

void BM_SrcRefUnusedIngredient(benchmark::State& st) {
    Bench::SwapShared use(rdb().path);
    for (auto _ : st)
        refIngredient(rdb().unused);
}
BENCHMARK(BM_SrcRefUnusedIngredient)->Unit(benchmark::kMicrosecond);

void BM_SrcRefIngredient(benchmark::State& st) {
    Bench::SwapShared use(rdb().path);
    for (auto _ : st)
        refIngredient(rdb().zid);
}
BENCHMARK(BM_SrcRefIngredient)->Unit(benchmark::kMicrosecond);

void BM_SrcRefDish(benchmark::State& st) {
    Bench::SwapShared use(rdb().path);
    for (auto _ : st)
        refDish(rdb().kid);
}
BENCHMARK(BM_SrcRefDish)->Unit(benchmark::kMicrosecond);

// One line per comparison, measured side by side in this run.
void BM_SrcRefFigures(benchmark::State& st) {
    for (auto _ : st) {
        RefDb& d = rdb();
        struct Case {
            QString what;
            std::function<void()> full, bare;
        } cases[] = {
            {QStringLiteral("ingredient used nowhere"), [&] { refIngredient(d.unused); },
             [&] { bareIngredient(d.unused); }},
            {QStringLiteral("ingredient on %1 recipe lines").arg(d.zidUses), [&] { refIngredient(d.zid); },
             [&] { bareIngredient(d.zid); }},
            {QStringLiteral("dish in %1 recipes").arg(d.kidUses), [&] { refDish(d.kid); },
             [&] { bareDish(d.kid); }},
        };
        std::printf("where-used search, %lld recipe lines:\n", static_cast<long long>(d.lines));
        for (const QString& file : {d.path, d.bare}) {
            Bench::SwapShared use(file);
            for (const Case& c : cases) {
                const auto [full, bare] = Bench::medians(c.full, c.bare, 201);
                Bench::printRatio(QStringLiteral("  %1%2: search")
                                      .arg(c.what, file == d.bare ? QStringLiteral(", no index") : QString()),
                                  full, QStringLiteral("bare statements"), bare, " (medians)");
            }
            if (file != d.path) continue;
            // The dish master's lines are found by a scan (no index by
            // ingredient); that part does not grow with the recipes.
            const auto [dishLines, recipeLines] = Bench::medians(
                [&] { benchmark::DoNotOptimize(SrcRef::RefZaiDishes(d.unused).size()); },
                [&] { benchmark::DoNotOptimize(SrcRef::RefZaiRecipes(d.unused).size()); }, 201);
            std::printf("  of the ingredient used nowhere: dish-master lines %.1f us, recipe lines %.1f us "
                        "(medians)\n",
                        dishLines, recipeLines);
        }
        std::fflush(stdout);
    }
}
BENCHMARK(BM_SrcRefFigures)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
