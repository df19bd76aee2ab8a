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
    int rid = 0;   // a recipe of 40 lines
    int lines = 0; // its stored lines
};

EditorDb makeEditorDb() {
    EditorDb db;
    Bench::openSharedLarge();
    basFile::LoadSyuBun();
    basFile::LoadTani();
    db.rid = Bench::recipeOf40Lines();
    db.lines = Bench::storedLines(db.rid);
    return db;
}

EditorDb& editorDb() {
    static EditorDb db = Bench::Guarded("recipe editor: the recipe could not be found", makeEditorDb);
    return db;
}

// The statements the load runs, their values read, nothing filled.
void bareReads(int rid) {
    Bench::recipeReads(rid);
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_RecipeEditor(benchmark::State& st) {
    Bench::Require(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr,
                   "recipe editor: the editor needs a QApplication");
    EditorDb& db = editorDb();
    for (auto _ : st) {
        // Construction.
        std::vector<double> build;
        QElapsedTimer t;
        for (int i = 0; i < Bench::reps(21); ++i) {
            t.start();
            frmMain w;
            build.push_back(t.nsecsElapsed() / 1000.0);
        }
        // The grids fit their columns to their texts before they are drawn:
        // part of what the user waits for.
        auto fitted = [](frmMain& f) {
            for (Grid* x : {f.VSFlexGrid1, f.VSFlexGrid2, f.VSFGEiyou})
                x->fitColumns();
        };
        // The first fit of a fresh editor measures every text anew.
        std::vector<double> coldFit;
        for (int i = 0; i < Bench::reps(11); ++i) {
            frmMain fresh;
            fresh.setCurCode(db.rid);
            t.start();
            fitted(fresh);
            coldFit.push_back(t.nsecsElapsed() / 1000.0);
        }
        // CurCode on a constructed editor, beside the bare reads, alternately.
        frmMain w;
        w.setCurCode(db.rid);
        Bench::Require(w.Doc().CurCode == db.rid && int(w.Doc().RcpLines.size()) == db.lines,
                       "recipe editor: the recipe did not load with its lines");
        // The quantity edits below go to the first 40 lines in turn (the
        // short run's one edit to the first).
        const int edits = Bench::reps(101), editRows = std::min(edits, 40);
        Bench::Require(
            db.lines >= editRows,
            QStringLiteral("recipe editor: the recipe has fewer than %1 lines to edit").arg(editRows));
        const auto [l, r] = Bench::medians(
            [&] {
                w.setCurCode(db.rid);
                fitted(w);
            },
            [&] { bareReads(db.rid); }, 101);
        // One quantity edit, as the grid confirms it: validation, then the
        // sums and the dish's rows.
        Grid* g = w.VSFlexGrid1;
        std::vector<double> edit;
        for (int i = 0; i < edits; ++i) {
            const int row = 1 + (i % editRows);
            QString text = QString::number(100 + i % 7);
            bool cancel = false;
            t.start();
            emit g->validateEdit(row, 3, &text, &cancel);
            g->setTextMatrix(row, 3, text);
            emit g->afterEdit(row, 3);
            fitted(w);
            edit.push_back(t.nsecsElapsed() / 1000.0);
            Bench::Require(!cancel, "recipe editor: a quantity edit was refused");
        }
        std::printf("recipe editor, %zu lines: CurCode (load, cost split, grid with merges, cost table, "
                    "strip, columns fitted) %.1f us, bare reads %.1f us, ratio %.2f (medians)\n",
                    w.Doc().RcpLines.size(), l, r, l / r);
        std::printf("recipe editor: first column fit of a fresh editor %.1f us (median)\n", medianOf(coldFit));
        std::printf("recipe editor construction %.1f us; one quantity edit %.1f us (medians)\n",
                    medianOf(build), medianOf(edit));
        st.counters["curcode_us"] = l;
        st.counters["curcode_ratio"] = l / r;
        st.counters["build_us"] = medianOf(build);
        st.counters["edit_us"] = medianOf(edit);
        st.counters["cold_fit_us"] = medianOf(coldFit);
    }
}
BENCHMARK(BM_RecipeEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
