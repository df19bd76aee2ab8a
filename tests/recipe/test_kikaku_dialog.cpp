/*
 * Runs the standard-entry dialog through basSub::EditKikaku and checks what it writes back into a
 * ZaiInfo. whenShown queues a zero-delay timer before the blocking call. The timer fires inside
 * the dialog's modal loop and hands the active modal frmKikakuInp to the test's actions. When the
 * dialog closes, EditKikaku returns and reports acceptance through its bool reference. The same
 * file also checks GetCellScreenPos, which gives the dialog's placement inputs, and the caption of
 * frmWorking.
 */
#include "recipe/EditKikaku.h"
#include "recipe/frmKikakuInp.h"
#include "ui/common/frmWorking.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The head-office price is stored raw: 1205000 shows as "120.5" in txtHKtanka, so one unit is
// 10000 raw.
ZaiInfo sample() {
    ZaiInfo z;
    z.NAME = "鶏もも肉";
    z.KIKAKU = "国産";
    z.KTANKA = "120";
    z.KTANI = "@";
    z.MAKER = "A社";
    z.HKIKAKU = "本部規格";
    z.HKTANKA = Money::fromRaw(1205000);
    z.HMAKER = "本部メーカー";
    return z;
}

// Acts on the modal dialog once it is up.
void whenShown(std::function<void(frmKikakuInp*)> act) {
    // This must be scheduled before EditKikaku blocks. A failing ASSERT inside the lambda only
    // returns from the lambda, not from the test.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<frmKikakuInp*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        act(d);
    });
}

} // namespace

TEST(KikakuDialog, AcceptWritesBackAndCancelKeeps) {
    ZaiInfo z = sample();
    bool accepted = false;
    whenShown([](frmKikakuInp* d) {
        EXPECT_EQ(d->windowTitle(), "規格入力 [鶏もも肉]");
        EXPECT_EQ(d->findChild<QLineEdit*>("txtHKtanka")->text(), "120.5");
        EXPECT_EQ(d->findChild<QLineEdit*>("txtHKikaku")->text(), "本部規格");
        auto* unit = d->findChild<QLineEdit*>("txtKtani");
        EXPECT_TRUE(unit->isReadOnly());
        for (const char* n : {"lblHB", "txtHKtanka", "txtHKikaku", "txtHKmaker"})
            EXPECT_TRUE(d->findChild<QWidget*>(n)->isVisible()) << n;
        // The call passes 3000 and 1500. Dividing each by 15 gives 200 and 100, the same factor
        // that GetCellScreenPos multiplies by.
        EXPECT_EQ(d->pos(), QPoint(200, 100));
        QTest::keyClicks(unit, "zz");
        auto* grade = d->findChild<QLineEdit*>("txtKikaku");
        grade->clear();
        grade->insert("北海道産");
        d->findChild<QPushButton*>("cmdOk")->click();
    });
    // Blocks until the dialog closes, and only then sets accepted and copies the edited fields
    // into z.
    basSub::EditKikaku(z, accepted, 3000, 1500);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(z.KIKAKU, "北海道産");
    EXPECT_EQ(z.KTANI, "@") << "the unit cannot be typed over";
    EXPECT_EQ(z.KTANKA, "120");

    // The second run starts from the already edited z. close() and Escape both leave the dialog
    // open, so only Cancel ends it, and the maker typed here is dropped.
    whenShown([](frmKikakuInp* d) {
        d->findChild<QLineEdit*>("txtKmaker")->setText("変更");
        d->close(); // no close box: ignored
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        d->findChild<QPushButton*>("cmdCancel")->click();
    });
    // With 0, 0 as position arguments, the placement is not checked in this run.
    basSub::EditKikaku(z, accepted, 0, 0);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(z.MAKER, "A社");
}

TEST(KikakuDialog, PlacedBelowTheCurrentCell) {
    QTableWidget grid(5, 4);
    grid.move(50, 60);
    grid.show();
    grid.setCurrentCell(2, 1);
    const QRect cell = grid.visualRect(grid.currentIndex());
    const QPoint origin = grid.viewport()->mapToGlobal(QPoint(0, 0));
    int left = 0, top = 0;
    basSub::GetCellScreenPos(&grid, left, top);
    // The expected left is the cell's global left edge plus 5, times 15.
    EXPECT_EQ(left, (origin.x() + cell.left() + 5) * 15);
    // The expected top is one past the cell's inclusive bottom plus a 2-pixel gap, times 15.
    EXPECT_EQ(top, (origin.y() + cell.bottom() + 1 + 2) * 15);
}

TEST(frmWorking, Caption) {
    frmWorking w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "作業中");
}
