// The text and date input dialogs: Tag protocol, close box, double-click.
#include "ui/common/frmDate.h"
#include "ui/common/frmInput.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs f once the dialog is shown inside exec().
template <class D, class F> void execWith(D& d, F f) {
    QTimer::singleShot(0, &d, [&d, f] {
        ASSERT_TRUE(d.isVisible());
        f();
    });
    d.exec();
}

QModelIndex cellOf(QCalendarWidget* cal, int day) {
    auto* view = cal->findChild<QTableView*>();
    auto* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            if (i.data().toInt() == day) return i;
        }
    return {};
}

} // namespace

TEST(frmInputDialog, DesignAndTagProtocol) {
    frmInput d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ"));
    EXPECT_EQ(d.Tag, QStringLiteral("0"));
    EXPECT_EQ(d.size(), QSize(403, 107));
    for (const char* name : {"Label1", "Text1", "OKButton", "CancelButton"})
        EXPECT_NE(d.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(d.findChild<QPushButton*>("CancelButton")->text(), QStringLiteral("ｷｬﾝｾﾙ"));

    d.setWindowTitle(QStringLiteral("略称入力"));
    d.Label1->setText(QStringLiteral("略称を入力してください"));
    d.Text1->setText(QStringLiteral("旧"));
    execWith(d, [&] {
        d.Text1->setText(QStringLiteral("  日替 "));
        d.OKButton->click();
    });
    EXPECT_EQ(d.Tag, QStringLiteral("1"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Text1->text(), QStringLiteral("  日替 ")); // exactly as typed
}

TEST(frmInputDialog, CancelAndCloseBoxGiveZero) {
    frmInput d;
    execWith(d, [&] { d.CancelButton->click(); });
    EXPECT_EQ(d.Tag, QStringLiteral("0"));

    // The close box after an earlier OK still reports cancel.
    execWith(d, [&] { d.OKButton->click(); });
    ASSERT_EQ(d.Tag, QStringLiteral("1"));
    execWith(d, [&] { d.close(); });
    EXPECT_EQ(d.Tag, QStringLiteral("0"));
    EXPECT_FALSE(d.isVisible());
}

TEST(frmDateDialog, OkCancelAndCloseBox) {
    frmDate d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("日付入力"));
    EXPECT_EQ(d.size(), QSize(319, 217));
    EXPECT_NE(d.findChild<QCalendarWidget*>("MonthView1"), nullptr);
    // The month view is never narrower than it needs (the Saturday column
    // would touch its edge) and stays clear of the buttons.
    EXPECT_GE(d.MonthView1->width(), d.MonthView1->minimumSizeHint().width());
    EXPECT_GE(d.MonthView1->height(), d.MonthView1->minimumSizeHint().height());
    EXPECT_LT(d.MonthView1->geometry().right(), d.OKButton->x());
    d.setDt(QDate(2012, 3, 21));
    execWith(d, [&] { d.OKButton->click(); });
    EXPECT_EQ(d.Tag, QStringLiteral("1"));
    EXPECT_EQ(d.dt(), QDate(2012, 3, 21));

    execWith(d, [&] { d.CancelButton->click(); });
    EXPECT_EQ(d.Tag, QStringLiteral("0"));

    d.Tag = QStringLiteral("1");
    execWith(d, [&] { d.close(); });
    EXPECT_EQ(d.Tag, QStringLiteral("0"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.dt(), QDate(2012, 3, 21)); // still readable until the opener deletes it
}

TEST(frmDateDialog, DoubleClickOnDayAccepts) {
    frmDate d;
    d.setDt(QDate(2012, 3, 21));
    execWith(d, [&] {
        auto* view = d.MonthView1->findChild<QTableView*>();
        const QRect r = view->visualRect(cellOf(d.MonthView1, 15));
        // A single click only moves the selection.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.dt(), QDate(2012, 3, 15));
        const QRect r2 = view->visualRect(cellOf(d.MonthView1, 9));
        // A real double-click arrives as press, release, then the double-click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r2.center());
        EXPECT_TRUE(d.isVisible());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r2.center());
        if (d.isVisible()) d.CancelButton->click(); // keep the test from hanging
    });
    EXPECT_EQ(d.Tag, QStringLiteral("1"));
    EXPECT_EQ(d.dt(), QDate(2012, 3, 9));
}
