// The ingredient master list "基本" of every food group of the large fixture
// and the two dish cards of one fixture dish, each built and written to PDF
// beside its bare work: the same SQL reads and the same texts (and, for the
// list, the same frame and inner lines) drawn at fixed places into a PDF,
// nothing measured, wrapped or paged. A child run of this program makes its
// own GUI application, with the previews' settings in a folder of its own.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/SummaryGroups.h"
#include "print/Printers.h"
#include "print/frmKPrev.h"
#include "print/frmKRPrev.h"
#include "print/frmZPrev.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Only its presence is checked: when set, BM_Lists is running inside the child process and does
// the work itself instead of starting another child.
const char* const kChildVar = "DISHORA_BENCH_LISTS_CHILD";

// Food group IDs from ZKIND2 in their display order (ODR); a table with no rows gives an empty
// vector, which listFigures refuses.
QVector<int> foodGroups() {
    QVector<int> ids;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM ZKIND2 ORDER BY ODR"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// Texts drawn at fixed places, rows of `perRow` cells, `rows` rows a page;
// with lines, each row's frame and inner lines too.
void bareTexts(const QVector<QStringList>& pages, const QString& path, int paper, int orientation, int perRow,
               int rows, bool lines) {
    // At 1200 dpi one millimetre is 1200 / 25.4 ≈ 47.24 device units, the mm factor below; every
    // place is given in millimetres and scaled by it.
    QPdfWriter w(path);
    w.setCreator(QStringLiteral("dishora"));
    w.setResolution(1200);
    w.setPageLayout(Print::PageLayoutOf(paper, orientation));
    QPainter p(&w);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(9);
    p.setFont(f);
    const double mm = 1200 / 25.4;
    // The printable width is split evenly among the cells of a row: landscape 400 mm over 21 cells
    // gives about 19.05 mm a cell, portrait 190 mm over 4 gives 47.5 mm.
    const double colW = (orientation == Print::Landscape ? 400.0 : 190.0) / perRow;
    for (int pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0) w.newPage();
        const QStringList& texts = pages[pg];
        for (int i = 0; i < texts.size(); ++i) {
            // Texts fill a row left to right and then the next row; the row number wraps at
            // `rows`. For example, with perRow 21 and rows 40, index 861 gives i / perRow = 41, so
            // r = 1 and c = 0.
            const int r = (i / perRow) % rows, c = i % perRow;
            // The text baseline sits at 30 + 6r mm, 4 mm below the top of its row's frame (26 + 6r
            // mm), so the text falls inside the 6 mm row.
            p.drawText(QPointF((10 + c * colW) * mm, (30 + r * 6) * mm), texts[i]);
            // The frame is drawn once per row, when its first cell is placed: perRow + 1 vertical
            // lines and one bottom line, with no top line.
            if (lines && c == 0) {
                const double y = (26 + r * 6) * mm;
                for (int k = 0; k <= perRow; ++k)
                    p.drawLine(QPointF((10 + k * colW) * mm, y), QPointF((10 + k * colW) * mm, y + 6 * mm));
                p.drawLine(QPointF(10 * mm, y + 6 * mm), QPointF((10 + perRow * colW) * mm, y + 6 * mm));
            }
        }
    }
}

// The list's bare reads: its rows with supplier and unit names, each value read.
void listReads(int group) {
    // One query per group, with the group bound to the placeholder; the left joins keep
    // ingredients that have no supplier or unit.
    QSqlQuery q = Db::exec(QStringLiteral(
                               "SELECT ZKIND.DTV, ZMASTER.*, SMASTER.NAME, T1.DTV, T2.DTV FROM ZMASTER INNER JOIN "
                               "ZKIND ON ZMASTER.BUNRUI = ZKIND.ID LEFT JOIN SMASTER ON ZMASTER.SHIIRE = SMASTER.ID "
                               "LEFT JOIN TKIND T1 ON ZMASTER.TANI = T1.ID LEFT JOIN TKIND T2 ON ZMASTER.STANI = "
                               "T2.ID WHERE ZKIND.BUN = ? ORDER BY ZKIND.ODR, ZMASTER.ODR"),
                           {group});
    // The column count is read once; every value is turned into a string, so the bare side pays
    // for conversion as the list does.
    const int n = q.record().count();
    while (q.next())
        for (int i = 0; i < n; ++i)
            q.value(i).toString();
}

void dishReads(int id) {
    // Three reads: the dish row, its lines joined to their ingredients in order, and its kind's
    // names; the scalar's value is not used.
    QSqlQuery k = Db::exec(QStringLiteral("SELECT * FROM KMASTER WHERE ID = ?"), {id});
    while (k.next())
        for (int i = 0; i < k.record().count(); ++i)
            k.value(i).toString();
    QSqlQuery z = Db::exec(QStringLiteral("SELECT KZMASTER.*, ZMASTER.* FROM KZMASTER LEFT JOIN ZMASTER ON "
                                          "KZMASTER.ZID = ZMASTER.ID WHERE KID = ? ORDER BY KZMASTER.ODR"),
                           {id});
    while (z.next())
        for (int i = 0; i < z.record().count(); ++i)
            z.value(i).toString();
    Db::scalar(QStringLiteral("SELECT KKIND2.DTV, PRFX, KAMA, FLG FROM KKIND INNER JOIN KKIND2 ON KKIND.BUN = KKIND2.ID "
                              "WHERE KKIND.ID = (SELECT BUNRUI FROM KMASTER WHERE ID = ?)"),
               {id});
}

QVector<QStringList> docTexts(const Print::PrintDoc& d) {
    QVector<QStringList> out;
    for (int pg = 0; pg < d.PageCount(); ++pg)
        out << d.PageTexts(pg);
    return out;
}

// For an even count this takes the upper middle value (four values give index 2), and an empty
// vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void listFigures(const QString& out) {
    const QVector<int> groups = foodGroups();
    Bench::Require(!groups.isEmpty(), "lists: the shared database has no food group");
    const int ingredients = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER")).toInt();
    Printers::TestPrinter tp;
    tp.pdfPath = QDir(out).filePath(QStringLiteral("list.pdf"));
    Printers::setTestPrinter(tp);
    frmZPrev w;
    bool ok = true;
    double ready = 0;
    QElapsedTimer t;
    // `ready` is timed from Setup through Commit, before the PDF is written, which is what the
    // preview waits for. `ok` only ever goes from true to false, so a failure in any run is still
    // seen afterwards.
    auto list = [&] {
        t.start();
        ok = ok && w.Setup(0);
        for (int i = 0; i < groups.size(); ++i) {
            if (i > 0) w.NewPage();
            w.DrawTbl(groups[i]);
        }
        w.Commit();
        ready = t.nsecsElapsed() / 1000.0;
        ok = ok && Printers::PrintDocument(w.Doc(), &w, w.Doc().Title()) == Printers::Result::Done;
    };
    // The first run warms up and also supplies the texts that the bare side redraws.
    list();
    Bench::Require(ok, "lists: the ingredient master list did not print");
    const QVector<QStringList> texts = docTexts(w.Doc());
    int count = 0;
    for (const QStringList& p : texts)
        count += p.size();
    Bench::Require(count > 0, "lists: the ingredient master list has no texts");
    const QString barePdf = QDir(out).filePath(QStringLiteral("bare.pdf"));
    auto bare = [&] {
        for (int g : groups)
            listReads(g);
        // A3 landscape, 21 cells a row, 40 rows a page, with frames, matching the list's layout.
        bareTexts(texts, barePdf, Print::PaperA3, Print::Landscape, 21, 40, true);
    };
    bare();
    std::vector<double> ta, tr, tb;
    // The list and its bare work take turns in each repetition, so both meet the same conditions;
    // `ready` is the figure from the run just timed.
    for (int i = 0; i < Bench::reps(3); ++i) {
        t.start();
        list();
        ta.push_back(t.nsecsElapsed() / 1000.0);
        tr.push_back(ready);
        t.start();
        bare();
        tb.push_back(t.nsecsElapsed() / 1000.0);
    }
    Bench::Require(ok, "lists: the ingredient master list did not print");
    Bench::printRatio(QStringLiteral("lists: ingredient master list 基本, %1 ingredients in %2 food groups, %3 "
                                     "page(s), %4 texts: Setup, DrawTbl per group, Commit and PDF")
                          .arg(ingredients)
                          .arg(groups.size())
                          .arg(w.Doc().PageCount())
                          .arg(count),
                      median(ta), QStringLiteral("bare reads, texts and lines drawn at fixed places into a PDF"),
                      median(tb), " (medians of 3; goal within 2x and under 10 s)");
    std::printf("lists: the document ready for the preview in %.0f ms (median; goal under 3 s)\n",
                median(tr) / 1000.0);
    // The test printer is cleared so later printing does not write to this folder's PDF.
    Printers::clearTest();
}

void cardFigures(const QString& out) {
    // A dish of the fixture with its lines and a picture.
    const int id =
        Db::scalar(QStringLiteral("SELECT KID FROM KZMASTER GROUP BY KID ORDER BY COUNT(*) DESC, KID LIMIT 1")).toInt();
    Bench::Require(id > 0, "lists: the shared database has no dish with lines");
    // A gradient rather than a flat colour, so the JPEG compresses like a photo. It is saved in
    // gKpicDir and set as the dish's PIC2, which changes the shared database.
    QImage pic(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, qRgb(x * 255 / 1600, y * 255 / 1200, (x + y) % 256));
    QDir().mkpath(gKpicDir);
    Bench::Require(pic.save(QDir(gKpicDir).filePath(QStringLiteral("bench_card.jpg")), "JPG", 85),
                   "lists: the dish's picture could not be written");
    Db::exec(QStringLiteral("UPDATE KMASTER SET PIC2 = 'bench_card.jpg' WHERE ID = ?"), {id});
    const int lines = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?"), {id}).toInt();
    Printers::TestPrinter tp;
    tp.pdfPath = QDir(out).filePath(QStringLiteral("card.pdf"));
    Printers::setTestPrinter(tp);
    const QString barePdf = QDir(out).filePath(QStringLiteral("bare.pdf"));
    bool ok = true;
    // Each card's window is made once: the figures are the card's, not the window's.
    frmKPrev kw;
    frmKRPrev krw;
    // Kind 0 is the layout-grid card (frmKPrev); kind 1 is the fixed-layout card (frmKRPrev),
    // which gets SetSyoku(250) before each SetID.
    for (int kind = 0; kind < 2; ++kind) {
        // A fresh list for each kind: it is filled only on the first build, and later builds reuse
        // it for the bare side.
        QVector<QStringList> texts;
        auto card = [&] {
            if (kind == 0) {
                kw.SetID(id, 1, 0, QStringLiteral("120g"), 83, QString());
                ok = ok && Printers::PrintDocument(kw.Doc(), &kw) == Printers::Result::Done;
                if (texts.isEmpty()) texts = docTexts(kw.Doc());
            } else {
                krw.SetSyoku(250);
                krw.SetID(id, 1, 0, QStringLiteral("120g"), 83, QStringLiteral("(2026年3月4日、幕の内弁当)"), 1,
                          false);
                ok = ok && Printers::PrintDocument(krw.Doc(), &krw) == Printers::Result::Done;
                if (texts.isEmpty()) texts = docTexts(krw.Doc());
            }
        };
        card();
        Bench::Require(ok, "lists: a dish card did not print");
        // value(0) gives an empty list when there are no pages, so this one check covers a
        // document with no pages and one whose first page is empty.
        Bench::Require(!texts.value(0).isEmpty(), "lists: a dish card has no texts");
        const auto [a, b] = Bench::medians(
            card,
            [&] {
                dishReads(id);
                // The bare side redraws every page's texts on portrait A4, 4 cells a row, without
                // frames.
                bareTexts(texts, barePdf, Print::PaperA4, Print::Portrait, 4, 40, false);
            },
            21);
        Bench::Require(ok, "lists: a dish card did not print");
        Bench::printRatio(QStringLiteral("lists: %1 of a dish of %2 lines with a 1600x1200 picture, %3 texts: "
                                         "reads, layout and PDF")
                              .arg(kind == 0 ? QStringLiteral("dish card on the layout grid")
                                             : QStringLiteral("fixed-layout dish card"))
                              .arg(lines)
                              .arg(texts.value(0).size()),
                          a, QStringLiteral("bare reads and texts drawn at fixed places into a PDF"), b,
                          " (medians; goal within 2x and under 40 ms)");
    }
    Printers::clearTest();
}

// The order matters: the GUI application first, scripted message boxes before anything might show
// one, then the database, the unit and summary names, and the layout files before any preview
// reads them.
int runChild() {
    Bench::GuiChild child("bench_lists");
    MsgBox::startScript(); // a message would wait for a click
    Bench::openSharedLarge();
    Bench::Guarded("lists: the unit and summary names could not be read", [] {
        basFile::LoadTani();
        basFile::LoadSyuBun();
    });
    // Each layout file is removed first because QFile::copy does not overwrite an existing file;
    // the copy comes from the source tree's res folder.
    for (const char* f : {"zp1.fmt", "kp1.fmt"}) {
        const QString to = QDir(gProgDir).filePath(QString::fromLatin1(f));
        QFile::remove(to);
        Bench::Require(
            QFile::copy(QDir(TestEnv::sourceDir()).filePath(QStringLiteral("res/") + QString::fromLatin1(f)),
                        to),
            QStringLiteral("lists: the layout file %1 could not be put in the program folder")
                .arg(QLatin1String(f)));
    }
    // Any message shown while setting up is printed, so an unexpected box appears in the output
    // instead of passing unseen.
    for (const auto& b : MsgBox::shownBoxes())
        std::printf("lists: message %s\n", qPrintable(b.text));
    // The output folder is deleted when runChild returns, after both sets of figures are written.
    QTemporaryDir out;
    Bench::Guarded("lists: the figures could not be made", [&] {
        cardFigures(out.path());
        listFigures(out.path());
    });
    std::fflush(stdout);
    return 0;
}

// The child run is this benchmark started again: it answers once every
// global of the program has been made.
void BM_Lists(benchmark::State& st) {
    // Inside the child, the process exits with runChild's result at once, so the benchmark never
    // runs its loop there. In the parent, the filter makes the child run only BM_Lists.
    if (qEnvironmentVariableIsSet(kChildVar)) std::exit(runChild());
    for (auto _ : st)
        Bench::Require(Bench::runChild(kChildVar, {QStringLiteral("--benchmark_filter=^BM_Lists/")}),
                       "lists: the child run failed");
}
// One iteration only: the child takes its own repeated timings and reports medians.
BENCHMARK(BM_Lists)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
