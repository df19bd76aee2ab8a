// The picture zoom viewer: maximised with the picture, margins kept on
// resizing, and its one A4 landscape page printed through the program's link.
#include "../print/PdfRead.h"
#include "app/FillLinks.h"
#include "masters/frmPicZoom.h"
#include "print/Printers.h"
#include "support/Modal.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/WindowLinks.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// 400×300 is 4:3, the ratio the print test's page-edge checks rely on.
QImage testPicture() {
    QImage img(400, 300, QImage::Format_RGB888);
    img.fill(Qt::red);
    return img;
}
} // namespace

TEST(frmPicZoom, OpensMaximisedAndKeepsItsMarginsWhenResized) {
    frmPicZoom w;
    const QImage pic = testPicture();
    w.setBMP(pic);
    w.setTitle(QStringLiteral("盛付イメージ"));
    // The margins are read from the layout before the window is shown. The later checks prove the
    // picture holder and the frame keep these offsets at any window size.
    const int marginW = w.width() - w.LEAD1->width();
    const int marginH = w.height() - w.LEAD1->height();
    // This is the frame's distance from the right edge, which should stay the same after a resize.
    const int frameRight = w.width() - w.Frame1->x();
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("盛付イメージ"));
    EXPECT_EQ(w.LEAD1->image(), pic);
    EXPECT_EQ(w.LEAD1->width(), w.width() - marginW);
    EXPECT_EQ(w.LEAD1->height(), w.height() - marginH);
    EXPECT_EQ(w.Frame1->x(), w.width() - frameRight);
    // Unset print link: 印刷 is disabled.
    EXPECT_FALSE(w.cmdPrint->isEnabled());

    w.showNormal();
    w.resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(w.LEAD1->size(), QSize(700 - marginW, 500 - marginH));
    EXPECT_EQ(w.Frame1->x(), 700 - frameRight);
    // Smaller than its margins: nothing goes below zero.
    w.resize(20, 20);
    QApplication::processEvents();
    EXPECT_GE(w.LEAD1->width(), 0);
    EXPECT_GE(w.LEAD1->height(), 0);
    EXPECT_GE(w.Frame1->x(), 0);
}

TEST(frmPicZoom, LinkOpensItAndPrintsOneA4LandscapePage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("zoom.pdf"));
    Printers::TestPrinter tp;
    tp.pdfPath = pdf;
    Printers::setTestPrinter(tp);
    // The links are global, so a copy is kept and restored at the end for the tests that follow.
    const WindowLinks::Links saved = WindowLinks::links();
    // This installs the program's own links, picZoom among them, so the viewer is opened the way
    // the application opens it.
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().picZoom);

    const QImage pic = testPicture();
    bool seen = false;
    onModal<frmPicZoom>([&](frmPicZoom* z) {
        seen = true;
        EXPECT_TRUE(z->isMaximized());
        EXPECT_EQ(z->windowTitle(), QStringLiteral("レシピイメージ"));
        EXPECT_EQ(z->LEAD1->image(), pic);
        EXPECT_TRUE(z->cmdPrint->isEnabled());
        z->cmdPrint->click();
        EXPECT_TRUE(z->isVisible()); // no message, the window stays open
        z->cmdClose->click();
    });
    QWidget owner;
    WindowLinks::links().picZoom(&owner, pic, QStringLiteral("レシピイメージ"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(pic, testPicture()); // the caller's picture is untouched

    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString size = pdfInfo(pdf, QStringLiteral("Page size"));
    // 842 x 595 points is A4 turned to landscape.
    EXPECT_TRUE(size.startsWith(QStringLiteral("842 x 595"))) << size.toStdString();
    // The 4:3 picture fills the page's height and is centred across it:
    // 793 of 842 pts wide, 24.5 pts of white on either side.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const int midY = page.height() / 2, midX = page.width() / 2;
    // The test uses thresholds instead of exact red, since rasterising can shift colours a little.
    const auto red = [&](int x, int y) {
        return page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 60;
    };
    // At 36 dpi one pixel is two points, so the page is 421 px wide and each 24.5 pt margin is
    // about 12 px. x 6 falls in the white, x 18 in the picture, and the same holds mirrored from
    // the right edge. The top and bottom rows are red, so the picture fills the height.
    EXPECT_FALSE(red(6, midY));
    EXPECT_TRUE(red(18, midY));
    EXPECT_TRUE(red(page.width() - 19, midY));
    EXPECT_FALSE(red(page.width() - 7, midY));
    EXPECT_TRUE(red(midX, 1));
    EXPECT_TRUE(red(midX, page.height() - 2));

    // This restores the saved links and the printer setup, so nothing leaks into other tests.
    WindowLinks::links() = saved;
    Printers::clearTest();
}
