// The program's own openers: the calendar's and today's view's "集計表" and
// the calendar's "発  注  表" open the report windows with what they show.
#include "ReportsWorld.h"
#include "app/FillLinks.h"
#include "calendar/frmMenu2W.h"
#include "calendar/frmToday.h"
#include "reports/frmOrder.h"
#include "reports/frmSumXL.h"
#include "support/Modal.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/ctrlCalDate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Fixes the screen size and the shown windows' shared state for each test, and restores them
// afterwards.
class Openers : public ReportsWorld {
  protected:
    void SetUp() override {
        ReportsWorld::SetUp();
        // The directory named by gRpicDir is created before any window is built.
        QDir().mkpath(gRpicDir);
        // A fixed 1280×1024 screen keeps window layout independent of the machine. TearDown resets
        // it with an empty QSize.
        basSub::SetScreenSizeForTest(QSize(1280, 1024));
    }
    // Undoes each global change this test makes (screen size, today and window links) before the
    // base teardown, so later tests start from defaults.
    void TearDown() override {
        basSub::SetScreenSizeForTest(QSize());
        Globals::setToday(QDate());
        WindowLinks::links() = WindowLinks::Links();
        ReportsWorld::TearDown();
    }
};

TEST_F(Openers, SummaryAndOrderSheetsFromTheCalendarAndTodaysView) {
    // The window links are filled before the windows are built, and TearDown clears them again.
    basMain::FillWindowLinks();
    const QDate day(2026, 1, 21); // a Wednesday of the fixture
    frmToday t;
    t.SetDate(day);
    t.show();
    ASSERT_TRUE(t.cmdSum->isEnabled());
    QString range, type;
    // onModal is set up before the click that opens frmSumXL. The handler reads the labels and
    // closes the window, so the click can return.
    onModal<frmSumXL>([&](frmSumXL* w) {
        range = w->lblRange->text();
        type = w->lblType->text();
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(t.cmdSum, Qt::LeftButton);
    // 2026-01-21 is a Wednesday, and the range shown runs from Monday the 19th to Sunday the 25th.
    EXPECT_EQ(range, QStringLiteral("2026年 1月 19日～ 1月 25日"));
    EXPECT_FALSE(type.isEmpty());

    Globals::setToday(day);
    frmMenu2W cal;
    cal.show();
    ASSERT_TRUE(cal.cmdSum);
    ASSERT_TRUE(cal.cmdSum->isEnabled());
    // The calendar's first shown date; both the summary's period and the order window's dates are
    // expected to start there.
    const QDate first = cal.ctrlCalDate1[0]->ctDt();
    onModal<frmSumXL>([&](frmSumXL* w) {
        range = w->lblRange->text();
        type = w->lblType->text();
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(cal.cmdSum, Qt::LeftButton);
    EXPECT_EQ(range, SumXL::RangeText(SumXL::MakePeriod(first, false)));
    EXPECT_EQ(type, cal.comboRecipe->currentText());

    ASSERT_TRUE(cal.cmdOdr->isEnabled());
    QDate from, to;
    // Starts as {-1}, so an empty result also proves that the handler ran and read TickedKinds.
    QVector<int> kinds{-1};
    onModal<frmOrder>([&](frmOrder* w) {
        from = w->DTPicker1[0]->date();
        to = w->DTPicker1[1]->date();
        kinds = w->TickedKinds();
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    });
    QTest::mouseClick(cal.cmdOdr, Qt::LeftButton);
    EXPECT_EQ(from, first);
    EXPECT_EQ(to, first.addDays(6));
    EXPECT_TRUE(kinds.isEmpty());
    Globals::setToday(QDate());
}
