#include "support/TypedDates.h"

#include "data/DayRange.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace TypedDates {

namespace {

QString fullWidth(const QString& ascii) {
    QString s;
    for (const QChar c : ascii)
        s += QChar(c.unicode() + 0xFEE0); // '0' -> '０', '/' -> '／'
    return s;
}

std::string iso(const QDate& d) {
    return d.toString(Qt::ISODate).toStdString();
}

// Where the keys for the view's window go.
std::string focusName(const QCalendarWidget* v) {
    const QWidget* f = v->window()->focusWidget();
    return f ? std::string(f->metaObject()->className()) + " " + f->objectName().toStdString() : "nothing";
}

} // namespace

std::vector<Case> cases(const QDate& start) {
    std::vector<Case> out;
    const auto add = [&](const QString& text, const QDate& names) { out.push_back({text, names}); };
    // Every month ("20270112" first), as eight digits and with separators.
    for (int m = 1; m <= 12; ++m) {
        const QDate d(2027, m, m + 11);
        add(d.toString(QStringLiteral("yyyyMMdd")), d);
        add(d.toString(QStringLiteral("yyyy/MM/dd")), d);
        add(d.toString(QStringLiteral("yyyy/M/d")), d);
    }
    add(QStringLiteral("20261213"), QDate(2026, 12, 13));
    add(QStringLiteral("2027-01-12"), QDate(2027, 1, 12));
    add(QStringLiteral("2026.12.13"), QDate(2026, 12, 13));
    // Full-width digits, as an input method gives them.
    out.push_back({fullWidth(QStringLiteral("20270112")), QDate(2027, 1, 12), true});
    out.push_back({fullWidth(QStringLiteral("2026/12/13")), QDate(2026, 12, 13), true});
    out.push_back({QStringLiteral("12"), QDate(), true});
    // Today (Qt's editor starts from it) and the day already shown.
    const QDate today = QDate::currentDate();
    add(today.toString(QStringLiteral("yyyyMMdd")), today);
    add(today.toString(QStringLiteral("yyyy/MM/dd")), today);
    add(start.toString(QStringLiteral("yyyyMMdd")), start);
    // Outside the days the program handles: nothing may be selected.
    add(QStringLiteral("00991231"), QDate());
    add(QStringLiteral("99991231"), QDate());
    // A day number alone, digits the day table's own search would match.
    for (const char* t : {"1", "12", "2", "3", "31"})
        add(QString::fromLatin1(t), QDate());
    // Garbage.
    for (const char* t :
         {"abc", "2026/13/01", "20260230", "2026/02/30", "-1", "99999999", "x2027", "2027/01/12/5", " "})
        add(QString::fromLatin1(t), QDate());
    return out;
}

QTableView* dayTable(QCalendarWidget* v) {
    return v ? v->findChild<QTableView*>() : nullptr;
}

QCalendarWidget* popUp(QDateEdit* box) {
    if (QCalendarWidget* open = box->calendarWidget(); open && open->isVisible()) open->window()->close();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
    QCalendarWidget* v = box->calendarWidget();
    return v && v->isVisible() ? v : nullptr;
}

void key(Qt::Key k, const QString& text) {
    QWidget* active = QApplication::activeWindow();
    ASSERT_NE(active, nullptr);
    QTest::sendKeyEvent(QTest::Click, active->windowHandle(), k, text, Qt::NoModifier);
}

void type(const Case& c) {
    for (const QChar ch : c.text) {
        const char ascii = ch.toLatin1();
        key(ascii > 0 ? QTest::asciiToKey(ascii) : static_cast<Qt::Key>(ch.unicode()), QString(ch));
    }
    if (c.fullWidth) {
        QObject* to = QGuiApplication::focusObject();
        ASSERT_NE(to, nullptr);
        QInputMethodEvent ev;
        ev.setCommitString(c.text);
        QCoreApplication::sendEvent(to, &ev);
    }
}

void typeAndReturn(const Case& c) {
    type(c);
    key(Qt::Key_Return, QStringLiteral("\r"));
}

void check(const QDate& start, const std::function<QCalendarWidget*()>& open,
           const std::function<QDate()>& taken, const std::function<QDate(const QDate&)>& as) {
    const auto took = [&](const QDate& d) { return as ? as(d) : d; };
    for (const Case& c : cases(start)) {
        SCOPED_TRACE(c.text.toStdString());
        QCalendarWidget* v = open();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(iso(v->minimumDate()), iso(DayRange::first()));
        EXPECT_EQ(iso(v->maximumDate()), iso(DayRange::last()));
        ASSERT_EQ(iso(v->selectedDate()), iso(start));
        ASSERT_EQ(v->window()->focusWidget(), dayTable(v)) << "the keys go to " << focusName(v);
        QPointer<QCalendarWidget> view(v);
        type(c);
        // The cell shown as selected is the selected day's.
        const QModelIndexList shown = dayTable(v)->selectionModel()->selectedIndexes();
        EXPECT_EQ(shown.size(), 1);
        if (shown.size() == 1) EXPECT_EQ(shown[0].data().toInt(), v->selectedDate().day());
        ASSERT_EQ(v->window()->focusWidget(), dayTable(v)) << "the keys go to " << focusName(v);
        key(Qt::Key_Return, QStringLiteral("\r"));
        if (view) {
            const QDate sel = view->selectedDate();
            EXPECT_TRUE(sel == start || sel == c.names) << "selected " << iso(sel);
        }
        const QDate got = taken();
        EXPECT_TRUE(got == took(start) || (c.names.isValid() && got == took(c.names))) << "took " << iso(got);
    }
}

} // namespace TypedDates
