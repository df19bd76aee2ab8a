// Today's view and the half-month calendar with real-size names: the bottom
// buttons keep a margin around caption and picture, a long kind name ends
// with "…" in the closed kind box and shows whole in its tooltip.
#include "CalTestEnv.h"
#include "calendar/frmMenu2W.h"
#include "calendar/frmToday.h"
#include "ui/common/BoxText.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {
struct CalendarLayout : CalEnv {};

const QString kLongKind =
    QStringLiteral("日替わり幕の内弁当（豚肉と季節野菜の味噌炒め添え）特製三種盛"); // 30
} // namespace

TEST_F(CalendarLayout, TodaysButtonsFitTheirCaptionsWithTheStyleMargins) {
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

TEST_F(CalendarLayout, LongKindNameEndsWithEllipsisInTheClosedBox) {
    Db::exec(QStringLiteral("UPDATE RKIND SET DTV = ? WHERE ID = ?"), {kLongKind, kinds[1]});
    frmMenu2W w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int k = w.comboRecipe->findData(kinds[1]);
    ASSERT_GE(k, 0);
    // The user picks the long name with the keyboard.
    w.comboRecipe->setFocus();
    while (w.comboRecipe->currentIndex() != k)
        QTest::keyClick(w.comboRecipe, w.comboRecipe->currentIndex() < k ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(w.comboRecipe->currentText(), kLongKind);
    const QString shown = basSub::ComboShownText(w.comboRecipe);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(kLongKind.startsWith(shown.chopped(1)));
    EXPECT_EQ(w.comboRecipe->toolTip(), kLongKind);
}
