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
    Bench::recipeLineReads(rid);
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
