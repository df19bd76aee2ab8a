// The preview window offscreen: close box, printing through the printer seam
// (a PDF file), placement, gaps on resize, paging and zoom.
#include "PdfRead.h"
#include "RecTarget.h"
#include "print/PreviewWindow.h"
#include "print/Printers.h"
#include "support/TestEnv.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Print;

namespace {

// A derived window as the sheets make them: builds its pages, then shows them.
class SampleWin : public PreviewWindow {
  public:
    // Builds `pages` pages, each with one boxed cell spanning 20..120 mm across and 30..40 mm down
    // and centred text "頁N". NewPage comes before every page but the first, so the default of 3
    // gives three pages.
    explicit SampleWin(int pages = 3) : PreviewWindow(Designs::RPrev()) {
        Doc().SetPaper(PaperA4);
        Doc().StartDoc();
        Grid().GridX = {20, 120};
        Grid().GridY = {30, 40};
        for (int i = 0; i < pages; ++i) {
            if (i > 0) Doc().NewPage();
            Grid().DrawCellBox(0, 0, 1, 1);
            Grid().CenterText(0, 1, 0, 1, QStringLiteral("頁%1").arg(i + 1));
        }
        Doc().EndDoc();
        // Shown only after EndDoc, so the preview sees every page.
        ShowDoc();
    }
};

// Each test prints to its own PDF through a test printer with a Japanese name, and starts with no
// saved window position.
struct Preview : ::testing::Test {
    ProgDir dir{ProgDir::Db::None};
    QString pdf = dir.file(QStringLiteral("printed.pdf"));
    void SetUp() override {
        MsgBox::startScript();
        // Removes earlier WINPOS settings so that a placement saved by another test cannot move
        // this window.
        basSub::Registry().remove(QStringLiteral("WINPOS"));
        Printers::TestPrinter p;
        p.name = QStringLiteral("事務所のプリンタ");
        p.pdfPath = pdf;
        Printers::setTestPrinter(p);
    }
    void TearDown() override {
        Printers::clearTest();
        FileDialog::clearScript();
    }
    // Looks a button up by object name; it returns null when there is none.
    static QPushButton* button(QWidget& w, const char* name) {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(Preview, ControlsAndTexts) {
    SampleWin w;
    w.show();
    EXPECT_EQ(w.objectName(), QStringLiteral("frmRPrev"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Preview"));
    ASSERT_TRUE(button(w, "cmdPrint"));
    EXPECT_EQ(button(w, "cmdPrint")->text(), QStringLiteral("印刷"));
    EXPECT_EQ(button(w, "cmdClose")->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(button(w, "cmdPrint")->parentWidget()->objectName(), QStringLiteral("Frame1"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblPrinter"))->text(), QStringLiteral("事務所のプリンタ"));
    // The page view sits at a fixed place and size in the freshly shown window.
    EXPECT_EQ(w.VSPrinter1->geometry(), QRect(8, 32, 625, 497));
    EXPECT_EQ(w.VSPrinter1->pageCount(), 3);
    // The button strip covers none of the page view; its buttons are whole.
    QWidget* strip = button(w, "cmdPrint")->parentWidget();
    // The strip must not overlap the page view, and each button must lie wholly inside the strip.
    EXPECT_FALSE(strip->geometry().intersects(w.VSPrinter1->geometry()));
    for (const char* b : {"cmdPrint", "cmdClose"})
        EXPECT_TRUE(strip->rect().contains(button(w, b)->geometry())) << b;
    QStringList zoom;
    for (QAction* a : w.mnuZoom->actions())
        zoom << a->text();
    EXPECT_EQ(zoom, (QStringList{"ﾍﾟｰｼﾞ全体(&P)", "ﾍﾟｰｼﾞ幅(&W)", "2ﾍﾟｰｼﾞ(&T)", "ｻﾑﾈｲﾙ(&N)"}));
    // With no printer the label reads "PDF", and it is refreshed by showing the window again.
    Printers::setNoPrinter();
    w.hide();
    w.show();
    EXPECT_EQ(w.lblPrinter->text(), QStringLiteral("PDF"));
}

TEST_F(Preview, CloseBoxAndCloseButtonHide) {
    SampleWin w;
    // The zero-delay shot runs once exec's loop is spinning. The close box, Close and Escape each
    // end exec and hide the window.
    QTimer::singleShot(0, &w, [&] { w.close(); });
    w.exec();
    EXPECT_TRUE(w.isHidden());
    // Closing only hides, so the same window can be exec'd again with its pages.
    EXPECT_EQ(w.Doc().PageCount(), 3) << "the document stays";
    QTimer::singleShot(0, &w, [&] { button(w, "cmdClose")->click(); });
    w.exec();
    EXPECT_TRUE(w.isHidden());
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
    w.exec();
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf)) << "closing prints nothing";
}

TEST_F(Preview, PrintSucceedsThenReportsAndHides) {
    SampleWin w;
    bool visibleAtMessage = false;
    // The observer runs as the box comes up and records whether the preview was still visible
    // then.
    MsgBox::setObserver([&](const MsgBox::Shown&) { visibleAtMessage = w.isVisible(); });
    QTimer::singleShot(0, &w, [&] { button(w, "cmdPrint")->click(); });
    w.exec();
    MsgBox::setObserver(nullptr);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷が終了しました"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("印刷完了"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(visibleAtMessage) << "hides only after the message";
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    // One progress text per page, naming the printer and its PDF path.
    EXPECT_EQ(Printers::progressShown(),
              (QStringList{"出力先 事務所のプリンタ ( " + pdf + " )\n1 ﾍﾟｰｼﾞ目を印刷中",
                           "出力先 事務所のプリンタ ( " + pdf + " )\n2 ﾍﾟｰｼﾞ目を印刷中",
                           "出力先 事務所のプリンタ ( " + pdf + " )\n3 ﾍﾟｰｼﾞ目を印刷中"}));
}

// acceptPages is how many pages the printer takes before refusing one, and cancelAt is the page
// where printing is cancelled; -1 turns either off. The printer's name is left unset here, and the
// messages expect "TestPrinter".
TEST_F(Preview, PrintFailureAndCancel) {
    const struct {
        const char* name;
        int acceptPages;
        int cancelAt;
        const char* message; // nullptr: no message
    } cases[] = {
        {"printer refuses page 3", 2, -1,
         "印刷できませんでした。\nプリンタ「TestPrinter」が 3 ページ目を受け付けませんでした。"},
        {"printer refuses the first page", 0, -1,
         "印刷できませんでした。\nプリンタ「TestPrinter」が 1 ページ目を受け付けませんでした。"},
        {"cancel on page 2", -1, 2, nullptr},
    };
    for (const auto& c : cases) {
        MsgBox::clearShown();
        Printers::TestPrinter p;
        p.pdfPath = pdf;
        p.acceptPages = c.acceptPages;
        Printers::setTestPrinter(p);
        Printers::setCancelAtPage(c.cancelAt);
        SampleWin w;
        w.show();
        // Shown but not exec'd, so the click prints at once within this call.
        button(w, "cmdPrint")->click();
        if (c.message) {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1) << c.name;
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー")) << c.name;
        } else {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty()) << c.name;
        }
        // After a failure or a cancel the preview stays up and no PDF is left behind.
        EXPECT_TRUE(w.isVisible()) << c.name << ": the preview stays for another try";
        EXPECT_FALSE(QFile::exists(pdf)) << c.name << ": no half-printed file";
    }
}

// Without a printer, Print asks for a PDF file name.
TEST_F(Preview, WithoutPrinterAsksForAPdfFile) {
    Printers::setNoPrinter();
    SampleWin w;
    w.show();
    // An empty name stands for a cancelled dialog: nothing is printed, no box appears, and the
    // window stays.
    FileDialog::setNextFileName(QString()); // cancelled
    button(w, "cmdPrint")->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_TRUE(w.isVisible());
    const QString out = dir.file(QStringLiteral("選んだ.pdf"));
    FileDialog::setNextFileName(out);
    button(w, "cmdPrint")->click();
    // Both requests are recorded; the first is checked for its title and the second for its
    // filter.
    ASSERT_EQ(FileDialog::asked().size(), 2);
    EXPECT_EQ(FileDialog::asked()[0].title, Printers::Texts::kPdfTitle);
    EXPECT_TRUE(FileDialog::asked()[1].filter.contains(QStringLiteral("*.pdf")));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("印刷完了"));
    EXPECT_EQ(pdfInfo(out, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(w.isHidden());
}

// Each inner block destroys its window, which saves the placement under WINPOS/RPPV. The next
// window restores position and size, and after a maximized close it comes up maximized.
TEST_F(Preview, PlacementKeptUnderTheKey) {
    {
        SampleWin w;
        w.show();
        w.move(40, 50);
        w.resize(700, 600);
        QApplication::processEvents();
        w.close();
    } // unloading saves
    const QString saved = basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("RPPV"));
    // The saved text must start with "0,"; it is printed on failure.
    ASSERT_TRUE(saved.startsWith(QStringLiteral("0,"))) << saved.toStdString();
    {
        SampleWin w;
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.pos(), QPoint(40, 50));
        EXPECT_EQ(w.size(), QSize(700, 600));
        w.showMaximized();
        QApplication::processEvents();
        w.close();
    }
    SampleWin w;
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.isMaximized());
}

TEST_F(Preview, GapsFollowTheSize) {
    SampleWin w;
    w.show();
    const QRect ctl = w.VSPrinter1->geometry();
    // The gaps are window size minus page view size, so they include the view's offset. The frame
    // keeps its distance from the right edge; at 900 wide the view is 900 - rightGap.
    const int rightGap = w.width() - ctl.width(), bottomGap = w.height() - ctl.height();
    const int frameGap = w.width() - w.Frame1->x();
    w.resize(900, 800);
    QApplication::processEvents();
    EXPECT_EQ(w.VSPrinter1->width(), 900 - rightGap);
    EXPECT_EQ(w.VSPrinter1->height(), 800 - bottomGap);
    EXPECT_EQ(w.Frame1->x(), 900 - frameGap);
    EXPECT_EQ(w.VSPrinter1->pos(), ctl.topLeft());
    // Smaller than the gaps: the control keeps its last size, the frame follows.
    w.setMinimumSize(1, 1);
    w.resize(5, 5);
    QApplication::processEvents();
    EXPECT_EQ(w.VSPrinter1->size(), QSize(900 - rightGap, 800 - bottomGap));
    EXPECT_EQ(w.Frame1->x(), 5 - frameGap);
    w.resize(640, 520);
    QApplication::processEvents();
    EXPECT_EQ(w.VSPrinter1->size(), QSize(640 - rightGap, 520 - bottomGap));
}

TEST_F(Preview, PagingByKeysAndWheelAndZoom) {
    SampleWin w;
    w.show();
    QApplication::processEvents();
    auto* view = w.VSPrinter1->findChild<QGraphicsView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(w.CurrentPage(), 1);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(w.CurrentPage(), 2);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(w.CurrentPage(), 3);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(w.CurrentPage(), 3) << "stays on the last page";
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(w.CurrentPage(), 1);
    // A delta of -120 is one wheel notch down and moves one page forward.
    QWheelEvent down(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    EXPECT_EQ(w.CurrentPage(), 2);
    // 0 to 3 follow the zoom menu's order: whole page, page width, two pages and thumbnails.
    w.SetZoom(1);
    EXPECT_EQ(w.VSPrinter1->zoomMode(), QPrintPreviewWidget::FitToWidth);
    w.SetZoom(2);
    EXPECT_EQ(w.VSPrinter1->viewMode(), QPrintPreviewWidget::FacingPagesView);
    w.SetZoom(3);
    EXPECT_EQ(w.VSPrinter1->viewMode(), QPrintPreviewWidget::AllPagesView);
    w.SetZoom(0);
    EXPECT_EQ(w.VSPrinter1->zoomMode(), QPrintPreviewWidget::FitInView);
    EXPECT_EQ(w.VSPrinter1->viewMode(), QPrintPreviewWidget::SinglePageView);
}

TEST_F(Preview, PreviewRepaintsTheSamePages) {
    SampleWin w;
    w.show();
    // Each updatePreview asks for a repaint, and replaying the stored pages leaves the count at 3.
    QSignalSpy spy(w.VSPrinter1, &QPrintPreviewWidget::paintRequested);
    w.VSPrinter1->updatePreview();
    w.VSPrinter1->updatePreview();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(w.VSPrinter1->pageCount(), 3);
}

TEST_F(Preview, SetupPrinterAndLayoutError) {
    SampleWin w;
    w.show();
    Printers::pushDialogAnswer(true, QStringLiteral("2階のプリンタ"));
    w.SetupPrinter();
    EXPECT_EQ(w.lblPrinter->text(), QStringLiteral("2階のプリンタ"));
    // A cancelled dialog keeps the printer chosen before.
    Printers::pushDialogAnswer(false);
    w.SetupPrinter();
    EXPECT_EQ(w.lblPrinter->text(), QStringLiteral("2階のプリンタ"));
    w.ShowLayoutError(QStringLiteral("rp1.fmt"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("レイアウトファイル「rp1.fmt」を読み込めません。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
}

TEST_F(Preview, EmptyDocumentShowsAnEmptyPreview) {
    // No StartDoc is ever called, so the preview has no pages and printing reports that there is
    // nothing to print.
    PreviewWindow w(Designs::SagyouPrint());
    w.ShowDoc();
    w.show();
    EXPECT_EQ(w.objectName(), QStringLiteral("frmSagyouPrint"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("プレビュー"));
    EXPECT_EQ(w.VSPrinter1->pageCount(), 0);
    button(w, "cmdPrint")->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("印刷できませんでした。\n印刷するページがありません。"));
}
