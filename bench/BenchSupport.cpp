/*
 * Implements the helpers every benchmark shares: the short-run switch read once from the
 * environment, a stop that exits with code 1, child runs of this same executable, and an offscreen
 * GUI application for those children. It also holds the reporter that checks a short run, the
 * large fixture built once per run and opened as the shared connection, the timing and printing of
 * figures, and the bare SQL reads that recipe benchmarks are compared against. recipeOf40Lines,
 * storedLines and the read helpers query through Db, so a benchmark opens a database first, with
 * openSharedLarge or SwapShared.
 */
#include "BenchSupport.h"

#include "data/Db.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"
#include "support/FixtureBuilder.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Bench {

bool isShort() {
    // std::getenv, not Qt: benchmarks ask while they are registered, before main.
    static const bool on = [] {
        const char* v = std::getenv("DISHORA_BENCH_SHORT");
        // An unset variable, an empty one and "0" all mean off; any other text, such as "1" or
        // "yes", means on.
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

int reps(int n) {
    // For example, reps(400) is 400 in a full run and 1 in a short one.
    return isShort() ? 1 : n;
}

FixtureBuilder::Size fixtureSize() {
    return isShort() ? FixtureBuilder::Size::Small : FixtureBuilder::Size::Large;
}

void Stop(const QString& what) {
    // Standard output is flushed first so that figures already printed come before the stop
    // message; std::exit still runs the destructors of static objects.
    std::fflush(stdout);
    std::fprintf(stderr, "benchmark stopped: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
    std::exit(1);
}

bool runChild(const char* var, const QStringList& args) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits the whole environment, DISHORA_BENCH_SHORT included, with var added as
    // "1" to mark it as a child run.
    env.insert(QString::fromLatin1(var), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // ForwardedChannels sends the child's output straight to this process's output and error
    // streams, so its stop message lands in the same log.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), args);
    // A child that fails to start makes waitForFinished return false, and a crash or a nonzero
    // exit code also counts as a failure.
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

GuiChild::GuiChild(const char* name) : name_(name) {
    // Both variables are set before the QApplication is constructed, so the child's settings go
    // into cfg_ and are removed with it.
    qputenv("XDG_CONFIG_HOME", cfg_.path().toLocal8Bit());
    qputenv("HOME", cfg_.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so both are members; argv_[1] stays null as
    // the terminator, and app_, declared last, is destroyed before name_ and argv_.
    argv_[0] = name_.data();
    app_ = std::make_unique<QApplication>(argc_, argv_);
    answerBoxes();
}

void answerBoxes() {
    // Boxes switch to scripted answers, and the observer logs each box's text so that a run that
    // stopped shows which question came up.
    MsgBox::startScript();
    MsgBox::setObserver([](const MsgBox::Shown& b) {
        std::fprintf(stderr, "message box answered: %s\n", b.text.toUtf8().constData());
        std::fflush(stderr);
    });
}

void ShortReporter::ReportRuns(const std::vector<Run>& runs) {
    // This is counted once per call; passed compares the count with the number of benchmarks that
    // ran.
    ++reported_;
    // A run that gave up through SkipWithError, or that ran zero iterations, is noted here, and it
    // still goes to the console below.
    for (const Run& r : runs)
        if (r.error_occurred)
            failed_ << QStringLiteral("%1 gave up: %2")
                           .arg(QString::fromStdString(r.benchmark_name()),
                                QString::fromStdString(r.error_message));
        else if (r.iterations < 1)
            failed_ << QStringLiteral("%1 ran no iteration").arg(QString::fromStdString(r.benchmark_name()));
    ConsoleReporter::ReportRuns(runs);
}

bool ShortReporter::passed(size_t ran) const {
    QStringList why = failed_;
    // An empty run, for example a filter that matches nothing, also fails.
    if (ran == 0) why << QStringLiteral("no benchmark ran");
    // For example, "5 benchmarks ran, 4 were reported" means one benchmark never reached the
    // reporter.
    if (reported_ != ran)
        why << QStringLiteral("%1 benchmarks ran, %2 were reported").arg(ran).arg(reported_);
    for (const QString& w : why)
        std::fprintf(stderr, "short run failed: %s\n", w.toUtf8().constData());
    std::fflush(stderr);
    return why.isEmpty();
}

void buildLarge(const QString& path, const QString& conn, const std::function<void(QSqlDatabase&)>& more) {
    Guarded("the large fixture could not be built", [&] {
        {
            QSqlDatabase db = Db::createFile(conn, path);
            Schema::createCurrent(db);
            FixtureBuilder(db).build(fixtureSize());
            if (more) more(db);
        }
        Db::closeConn(conn);
    });
}

QString sharedFile() {
    // toLocalFile gives a path only when databaseName is a file: URL; the result is compared with
    // gDBPath.
    if (!Db::sharedOpen()) return QString();
    return QUrl(Db::conn().databaseName()).toLocalFile();
}

void openSharedLarge() {
    // Built once per run in a folder of this run's own, never in a folder
    // that another benchmark made (it may be gone by now).
    static QTemporaryDir dir;
    // Both statics live for the whole run: the fixture is built at most once, and the folder and
    // its file go away at exit.
    static bool built = false;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("RECIPE.MDB"));
    if (!built) {
        // The build uses a connection name of its own, which buildLarge closes, so it stays apart
        // from the shared connection.
        buildLarge(path, QStringLiteral("bench-create"));
        built = true;
    }
    // The program paths point at the folder before the comparison and the open below, which both
    // use gDBPath.
    Globals::setPaths(dir.path());
    // The database is reopened only when the shared connection is closed ("") or open on another
    // file, for example one a SwapShared left, so repeated calls cost little.
    if (sharedFile() != gDBPath)
        Guarded("the large fixture could not be opened", [] { Db::openShared(gDBPath); });
}

int recipeOf40Lines() {
    const QVariant v = Guarded("no recipe of 40 lines could be looked for", [] {
        QVariant r =
            Db::scalar(QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID HAVING COUNT(*) = 40 LIMIT 1"));
        // When no recipe has exactly 40 lines, r is invalid and the fallback takes the recipe
        // whose count is nearest 40; for example, 38 lines wins over 43.
        if (!r.isValid())
            r = Db::scalar(
                QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID ORDER BY ABS(COUNT(*) - 40) LIMIT 1"));
        return r;
    });
    // An empty ZAIRYOU leaves v invalid, toInt gives 0, and the run stops.
    Require(v.toInt() > 0, "the shared database has no recipe with lines");
    return v.toInt();
}

int storedLines(int rid) {
    return Guarded("a recipe's lines could not be counted", [rid] {
        return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZAIRYOU WHERE RID = ?"), {rid}).toInt();
    });
}

// The previous folder and shared file are captured in the member initialisers, before the swap; an
// empty value means there is nothing to put back.
SwapShared::SwapShared(const QString& path) : prevDir_(gProgDir), prevDb_(sharedFile()) {
    Guarded("a benchmark's database could not be opened", [&] { Db::openShared(path); });
}

SwapShared::~SwapShared() {
    // With nothing captured, for example a swap made while no shared file was open, the connection
    // is left closed.
    Db::closeShared();
    if (!prevDir_.isEmpty()) Globals::setPaths(prevDir_);
    if (!prevDb_.isEmpty()) Db::openShared(prevDb_);
}

std::pair<double, double> medians(const std::function<void()>& a, const std::function<void()>& b, int n) {
    n = reps(n);
    // Five untimed pairs warm up both functions; the short run skips them.
    for (int i = 0; i < (isShort() ? 0 : 5); ++i) {
        a();
        b();
    }
    std::vector<double> ta, tb;
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        t.start();
        a();
        // Nanoseconds are converted to microseconds.
        ta.push_back(t.nsecsElapsed() / 1000.0);
        t.start();
        b();
        tb.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    // After sorting, index n/2 is the median for odd n and the upper of the two middle values for
    // even n: 30 samples give index 15, and a single sample gives itself.
    return {ta[n / 2], tb[n / 2]};
}

void printRatio(const QString& what, double a, const QString& bare, double b, const char* tail) {
    // For example, a of 120 and b of 40 print "ratio 3.00".
    std::printf("%s %.1f us, %s %.1f us, ratio %.2f%s\n", what.toUtf8().constData(), a,
                bare.toUtf8().constData(), b, a / b, tail);
}

void recipeLineReads(int rid) {
    struct L {
        int kid, grp, zid;
    };
    std::vector<L> ls;
    // All 27 columns of each line are read, and columns 0, 2 and 5 are kept as kid, grp and zid
    // for the lookups below.
    QSqlQuery q = Db::exec(basFile::kRecipeLineSql, {rid});
    while (q.next()) {
        for (int i = 0; i < 27; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ls.push_back({q.value(0).toInt(), q.value(2).toInt(), q.value(5).toInt()});
    }
    // Each statement is prepared once and rerun for every line.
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
            // Column 13 is SHIIRE, kept for the SMASTER lookups; a line with no ZMASTER row adds
            // nothing.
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
    // KMASTER and DISHORA are queried only when kid or grp changes from the previous line: kids 3,
    // 3, 5 give two KMASTER queries.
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
    // Each kept SHIIRE value is queried, a repeated one once for every line that holds it.
    for (int id : sup) {
        QSqlQuery& r = s.run({id});
        if (r.next()) benchmark::DoNotOptimize(r.value(0));
    }
}

void recipeReads(int rid) {
    {
        // The column count comes from the record, so every column of RECIPE is read whatever the
        // table holds.
        QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {rid});
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
    {
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT FUKU, KOME, AGI, SHEET, URI, TGENKA, KMFUE, KMTAN, KMWEI, "
                                    "TEKAZU, OKAZU, NAME2, PIC FROM RKIND WHERE ID = 1"));
        if (q.next())
            for (int i = 0; i < 13; ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
    // The line statements come last, as recipeReads' part of opening a recipe.
    recipeLineReads(rid);
}

} // namespace Bench
