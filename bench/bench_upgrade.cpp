// The start-up upgrade of a large old-layout file, from the oldest layout and
// from the layout just before the grade-text conversions, beside the bare
// set-based rewrite of the same columns (one UPDATE per conversion and table)
// and a VACUUM of the same file. Each figure is one run on a fresh copy.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Upgrade.h"
#include "support/FixtureBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString kConn = QStringLiteral("bench-upgrade");

// Old one-field grade texts: a price word in front of some, a bare price
// word on others, the fixture's plain texts elsewhere, most of them empty.
void oldGradeTexts(const QString& path, bool linesCopied) {
    {
        QSqlDatabase db = Db::openFile(kConn, path);
        TransGuard g(db);
        Db::exec(db, QStringLiteral("UPDATE ZMASTER SET KIKAKU = CASE ID % 10 "
                                    "WHEN 3 THEN '@' || (100 + ID % 400) || ' 国産' "
                                    "WHEN 7 THEN 'K' || (1000 + ID % 900) "
                                    "WHEN 9 THEN 'A4   業務用' ELSE KIKAKU END"));
        // A file past the copy to the lines has the ingredient's text on them.
        if (linesCopied)
            for (const char* t : {"KZMASTER", "ZAIRYOU"})
                Db::exec(db, QStringLiteral("UPDATE %1 SET KIKAKU = (SELECT Z.KIKAKU FROM ZMASTER Z WHERE "
                                            "Z.ID = %1.ZID)")
                                 .arg(QLatin1String(t)));
        g.commit();
    }
    Db::closeConn(kConn);
}

// Whether the file at path has been through the upgrade: the last step
// before the speed indexes leaves its marker table.
bool upgraded(const QString& path) {
    bool marked = false;
    {
        QSqlDatabase db = Db::openFile(kConn, path);
        marked = Db::tableExists(db, QStringLiteral("IDXWORK"));
    }
    Db::closeConn(kConn);
    return marked;
}

struct OldFiles {
    QTemporaryDir dir;
    QString oldest, beforeConv;
    qint64 lines = 0;
    OldFiles() {
        const QString current = dir.filePath(QStringLiteral("current.db"));
        Bench::buildLarge(current, kConn, [this](QSqlDatabase& db) {
            lines = Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZAIRYOU")).toLongLong();
        });
        Bench::Require(lines > 0, "upgrade: the fixture has no recipe line");
        Bench::Guarded("upgrade: the old files could not be written", [&] {
            oldest = dir.filePath(QStringLiteral("oldest.db"));
            FixtureBuilder::writeOldLayout(oldest, 0);
            FixtureBuilder::copyRowsInto(current, oldest);
            oldGradeTexts(oldest, false);
            beforeConv = dir.filePath(QStringLiteral("step43.db"));
            FixtureBuilder::writeOldLayout(beforeConv, 43);
            FixtureBuilder::copyRowsInto(current, beforeConv);
            oldGradeTexts(beforeConv, true);
            // A file the upgrade finds done would time a look at it.
            for (const QString& f : {oldest, beforeConv})
                Bench::Require(!upgraded(f), "upgrade: an old file has the upgrade's marker already");
        });
        QFile::remove(current);
    }
};

OldFiles& oldFiles() {
    static OldFiles f;
    return f;
}

QString freshCopy(const QString& from) {
    const QString to = oldFiles().dir.filePath(QStringLiteral("work.db"));
    QFile::remove(to);
    Bench::Require(QFile::copy(from, to), QStringLiteral("upgrade: %1 could not be copied").arg(from));
    return to;
}

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

double timeUpgrade(const QString& from) {
    const QString work = freshCopy(from);
    const QString keep = gDBPath; // other benchmarks' database
    gDBPath = work;
    QElapsedTimer t;
    t.start();
    Bench::Guarded("upgrade: the upgrade failed", [] { basFile::UpdateTables(); });
    const double s = seconds(t);
    gDBPath = keep;
    Bench::Require(
        Bench::Guarded("upgrade: the upgraded file could not be read", [&] { return upgraded(work); }),
        "upgrade: the upgrade left the file as it was");
    return s;
}

// The floor of the conversions: the columns added, then every row of each
// table rewritten by one statement per conversion, each in its transaction.
double timeBare(const QString& from, bool withCopy) {
    const QString work = freshCopy(from);
    double s = 0;
    {
        QSqlDatabase db = Db::openFile(kConn, work);
        Db::exec(db, QStringLiteral("PRAGMA cache_size = -%1").arg(Upgrade::kCacheKiB)); // as the upgrade
        QElapsedTimer t;
        t.start();
        if (withCopy) {
            TransGuard g(db);
            for (const char* tb : {"KZMASTER", "ZAIRYOU"}) {
                const QString tn = QLatin1String(tb);
                Db::exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN KIKAKU VARCHAR(50)").arg(tn));
                Db::exec(db, QStringLiteral("UPDATE %1 SET KIKAKU = (SELECT Z.KIKAKU FROM ZMASTER Z WHERE "
                                            "Z.ID = %1.ZID)")
                                 .arg(tn));
            }
            g.commit();
        }
        for (const char* col : {"KTANKA", "KTANI"}) {
            TransGuard g(db);
            for (const char* tb : {"ZMASTER", "ZAIRYOU"}) {
                const QString tn = QLatin1String(tb);
                Db::exec(
                    db,
                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(32)").arg(tn, QLatin1String(col)));
                if (QLatin1String(col) == QLatin1String("KTANKA"))
                    Db::exec(
                        db,
                        QStringLiteral("UPDATE %1 SET KIKAKU = COALESCE(KIKAKU, ''), KTANKA = ''").arg(tn));
                else
                    Db::exec(db, QStringLiteral("UPDATE %1 SET KTANI = '', KIKAKU = COALESCE(KIKAKU, ''), "
                                                "KTANKA = COALESCE(KTANKA, '')")
                                     .arg(tn));
            }
            g.commit();
        }
        s = seconds(t);
    }
    Db::closeConn(kConn);
    return s;
}

double timeVacuum(const QString& from) {
    const QString work = freshCopy(from);
    double s = 0;
    {
        QSqlDatabase db = Db::openFile(kConn, work);
        QElapsedTimer t;
        t.start();
        Db::exec(db, QStringLiteral("VACUUM"));
        s = seconds(t);
    }
    Db::closeConn(kConn);
    return s;
}

void runUpgrade(benchmark::State& st, bool oldest) {
    OldFiles& f = oldFiles();
    const QString& from = oldest ? f.oldest : f.beforeConv;
    double up = 0, bare = 0, vac = 0;
    for (auto _ : st) {
        const double u = timeUpgrade(from);
        st.SetIterationTime(u);
        up += u;
        bare += timeBare(from, oldest);
        vac += timeVacuum(from);
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["upgrade_s"] = up / n;
    st.counters["bare_s"] = bare / n;
    st.counters["ratio"] = up / bare;
    st.counters["vacuum_s"] = vac / n;
    st.counters["lines"] = static_cast<double>(f.lines);
}

void BM_UpgradeFromOldest(benchmark::State& st) {
    runUpgrade(st, true);
}
BENCHMARK(BM_UpgradeFromOldest)->UseManualTime()->Iterations(Bench::reps(3))->Unit(benchmark::kMillisecond);

void BM_UpgradeFromBeforeGradeTexts(benchmark::State& st) {
    runUpgrade(st, false);
}
BENCHMARK(BM_UpgradeFromBeforeGradeTexts)
    ->UseManualTime()
    ->Iterations(Bench::reps(3))
    ->Unit(benchmark::kMillisecond);

} // namespace
