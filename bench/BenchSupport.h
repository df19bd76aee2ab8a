#pragma once
// What the benchmarks share: the large fixture built or opened, a database
// swapped in for one benchmark, and the timing and printing of figures.
//
// The short run (environment DISHORA_BENCH_SHORT=1, as CI runs it): every
// benchmark makes its setup on the small fixture and runs one iteration
// with each measurement done once, so that every check of a setup or an
// iteration still runs while the run stays short. It judges no time and
// its figures mean nothing; what it proves is that each benchmark still
// times what it says. A benchmark that a check stops or skips fails it.
#include "support/FixtureBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Bench {

// The short run is on (DISHORA_BENCH_SHORT set and not 0). Read from the
// environment, so that the child runs of this program see it too, and
// known before main: benchmarks are registered before it.
bool isShort();
// n repeats of a measurement, or one in the short run.
int reps(int n);
// The fixture the benchmarks work on: the large one, the small one in the
// short run. What a setup looks for in it follows its size.
FixtureBuilder::Size fixtureSize();

// A benchmark whose setup did not do what it needs would time something else
// (a refused save, an empty document, a query that found nothing): the run
// stops instead, with what on standard error and exit code 1.
[[noreturn]] void Stop(const QString& what);
// Stops the run with what unless ok. With a plain text nothing is built
// unless it fails: cheap enough to check timed work as it runs.
inline void Require(bool ok, const char* what) {
    if (!ok) Stop(QString::fromUtf8(what));
}
inline void Require(bool ok, const QString& what) {
    if (!ok) Stop(what);
}

// Runs f, a step of a benchmark, and gives back what it returns; an exception
// from it stops the run as a failed Require does, with what and its text.
template <class F> decltype(auto) Guarded(const char* what, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        Stop(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(e.what())));
    }
}

// Builds the large fixture (fixtureSize()) into a new file at path through
// connection conn; more, when given, works on it before the connection closes.
void buildLarge(const QString& path, const QString& conn,
                const std::function<void(QSqlDatabase&)>& more = {});

// Leaves the shared connection and the program paths on the run's large
// fixture (fixtureSize()), built on the first call in a folder kept for the
// whole run; whatever an earlier benchmark left open or set is replaced.
void openSharedLarge();

// The file the shared connection is open on; "" when it is closed.
QString sharedFile();

// A recipe of 40 lines in the shared database (the nearest in size when none
// has exactly 40); the run stops when there is no recipe with lines.
int recipeOf40Lines();
// The lines stored for recipe rid: what a load of it must give.
int storedLines(int rid);

// The statements that load a recipe's lines (lines, ingredients, dishes,
// dish rows, suppliers), their values read as they come, no records filled.
void recipeLineReads(int rid);
// The recipe row and its kind's targets, then recipeLineReads: the bare
// reads of a recipe opened in the editor.
void recipeReads(int rid);

// Opens path as the shared database for the scope, then puts back the
// connection's file and the program paths as they were (the other
// benchmarks keep theirs).
class SwapShared {
  public:
    explicit SwapShared(const QString& path);
    ~SwapShared();
    SwapShared(const SwapShared&) = delete;
    SwapShared& operator=(const SwapShared&) = delete;

  private:
    QString prevDir_, prevDb_;
};

// Message boxes are answered with their default button and written to
// standard error: offscreen no one could answer them, and a benchmark would
// wait for ever (a failed check shows why the run stopped).
void answerBoxes();

// The short run's report: the console's, and whether every benchmark ran
// whole. A benchmark that gives up (State::SkipWithError) is only reported,
// and the program would still end with 0.
class ShortReporter : public benchmark::ConsoleReporter {
  public:
    // Without colours: the report goes to a log.
    ShortReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    // True when all ran benchmarks (the count RunSpecifiedBenchmarks gives)
    // were reported, none gave up and each ran an iteration; else standard
    // error says which did not.
    bool passed(size_t ran) const;

  private:
    QStringList failed_;
    size_t reported_ = 0;
};

// A benchmark's child run: this program started again with the variable var
// set and args given, waited for without a limit of its own (ctest's timeout
// of the short run ends a child that hangs); true when it ended with 0. A
// child that stopped has said why on standard error.
bool runChild(const char* var, const QStringList& args);

// The GUI application of a child run: offscreen, with settings and home in a
// folder of its own (a window keeps its placement: never in the user's).
class GuiChild {
  public:
    explicit GuiChild(const char* name);
    GuiChild(const GuiChild&) = delete;
    GuiChild& operator=(const GuiChild&) = delete;
    QApplication& app() { return *app_; }

  private:
    QTemporaryDir cfg_;
    QByteArray name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Mean time of one call of f in microseconds, over n calls after warm ones
// (one call and none warm in the short run).
template <class F> double meanMicros(F&& f, int warm, int n) {
    if (isShort()) warm = 0;
    n = reps(n);
    for (int i = 0; i < warm; ++i)
        f();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        f();
    return t.nsecsElapsed() / 1000.0 / n;
}

// Medians in microseconds of a and b run alternately, so that a busy disk or
// processor weighs on both alike (each run once in the short run).
std::pair<double, double> medians(const std::function<void()>& a, const std::function<void()>& b, int n);

// One comparison line: "<what> <a> us, <bare> <b> us, ratio <a/b><tail>".
void printRatio(const QString& what, double a, const QString& bare, double b, const char* tail = "");

} // namespace Bench
