// Today's view: the bottom buttons keep a margin around caption and picture.
#include "calendar/frmToday.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(frmTodayLayout, CaptionsFitTheirButtonsWithTheStyleMargins) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    frmToday w;
    w.SetDate(QDate(2026, 1, 12));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (QPushButton* b : {w.cmd2W, w.cmdSum, w.cmdEnd}) {
        // The style's own measure of caption, picture and margins.
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        EXPECT_GE(b->font().pointSizeF(), 9) << b->text().toStdString();
    }
}
