// Loading one recipe of 40 lines completely, beside the bare SQL reads the
// same load needs.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/PreparedQuery.h"
#include "data/RecipeLines.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

struct LargeDb {
    int rid = 0;
};

LargeDb makeLargeDb() {
    LargeDb db;
    Bench::openSharedLarge();
    db.rid = Bench::recipeOf40Lines();
    RecipeLines lines;
    basFile::LoadRecipeLines(db.rid, lines, 2);
    Bench::Require(int(lines.size()) == Bench::storedLines(db.rid),
                   "load: the recipe did not load with its lines");
    return db;
}

LargeDb& large() {
    static LargeDb db = Bench::Guarded("load: the recipe could not be loaded", makeLargeDb);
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

namespace {

const char* const kInnerVar = "DISHORA_BENCH_INNER";

// The whole run: the benchmarks run in a child of this program whose output
// is passed on as it comes; at the end every line that gives a ratio is
// printed again, all together, and a child that failed is named. The child
// and its own child runs have a program folder and a user's config folder
// of their own, as the tests have: no benchmark touches a user's files.
int runWhole(int argc, char** argv) {
    TestEnv::isolateUserConfig();
    QTemporaryDir home;
    qputenv("DISHORA_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInnerVar), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    if (!child.waitForStarted(-1)) {
        std::fprintf(stderr, "the benchmarks could not be started\n");
        return 1;
    }
    // "ratio 1.23" in a printed line, "ratio=1.23" or "save_ratio=1.00" among a benchmark's counters.
    const QRegularExpression ratioWord(QStringLiteral("(^|[\\s_])ratio[\\s=]"));
    QStringList ratios;
    QByteArray pending;
    auto pass = [&](bool all) {
        pending += child.readAllStandardOutput();
        for (int nl; (nl = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty());) {
            const QByteArray line = nl >= 0 ? pending.left(nl) : pending;
            pending.remove(0, nl >= 0 ? nl + 1 : pending.size());
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fputc('\n', stdout);
            if (QString::fromUtf8(line).contains(ratioWord)) ratios << QString::fromUtf8(line).trimmed();
        }
        std::fflush(stdout);
    };
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(200);
        pass(false);
    }
    pass(true);
    std::printf("\nRatios of this run (%lld):\n", static_cast<long long>(ratios.size()));
    for (const QString& r : ratios)
        std::printf("  %s\n", qPrintable(r));
    if (Bench::isShort()) std::printf("(A short run: its figures are no measurement.)\n");
    const bool ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (child.exitStatus() != QProcess::NormalExit)
        std::printf("The benchmarks ended early: they crashed.\n");
    else if (child.exitCode() != 0)
        std::printf("The benchmarks failed: exit code %d.\n", child.exitCode());
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet(kInnerVar)) return runWhole(argc, argv);
    // The recipe editor's benchmark makes windows: offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::answerBoxes();
    // The short run times each benchmark once: no minimum time to fill.
    std::vector<char*> args(argv, argv + argc);
    char minTime[] = "--benchmark_min_time=0";
    if (Bench::isShort()) args.insert(args.begin() + 1, minTime);
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (Bench::isShort()) {
        Bench::ShortReporter report;
        const size_t ran = benchmark::RunSpecifiedBenchmarks(&report);
        if (!report.passed(ran)) return 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    const int rid = large().rid;
    RecipeLines lines;
    basFile::LoadRecipeLines(rid, lines);
    const double full = meanMicros(fullLoad, rid), bare = meanMicros(bareReads, rid);
    Bench::printRatio(QStringLiteral("recipe %1, %2 lines: full load").arg(rid).arg(lines.size()), full,
                      QStringLiteral("bare reads"), bare);
    benchmark::Shutdown();
    return 0;
}
