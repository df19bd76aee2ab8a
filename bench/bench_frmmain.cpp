// The recipe editor window: setting CurCode to a recipe of 40 lines on a
// constructed editor (load, cost split, grid with merges, cost table and
// nutrition strip) beside the bare SQL reads it needs; also the editor's
// construction and one quantity edit.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/PreparedQuery.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "recipe/frmMain.h"
#include "support/FixtureBuilder.h"
#include "ui/common/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct EditorDb {
    int rid = 0; // a recipe of 40 lines
};

EditorDb& editorDb() {
    static EditorDb db;
    static bool ready = false;
    if (ready) return db;
    Bench::openSharedLarge();
    basFile::LoadSyuBun();
    basFile::LoadTani();
    db.rid = Bench::recipeOf40Lines();
    ready = true;
    return db;
}

// The statements the load runs, their values read, nothing filled.
void bareReads(int rid) {
    {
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
    struct L {
        int kid, grp, zid;
    };
    std::vector<L> ls;
    QSqlQuery q = Db::exec(basFile::kRecipeLineSql, {rid});
    while (q.next()) {
        for (int i = 0; i < 27; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ls.push_back({q.value(0).toInt(), q.value(2).toInt(), q.value(5).toInt()});
    }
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
            sup.push_back(r.value(13).toInt());
        }
    }
    PreparedQuery k(QStringLiteral(
        "SELECT KMASTER.ID, KMASTER.NAME, KMASTER.PNAME, KMASTER.SHIKOMI, KMASTER.TOUJITSU, KMASTER.BUNRUI, "
        "KMASTER.MAKE, KMASTER.PIC2, KMASTER.WAGIF, KKIND2.FLG "
        "FROM (KMASTER INNER JOIN KKIND ON KMASTER.BUNRUI = KKIND.ID) INNER JOIN KKIND2 ON KKIND.BUN = "
        "KKIND2.ID WHERE KMASTER.ID = ?"));
    PreparedQuery s(QStringLiteral("SELECT NAME FROM SMASTER WHERE ID = ?"));
    PreparedQuery d(
        QStringLiteral("SELECT SZNAME, SUMWF, MAKE, DEKI, KUMI, ADVI, KWPP, KNP, SHIKOMI, TOUJITSU, CNT, "
                       "FLG FROM DISHORA WHERE RID = ? AND +RPTR = ? ORDER BY ID"));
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
    for (int id : sup) {
        QSqlQuery& r = s.run({id});
        if (r.next()) benchmark::DoNotOptimize(r.value(0));
    }
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_RecipeEditor(benchmark::State& st) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        st.SkipWithError("needs a QApplication");
        return;
    }
    EditorDb& db = editorDb();
    for (auto _ : st) {
        // Construction.
        std::vector<double> build;
        QElapsedTimer t;
        for (int i = 0; i < 21; ++i) {
            t.start();
            frmMain w;
            build.push_back(t.nsecsElapsed() / 1000.0);
        }
        // CurCode on a constructed editor, beside the bare reads, alternately.
        frmMain w;
        const auto [l, r] = Bench::medians([&] { w.setCurCode(db.rid); }, [&] { bareReads(db.rid); }, 101);
        // One quantity edit, as the grid confirms it: validation, then the
        // sums and the dish's rows.
        Grid* g = w.VSFlexGrid1;
        std::vector<double> edit;
        for (int i = 0; i < 101; ++i) {
            const int row = 1 + (i % 40);
            QString text = QString::number(100 + i % 7);
            bool cancel = false;
            t.start();
            emit g->validateEdit(row, 3, &text, &cancel);
            g->setTextMatrix(row, 3, text);
            emit g->afterEdit(row, 3);
            edit.push_back(t.nsecsElapsed() / 1000.0);
        }
        std::printf("recipe editor, %zu lines: CurCode (load, cost split, grid with merges, cost table, "
                    "strip) %.1f us, bare reads %.1f us, ratio %.2f (medians)\n",
                    w.Doc().RcpLines.size(), l, r, l / r);
        std::printf("recipe editor construction %.1f us; one quantity edit %.1f us (medians)\n",
                    medianOf(build), medianOf(edit));
        st.counters["curcode_us"] = l;
        st.counters["curcode_ratio"] = l / r;
        st.counters["build_us"] = medianOf(build);
        st.counters["edit_us"] = medianOf(edit);
    }
}
BENCHMARK(BM_RecipeEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
