// Replaying one recorded page into the preview at screen resolution (no
// database), and the A3 recipe sheet of a 40-line recipe with a picture
// built and written to PDF beside the bare reads and texts it needs. The
// figures come from a child run of this program that makes its own GUI
// application, with the preview's settings kept in a folder of its own.
#include "BenchSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/SummaryGroups.h"
#include "print/LayoutGrid.h"
#include "print/PreviewWindow.h"
#include "print/PrintDoc.h"
#include "print/Printers.h"
#include "print/RecipeSheetLayout.h"
#include "print/frmRPrev.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kChildVar = "DISHORA_BENCH_PRINT_CHILD";

// An A3 page like a recipe sheet: header boxes, a cost box, a picture and
// 60 table rows of nine columns.
void buildPage(Print::PrintDoc& d) {
    using namespace Print;
    LayoutGrid g(&d);
    d.SetPaper(PaperA3);
    d.StartDoc();
    g.GridX = {15, 110, 120, 150, 15, 200, 280, 15, 45, 60, 105, 125, 150, 170, 190, 230, 260, 282, 35};
    g.GridY = {15, 80, 95, 100, 160, 170, 400, 176, 15,  25, 27,
               37, 39, 49, 51,  61,  170, 176, 402, 410, 63, 73};
    d.SetPenWidth(QStringLiteral("3pix"));
    d.SetFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    d.SetFontSize(11);
    for (int r : {8, 10, 12, 14, 20}) {
        g.DrawCellRBox(0, r, 1, r + 1);
        g.DrawCellVLine(18, r, r + 1);
        g.CenterText(0, 18, r, r + 1, QStringLiteral("種別"));
        g.FitText(18, 1, r, r + 1, 11, QStringLiteral("春の特別献立 ご飯と味噌汁"));
    }
    g.DrawBox(120, 15, 208, 77);
    d.SetFontName(QStringLiteral("ＭＳ Ｐ明朝"));
    d.SetFontSize(9);
    double y = 15;
    for (int i = 0; i < 13; ++i) {
        y += 4.2;
        g.DrawHLine(120, 208, y);
        d.SetTextAlign(AlignRightMiddle);
        for (int c = 0; c < 3; ++c)
            g.PutText(145 + 21 * c, 19, int(y), 5, QStringLiteral("1,234.56"));
    }
    QImage pic(1600, 1200, QImage::Format_RGB32);
    pic.fill(QColor(200, 120, 40));
    d.DrawPicture(pic, MmToTwips(211), MmToTwips(101), MmToTwips(68), MmToTwips(58));
    g.DrawCellBox(7, 5, 17, 6);
    for (int c = 8; c <= 15; ++c)
        g.DrawCellVLine(c, 5, 6);
    int top = MmToTwips(176);
    const int rowH = 300;
    for (int row = 0; row < 60; ++row) {
        for (int c = 7; c < 16; ++c) {
            d.SetTextAlign(c % 2 ? AlignLeftMiddle : AlignRightMiddle);
            g.FitTextAt(g.GridX[c] + 1, g.GridX[c + 1] - 1, top, rowH, 9,
                        QStringLiteral("材料%1の名前").arg(row * 9 + c));
        }
        d.DrawLine(MmToTwips(15), top + rowH, MmToTwips(282), top + rowH);
        top += rowH;
    }
    d.EndDoc();
}

template <class F> double meanMs(F f, int n) {
    return Bench::meanMicros(f, 3, n) / 1000.0;
}

// The recipe sheet's fixture: the large database with the shipped layout
// file and a 1600 x 1200 JPEG as the picture of a recipe of 40 lines.
int sheetRecipe() {
    Bench::openSharedLarge();
    basFile::LoadSyuBun();
    basFile::LoadTani();
    const QString fmt = QDir(gProgDir).filePath(RecipeSheet::kLayoutFile);
    QFile::remove(fmt);
    Bench::Require(
        QFile::copy(QDir(TestEnv::sourceDir()).filePath(QStringLiteral("res/") + RecipeSheet::kLayoutFile),
                    fmt),
        "print: the recipe sheet's layout file could not be put in the program folder");
    QImage pic(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < pic.height(); ++y) // a gradient: a flat colour would compress unlike a photo
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, qRgb(x * 255 / 1600, y * 255 / 1200, (x + y) % 256));
    QDir().mkpath(gRpicDir);
    Bench::Require(pic.save(QDir(gRpicDir).filePath(QStringLiteral("bench.jpg")), "JPG", 85),
                   "print: the recipe's picture could not be written");
    const int rid = Bench::recipeOf40Lines();
    Db::exec(QStringLiteral("UPDATE RECIPE SET PIC = ? WHERE ID = ?"), {QStringLiteral("bench.jpg"), rid});
    return rid;
}

// The bare work of the sheet: its texts (taken once from a built sheet)
// drawn at fixed positions onto one A3 page of a PDF file, one font, nothing
// measured, no picture.
void bareTexts(const QStringList& texts, const QString& path) {
    QPdfWriter w(path);
    w.setCreator(QStringLiteral("dishora"));
    w.setResolution(1200);
    w.setPageLayout(Print::PageLayoutOf(Print::PaperA3, Print::Portrait));
    QPainter p(&w);
    QFont f(QStringLiteral("ＭＳ Ｐ明朝"));
    f.setPointSizeF(9);
    p.setFont(f);
    const double mm = 1200 / 25.4;
    for (int i = 0; i < texts.size(); ++i)
        p.drawText(QPointF((15 + (i % 8) * 34) * mm, (20 + (i / 8) * 5) * mm), texts[i]);
}

void sheetFigures() {
    const int rid = Bench::Guarded("print: the recipe sheet's fixture could not be made", sheetRecipe);
    QTemporaryDir out;
    Printers::TestPrinter tp;
    tp.pdfPath = QDir(out.path()).filePath(QStringLiteral("sheet.pdf"));
    Printers::setTestPrinter(tp);
    frmRPrev w;
    w.SetPtype(0);
    bool printed = true;
    auto sheet = [&] {
        int status = -1;
        w.SetID(rid, 0, status);
        printed = printed && status == 0 && Printers::PrintDocument(w.Doc(), &w) == Printers::Result::Done;
    };
    sheet();
    Bench::Require(printed, "print: the recipe sheet did not print");
    Bench::Require(int(w.Lines().size()) == Bench::storedLines(rid),
                   "print: the recipe sheet did not load the recipe's lines");
    QStringList texts;
    for (int pg = 0; pg < w.Doc().PageCount(); ++pg)
        texts << w.Doc().PageTexts(pg);
    Bench::Require(!texts.isEmpty(), "print: the recipe sheet has no texts");
    const QString barePdf = QDir(out.path()).filePath(QStringLiteral("bare.pdf"));
    const auto [a, b] = Bench::medians(
        sheet,
        [&] {
            Bench::recipeReads(rid);
            bareTexts(texts, barePdf);
        },
        31);
    // The same sheet when its picture is new to the program: the file's
    // time moved on before each build, so it is decoded again.
    QFile picFile(QDir(gRpicDir).filePath(QStringLiteral("bench.jpg")));
    std::vector<double> fresh;
    QElapsedTimer t;
    for (int i = 1; i <= Bench::reps(11); ++i) {
        Bench::Require(picFile.open(QIODevice::ReadWrite) &&
                           picFile.setFileTime(QDateTime::currentDateTime().addSecs(i),
                                               QFileDevice::FileModificationTime),
                       "print: the time of the recipe's picture could not be moved on");
        picFile.close();
        t.start();
        sheet();
        fresh.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(fresh.begin(), fresh.end());
    Printers::clearTest();
    Bench::Require(printed, "print: the recipe sheet did not print");
    Bench::printRatio(
        QStringLiteral("print: A3 recipe sheet of %1 lines with a 1600x1200 picture, %2 page(s), "
                       "%3 texts: load, costs, nutrition, layout and PDF")
            .arg(w.Lines().size())
            .arg(w.Doc().PageCount())
            .arg(texts.size()),
        a, QStringLiteral("bare reads and texts drawn on one PDF page"), b,
        " (medians; goal within 2x and under 60 ms)");
    std::printf("print: the same sheet with its picture not yet decoded %.1f us (median)\n",
                fresh[fresh.size() / 2]);
}

int runChild() {
    Bench::GuiChild child("bench_print");
    QApplication& app = child.app();

    Print::PrintDoc page;
    const double build = meanMs([&] { buildPage(page); }, 20);
    std::printf("print: one A3 page of %d operations built in %.2f ms\n", page.OpCount(0), build);

    // What the screen shows: the page rendered at 96 dpi.
    const QSize px = Print::PaperTwips(Print::PaperA3, Print::Portrait) / 15;
    QImage screen(px, QImage::Format_ARGB32_Premultiplied);
    screen.setDotsPerMeterX(3780);
    screen.setDotsPerMeterY(3780);
    const double raster = meanMs(
        [&] {
            screen.fill(Qt::white);
            QPainter p(&screen);
            page.Render(p, 0);
        },
        50);

    // The preview itself: its paint request replays the page into its
    // screen-resolution printer and lays the page out again.
    Print::PreviewWindow w(Print::Designs::RPrev());
    buildPage(w.Doc());
    w.ShowDoc();
    w.show();
    app.processEvents();
    const double preview = meanMs(
        [&] {
            w.VSPrinter1->updatePreview();
            app.processEvents();
        },
        50);
    std::printf(
        "print: replay of one page at screen resolution: %.2f ms into a 96-dpi image, %.2f ms into the "
        "preview (goal under 20 ms)\n",
        raster, preview);
    w.hide();
    sheetFigures();
    std::fflush(stdout);
    return 0;
}

// The child run answers before main makes its core application.
const bool kChild = [] {
    if (qEnvironmentVariableIsSet(kChildVar)) std::exit(runChild());
    return false;
}();

void BM_PrintReplayPreview(benchmark::State& st) {
    for (auto _ : st)
        Bench::Require(Bench::runChild(kChildVar, {}), "print: the child run failed");
}
BENCHMARK(BM_PrintReplayPreview)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
