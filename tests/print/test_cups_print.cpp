// Printing to a real CUPS queue on a cupsd the test starts itself: a sheet
// counts as printed only when the queue took it as a job; a queue that
// refuses jobs or is stopped prints nothing and the user is told why.
#include "CupsServer.h"
#include "PdfRead.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "print/CupsQueue.h"
#include "print/Printers.h"
#include "print/frmRPrev.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Print;

namespace {

const QString kQueue = QStringLiteral("dishora_test");

struct CupsPrint : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    std::unique_ptr<CupsServer> cups;
    int rid = 0;
    void SetUp() override {
        cups = std::make_unique<CupsServer>();
        if (!cups->ok()) GTEST_SKIP() << "no private cupsd: " << cups->why().toStdString();
        ASSERT_TRUE(cups->addPdfQueue(kQueue));
        ASSERT_GT(dir.copyRes(), 0);
        MsgBox::startScript();
        gKndMode = 0;
        rid = Db::scalar(QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID ORDER BY RID LIMIT 1")).toInt();
        ASSERT_GT(rid, 0);
        Db::exec(QStringLiteral("UPDATE RECIPE SET NAME = ?, DATE = ?, PIC = NULL WHERE ID = ?"),
                 {QStringLiteral("春の献立"), QDate(2012, 3, 21), rid});
        // The test's queue becomes the current printer, as the printer
        // dialog would make it.
        Printers::pushDialogAnswer(true, kQueue);
        ASSERT_TRUE(Printers::PrinterDialog(PaperA3, Portrait, nullptr));
        ASSERT_EQ(Printers::CurrentPrinter(), kQueue);
    }
    void TearDown() override {
        MsgBox::stopScript();
        Printers::clearTest();
        cups.reset(); // stops the cupsd and points libcups back
    }
};

} // namespace

TEST_F(CupsPrint, ARefusedOrStoppedQueueIsAFailureWithItsReason) {
    const struct {
        const char* name;
        QStringList before; // tool, then its arguments, run before printing
        const char* message;
        bool printed;
    } cases[] = {
        {"accepting", {}, "印刷が終了しました", true},
        {"rejecting jobs",
         {QStringLiteral("cupsreject"), QStringLiteral("-r"), QStringLiteral("用紙切れ"), kQueue},
         "印刷できませんでした。\nプリンタ「dishora_test」は印刷を受け付けていません。(用紙切れ)",
         false},
        {"stopped",
         {QStringLiteral("cupsdisable"), QStringLiteral("-r"), QStringLiteral("点検中"), kQueue},
         "印刷できませんでした。\nプリンタ「dishora_test」は停止しています。(点検中)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cups->tool(QStringLiteral("cupsaccept"), {kQueue}));
        ASSERT_TRUE(cups->tool(QStringLiteral("cupsenable"), {kQueue}));
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(cups->tool(c.before.first(), c.before.mid(1)));
        }
        QFile::remove(cups->output(kQueue));
        const int jobsBefore = static_cast<int>(cups->jobs(kQueue).size());
        MsgBox::clearShown();
        frmRPrev w;
        w.SetPtype(2); // A4: the queue's driver lists it
        int status = -1;
        w.SetID(rid, 0, status);
        ASSERT_EQ(status, 0);
        w.show();
        w.cmdPrint->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(MsgBox::shownBoxes()[0].title,
                  c.printed ? QStringLiteral("印刷完了") : QStringLiteral("エラー"));
        EXPECT_EQ(w.isVisible(), !c.printed) << "a failed print leaves the preview for another try";
        const QStringList jobs = cups->jobs(kQueue);
        EXPECT_EQ(jobs.size(), jobsBefore + (c.printed ? 1 : 0))
            << jobs.join(QLatin1Char('\n')).toStdString();
        if (!c.printed) continue;
        // The page that came out of the queue is the sheet.
        ASSERT_TRUE(cups->waitIdle(kQueue));
        const QVector<PdfWord> words = pdfWords(cups->output(kQueue));
        bool name = false;
        for (const PdfWord& wd : words)
            name = name || wd.text.contains(QStringLiteral("春の献立"));
        EXPECT_TRUE(name) << "the sheet's recipe name on the printed page";
        EXPECT_EQ(pdfInfo(cups->output(kQueue), QStringLiteral("Pages")).toInt(), w.Doc().PageCount());
    }
}

// After the pages are written the queue must have made a job of them: a
// queue that starts refusing after it was asked, or one that is gone, made
// none, and the answer says why.
TEST_F(CupsPrint, TheJobItselfMustBeCreated) {
    PrintDoc d;
    d.SetPaper(PaperA4);
    d.StartDoc();
    d.TextBox(QStringLiteral("一枚"), 1440, 1440, 2880, 400);
    d.EndDoc();
    const QString pdf = dir.file(QStringLiteral("page.pdf"));
    Printers::TestPrinter tp;
    tp.pdfPath = pdf;
    Printers::setTestPrinter(tp);
    ASSERT_EQ(Printers::PrintDocument(d, nullptr), Printers::Result::Done);

    QString why;
    ASSERT_TRUE(
        cups->tool(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("用紙切れ"), kQueue}));
    EXPECT_EQ(CupsQueue::Submit(kQueue, pdf, QStringLiteral("一枚"), PaperA4, Portrait, &why), 0);
    EXPECT_EQ(why, QStringLiteral("プリンタ「dishora_test」は印刷を受け付けていません。(用紙切れ)"));

    why.clear();
    EXPECT_EQ(CupsQueue::Submit(QStringLiteral("no_such_queue"), pdf, QStringLiteral("一枚"), PaperA4,
                                Portrait, &why),
              0);
    EXPECT_TRUE(why.startsWith(QStringLiteral("プリンタ「no_such_queue」が見つかりません。")))
        << why.toStdString();
    EXPECT_TRUE(CupsQueue::Refusal(QStringLiteral("no_such_queue"))
                    .startsWith(QStringLiteral("プリンタ「no_such_queue」")));

    ASSERT_TRUE(cups->tool(QStringLiteral("cupsaccept"), {kQueue}));
    EXPECT_TRUE(CupsQueue::Refusal(kQueue).isEmpty());
    const int id = CupsQueue::Submit(kQueue, pdf, QStringLiteral("一枚"), PaperA4, Landscape, &why);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(
        cups->jobs(kQueue).join(QLatin1Char('\n')).contains(QStringLiteral("%1-%2 ").arg(kQueue).arg(id)));
}
