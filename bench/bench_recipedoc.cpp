// The recipe document: loading a recipe of 40 lines (load and cost split)
// beside the bare SQL reads it needs, and saving it beside the bare writes of
// the same rows in one transaction.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/PreparedQuery.h"
#include "data/RecipeLines.h"
#include "data/SummaryGroups.h"
#include "recipe/RecipeDoc.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

struct DocDb {
    int rid = 0;   // the fixture's recipe of 40 lines (only read)
    int lines = 0; // its stored lines
    int copy = 0;  // a saved copy of it, written over and over
};

DocDb makeDocDb() {
    DocDb db;
    Bench::openSharedLarge();
    basFile::LoadSyuBun();
    basFile::LoadTani();
    db.rid = Bench::recipeOf40Lines();
    db.lines = Bench::storedLines(db.rid);
    RecipeDoc d;
    d.LoadRecipe(db.rid);
    Bench::Require(d.CurCode == db.rid && int(d.RcpLines.size()) == db.lines,
                   "recipe document: the recipe did not load with its lines");
    // A kind holds one recipe a day: the copy stands on the day after the
    // kind's last recipe, where nothing refuses it.
    const QDate last =
        readDate(Db::scalar(QStringLiteral("SELECT MAX(DATE) FROM RECIPE WHERE KIND = ?"), {d.Kind}));
    Bench::Require(last.isValid(), "recipe document: the recipe's kind has no recipe on a day");
    d.CurCode = -1;
    d.RcpDate = last.addDays(1);
    const DocResult saved = d.SaveRecipe();
    Bench::Require(saved.ok(),
                   QStringLiteral("recipe document: the copy was not saved: %1").arg(saved.Message));
    db.copy = d.CurCode;
    Bench::Require(db.copy > 0 && db.copy != db.rid && Bench::storedLines(db.copy) == db.lines,
                   "recipe document: the copy was not stored with the recipe's lines");
    return db;
}

DocDb& docDb() {
    static DocDb db = Bench::Guarded("recipe document: the copy of the recipe could not be made", makeDocDb);
    return db;
}

void docLoad(int rid) {
    RecipeDoc d;
    d.LoadRecipe(rid);
    benchmark::DoNotOptimize(d.ActualGenka.FUKU);
}

// The statements the load runs, their values read, nothing filled.
void bareReads(int rid) {
    Bench::recipeReads(rid);
}

// The same rows written as plain statements: the recipe row, the lines
// deleted and inserted, one update per dish row, one transaction.
void bareWrites(int rid, const RecipeLines& lines) {
    QSqlDatabase c = Db::conn();
    c.transaction();
    Db::exec(
        QStringLiteral("UPDATE RECIPE SET KIND = ?, FUKU = ?, KOME = ?, AGI = ?, SHEET = ?, URI = ?, "
                       "TGENKA = ?, TEKAZU = ?, OKAZU = ?, URINE = ?, TEKAZUR = ?, MGENKAR = NULL, QTF = ?, "
                       "QT = ?, QT2 = ?, PIC = ?, NAME = ?, MEMOTX = ? WHERE ID = ?"),
        {1, 180, 40, 8, 25, 500, 0.45, 12, 250, 500, 12, 0, 100, 0, QStringLiteral("R1.jpg"),
         QStringLiteral("name"), QStringLiteral(""), rid});
    Db::exec(QStringLiteral("DELETE FROM ZAIRYOU WHERE RID = ?"), {rid});
    PreparedQuery ins(QStringLiteral(
        "INSERT INTO ZAIRYOU (RID, KID, RGRP, KAKAKU, TEKAZU, TMQTS, ZID, KIKAKU, MAKER, KTANKA, KTANI, HID, "
        "HKTANKA, HKIKAKU, HMAKER, QT, QT2, STOCK, BASYO, BASYOI, BASYOC, YOUKI, SHIYOU, SKSJ, SKM, ZAIKO, "
        "HKAKAKU, ODR) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QString e = QStringLiteral("");
    int odr = 0;
    for (const RecipeLine& l : lines)
        ins.run({rid,
                 l.KID,
                 l.RGRP,
                 l.KAKAKU.toDouble(),
                 l.TEKAZU,
                 e,
                 l.Zai.ZID,
                 l.Zai.KIKAKU,
                 e,
                 e,
                 e,
                 0,
                 0,
                 e,
                 e,
                 double(l.Zai.WEI),
                 int(l.Zai.WEI2),
                 1,
                 e,
                 e,
                 e,
                 e,
                 e,
                 e,
                 e,
                 e,
                 0,
                 odr++});
    PreparedQuery dish(
        QStringLiteral("UPDATE DISHORA SET SZNAME = ?, SUMWF = ?, MAKE = ?, DEKI = ?, KUMI = ?, "
                       "ADVI = ?, KWPP = ?, KNP = ?, CNT = ?, FLG = ?, SHIKOMI = ?, TOUJITSU = ? "
                       "WHERE RID = ? AND +RPTR = ?"));
    int last = -1;
    for (const RecipeLine& l : lines) {
        if (l.RGRP == last) continue;
        last = l.RGRP;
        dish.run({e, 0, e, e, e, e, 0.0, 0, 1, 0, e, e, rid, l.RGRP});
    }
    c.commit();
}

using Bench::medians;

void BM_RecipeDoc(benchmark::State& st) {
    DocDb& db = docDb();
    RecipeDoc saved;
    saved.LoadRecipe(db.copy);
    Bench::Require(saved.CurCode == db.copy && int(saved.RcpLines.size()) == db.lines,
                   "recipe document: the copy did not load with its lines");
    // A save that fails would time the failure.
    auto resave = [&] {
        Bench::Require(saved.SaveRecipe().ok(), "recipe document: a save of the copy failed");
    };
    for (auto _ : st) {
        const auto [load, reads] = medians([&] { docLoad(db.rid); }, [&] { bareReads(db.rid); }, 301);
        const auto [save, writes] = medians(
            resave, [&] { bareWrites(db.copy, saved.RcpLines); }, 201);
        // The same without waiting for the disk: the work of the statements alone.
        const QVariant sync = Db::scalar(QStringLiteral("PRAGMA synchronous"));
        Db::exec(QStringLiteral("PRAGMA synchronous = OFF"));
        const auto [saveCpu, writesCpu] = medians(
            resave, [&] { bareWrites(db.copy, saved.RcpLines); }, 201);
        Db::exec(QStringLiteral("PRAGMA synchronous = %1").arg(sync.toInt()));
        // Put the copy back as the document stores it.
        resave();
        Bench::printRatio(
            QStringLiteral("recipe document, %1 lines: load + cost split").arg(saved.RcpLines.size()), load,
            QStringLiteral("bare reads"), reads, " (medians)");
        Bench::printRatio(QStringLiteral("recipe document save:"), save,
                          QStringLiteral("bare writes in one transaction"), writes, " (medians)");
        Bench::printRatio(QStringLiteral("  without disk sync: save"), saveCpu, QStringLiteral("bare writes"),
                          writesCpu, " (medians)");
        st.counters["load_ratio"] = load / reads;
        st.counters["save_ratio"] = save / writes;
        st.counters["save_us"] = save;
    }
}
BENCHMARK(BM_RecipeDoc)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
