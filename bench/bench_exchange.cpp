// The exchange on the large fixture, each beside its bare work in one run:
// - the transfer database of one month of all five kinds (130 recipes)
//   beside a bare SQLite copy of the same rows (attach, the same CREATE TABLE
//   texts, INSERT ... SELECT of the same row sets, VACUUM INTO);
// - the merge of that file into a copy of the large fixture acting as the
//   store (up to the renaming) beside copying the same rows into the same
//   tables plus one read of ZMASTER, KMASTER and RECIPE in the duplicate
//   walks' orders; the purge that follows is timed apart;
// - the purge with one picture per recipe and per dish, a year of the
//   store's recipes being old head-office data, beside one read of every
//   table it looks at, the picture folders' listings and the picture names.
// Destination dates lie after the fixture's last recipe, so the received
// lines are priced in the timed run. Each figure is one run on a fresh copy.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Purge.h"
#include "exchange/core/Merge.h"
#include "exchange/core/TransferBuild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kConn = QStringLiteral("bench-exchange");

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

struct Files {
    QTemporaryDir dir;
    QString large;
    QVector<Exchange::TransItem> items;
    Files() {
        large = dir.filePath(QStringLiteral("large.db"));
        Bench::buildLarge(large, kConn);
        QVector<int> kinds;
        {
            QSqlDatabase db = Db::openFile(kConn, large);
            QSqlQuery q = Db::exec(db, QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR"));
            while (q.next())
                kinds << q.value(0).toInt();
        }
        Db::closeConn(kConn);
        // March 2026: 26 days without Sundays; destinations four years on.
        for (int k : kinds)
            for (QDate d(2026, 3, 1); d.month() == 3; d = d.addDays(1))
                if (d.dayOfWeek() != Qt::Sunday) items.append({k, d, d.addYears(4)});
    }
    // A program folder of its own for one step: the database at RECIPE.MDB.
    QString freshProg(const QString& name) {
        const QString prog = dir.filePath(name);
        QDir(prog).removeRecursively();
        QDir().mkpath(prog);
        if (!QFile::copy(large, QDir(prog).filePath(QStringLiteral("RECIPE.MDB"))))
            throw DbError(QStringLiteral("copy failed"));
        return prog;
    }
};

Files& files() {
    static Files f;
    return f;
}

// Shared connection and paths on a program folder for the scope; the
// previous ones come back afterwards.
struct UseProg {
    QString prevProg;
    bool hadShared;
    explicit UseProg(const QString& prog) : prevProg(gProgDir), hadShared(Db::sharedOpen()) {
        Globals::setPaths(prog);
        QDir().mkpath(gSubDBDir);
        QDir().mkpath(gRpicDir);
        QDir().mkpath(gKpicDir);
        Db::openShared(gDBPath);
    }
    ~UseProg() {
        Db::closeShared();
        if (!prevProg.isEmpty()) Globals::setPaths(prevProg);
        if (hadShared) Db::openShared(gDBPath);
    }
};

const char* const kSent[][2] = {{"CUKIND", "CUKIND"},     {"KKIND", "KKIND"},       {"KKIND2", "KKIND2"},
                                {"RKIND", "RKIND"},       {"S4KIND", "S4KIND"},     {"SYUAGI", "SYUAGI"},
                                {"SYUGOHAN", "SYUGOHAN"}, {"SYUSHEET", "SYUSHEET"}, {"SYUMISO", "SYUMISO"},
                                {"ZUNIT", "TKIND"},       {"ZKIND", "ZKIND"},       {"ZKIND2", "ZKIND2"},
                                {"SYSITEM", "SYSITEM"},   {"SYSMEMO", "SYSMEMO"},   {"PUBLIMIT", "PUBLIMIT"}};

// The bare copy: the same tables and rows, nothing computed.
void bareBuild(const QString& out) {
    const QSqlDatabase db = Db::conn();
    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(out);
    QFile::remove(tmp);
    Db::attach(db, out, QStringLiteral("bare"));
    {
        TransGuard g(db);
        auto create = [&](const QString& src, const QString& dst) {
            QString sql = Db::scalar(db, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE name = ?"), {src})
                              .toString();
            sql.replace(0, QStringLiteral("CREATE TABLE ").size() + src.size(),
                        QStringLiteral("CREATE TABLE bare.") + dst);
            Db::exec(db, sql);
        };
        auto copy = [&](const QString& src, const QString& dst, const QString& where) {
            create(src, dst);
            Db::exec(db, QStringLiteral("INSERT INTO bare.%1 SELECT * FROM main.%2 %3").arg(dst, src, where));
        };
        for (const auto& t : kSent)
            copy(QLatin1String(t[1]), QLatin1String(t[0]), QString());
        Db::exec(db, QStringLiteral("CREATE TEMP TABLE BARE2 (ID INTEGER PRIMARY KEY)"));
        for (const auto& it : files().items)
            Db::exec(db, QStringLiteral("INSERT INTO temp.BARE2 SELECT ID FROM main.RECIPE WHERE KIND = ? AND DATE = ?"),
                     {it.KIND, it.SrcDate.toString(Qt::ISODate)});
        const QString sent = QStringLiteral("(SELECT ID FROM temp.BARE2)");
        copy(QStringLiteral("RECIPE"), QStringLiteral("RECIPE"), QStringLiteral("WHERE ID IN ") + sent);
        copy(QStringLiteral("DISHORA"), QStringLiteral("DISHORA"), QStringLiteral("WHERE RID IN ") + sent);
        copy(QStringLiteral("ZAIRYOU"), QStringLiteral("ZAIRYOU"), QStringLiteral("WHERE RID IN ") + sent);
        copy(QStringLiteral("KMASTER"), QStringLiteral("KMASTER"),
             QStringLiteral("WHERE ID IN (SELECT KID FROM bare.ZAIRYOU)"));
        copy(QStringLiteral("KZMASTER"), QStringLiteral("KZMASTER"),
             QStringLiteral("WHERE KID IN (SELECT KID FROM bare.DISHORA)"));
        copy(QStringLiteral("ZMASTER"), QStringLiteral("ZMASTER"),
             QStringLiteral("WHERE NETP <> 0 OR ID IN (SELECT ZID FROM bare.KZMASTER) OR ID IN (SELECT ZID FROM "
                            "bare.ZAIRYOU)"));
        Db::exec(db, QStringLiteral("DROP TABLE temp.BARE2"));
        g.commit();
    }
    Db::exec(db, QStringLiteral("VACUUM bare INTO ?"), {tmp});
    Db::detach(db, QStringLiteral("bare"));
    QFile::remove(out);
    QFile::rename(tmp, out);
}

// The received rows copied into the same tables, and one read of the
// masters in the duplicate walks' orders.
void bareMerge(const QString& received) {
    const QSqlDatabase db = Db::conn();
    Db::attach(db, received, QStringLiteral("hq"));
    {
        TransGuard g(db);
        for (const char* t : {"RECIPE", "KMASTER", "ZMASTER", "KZMASTER", "DISHORA", "ZAIRYOU"}) {
            const QStringList cols = Db::columnNames(db, QLatin1String(t)).filter(QRegularExpression("^(?!ID$)"));
            Db::exec(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM hq.%1").arg(QLatin1String(t), cols.join(',')));
        }
        g.commit();
    }
    Db::detach(db, QStringLiteral("hq"));
    for (const char* sql : {"SELECT ID, NAME, BUNRUI, HID FROM ZMASTER ORDER BY NAME COLLATE BINARY, BUNRUI, NETP "
                            "DESC, HID",
                            "SELECT ID, NAME, BUNRUI, HID FROM KMASTER ORDER BY NAME COLLATE BINARY, BUNRUI, HID",
                            "SELECT KIND, DATE FROM RECIPE WHERE DATE IS NOT NULL AND DATE <> '' GROUP BY KIND, "
                            "DATE HAVING COUNT(*) > 1"}) {
        QSqlQuery q = Db::exec(QLatin1String(sql));
        while (q.next())
            q.value(0);
    }
}

void BM_ExchangeBuild(benchmark::State& st) {
    Files& f = files();
    double build = 0, bare = 0;
    int recipes = 0;
    for (auto _ : st) {
        const QString prog = f.freshProg(QStringLiteral("ho"));
        UseProg use(prog);
        Exchange::BuildOutput out;
        QElapsedTimer t;
        t.start();
        const Exchange::Result r = Exchange::BuildTransfer(f.items, out);
        const double s = seconds(t);
        if (!r.ok()) st.SkipWithError(r.text.toStdString().c_str());
        st.SetIterationTime(s);
        build += s;
        t.restart();
        bareBuild(QDir(prog).filePath(QStringLiteral("bare.MDB")));
        bare += seconds(t);
        {
            QSqlDatabase db = Db::openFile(kConn, gSubDBPath);
            recipes = Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM RECIPE")).toInt();
        }
        Db::closeConn(kConn);
        QFile::copy(gSubDBPath, QDir(f.dir.path()).filePath(QStringLiteral("SUBDB.MDB")));
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["build_s"] = build / n;
    st.counters["bare_s"] = bare / n;
    st.counters["ratio"] = build / bare;
    st.counters["recipes"] = recipes;
}
BENCHMARK(BM_ExchangeBuild)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExchangeMerge(benchmark::State& st) {
    Files& f = files();
    const QString received = QDir(f.dir.path()).filePath(QStringLiteral("SUBDB.MDB"));
    if (!QFile::exists(received)) {
        UseProg use(f.freshProg(QStringLiteral("ho")));
        Exchange::BuildOutput out;
        Exchange::BuildTransfer(f.items, out);
        QFile::copy(gSubDBPath, received);
    }
    double merge = 0, purge = 0, bare = 0;
    for (auto _ : st) {
        {
            UseProg use(f.freshProg(QStringLiteral("store")));
            Exchange::MergeOutput out;
            QElapsedTimer t;
            t.start();
            const Exchange::Result r = Exchange::MergeReceived(received, out, {}, {false});
            const double s = seconds(t);
            if (!r.ok()) st.SkipWithError(r.text.toStdString().c_str());
            st.SetIterationTime(s);
            merge += s;
            t.restart();
            basFile::PurgeOldData(out.cutoff);
            purge += seconds(t);
        }
        {
            UseProg use(f.freshProg(QStringLiteral("store")));
            QElapsedTimer t;
            t.start();
            bareMerge(received);
            bare += seconds(t);
        }
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["merge_s"] = merge / n;
    st.counters["bare_s"] = bare / n;
    st.counters["ratio"] = merge / bare;
    st.counters["purge_s"] = purge / n;
}
BENCHMARK(BM_ExchangeMerge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One picture per recipe and per dish; the first year's recipes received.
void preparePurge() {
    TransGuard g;
    Db::exec(QStringLiteral("UPDATE RECIPE SET HID = ID WHERE DATE < '2027-01-01'"));
    for (const char* t : {"DISHORA", "ZAIRYOU"})
        Db::exec(QStringLiteral("UPDATE %1 SET HID = ID WHERE RID IN (SELECT ID FROM RECIPE WHERE HID > 0)")
                     .arg(QLatin1String(t)));
    Db::exec(QStringLiteral("UPDATE KMASTER SET HID = ID, PIC2 = 'K' || ID || '.jpg' WHERE ID % 2 = 0"));
    Db::exec(QStringLiteral("UPDATE ZMASTER SET HID = ID WHERE ID % 2 = 0"));
    g.commit();
    for (const char* sql : {"SELECT PIC FROM RECIPE", "SELECT 'K' || ID || '.jpg' FROM KMASTER"}) {
        const QString dir = QLatin1String(sql).contains(QLatin1String("RECIPE")) ? gRpicDir : gKpicDir;
        QSqlQuery q = Db::exec(QLatin1String(sql));
        while (q.next()) {
            QFile p(QDir(dir).filePath(q.value(0).toString()));
            if (p.open(QIODevice::WriteOnly)) p.write("jpg");
        }
    }
}

void barePurge() {
    for (const char* sql : {"SELECT ID, HID, DATE FROM RECIPE", "SELECT RID, HID FROM DISHORA",
                            "SELECT RID, KID, ZID, HID FROM ZAIRYOU", "SELECT ID, HID FROM KMASTER",
                            "SELECT KID, HID FROM KZMASTER", "SELECT ID, HID, NETP FROM ZMASTER",
                            "SELECT PIC FROM RECIPE", "SELECT PIC2 FROM KMASTER"}) {
        QSqlQuery q = Db::exec(QLatin1String(sql));
        while (q.next())
            q.value(0);
    }
    QDir(gRpicDir).entryList({QStringLiteral("r*.jpg")}, QDir::Files);
    QDir(gKpicDir).entryList({QStringLiteral("k*.jpg")}, QDir::Files);
}

void BM_PurgeWithPictures(benchmark::State& st) {
    Files& f = files();
    double purge = 0, bare = 0;
    int pics = 0;
    for (auto _ : st) {
        {
            UseProg use(f.freshProg(QStringLiteral("purge")));
            preparePurge();
            pics = QDir(gRpicDir).entryList(QDir::Files).size() + QDir(gKpicDir).entryList(QDir::Files).size();
            QElapsedTimer t;
            t.start();
            basFile::PurgeOldData(QDate(2027, 1, 1));
            const double s = seconds(t);
            st.SetIterationTime(s);
            purge += s;
        }
        {
            UseProg use(f.freshProg(QStringLiteral("purge")));
            preparePurge();
            QElapsedTimer t;
            t.start();
            barePurge();
            bare += seconds(t);
        }
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["purge_s"] = purge / n;
    st.counters["bare_s"] = bare / n;
    st.counters["ratio"] = purge / bare;
    st.counters["pictures"] = pics;
}
BENCHMARK(BM_PurgeWithPictures)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
