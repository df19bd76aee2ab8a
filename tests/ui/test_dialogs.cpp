// The text and date input dialogs: Tag protocol, keys, close box, double-click.
#include "data/DayRange.h"
#include "support/TypedDates.h"
#include "ui/common/frmDate.h"
#include "ui/common/frmInput.h"

#include <QApplication>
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

// A key typed where the user's focus is: keys that are characters as text.
struct Key {
    Qt::Key key;
    const char* text = nullptr;
};

void press(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        if (k.text)
            QTest::keyClicks(f, QString::fromLatin1(k.text));
        else
            QTest::keyClick(f, k.key);
    }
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

// The box opens with its preset selected and the focus in it: what is typed
// replaces the preset; Enter confirms, Escape cancels, a focused button takes
// Enter itself.
TEST(frmInputDialog, TypedTextReplacesThePresetAndEnterConfirms) {
    const Key ret{Qt::Key_Return}, enter{Qt::Key_Enter}, esc{Qt::Key_Escape}, tab{Qt::Key_Tab};
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* tag;
        const char* text;
    } cases[] = {
        {"type, Return", {{Qt::Key_unknown, "30"}, ret}, "1", "30"},
        {"type, keypad Enter", {{Qt::Key_unknown, "30"}, enter}, "1", "30"},
        {"Return on the preset", {ret}, "1", "1"},
        {"type, Escape", {{Qt::Key_unknown, "30"}, esc}, "0", "30"},
        {"Tab to OK, Return", {{Qt::Key_unknown, "7"}, tab, ret}, "1", "7"},
        {"Tab to ｷｬﾝｾﾙ, Return", {{Qt::Key_unknown, "7"}, tab, tab, ret}, "0", "7"},
    };
    for (const Case& c : cases) {
        frmInput d;
        d.Text1->setText(QStringLiteral("1"));
        QString selected;
        QWidget* focus = nullptr;
        execWith(d, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            focus = QApplication::focusWidget();
            selected = d.Text1->selectedText();
            press(c.keys);
            if (d.isVisible()) d.reject(); // keep the test from hanging
        });
        EXPECT_EQ(focus, d.Text1) << c.name;
        EXPECT_EQ(selected, QStringLiteral("1")) << c.name;
        EXPECT_EQ(d.Tag, QLatin1String(c.tag)) << c.name;
        EXPECT_EQ(d.Text1->text(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(frmDateDialog, EnterConfirmsEscapeCancels) {
    const Key ret{Qt::Key_Return}, esc{Qt::Key_Escape}, tab{Qt::Key_Tab};
    const QDate preset(2012, 3, 21);
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* tag;
        QDate dt;
    } cases[] = {
        {"Return", {ret}, "1", preset},
        {"keypad Enter", {{Qt::Key_Enter}}, "1", preset},
        {"next day, Return", {{Qt::Key_Right}, ret}, "1", preset.addDays(1)},
        {"Escape", {{Qt::Key_Right}, esc}, "0", preset.addDays(1)},
        {"Tab to OK, Return", {tab, ret}, "1", preset},
        {"Tab to ｷｬﾝｾﾙ, Return", {tab, tab, ret}, "0", preset},
    };
    for (const Case& c : cases) {
        frmDate d;
        d.setDt(preset);
        execWith(d, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            press(c.keys);
            if (d.isVisible()) d.reject(); // keep the test from hanging
        });
        EXPECT_EQ(d.Tag, QLatin1String(c.tag)) << c.name;
        EXPECT_EQ(d.dt(), c.dt) << c.name;
    }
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

TEST(frmDateDialog, TypedDatesGiveTheDayTypedOrTheShownOne) {
    const QDate start(2026, 3, 18);
    frmDate d;
    TypedDates::check(
        start,
        [&] {
            d.Tag.clear();
            d.setDt(start);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            return d.MonthView1;
        },
        [&] {
            // Return accepts the day the month view holds.
            EXPECT_EQ(d.Tag, QStringLiteral("1"));
            EXPECT_FALSE(d.isVisible());
            return d.dt();
        });
}

// The opener's day is shown when the program handles it; otherwise the
// nearest day it handles, never a day without a date text.
TEST(frmDateDialog, OffersOnlyTheProgramsDays) {
    frmDate d;
    EXPECT_EQ(d.MonthView1->minimumDate(), DayRange::first());
    EXPECT_EQ(d.MonthView1->maximumDate(), DayRange::last());
    struct Case {
        QDate preset, shown;
    } cases[] = {
        {QDate(2026, 3, 18), QDate(2026, 3, 18)},  {QDate(1899, 12, 30), QDate(1899, 12, 30)},
        {QDate(-4714, 11, 25), DayRange::first()}, {QDate(99, 12, 31), DayRange::first()},
        {QDate(9999, 1, 1), DayRange::last()},     {QDate(10000, 1, 1), DayRange::last()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset.toString(Qt::ISODate).toStdString());
        d.setDt(c.preset);
        EXPECT_EQ(d.dt(), c.shown);
        EXPECT_EQ(d.MonthView1->yearShown(), c.shown.year());
        EXPECT_EQ(d.MonthView1->monthShown(), c.shown.month());
    }
    // The keys that move stop at the ends.
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.setDt(DayRange::last());
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End})
        QTest::keyClick(QApplication::focusWidget(), k);
    EXPECT_EQ(d.dt(), DayRange::last());
    d.setDt(DayRange::first());
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home})
        QTest::keyClick(QApplication::focusWidget(), k);
    EXPECT_EQ(d.dt(), DayRange::first());
    d.reject();
}
