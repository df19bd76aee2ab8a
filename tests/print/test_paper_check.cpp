// Every printed document asks the printer for its paper: on a real CUPS queue
// (a cupsd the test starts) whose driver lists no such paper the user is told
// and no job is made; a queue with the paper takes the job; a queue that
// lists no paper at all prints as ever.
#include "CupsServer.h"
#include "app/FillLinks.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/SummaryGroups.h"
#include "masters/frmPicZoom.h"
#include "print/CupsQueue.h"
#include "print/Printers.h"
#include "print/frmKPrev.h"
#include "print/frmKRPrev.h"
#include "print/frmPF.h"
#include "print/frmRPSetup.h"
#include "print/frmRPrev.h"
#include "print/frmSagyouPrint.h"
#include "print/frmZPrint.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLinks.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Print;

namespace {

// The generic PDF driver's PPD lists Letter, A4, A5 and smaller, no A3 and
// no B4. From it: a driver with every paper the documents use, and one with
// A3 and B4 but without A4 and A5.
const char* kGenericPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// One paper to splice into a PPD: its name, its PaperDimension value as width and height in
// points, and its ImageableArea value as left, bottom, right and top in points.
struct PpdPaper {
    const char* name;
    const char* dimension; // points
    const char* area;
};
// 842 by 1191 points is 297 by 420 mm at 72/25.4 points per mm, and 729 by 1032 is 257 by 364 mm;
// both areas leave 18 points at each side and 36 at top and bottom.
const PpdPaper kA3{"A3", "842 1191", "18 36 824 1155"};
const PpdPaper kB4{"B4", "729 1032", "18 36 711 996"};

// True when the line is one of the four per-paper entries for this paper. The name must be
// followed directly by '/' or '.', so a longer name that only begins with "A4" does not count as
// A4.
bool isPaperLine(const QString& line, const QString& paper) {
    for (const char* key : {"*PageSize ", "*PageRegion ", "*ImageableArea ", "*PaperDimension "})
        if (line.startsWith(QLatin1String(key) + paper + QLatin1Char('/')) ||
            line.startsWith(QLatin1String(key) + paper + QLatin1Char('.')))
            return true;
    // Every other line passes through, including defaults and option headers.
    return false;
}

// Copies the PPD line by line, dropping each entry of a paper in drop and inserting entries for
// each paper in add right after Letter's entry in each of the four lists. With empty add and drop,
// the text comes back unchanged, because the split and the join both use '\n'.
QString ppdWith(const QString& generic, const QList<PpdPaper>& add, const QStringList& drop) {
    QStringList out;
    for (const QString& line : generic.split(QLatin1Char('\n'))) {
        // A line goes when it belongs to any of the dropped papers; one match is enough.
        bool dropped = false;
        for (const QString& p : drop)
            dropped = dropped || isPaperLine(line, p);
        if (dropped) continue;
        // The kept line goes out before the additions, so they land right after Letter's own
        // entry.
        out << line;
        // The added papers follow Letter in each of the four lists.
        const auto after = [&](const char* key, const QString& value) {
            // Each key ends with a space, so for A3 the output reads like "*PageSize A3/A3: ..."
            // with the template's %1 filled by the paper name.
            if (!line.startsWith(QLatin1String(key) + QStringLiteral("Letter/"))) return;
            for (const PpdPaper& p : add)
                out << QStringLiteral("%1%2/%2: %3").arg(QLatin1String(key), QLatin1String(p.name), value.arg(
                                                                                                 QLatin1String(p.name)));
        };
        // PageSize and PageRegion carry the same invocation text for a paper.
        after("*PageSize ", QStringLiteral("\"@PJL SET PAPER=%1<0A>\""));
        after("*PageRegion ", QStringLiteral("\"@PJL SET PAPER=%1<0A>\""));
        // The two numeric lists take their quoted values from PpdPaper rather than from a
        // template.
        for (const PpdPaper& p : add) {
            if (line.startsWith(QStringLiteral("*ImageableArea Letter/")))
                out << QStringLiteral("*ImageableArea %1/%1: \"%2\"").arg(QLatin1String(p.name), QLatin1String(p.area));
            if (line.startsWith(QStringLiteral("*PaperDimension Letter/")))
                out << QStringLiteral("*PaperDimension %1/%1: \"%2\"")
                           .arg(QLatin1String(p.name), QLatin1String(p.dimension));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Names of the four queues made on the private server; kSmall carries the generic driver
// unchanged.
const QString kAll = QStringLiteral("paper_all");     // A3, B4, A4, A5
const QString kSmall = QStringLiteral("paper_small"); // A4, A5: no A3, no B4
const QString kBig = QStringLiteral("paper_big");     // A3, B4: no A4, no A5
const QString kRaw = QStringLiteral("paper_none");    // no driver: lists nothing

// Each test gets a fixture database folder, a private cupsd with four queues, scripted message
// boxes, and one recipe, group, dish and kind id read from the data.
struct PaperCheck : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    std::unique_ptr<CupsServer> cups;
    // Taken when the fixture is built, before SetUp fills the window links, so TearDown can put
    // the previous links back.
    WindowLinks::Links saved = WindowLinks::links();
    // Left at zero until SetUp reads them; the assertions there reject a zero rid, dish or kind.
    int rid = 0, rgrp = 0, dish = 0, kind = 0;

    void SetUp() override {
        // Missing tools skip the test instead of failing it: no generic driver, or a cupsd that
        // cannot start.
        if (!QFile::exists(QLatin1String(kGenericPpd))) GTEST_SKIP() << "no generic PDF driver";
        cups = std::make_unique<CupsServer>();
        if (!cups->ok()) GTEST_SKIP() << "no private cupsd: " << cups->why().toStdString();
        QFile f{QString::fromLatin1(kGenericPpd)};
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Read as Latin-1 and written back with toLatin1, so every byte survives the round trip.
        const QString generic = QString::fromLatin1(f.readAll());
        const struct {
            QString queue;
            QString ppd;
        } queues[] = {{kAll, ppdWith(generic, {kA3, kB4}, {})},
                      {kSmall, generic},
                      {kBig, ppdWith(generic, {kA3, kB4}, {QStringLiteral("A4"), QStringLiteral("A5")})}};
        // Each PPD is written into the test folder before its queue is registered from that path.
        for (const auto& q : queues) {
            const QString path = dir.file(q.queue + QStringLiteral(".ppd"));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(q.ppd.toLatin1());
            out.close();
            ASSERT_TRUE(cups->addPpdQueue(q.queue, path)) << q.queue.toStdString();
        }
        // This queue has no PPD at all, so its media list is empty, as the test checks.
        ASSERT_TRUE(cups->addNullQueue(kRaw));
        ASSERT_GT(dir.copyRes(), 0);
        MsgBox::startScript();
        basFile::LoadTani();
        basFile::LoadSyuBun();
        gKndMode = 0;
        // MIN picks the lowest id; the ASSERT_GT checks below stop the test when a table yields no
        // usable id.
        rid = Db::scalar(QStringLiteral("SELECT MIN(RID) FROM ZAIRYOU")).toInt();
        rgrp = Db::scalar(QStringLiteral("SELECT MIN(RGRP) FROM ZAIRYOU WHERE RID = ?"), {rid}).toInt();
        dish = Db::scalar(QStringLiteral("SELECT MIN(KID) FROM KZMASTER")).toInt();
        // value(0) gives 0 on an empty list, which the assertion below catches.
        kind = TestEnv::recipeKinds().value(0);
        ASSERT_GT(rid, 0);
        ASSERT_GT(dish, 0);
        ASSERT_GT(kind, 0);
        // Needed after loading the data: the picture case opens its window through these links.
        basMain::FillWindowLinks();
    }
    // Restores the links and scripting first; the cupsd goes last, after the printer test state is
    // cleared.
    void TearDown() override {
        WindowLinks::links() = saved;
        MsgBox::stopScript();
        Printers::clearTest();
        cups.reset();
    }
    // Queues an accepted dialog answer naming the queue, runs the printer dialog so that queue
    // becomes current, and asserts that it did.
    void usePrinter(const QString& queue) {
        Printers::pushDialogAnswer(true, queue);
        ASSERT_TRUE(Printers::PrinterDialog(PaperA4, Portrait, nullptr));
        ASSERT_EQ(Printers::CurrentPrinter(), queue);
    }
};

// Runs f; every preview or picture window that comes up modally meanwhile is
// printed from its "印刷", then closed when a failed print left it open.
void answeringWindows(const std::function<void()>& f) {
    // The timer is polled every 5 ms. It can fire only while f spins a nested event loop on this
    // thread, such as a modal exec, and it stops when this function returns.
    QTimer t;
    t.setInterval(5);
    bool busy = false;
    QObject::connect(&t, &QTimer::timeout, [&] {
        // Clicking print may spin its own loop, for a progress or message box, during which the
        // timer fires again; busy keeps those ticks from clicking twice.
        if (busy) return;
        QWidget* m = QApplication::activeModalWidget();
        QPushButton* print = nullptr;
        QPushButton* close = nullptr;
        if (auto* p = qobject_cast<PreviewWindow*>(m)) {
            print = p->cmdPrint;
            close = p->cmdClose;
        } else if (auto* z = qobject_cast<frmPicZoom*>(m)) {
            print = z->cmdPrint;
            close = z->cmdClose;
        }
        // Any other modal widget is left alone.
        if (!print) return;
        busy = true;
        print->click();
        // A successful print hides the preview. A failed one leaves it visible, so Close ends its
        // exec and f can return.
        if (m->isVisible()) close->click();
        busy = false;
    });
    t.start();
    f();
}

// The paper index follows the cases below: 0 is A3, 1 is B4, 2 is A4 and 3 is A4 landscape. Only 3
// checks the first list entry before printing.
void recipeSheet(PaperCheck& c, int paper) {
    frmRPSetup d;
    d.SetID(c.rid);
    d.SetList(QStringLiteral("献立"), c.rgrp);
    d.show();
    d.optPaper[paper]->click();
    if (paper == 3) d.List1->item(0)->setCheckState(Qt::Checked);
    // The print click opens the preview modally, and answeringWindows prints from it.
    answeringWindows([&] { d.cmdPrint->click(); });
}

// In the cases below, md 0 gives the A3 ingredient list and md 1 the A4 dish list. eiyou picks the
// second type, the nutrient list. The first entry of lstGun is checked so that there is something
// to print.
void masterList(int md, bool eiyou) {
    frmZPrint w;
    w.Mode(md);
    if (eiyou) w.optType[1]->click();
    w.lstGun->item(0)->setCheckState(Qt::Checked);
    answeringWindows([&] { w.cmdPrint->click(); });
}

} // namespace

TEST_F(PaperCheck, EachDocumentNeedsItsPaperOnTheQueue) {
    // The queues' drivers list what they were made with, read from the server.
    const auto has = [](const QString& q, double w, double h) {
        return CupsQueue::MediaSizes(q).contains(QSizeF(w, h));
    };
    EXPECT_TRUE(has(kAll, 297, 420) && has(kAll, 257, 364) && has(kAll, 210, 297) && has(kAll, 148, 210));
    EXPECT_TRUE(!has(kSmall, 297, 420) && !has(kSmall, 257, 364) && has(kSmall, 210, 297));
    EXPECT_TRUE(has(kBig, 297, 420) && !has(kBig, 210, 297) && !has(kBig, 148, 210));
    EXPECT_TRUE(CupsQueue::MediaSizes(kRaw).isEmpty());

    // A plain 80 by 60 red image for the enlarged-picture window.
    const QImage picture = [] {
        QImage i(80, 60, QImage::Format_RGB32);
        i.fill(Qt::red);
        return i;
    }();
    // Each document is tried first on a queue that lacks its paper, then on kAll, which has all
    // four papers.
    const struct {
        const char* document;
        QString lacking; // a queue without the document's paper
        bool saysDone;   // "印刷が終了しました" once printed
        std::function<void()> print;
    } cases[] = {
        {"recipe sheet A3", kSmall, true, [&] { recipeSheet(*this, 0); }},
        {"recipe sheet B4", kSmall, true, [&] { recipeSheet(*this, 1); }},
        {"recipe sheet A4", kBig, true, [&] { recipeSheet(*this, 2); }},
        {"recipe sheet A4 landscape", kBig, true, [&] { recipeSheet(*this, 3); }},
        {"work-instruction sheet A3", kSmall, true,
         [&] {
             frmSagyouPrint w;
             w.SetID(rid, 0);
             w.show();
             w.cmdPrint->click();
         }},
        {"work-instruction sheet printed without its preview", kSmall, false,
         [&] {
             // With 1 as second argument the sheet prints straight from SetID, without show or a
             // preview, and no completion message is expected.
             frmSagyouPrint w;
             w.SetID(rid, 1);
         }},
        {"pamphlet A5 landscape", kBig, true,
         [&] {
             frmPF w;
             w.SetTitle(QStringLiteral("献立"), kind);
             w.SetDate(QDate(2012, 3, 21));
             w.show();
             w.cmdPrint->click();
         }},
        {"ingredient list A3", kSmall, true, [] { masterList(0, false); }},
        {"nutrient list A3", kSmall, true, [] { masterList(0, true); }},
        {"dish list A4", kBig, true, [] { masterList(1, false); }},
        {"dish card A4", kBig, true,
         [&] {
             frmKPrev w;
             w.SetID(dish, 1, 0, QStringLiteral("100g"), 8, QString());
             w.show();
             w.cmdPrint->click();
         }},
        {"fixed dish card A4", kBig, true,
         [&] {
             frmKRPrev w;
             w.SetSyoku(0);
             w.SetID(dish, 50, 0, QStringLiteral("120g"), 83, QString(), 0, false);
             w.show();
             w.cmdPrint->click();
         }},
        {"enlarged picture A4 landscape", kBig, false,
         [&] {
             QWidget owner;
             // picZoom opens the picture window modally; answeringWindows prints it from there.
             answeringWindows([&] { WindowLinks::links().picZoom(&owner, picture, QStringLiteral("写真")); });
         }},
    };
    for (const auto& c : cases) {
        // The lacking queue comes first, so a refusal is checked before kAll takes its job.
        for (const QString& queue : {c.lacking, kAll}) {
            SCOPED_TRACE(testing::Message() << c.document << " on " << queue.toStdString());
            usePrinter(queue);
            const bool printed = queue == kAll;
            // Counts earlier jobs so that only the one this print adds is compared, since earlier
            // cases leave jobs on kAll.
            const auto jobsBefore = cups->jobs(queue).size();
            // Only boxes shown by this print are compared.
            MsgBox::clearShown();
            c.print();
            EXPECT_EQ(cups->jobs(queue).size(), jobsBefore + (printed ? 1 : 0));
            QStringList texts;
            for (const auto& b : MsgBox::shownBoxes())
                texts << b.text;
            if (printed) {
                EXPECT_EQ(texts, c.saysDone ? QStringList{QStringLiteral("印刷が終了しました")} : QStringList{});
            } else {
                // ASSERT stops before the indexing below when the refusal text is missing or not
                // alone.
                ASSERT_EQ(texts, QStringList{Printers::kNoPaperText});
                EXPECT_EQ(MsgBox::shownBoxes()[0].title, MsgBox::kAppTitle); // no title of its own
                // The refusal offers only an OK button.
                EXPECT_EQ(MsgBox::shownBoxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            }
        }
    }

    // A queue whose driver lists no paper at all takes any document.
    usePrinter(kRaw);
    // masterList(0, false) prints the A3 ingredient list, which every other queue without A3
    // refuses; with no listed media, this queue must take it and report completion once.
    const auto jobsBefore = cups->jobs(kRaw).size();
    MsgBox::clearShown();
    masterList(0, false);
    EXPECT_EQ(cups->jobs(kRaw).size(), jobsBefore + 1);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷が終了しました"));
}
