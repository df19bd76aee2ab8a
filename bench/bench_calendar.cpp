// The calendar's fill of one kind's half month (query, 14 calories, 14 ratio
// texts, cell texts) with ratios stored and with all 14 to work out, and one
// picture tick (decode a 1280 x 960 JPEG and stretch it into a cell), each
// beside the bare work it needs.
#include "BenchSupport.h"
#include "calendar/CalLogic.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/SummaryGroups.h"
#include "ui/common/ctrlCalDate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using CalLogic::kCells;

// makeCalDb sets this up once; keys and visible hold, for each of the kCells cells, the day and
// whether it shows, as Days gives them for start.
struct CalDb {
    int kind = 0;
    QDate start;
    std::array<int, kCells> keys{};
    std::array<bool, kCells> visible{};
    QVariantList ids;
    QString jpeg; // 1280 x 960
};

CalDb makeCalDb() {
    CalDb db;
    Bench::openSharedLarge();
    gZeiRate = 0.05;
    basFile::LoadSyuBun();
    // The kind taken is the first by ODR.
    db.kind = Db::scalar(QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR")).toInt();
    Bench::Require(db.kind > 0, "calendar: the shared database has no recipe kind");
    // 16 to 31 March 2026 (January on the small fixture, which ends on 1
    // February): fourteen working days, all with a recipe.
    db.start = CalLogic::GetHalfStart(QDate(2026, Bench::isShort() ? 1 : 3, 20));
    const CalLogic::HalfDays days = CalLogic::Days(db.start);
    for (int i = 0; i < kCells; ++i) {
        db.keys[i] = days[i].day;
        db.visible[i] = days[i].visible;
    }
    // These are the recipes of the kind dated from start to GetHalfEnd(start), both ends included,
    // with dates bound as DateLit values.
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE >= ? AND DATE <= ? ORDER BY DATE"),
        {db.kind, basSub::DateLit(db.start), basSub::DateLit(CalLogic::GetHalfEnd(db.start))});
    while (q.next())
        db.ids << q.value(0);
    Bench::Require(db.ids.size() == 14, "calendar: the half month does not hold 14 recipes of the kind");
    // The fill that fill() times must mark exactly as many cells with has as there are recipes,
    // 14, or the benchmark would time an emptier calendar.
    const CalLogic::HalfCells cells = CalLogic::ReadCells(db.kind, 0, db.start, 1, db.keys, db.visible);
    Bench::Require(std::count_if(cells.begin(), cells.end(),
                                 [](const CalLogic::CellData& c) { return c.has; }) == db.ids.size(),
                   "calendar: the fill does not show the half month's 14 recipes");

    // A photograph-like picture: gradients and edges, so that decoding does real work.
    static QTemporaryDir picDir;
    // picDir is static so that the folder and its JPEG last the whole run; CalDb keeps only the
    // path.
    db.jpeg = QDir(picDir.path()).filePath(QStringLiteral("R1.jpg"));
    QImage img(1280, 960, QImage::Format_RGB32);
    // Every pixel is computed from its x and y, so the picture is the same in every run.
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (y * 3 + (x ^ y)) & 0xFF, ((x * y) >> 6) & 0xFF);
    }
    Bench::Require(img.save(db.jpeg, "JPG", 85), "calendar: the picture could not be written");
    // Reading the picture back through ReadPicture, the reader the tick uses, must give the full
    // 1280 x 960, so the tick works on the whole picture.
    Bench::Require(ctrlCalDate::ReadPicture(db.jpeg).size() == img.size(),
                   "calendar: the picture written does not read back");
    return db;
}

CalDb& calDb() {
    // The setup runs once, on the first benchmark that asks; an exception stops the run through
    // Guarded.
    static CalDb db = Bench::Guarded("calendar: the half month could not be read", makeCalDb);
    return db;
}

void fill(const CalDb& db) {
    const CalLogic::HalfCells cells = CalLogic::ReadCells(db.kind, 0, db.start, 1, db.keys, db.visible);
    // Using the first cell's text keeps the fill's result live.
    benchmark::DoNotOptimize(cells[0].msgCal.size());
}

void clearRatios(const QVariantList& ids) {
    for (const QVariant& id : ids)
        Db::exec(QStringLiteral("UPDATE RECIPE SET MGENKAR = NULL WHERE ID = ?"), {id});
}

// The same reads, values taken as they come: the half month's rows, each
// recipe's calorie lines and its stored ratio; uncached also the reads of the
// cost split and the write of the ratio.
void fillBare(const CalDb& db, bool uncached) {
    QSqlQuery h = Db::exec(
        QStringLiteral("SELECT ID, DATE, NAME, PIC FROM RECIPE WHERE KIND = ? AND DATE >= ? AND DATE <= ? "
                       "ORDER BY DATE, ID"),
        {db.kind, basSub::DateLit(db.start), basSub::DateLit(CalLogic::GetHalfEnd(db.start))});
    QVariantList ids;
    while (h.next()) {
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(h.value(i));
        ids << h.value(0);
    }
    for (const QVariant& id : ids) {
        // The inner joins leave out any line without a matching DISHORA row, by group and recipe,
        // or a matching ZMASTER row.
        QSqlQuery c = Db::exec(
            QStringLiteral(
                "SELECT ZAIRYOU.QT, ZAIRYOU.QT2, DISHORA.CNT, ZMASTER.TW, ZMASTER.CAL, ZMASTER.BUNRUI"
                " FROM (ZAIRYOU INNER JOIN DISHORA ON ZAIRYOU.RGRP = +DISHORA.RPTR AND ZAIRYOU.RID = "
                "DISHORA.RID) INNER JOIN ZMASTER ON ZAIRYOU.ZID = ZMASTER.ID WHERE ZAIRYOU.RID = ?"),
            {id});
        while (c.next())
            for (int i = 0; i < 6; ++i)
                benchmark::DoNotOptimize(c.value(i));
        QSqlQuery m = Db::exec(QStringLiteral("SELECT MGENKAR FROM RECIPE WHERE ID = ?"), {id});
        m.next();
        benchmark::DoNotOptimize(m.value(0));
        // Cached, each recipe costs two queries; uncached adds the three reads of the cost split
        // and one write, as halfMonthBare does.
        if (!uncached) continue;
        QSqlQuery r = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {id});
        if (r.next())
            for (int i = 0; i < r.record().count(); ++i)
                benchmark::DoNotOptimize(r.value(i));
        QSqlQuery z = Db::exec(
            QStringLiteral(
                "SELECT ZAIRYOU.KID, ZAIRYOU.KAKAKU, ZAIRYOU.RGRP, ZAIRYOU.ZID, ZAIRYOU.QT, ZAIRYOU.QT2, "
                "ZAIRYOU.KIKAKU, ZAIRYOU.KTANKA, ZAIRYOU.KTANI, ZAIRYOU.MAKER, ZMASTER.BUNRUI FROM "
                "ZAIRYOU LEFT JOIN ZMASTER ON ZMASTER.ID = ZAIRYOU.ZID WHERE ZAIRYOU.RID = ? ORDER "
                "BY ZAIRYOU.ODR, ZAIRYOU.ID"),
            {id});
        while (z.next())
            for (int i = 0; i < 11; ++i)
                benchmark::DoNotOptimize(z.value(i));
        QSqlQuery d =
            Db::exec(QStringLiteral("SELECT KID, RPTR, CNT FROM DISHORA WHERE RID = ? ORDER BY ID"), {id});
        while (d.next())
            for (int i = 0; i < 3; ++i)
                benchmark::DoNotOptimize(d.value(i));
        Db::exec(QStringLiteral("UPDATE RECIPE SET MGENKAR = ? WHERE ID = ?"), {QStringLiteral("74.4%"), id});
    }
}

// One timer tick's picture work: decode within the limit, stretch into a cell.
void pictureTick(const QString& path) {
    const QImage img = ctrlCalDate::ReadPicture(path);
    // The cell is 169 x 112 pixels; the painter is ended before the pixels are read.
    QImage cell(169, 112, QImage::Format_RGB32);
    QPainter p(&cell);
    ctrlCalDate::Stretch(p, cell.rect(), img);
    p.end();
    benchmark::DoNotOptimize(cell.constBits());
}

void pictureBare(const QString& path) {
    // The bare work is a plain QImage load, with no reader of the program's own and no stretch.
    const QImage img(path);
    benchmark::DoNotOptimize(img.constBits());
}

void BM_CalendarFillCached(benchmark::State& st) {
    const CalDb& db = calDb();
    // One untimed fill first stores the ratios, so every timed fill reads them.
    fill(db);
    for (auto _ : st)
        fill(db);
}
BENCHMARK(BM_CalendarFillCached)->Unit(benchmark::kMicrosecond);

void BM_CalendarFillUncached(benchmark::State& st) {
    const CalDb& db = calDb();
    for (auto _ : st) {
        // The ratios are cleared with the timer paused, so each timed fill works out all 14
        // ratios.
        st.PauseTiming();
        clearRatios(db.ids);
        st.ResumeTiming();
        fill(db);
    }
}
BENCHMARK(BM_CalendarFillUncached)->Unit(benchmark::kMicrosecond);

void BM_CalendarPictureTick(benchmark::State& st) {
    const QString path = calDb().jpeg;
    for (auto _ : st)
        pictureTick(path);
}
BENCHMARK(BM_CalendarPictureTick)->Unit(benchmark::kMicrosecond);

template <class F> double meanMicros(F f, int n) {
    // The warm calls are n/10 + 1: 20 gives 3, and 30 gives 4; the short run has none.
    return Bench::meanMicros(f, n / 10 + 1, n);
}

// Prints each piece of work beside its bare work, as a ratio.
void BM_CalendarRatios(benchmark::State& st) {
    const CalDb& db = calDb();
    for (auto _ : st) {
        // This fill stores the ratios before the cached timings.
        fill(db);
        const double cached = meanMicros([&] { fill(db); }, 20);
        const double cachedBare = meanMicros([&] { fillBare(db, false); }, 20);
        double unc = 0, uncBare = 0;
        QElapsedTimer t;
        const int n = Bench::reps(5);
        for (int i = 0; i < n; ++i) {
            // The ratios are cleared before the timer starts; fill then works out all 14, and
            // fillBare right after it does the matching reads and writes.
            clearRatios(db.ids);
            t.start();
            fill(db);
            unc += t.nsecsElapsed() / 1000.0;
            t.start();
            fillBare(db, true);
            uncBare += t.nsecsElapsed() / 1000.0;
        }
        unc /= n;
        uncBare /= n;
        const double tick = meanMicros([&] { pictureTick(db.jpeg); }, 30);
        const double tickBare = meanMicros([&] { pictureBare(db.jpeg); }, 30);
        Bench::printRatio(QStringLiteral("calendar fill, %1 recipes, ratios stored:").arg(db.ids.size()),
                          cached, QStringLiteral("bare reads"), cachedBare);
        Bench::printRatio(QStringLiteral("calendar fill, all 14 ratios to work out:"), unc,
                          QStringLiteral("bare reads+writes"), uncBare);
        Bench::printRatio(QStringLiteral("picture tick (1280x960 JPEG into 169x112):"), tick,
                          QStringLiteral("bare QImage load"), tickBare);
    }
}
// Iterations(1): the body runs once and makes its own timings, printed as three ratio lines.
BENCHMARK(BM_CalendarRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
