// The order window's date boxes: the whole date shows in the screen font,
// and their pop-up month views take a typed date right or not at all.
#include "ReportsWorld.h"
#include "data/DayRange.h"
#include "reports/frmOrder.h"
#include "support/TypedDates.h"
#include "ui/common/Fonts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace {

using OrderDates = ReportsWorld;

const QDate kMon(2026, 3, 16);

QLabel* labelOf(const frmOrder& w, int index) {
    for (QLabel* l : w.findChildren<QLabel*>(QStringLiteral("Label1")))
        if (l->property("Index").toInt() == index) return l;
    return nullptr;
}

struct ScreenFont {
    QString saved = gFontName;
    ScreenFont() {
        Fonts::installSubstitutions();
        gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
    }
    ~ScreenFont() { gFontName = saved; }
};

} // namespace

TEST_F(OrderDates, TheBoxesShowTheWholeDateBesideTheirTilde) {
    ScreenFont font;
    frmOrder w;
    w.SetDt(QDate(2026, 12, 28), 0, 0); // to 2027/01/03
    w.show();
    const QString dir = qEnvironmentVariable("DISHORA_GRAB_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QStringLiteral("/frmOrder-dates.png"));

    const char* shown[2] = {"2026/12/28", "2027/01/03"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QDateEdit* box = w.DTPicker1[i];
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown[i]));
        // The text field keeps 2 px either side of its text.
        EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + 4, edit->width());
        EXPECT_LE(box->geometry().right(), w.width() - 1);
        EXPECT_EQ(box->height(), 21); // the design height stays
    }
    // The tilde stands between the boxes, touching neither; the list below
    // stays clear of them.
    QLabel* tilde = labelOf(w, 1);
    ASSERT_NE(tilde, nullptr);
    EXPECT_GT(tilde->x(), w.DTPicker1[0]->geometry().right());
    EXPECT_LT(tilde->x() + QFontMetrics(tilde->font()).horizontalAdvance(tilde->text()), w.DTPicker1[1]->x());
    EXPECT_GT(w.lstKind->y(), w.DTPicker1[1]->geometry().bottom());
}

TEST_F(OrderDates, ThePopUpMonthViewsTakeATypedDateOrKeepTheirDay) {
    frmOrder w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QDateEdit* box = w.DTPicker1[i];
        EXPECT_EQ(box->minimumDate(), DayRange::first());
        EXPECT_EQ(box->maximumDate(), DayRange::last());
        TypedDates::check(
            i == 0 ? kMon : kMon.addDays(6),
            [&] {
                w.SetDt(kMon, 0, 0);
                return TypedDates::popUp(box);
            },
            [&] {
                EXPECT_FALSE(box->calendarWidget()->isVisible()) << "Return closes the month view";
                return box->date();
            });
        // The keys that move reach the pop-up each time it opens and after
        // each move, though the window disables itself for a moment whenever
        // a date changes.
        for (int round = 0; round < 2; ++round) {
            const QDate before = box->date();
            QCalendarWidget* v = TypedDates::popUp(box);
            ASSERT_NE(v, nullptr);
            QWindow* keys = w.windowHandle();
            QTest::keyClick(keys, Qt::Key_Right);
            QTest::keyClick(keys, Qt::Key_Down);
            EXPECT_EQ(v->selectedDate(), before.addDays(8));
            EXPECT_EQ(QApplication::focusWidget(), TypedDates::dayTable(v));
            QTest::keyClick(keys, Qt::Key_Return);
            EXPECT_FALSE(v->isVisible());
            EXPECT_EQ(box->date(), before.addDays(8));
        }
    }
}
