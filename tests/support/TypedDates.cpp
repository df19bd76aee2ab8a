#include "support/TypedDates.h"

#include "data/DayRange.h"
#include "ui/common/Beep.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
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
    // Days that a separator typed after the editor moved on made others.
    add(QStringLiteral("2026/12/14"), QDate(2026, 12, 14));
    add(QStringLiteral("2026/12/19"), QDate(2026, 12, 19));
    add(QStringLiteral("2027/1/5"), QDate(2027, 1, 5));
    // The first and the last day the program handles.
    add(QStringLiteral("01000101"), DayRange::first());
    add(QStringLiteral("9998/12/31"), DayRange::last());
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
    for (const char* t : {"abc", "2026/13/01", "20260230", "2026/02/30", "-1", "99999999", "x2027",
                          "2027/01/12/5", " ", "2026/12-14", "26/12/14", "2026/012/14", "2026/12/"})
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

void key(Qt::Key k, const QString& text, Qt::KeyboardModifiers mods) {
    QWidget* active = QApplication::activeWindow();
    ASSERT_NE(active, nullptr);
    QTest::sendKeyEvent(QTest::Click, active->windowHandle(), k, text, mods);
}

void keys(const QString& text) {
    for (const QChar ch : text) {
        const char ascii = ch.toLatin1();
        key(ascii > 0 ? QTest::asciiToKey(ascii) : static_cast<Qt::Key>(ch.unicode()), QString(ch));
    }
}

void compose(const QString& text) {
    QObject* to = QGuiApplication::focusObject();
    ASSERT_NE(to, nullptr);
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(to, &composing);
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(to, &ev);
}

void type(const Case& c) {
    keys(c.text);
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
        if (shown.size() == 1) {
            EXPECT_EQ(shown[0].data().toInt(), v->selectedDate().day());
        }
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

void checkBox(const QDate& start, const std::function<QDateEdit*()>& open,
              const std::function<QDate()>& taken) {
    Beep::setSilent(true);
    enum class Way { Keys, InputMethod };
    for (const Case& c : cases(start))
        for (const Way way : {Way::Keys, Way::InputMethod}) {
            if (way == Way::InputMethod && !c.fullWidth) continue;
            SCOPED_TRACE(c.text.toStdString() +
                         (way == Way::Keys ? " by keys" : " through the input method"));
            QDateEdit* box = open();
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(iso(box->date()), iso(start));
            auto* edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), box);
            Beep::resetCount();
            if (way == Way::Keys)
                keys(c.text);
            else
                compose(c.text);
            key(Qt::Key_Tab, QStringLiteral("\t"));
            const QDate want = c.names.isValid() ? c.names : start;
            EXPECT_EQ(iso(box->date()), iso(want));
            EXPECT_EQ(edit->text().toStdString(), want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
            EXPECT_EQ(iso(taken()), iso(want));
            EXPECT_EQ(Beep::count(), c.names.isValid() ? 0 : 1);
            if (c.names.isValid()) {
                EXPECT_NE(QApplication::focusWidget(), box) << "Tab goes on";
            }
        }
    Beep::setSilent(false);
}

void checkDaySteps(QDateEdit* box, const std::function<QDate()>& taken) {
    auto* edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), box);
    key(Qt::Key_End);
    ASSERT_EQ(box->currentSection(), QDateTimeEdit::DaySection);
    const QDate from = box->date();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        key(Qt::Key_Up);
        // A day of the same month (the test picks a day early enough).
        const QDate want = from.addDays(i);
        EXPECT_EQ(iso(box->date()), iso(want));
        EXPECT_EQ(iso(taken()), iso(want));
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->currentSection(), QDateTimeEdit::DaySection);
        EXPECT_EQ(edit->selectedText().toStdString(), want.toString(QStringLiteral("dd")).toStdString());
    }
}

void checkJapaneseNames(QCalendarWidget* v) {
    ASSERT_NE(v, nullptr);
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    auto* month = v->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toStdString(), ja.standaloneMonthName(v->monthShown()).toStdString());
    // The header row of the day table: the seven weekdays, Sunday first.
    QTableView* days = dayTable(v);
    ASSERT_NE(days, nullptr);
    QStringList names;
    for (int col = 0; col < days->model()->columnCount(); ++col)
        if (const QString t = days->model()->index(0, col).data().toString(); !t.isEmpty()) names << t;
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "日 月 火 水 木 金 土");
}

} // namespace TypedDates
