// The market-price import and update on the large fixture (about 1,100
// ingredients with a market item code): a delivery of two markets, each with
// ORIGIN and MODIFY of ten files of 1,000 lines, beside the bare work: the
// same files decoded and their rows inserted by one prepared statement in one
// transaction, and one read of SKIDX ordered by CODE and TANKA.
#include "BenchSupport.h"
#include "data/Codec.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "exchange/Shikyou.h"
#include "support/FixtureBuilder.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct ShikyouDb {
    QTemporaryDir dir;
    QString path, shikyou;
    int coded = 0;
    // Files of each market's ORIGIN and MODIFY, and lines a file: one short
    // file each in the short run.
    const int files = Bench::isShort() ? 1 : 10, lines = Bench::isShort() ? 100 : 1000;
    int rows() const { return 4 * files * lines; }
    QString rowsText() const { return QLocale(QLocale::English).toString(rows()); } // "40,000"
    ShikyouDb() {
        path = dir.filePath(QStringLiteral("RECIPE.MDB"));
        shikyou = dir.filePath(QStringLiteral("shikyou"));
        QVector<int> codes;
        Bench::buildLarge(path, QStringLiteral("bench-shikyou"), [&](QSqlDatabase& db) {
            QSqlQuery q = Db::exec(db, QStringLiteral("SELECT SCODE FROM ZMASTER WHERE SCODE <> '' ORDER BY ID"));
            while (q.next())
                codes << q.value(0).toInt();
        });
        coded = static_cast<int>(codes.size());
        Bench::Require(coded > 0, "shikyou: the fixture has no ingredient with a market item code");
        Bench::Guarded("shikyou: the delivery could not be written", [&] {
            FixtureBuilder::writeShikyouDelivery(
                shikyou, {{QStringLiteral("TOKYO"), 13300}, {QStringLiteral("OSAKA"), 27340}}, files, lines,
                codes);
        });
        int written = 0;
        QDirIterator it(QDir(shikyou).filePath(QStringLiteral("SEIKA-SHIJYO")), {QStringLiteral("*.csv")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++written;
        }
        Bench::Require(written == 4 * files,
                       QStringLiteral("shikyou: the delivery was not written as %1 files").arg(4 * files));
    }
};

ShikyouDb& sdb() {
    static ShikyouDb d;
    return d;
}

struct NoProgress : basFile::ShikyouProgress {
    void DispMsg(const QString& t) override { benchmark::DoNotOptimize(t.size()); }
    void DispMsg2(const QString& t) override { benchmark::DoNotOptimize(t.size()); }
};

struct UseShikyouDb : Bench::SwapShared {
    QString prev = gShikyouDir;
    UseShikyouDb() : Bench::SwapShared(sdb().path) { gShikyouDir = sdb().shikyou; }
    ~UseShikyouDb() { gShikyouDir = prev; }
};

// An import or update that fails would time the failure: the run stops.
void importAndUpdate() {
    NoProgress p;
    const auto r = basFile::ReadShikyou(p);
    if (!r.ok || r.rows != sdb().rows() || !r.unreadable.isEmpty())
        Bench::Stop(QStringLiteral("shikyou: the import did not take the %1 lines: %2")
                        .arg(sdb().rowsText(), r.error));
    const auto u = basFile::UpdateShikyou(p);
    if (!u.ok || u.rows == 0)
        Bench::Stop(QStringLiteral("shikyou: the update changed no ingredient: %1").arg(u.error));
}

// The same files decoded, their lines cut and inserted as they stand, then
// one ordered read of the quotations.
void bare() {
    {
        TransGuard g;
        Db::exec(QStringLiteral("DELETE FROM SKIDX"));
        PreparedQuery add(QStringLiteral("INSERT INTO SKIDX (DATE, SCODE, SIJOU, CODE, SANCHI, TAKANE, NAKANE, "
                                         "KAKAKU, RYOU, TOUKYU, KAIKYU, SYOUSAI, TANKA, TTANKA) VALUES "
                                         "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QDirIterator it(QDir(sdb().shikyou).filePath(QStringLiteral("SEIKA-SHIJYO")), {QStringLiteral("*.csv")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QStringList lines = Codec::fromCp932(f.readAll()).split(QStringLiteral("\r\n"));
            for (int i = 2; i < lines.size(); ++i) {
                const QStringList x = lines[i].split(QLatin1Char(','));
                if (x.size() < 18) continue;
                add.run({x[0], x[1], x[2], x[3], x[9], x[11], x[12], x[13], x[14], x[15], x[16], x[17], x[11],
                         x[12]});
            }
        }
        g.commit();
    }
    QSqlQuery q = Db::exec(QStringLiteral("SELECT CODE, DATE, TANKA FROM SKIDX ORDER BY CODE, TANKA"));
    while (q.next())
        benchmark::DoNotOptimize(q.value(2));
}

void BM_ShikyouImportUpdate(benchmark::State& st) {
    UseShikyouDb use;
    for (auto _ : st)
        importAndUpdate();
}
BENCHMARK(BM_ShikyouImportUpdate)->Unit(benchmark::kMillisecond);

void BM_ShikyouBare(benchmark::State& st) {
    UseShikyouDb use;
    for (auto _ : st)
        bare();
}
BENCHMARK(BM_ShikyouBare)->Unit(benchmark::kMillisecond);

void BM_ShikyouFigures(benchmark::State& st) {
    for (auto _ : st) {
        UseShikyouDb use;
        const auto [full, b] = Bench::medians(importAndUpdate, bare, 5);
        Bench::printRatio(QStringLiteral("shikyou: %1 lines of 2 markets imported and %2 ingredients updated")
                              .arg(sdb().rowsText())
                              .arg(sdb().coded),
                          full, QStringLiteral("bare decode + insert + ordered read"), b,
                          " (goal: within 2x, under 2 s)");
        std::fflush(stdout);
    }
}
BENCHMARK(BM_ShikyouFigures)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
