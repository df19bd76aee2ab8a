// The head-office upload's 転送先 date box: its pop-up month view takes a
// typed date right or not at all.
#include "data/DayRange.h"
#include "data/Globals.h"
#include "exchange/frmNetTrans.h"
#include "support/TestEnv.h"
#include "support/TypedDates.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(frmNetTransDate, ThePopUpMonthViewTakesATypedDateOrKeepsItsDay) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    const QDate start(2026, 3, 18);
    frmNetTrans w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.DTPicker2->minimumDate(), DayRange::first());
    EXPECT_EQ(w.DTPicker2->maximumDate(), DayRange::last());
    TypedDates::check(
        start,
        [&] {
            w.SetRange(start, start);
            return TypedDates::popUp(w.DTPicker2);
        },
        [&] { return w.DTPicker2->date(); });
    w.reject();
}
