// The exchange on the large fixture, each beside its bare work in one run:
// - the transfer database of one month of all five kinds (130 recipes)
//   beside a bare SQLite copy of the same rows (attach, the same CREATE TABLE
//   texts, INSERT ... SELECT of the same row sets, VACUUM INTO);
// - the merge of that file into a copy of the large fixture acting as the
//   store (up to the renaming) beside copying the same rows into the same
//   tables plus one read of ZMASTER, KMASTER and RECIPE in the duplicate
//   walks' orders; the purge that follows is timed apart;
// - the purge with one picture per recipe and per dish, a year of the
//   store's recipes being old head-office data, beside deleting the same
//   rows by key (one statement a table) and listing the picture folders and
//   removing the same files;
// - the FTP phase of a store download (the store's file sent, SUBDB.MDB
//   fetched, the listing, 200 pictures of a fixed size and the workbooks)
//   from the local test server beside the bare transfer of the same bytes
//   with one libcurl handle, in passive and in active mode: medians of 7 runs
//   each, run alternately, and the runs that stalled (over twice the median).
// Destination dates lie after the fixture's last recipe, so the received
// lines are priced in the timed run. Each figure is one run on a fresh copy.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Purge.h"
#include "exchange/core/Merge.h"
#include "exchange/core/TransferBuild.h"
#include "exchange/frmNetRecive.h"
#include "exchange/FtpClient.h"
#include "exchange/NetFiles.h"
#include "support/FtpServer.h"

#include <QCheckBox>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <curl/curl.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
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
        gPriceMpl = 1; // the settings file's default
        large = dir.filePath(QStringLiteral("large.db"));
        Bench::buildLarge(large, kConn);
        QVector<int> kinds;
        Bench::Guarded("exchange: the kinds could not be read", [&] {
            {
                QSqlDatabase db = Db::openFile(kConn, large);
                QSqlQuery q = Db::exec(db, QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR"));
                while (q.next())
                    kinds << q.value(0).toInt();
            }
            Db::closeConn(kConn);
        });
        Bench::Require(!kinds.isEmpty(), "exchange: the fixture has no recipe kind");
        // March 2026: 26 days without Sundays; destinations four years on.
        // The small fixture's recipes run from 5 January to 1 February: its
        // January from the 5th.
        const QDate first = Bench::isShort() ? QDate(2026, 1, 5) : QDate(2026, 3, 1);
        for (int k : kinds)
            for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
                if (d.dayOfWeek() != Qt::Sunday) items.append({k, d, d.addYears(4)});
    }
    // A program folder of its own for one step: the database at RECIPE.MDB.
    QString freshProg(const QString& name) {
        const QString prog = dir.filePath(name);
        QDir(prog).removeRecursively();
        QDir().mkpath(prog);
        Bench::Require(QFile::copy(large, QDir(prog).filePath(QStringLiteral("RECIPE.MDB"))),
                       QStringLiteral("exchange: the fixture could not be copied into %1").arg(prog));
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
        Bench::Guarded("exchange: a program folder's database could not be opened",
                       [] { Db::openShared(gDBPath); });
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

// The recipes in the transfer database just built.
int sentRecipes() {
    int n = 0;
    Bench::Guarded("exchange: the transfer database could not be read", [&] {
        {
            QSqlDatabase db = Db::openFile(kConn, gSubDBPath);
            n = Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM RECIPE")).toInt();
        }
        Db::closeConn(kConn);
    });
    return n;
}

// The recipes of a build of the items that went as it should: a failed build
// or a file without every item's recipe would leave the figures of
// something else.
int checkBuilt(const Exchange::Result& r) {
    Bench::Require(r.ok(), QStringLiteral("exchange: the transfer database was not built: %1").arg(r.text));
    const int recipes = sentRecipes();
    Bench::Require(recipes == files().items.size(),
                   "exchange: the transfer database lacks recipes of the month");
    return recipes;
}

// Kept for the merge: the transfer database the build left in the program folder.
void keepSent(const QString& received) {
    QFile::remove(received);
    Bench::Require(QFile::copy(gSubDBPath, received), "exchange: the transfer database could not be kept");
}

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
            QString sql =
                Db::scalar(db, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE name = ?"), {src})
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
            Db::exec(db,
                     QStringLiteral(
                         "INSERT INTO temp.BARE2 SELECT ID FROM main.RECIPE WHERE KIND = ? AND DATE = ?"),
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
             QStringLiteral(
                 "WHERE NETP <> 0 OR ID IN (SELECT ZID FROM bare.KZMASTER) OR ID IN (SELECT ZID FROM "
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
            const QStringList cols =
                Db::columnNames(db, QLatin1String(t)).filter(QRegularExpression("^(?!ID$)"));
            Db::exec(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM hq.%1")
                             .arg(QLatin1String(t), cols.join(',')));
        }
        g.commit();
    }
    Db::detach(db, QStringLiteral("hq"));
    for (const char* sql :
         {"SELECT ID, NAME, BUNRUI, HID FROM ZMASTER ORDER BY NAME COLLATE BINARY, BUNRUI, NETP "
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
        recipes = checkBuilt(r);
        st.SetIterationTime(s);
        build += s;
        keepSent(QDir(f.dir.path()).filePath(QStringLiteral("SUBDB.MDB")));
        t.restart();
        bareBuild(QDir(prog).filePath(QStringLiteral("bare.MDB")));
        bare += seconds(t);
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["build_s"] = build / n;
    st.counters["bare_s"] = bare / n;
    st.counters["ratio"] = build / bare;
    st.counters["recipes"] = recipes;
}
BENCHMARK(BM_ExchangeBuild)->UseManualTime()->Iterations(Bench::reps(3))->Unit(benchmark::kMillisecond);

void BM_ExchangeMerge(benchmark::State& st) {
    Files& f = files();
    const QString received = QDir(f.dir.path()).filePath(QStringLiteral("SUBDB.MDB"));
    if (!QFile::exists(received)) {
        UseProg use(f.freshProg(QStringLiteral("ho")));
        Exchange::BuildOutput out;
        checkBuilt(Exchange::BuildTransfer(f.items, out));
        keepSent(received);
    }
    // The received recipes stand from the first destination day on.
    QDate firstDst = f.items.value(0).DstDate;
    for (const Exchange::TransItem& it : f.items)
        firstDst = std::min(firstDst, it.DstDate);
    double merge = 0, purge = 0, bare = 0;
    for (auto _ : st) {
        {
            UseProg use(f.freshProg(QStringLiteral("store")));
            Exchange::MergeOutput out;
            QElapsedTimer t;
            t.start();
            Exchange::MergeOptions noPurge;
            noPurge.purge = false;
            const Exchange::Result r = Exchange::MergeReceived(received, out, {}, noPurge);
            const double s = seconds(t);
            Bench::Require(r.ok(), QStringLiteral("exchange: the merge failed: %1").arg(r.text));
            Bench::Require(out.firstDate == firstDst, "exchange: the merge took no received recipe");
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
BENCHMARK(BM_ExchangeMerge)->UseManualTime()->Iterations(Bench::reps(3))->Unit(benchmark::kMillisecond);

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
            const QString name = q.value(0).toString();
            if (name.isEmpty()) continue; // a recipe without a picture
            QFile p(QDir(dir).filePath(name));
            Bench::Require(p.open(QIODevice::WriteOnly) && p.write("jpg") == 3,
                           "exchange: a picture for the purge could not be written");
        }
    }
}

const char* const kPurged[] = {"RECIPE", "DISHORA", "ZAIRYOU", "KMASTER", "KZMASTER", "ZMASTER"};

// What a purge removes: the keys of each table and the picture files.
struct Gone {
    QHash<QString, QVector<qint64>> keys;
    QStringList files;
};

QHash<QString, QSet<qint64>> keysNow() {
    QHash<QString, QSet<qint64>> out;
    for (const char* t : kPurged) {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM %1").arg(QLatin1String(t)));
        while (q.next())
            out[QLatin1String(t)].insert(q.value(0).toLongLong());
    }
    return out;
}

QStringList picturesNow() {
    QStringList out;
    for (const QString& d : {gRpicDir, gKpicDir})
        for (const QString& n : QDir(d).entryList(QDir::Files))
            out << QDir(d).filePath(n);
    return out;
}

// The floor of the purge's work: the same rows deleted by key, each table
// in one statement, and the same files listed and removed.
void barePurge(const Gone& gone) {
    {
        TransGuard g;
        for (const char* t : kPurged) {
            Db::exec(QStringLiteral("DROP TABLE IF EXISTS temp.BAREGONE"));
            Db::exec(QStringLiteral("CREATE TEMP TABLE BAREGONE (ID INTEGER PRIMARY KEY)"));
            QSqlQuery ins(Db::conn());
            ins.prepare(QStringLiteral("INSERT INTO temp.BAREGONE (ID) VALUES (?)"));
            for (qint64 id : gone.keys.value(QLatin1String(t))) {
                ins.bindValue(0, id);
                ins.exec();
            }
            Db::exec(QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM temp.BAREGONE)")
                         .arg(QLatin1String(t)));
        }
        Db::exec(QStringLiteral("DROP TABLE temp.BAREGONE"));
        g.commit();
    }
    QDir(gRpicDir).entryList({QStringLiteral("r*.jpg")}, QDir::Files);
    QDir(gKpicDir).entryList({QStringLiteral("k*.jpg")}, QDir::Files);
    for (const QString& f : gone.files)
        QFile::remove(f);
}

void BM_PurgeWithPictures(benchmark::State& st) {
    Files& f = files();
    double purge = 0, bare = 0;
    int pics = 0, lines = 0;
    for (auto _ : st) {
        Gone gone;
        {
            UseProg use(f.freshProg(QStringLiteral("purge")));
            preparePurge();
            const auto before = keysNow();
            const QStringList picsBefore = picturesNow();
            pics = picsBefore.size();
            QElapsedTimer t;
            t.start();
            basFile::PurgeOldData(QDate(2027, 1, 1));
            const double s = seconds(t);
            st.SetIterationTime(s);
            purge += s;
            const auto after = keysNow();
            for (auto it = before.begin(); it != before.end(); ++it)
                for (qint64 id : it.value())
                    if (!after.value(it.key()).contains(id)) gone.keys[it.key()] << id;
            const QStringList picsAfter = picturesNow();
            for (const QString& p : picsBefore)
                if (!picsAfter.contains(p)) gone.files << p;
            lines = gone.keys.value(QStringLiteral("ZAIRYOU")).size();
            // A purge that found nothing old would leave the figure of a look.
            Bench::Require(lines > 0 && !gone.files.isEmpty(),
                           "exchange: the purge removed no line or picture");
        }
        {
            UseProg use(f.freshProg(QStringLiteral("purge")));
            preparePurge();
            QElapsedTimer t;
            t.start();
            barePurge(gone);
            bare += seconds(t);
        }
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["purge_s"] = purge / n;
    st.counters["bare_s"] = bare / n;
    st.counters["ratio"] = purge / bare;
    st.counters["pictures"] = pics;
    st.counters["lines_deleted"] = lines;
}
BENCHMARK(BM_PurgeWithPictures)->UseManualTime()->Iterations(Bench::reps(3))->Unit(benchmark::kMillisecond);

// What the server offers a store: the transfer database, 100 recipe and
// 100 dish pictures of 30 000 bytes (three of each in the short run) and
// five workbooks; the store's file.
struct FtpWorld {
    static constexpr int kPicSize = 30000, kBookSize = 40000;
    const int picsEach = Bench::isShort() ? 3 : 100;
    QTemporaryDir home, prog;
    QStringList pics, books;
    // The paths go back as they were: the folders here go when the benchmark ends.
    const QString prevProg = gProgDir, prevTransFile = gTransFile, prevTransPath = gTransPath;
    FtpWorld() {
        auto put = [](const QString& path, int size) {
            QByteArray b(size, Qt::Uninitialized);
            QRandomGenerator gen(static_cast<quint32>(size));
            for (char& c : b)
                c = static_cast<char>(gen.generate());
            QFile f(path);
            Bench::Require(f.open(QIODevice::WriteOnly) && f.write(b) == size,
                           QStringLiteral("exchange: %1 could not be written for the server").arg(path));
        };
        publication(QDir(home.path()).filePath(QStringLiteral("SUBDB.MDB")));
        for (int i = 0; i < picsEach; ++i)
            for (const char* p : {"R", "K"}) {
                pics << QStringLiteral("%1%2.jpg").arg(QLatin1String(p)).arg(1000 + i);
                put(QDir(home.path()).filePath(pics.last()), kPicSize);
            }
        for (int i = 1; i <= 5; ++i) {
            books << QStringLiteral("A2604%1.xls").arg(i, 2, 10, QLatin1Char('0'));
            put(QDir(home.path()).filePath(books.last()), kBookSize);
        }
        Globals::setPaths(prog.path());
        QDir().mkpath(gSubDBDir);
        gTransFile = QStringLiteral("SZDB7.MDB");
        gTransPath = QDir(gSubDBDir).filePath(gTransFile);
        put(gTransPath, 300000);
    }
    // A publication of about 2 MB that names kind "A": the store finds the
    // workbooks by their kind's name in it.
    static void publication(const QString& path) {
        const QString conn = QStringLiteral("bench_publication");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(path);
            Bench::Require(db.open(), QStringLiteral("exchange: %1 could not be made").arg(path));
            QSqlQuery q(db);
            bool ok = true;
            for (const char* sql :
                 {"CREATE TABLE RKIND (NAME2 TEXT)", "INSERT INTO RKIND VALUES ('A')", "CREATE TABLE RECIPE (PIC TEXT)",
                  "CREATE TABLE KMASTER (PIC TEXT, PIC2 TEXT, PIC3 TEXT)", "CREATE TABLE PAD (B BLOB)",
                  "INSERT INTO PAD VALUES (randomblob(2000000))"})
                ok = ok && q.exec(QString::fromLatin1(sql));
            db.close();
            Bench::Require(ok, QStringLiteral("exchange: %1 could not be filled").arg(path));
        }
        QSqlDatabase::removeDatabase(conn);
    }
    ~FtpWorld() {
        if (!prevProg.isEmpty()) Globals::setPaths(prevProg);
        gTransFile = prevTransFile;
        gTransPath = prevTransPath;
    }
    FtpWorld(const FtpWorld&) = delete;
    FtpWorld& operator=(const FtpWorld&) = delete;
    // Stops the run unless every picture and workbook was fetched whole: a
    // run that fetched less (a download that skipped a file still ends
    // well) times something else.
    void requireFetched(const char* run) const {
        const QString recv = NetFiles::ReceivedPicDir();
        auto firstShort = [](const QString& dir, const QStringList& names, qint64 size) {
            for (const QString& n : names)
                if (QFileInfo(QDir(dir).filePath(n)).size() != size) return n;
            return QString();
        };
        QString missing = firstShort(recv, pics, kPicSize);
        if (missing.isEmpty()) missing = firstShort(gProgDir, books, kBookSize);
        Bench::Require(
            missing.isEmpty(),
            QStringLiteral("exchange: %1 did not fetch %2 whole").arg(QLatin1String(run), missing));
    }
    // Every run fetches everything again.
    void clearLocal() {
        QDir(NetFiles::ReceivedPicDir()).removeRecursively();
        for (const QString& b : books)
            QFile::remove(QDir(gProgDir).filePath(b));
        QFile::remove(gSubDBPath);
    }
};

size_t toFile(char* b, size_t size, size_t n, void* p) {
    return std::fwrite(b, size, n, static_cast<FILE*>(p)) * size;
}
size_t toNothing(char*, size_t size, size_t n, void*) {
    return size * n;
}
size_t fromFile(char* b, size_t size, size_t n, void* p) {
    return std::fread(b, size, n, static_cast<FILE*>(p));
}

// The same bytes with one handle and nothing around it.
bool bareTransfer(const FtpWorld& w, const QString& host, bool passive) {
    CURL* h = curl_easy_init();
    const QByteArray base = "ftp://" + host.toUtf8() + "/";
    curl_easy_setopt(h, CURLOPT_USERNAME, "ex");
    curl_easy_setopt(h, CURLOPT_PASSWORD, "pw");
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h, CURLOPT_FTPPORT, passive ? nullptr : "-");
    bool ok = true;
    auto run = [&](const QString& name, FILE* in, FILE* out, bool list) {
        const QByteArray url = base + QUrl::toPercentEncoding(name);
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_UPLOAD, in ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &fromFile);
        curl_easy_setopt(h, CURLOPT_READDATA, in);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, out ? &toFile : &toNothing);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, list ? 1L : 0L);
        ok = curl_easy_perform(h) == CURLE_OK && ok;
    };
    auto fetch = [&](const QString& name, const QString& path) {
        FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
        run(name, nullptr, f, false);
        std::fclose(f);
    };
    FILE* in = std::fopen(QFile::encodeName(gTransPath).constData(), "rb");
    run(gTransFile, in, nullptr, false);
    std::fclose(in);
    fetch(QStringLiteral("SUBDB.MDB"), gSubDBPath);
    run(QString(), nullptr, nullptr, true);
    const QString recv = NetFiles::ReceivedPicDir();
    QDir().mkpath(recv);
    for (const QString& p : w.pics)
        fetch(p, QDir(recv).filePath(p));
    for (const QString& b : w.books)
        fetch(b, QDir(gProgDir).filePath(b));
    curl_easy_cleanup(h);
    return ok;
}

void BM_ExchangeFtpPhase(benchmark::State& st) {
    const bool passive = st.range(0) != 0;
    FtpWorld w;
    FtpServer::Options o;
    o.accounts = {{QStringLiteral("ex"), QStringLiteral("pw"), w.home.path()}};
    FtpServer server(o);
    Bench::Require(server.started(), "exchange: the local FTP server did not start");
    gNetHost = server.host();
    gNetID = QStringLiteral("ex");
    gNetPass = QStringLiteral("pw");
    gPassiveMode = passive ? -1 : 0;
    const int runs = Bench::reps(7);
    const int warm = Bench::isShort() ? 0 : 1; // the first of each is a warm-up
    std::vector<double> ftp, bare;
    for (auto _ : st) {
        for (int i = 0; i < runs + warm; ++i) {
            w.clearLocal();
            QElapsedTimer t;
            bool ok = true;
            double s = 0;
            {
                frmNetRecive win;
                win.chkRPhoto->setChecked(true);
                win.chkKPhoto->setChecked(true);
                t.start();
                ok = win.TransferFiles();
                s = seconds(t);
            }
            Bench::Require(ok, "exchange: the store download failed");
            w.requireFetched("the store download");
            if (i >= warm) ftp.push_back(s);
            w.clearLocal();
            t.start();
            ok = bareTransfer(w, server.host(), passive);
            s = seconds(t);
            Bench::Require(ok, "exchange: the bare transfer failed");
            w.requireFetched("the bare transfer");
            if (i >= warm) bare.push_back(s);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double mf = median(ftp), mb = median(bare);
    st.SetIterationTime(mf);
    st.counters["ftp_s"] = mf;
    st.counters["bare_s"] = mb;
    st.counters["ratio"] = mf / mb;
    st.counters["runs"] = runs;
    st.counters["stalled_ftp"] = static_cast<double>(std::count_if(ftp.begin(), ftp.end(), [&](double s) { return s > 2 * mf; }));
    st.counters["stalled_bare"] = static_cast<double>(std::count_if(bare.begin(), bare.end(), [&](double s) { return s > 2 * mb; }));
}
BENCHMARK(BM_ExchangeFtpPhase)->Arg(1)->Arg(0)->ArgName("passive")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void putBytes(const QString& path, int size) {
    QFile f(path);
    Bench::Require(f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'p')) == size,
                   QStringLiteral("exchange: %1 could not be written").arg(path));
}

// The upload's pictures from the local folder: a log-in, the listing of the
// log-in folder, a store of each name. The verbs the server logged (a line
// each), from the log-in on, or from the first store on.
QList<QByteArray> uploadRun(const FtpServer& server, const QString& log, const QString& local,
                            const QStringList& names, bool withListing) {
    QFile::remove(log);
    FtpClient c;
    Bench::Require(c.LogIn(server.host(), QStringLiteral("ex"), QStringLiteral("pw")),
                   "exchange: log-in to the local server failed");
    QVector<FtpEntry> entries;
    Bench::Require(c.List(QString(), entries), "exchange: the folder could not be listed");
    if (!withListing) QFile::remove(log);
    for (const QString& n : names)
        Bench::Require(c.Store(n, QDir(local).filePath(n)),
                       QStringLiteral("exchange: %1 was not stored: %2").arg(n, c.lastError().text));
    c.LogOut();
    QFile f(log);
    Bench::Require(f.open(QIODevice::ReadOnly), "exchange: the server's command log is missing");
    QList<QByteArray> verbs = f.readAll().split('\n');
    verbs.removeAll(QByteArray());
    return verbs;
}

// The upload's pictures on a server without deletes, where last week's
// pictures of the same names stand and cannot be cleared: the commands each
// picture costs, with few and with many other files in the folder. The
// run's own listing of the folder is read once; a store asks about its own
// name only, so the count must not grow with the folder.
void BM_UploadCommandsPerPicture(benchmark::State& st) {
    const int pictures = Bench::isShort() ? 3 : 30;
    const int others = static_cast<int>(st.range(0));
    QTemporaryDir home, local;
    const QString log = QDir(local.path()).filePath(QStringLiteral("commands.log"));
    QStringList names;
    for (int i = 0; i < pictures; ++i) {
        names << QStringLiteral("K%1.jpg").arg(2000 + i);
        putBytes(QDir(home.path()).filePath(names.last()), 20000); // last week's
        putBytes(QDir(local.path()).filePath(names.last()), 30000);
    }
    for (int i = 0; i < others; ++i)
        putBytes(QDir(home.path()).filePath(QStringLiteral("R%1.jpg").arg(5000 + i)), 100);
    FtpServer::Options o;
    o.accounts = {{QStringLiteral("ex"), QStringLiteral("pw"), home.path()}};
    o.noDelete = true;
    o.commandLog = log;
    FtpServer server(o);
    Bench::Require(server.started(), "exchange: the local FTP server did not start");
    double perPicture = 0;
    for (auto _ : st)
        perPicture = static_cast<double>(uploadRun(server, log, local.path(), names, false).size()) / pictures;
    st.counters["commands_per_picture"] = perPicture;
    st.counters["files_in_folder"] = pictures + others;
}
BENCHMARK(BM_UploadCommandsPerPicture)->Arg(0)->Arg(300)->ArgName("others")->Iterations(1)->Unit(benchmark::kMillisecond);

// The upload's new pictures on a server that answers as vsftpd does in its
// default settings: a missing file's SIZE and DELE in words that do not say
// it is missing, STAT of a path without its line, so each new picture's
// question before its store falls back to the folder's listing. The whole
// listings of the run (LIST, NLST, MLSD) in a folder of 300 other files, for
// 1, 20 and 300 new pictures: the run's own listing serves, so the count is
// flat.
void BM_UploadListingsPerRun(benchmark::State& st) {
    // The short run keeps CI quick: 30 at most.
    const int pictures = Bench::isShort() ? std::min(30, static_cast<int>(st.range(0))) : static_cast<int>(st.range(0));
    QTemporaryDir home, local;
    const QString log = QDir(local.path()).filePath(QStringLiteral("commands.log"));
    for (int i = 0; i < 300; ++i)
        putBytes(QDir(home.path()).filePath(QStringLiteral("R%1.jpg").arg(5000 + i)), 100);
    QStringList names;
    for (int i = 0; i < pictures; ++i) {
        names << QStringLiteral("K%1.jpg").arg(2000 + i);
        putBytes(QDir(local.path()).filePath(names.last()), 20000);
    }
    FtpServer::Options o;
    o.accounts = {{QStringLiteral("ex"), QStringLiteral("pw"), home.path()}};
    o.vsftpd = true;
    o.commandLog = log;
    FtpServer server(o);
    Bench::Require(server.started(), "exchange: the local FTP server did not start");
    qsizetype listings = 0;
    for (auto _ : st) {
        const QList<QByteArray> verbs = uploadRun(server, log, local.path(), names, true);
        listings = std::count_if(verbs.begin(), verbs.end(), [](const QByteArray& v) {
            return v == "LIST" || v == "NLST" || v == "MLSD";
        });
        // The next round stores the same names as new again.
        for (const QString& n : names)
            QFile::remove(QDir(home.path()).filePath(n));
    }
    st.counters["whole_listings"] = static_cast<double>(listings);
    st.counters["new_pictures"] = pictures;
}
BENCHMARK(BM_UploadListingsPerRun)->Arg(1)->Arg(20)->Arg(300)->ArgName("pictures")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
