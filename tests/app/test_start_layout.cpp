// The start window's picture buttons keep a margin around caption and picture.
#include "app/frmStart.h"
#include "support/TestEnv.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(frmStartLayout, CaptionsFitTheirButtonsWithTheStyleMargins) {
    ProgDir pd(ProgDir::Db::Empty);
    frmStart w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char* name : {"cmdMent", "cmdToday", "cmdWeek", "cmdEnd"}) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        // The style's own measure of caption, picture and margins.
        EXPECT_LE(b->sizeHint().width(), b->width()) << name;
        EXPECT_GE(b->iconSize().width(), 22) << name;
    }
}
