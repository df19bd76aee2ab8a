// The spreadsheet reports on the large fixture, each beside its bare work:
// the summary of one kind over a month (each layout) to a finished file
// beside the bare reads of its recipe loads, and the order sheets of every
// kind and supplier over a month (large form with use dates) beside the bare
// line queries and ingredient reads.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/PreparedQuery.h"
#include "reports/OrderSheet.h"
#include "reports/SumBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct World {
    int kind = 0;
    SumXL::Period month;
    QVector<int> recipes;
    QVector<int> kinds;
    QVector<int> suppliers;
    QString templ;
    QTemporaryDir out;
    World() {
        Bench::Guarded("reports: the month could not be read", [this] { read(); });
        templ =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../prog/発注表L2.xlsx"));
        Bench::Require(QFile::exists(templ),
                       QStringLiteral("reports: no order-sheet template at %1").arg(templ));
    }
    void read() {
        Bench::openSharedLarge();
        QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR"));
        while (q.next())
            kinds << q.value(0).toInt();
        Bench::Require(!kinds.isEmpty(), "reports: the shared database has no recipe kind");
        kind = kinds.value(0);
        const QDate first = readDate(Db::scalar(QStringLiteral("SELECT MIN(DATE) FROM RECIPE WHERE KIND = ?"), {kind}));
        Bench::Require(first.isValid(), "reports: the first kind has no recipe on a day");
        // The month after the first recipe's, the first whole one; on the
        // small fixture, which ends on 1 February, the first month itself.
        month = SumXL::MakePeriod(Bench::isShort() ? first : first.addMonths(1), true);
        QSqlQuery r = Db::exec(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE >= ? AND DATE < ? ORDER BY DATE, ID"),
                               {kind, basSub::DateLit(month.start), basSub::DateLit(month.end)});
        while (r.next())
            recipes << r.value(0).toInt();
        Bench::Require(!recipes.isEmpty(), "reports: the first kind has no recipe in the month");
        for (const Order::Supplier& s : Order::LoadShiire(kinds, month.start, month.end.addDays(-1)))
            suppliers << s.id;
        Bench::Require(!suppliers.isEmpty(), "reports: no supplier delivers for the month");
    }
};

World& world() {
    static World w;
    return w;
}

// A summary that is not written would time the failure: the run stops.
void summary(bool nutrients) {
    World& w = world();
    const QString err = SumXL::WriteSummary(w.out.filePath(QStringLiteral("s.xlsx")), w.kind, QStringLiteral("弁当"),
                                            w.month, nutrients);
    if (!err.isEmpty()) Bench::Stop(QStringLiteral("reports: the summary was not written: %1").arg(err));
}

// The recipe rows and the reads of each recipe's lines.
void summaryBare() {
    World& w = world();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE KIND = ? AND DATE >= ? AND DATE < ? ORDER BY DATE, ID"),
                           {w.kind, basSub::DateLit(w.month.start), basSub::DateLit(w.month.end)});
    while (q.next())
        benchmark::DoNotOptimize(q.value(0));
    for (int rid : w.recipes)
        Bench::recipeLineReads(rid);
}

QVector<OrderLine> orderLines() {
    World& w = world();
    return Order::LoadLines(w.kinds, w.suppliers, w.month.start, w.month.end.addDays(-1));
}

// "" when the workbook was written, else why not.
QString orderBook() {
    World& w = world();
    return Order::WriteBook(w.templ, w.out.filePath(QStringLiteral("o.xlsx")), orderLines(), 1, true, {});
}

// A workbook that is not written would time the failure: the run stops.
void orderSheets() {
    if (const QString err = orderBook(); !err.isEmpty())
        Bench::Stop(QStringLiteral("reports: the order sheets were not written: %1").arg(err));
}

// The same line queries and one ingredient read per line, values read as they come.
void orderBare() {
    World& w = world();
    QVariantList kb;
    for (int k : w.kinds)
        kb << k;
    const QString sql = Order::LineSql(w.kinds.size());
    PreparedQuery z(QStringLiteral(
        "SELECT NAME, PNAME, KIKAKU, MAKER, KTANKA, KTANI, KAKAKU, KAKAKUW, KTYPE, TANI, TW, HAKI, TGSKYU, "
        "SHIIRE, STANI, IRI, BUNRUI, NAIYOU, SOURYOU, FUE, BUDOM, HID, HKTANKA, HKIKAKU, HMAKER "
        "FROM ZMASTER WHERE ID = ?"));
    std::vector<int> zids;
    for (int sid : w.suppliers) {
        QVariantList b = kb;
        b << sid << basSub::DateLit(w.month.start) << basSub::DateLit(w.month.end.addDays(-1));
        QSqlQuery q = Db::exec(sql, b);
        while (q.next()) {
            for (int i = 0; i < 9; ++i)
                benchmark::DoNotOptimize(q.value(i));
            zids.push_back(q.value(5).toInt());
        }
    }
    for (int id : zids) {
        QSqlQuery& r = z.run({id});
        if (r.next())
            for (int i = 0; i < 25; ++i)
                benchmark::DoNotOptimize(r.value(i));
    }
}

void BM_SummaryCost(benchmark::State& st) {
    world(); // the month is read before the timing
    for (auto _ : st)
        summary(false);
}
BENCHMARK(BM_SummaryCost)->Unit(benchmark::kMillisecond);

void BM_OrderSheets(benchmark::State& st) {
    Bench::Require(!orderLines().isEmpty(), "reports: the month has no order line");
    for (auto _ : st)
        orderSheets();
}
BENCHMARK(BM_OrderSheets)->Unit(benchmark::kMillisecond);

// The ratios, each beside its bare work in one run.
void BM_ReportsRatios(benchmark::State& st) {
    for (auto _ : st) {
        World& w = world();
        int lines = 0;
        for (int rid : w.recipes)
            lines += Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZAIRYOU WHERE RID = ?"), {rid}).toInt();
        for (bool nut : {false, true}) {
            const auto [full, bare] = Bench::medians([&] { summary(nut); }, summaryBare, 15);
            Bench::printRatio(QStringLiteral("summary %1, %2 recipes of %3 lines, to a file")
                                  .arg(nut ? QStringLiteral("nutrients") : QStringLiteral("costs"))
                                  .arg(w.recipes.size())
                                  .arg(w.recipes.isEmpty() ? 0 : lines / w.recipes.size()),
                              full, QStringLiteral("bare reads"), bare, " (goal: within 2.5x, under 300 ms)");
        }
        const int n = orderLines().size();
        Bench::Require(n > 0, "reports: the month has no order line");
        const auto [full, bare] = Bench::medians(orderSheets, orderBare, 7);
        Bench::printRatio(QStringLiteral("order sheets, large form with use dates, %1 lines of %2 suppliers, to a file")
                              .arg(n)
                              .arg(w.suppliers.size()),
                          full, QStringLiteral("bare data load"), bare, " (goal: within 3x, under 2 s)");
    }
}
BENCHMARK(BM_ReportsRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
