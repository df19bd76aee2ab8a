/*
 * Drives Qt date boxes and calendar pop-ups with simulated input and checks which day they take.
 * cases lists texts, each with the day it names or a null date for none. The input helpers send
 * text as key clicks to the active window, as input-method events to the focus object, or as
 * clipboard pastes, context-menu choices and drops. Each check function opens a fresh widget per
 * case through the caller's callback, enters the text and ends it by Return, Tab, a step key, the
 * wheel or the menu. It then compares the shown text, the date, the caller's taken() and Beep's
 * count, with Beep silenced during the loops.
 */
#include "support/TypedDates.h"

#include "data/DayRange.h"
#include "ui/common/Beep.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateEdit>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdlib>
#include <gtest/gtest.h>

namespace TypedDates {

namespace {

// Maps only printable ASCII from '!' to '~' into the full-width block; every caller passes digits
// and '/', so '2' (U+0032) becomes U+FF12.
QString fullWidth(const QString& ascii) {
    QString s;
    for (const QChar c : ascii)
        s += QChar(c.unicode() + 0xFEE0); // '0' -> '０', '/' -> '／'
    return s;
}

// ISO strings are compared in the expectations so that a failure prints readable dates.
std::string iso(const QDate& d) {
    return d.toString(Qt::ISODate).toStdString();
}

// Where the keys for the view's window go.
std::string focusName(const QCalendarWidget* v) {
    const QWidget* f = v->window()->focusWidget();
    return f ? std::string(f->metaObject()->className()) + " " + f->objectName().toStdString() : "nothing";
}

} // namespace

// The list is built per call because several expected days depend on start and on today. The third
// member marks texts that are also committed through the input method.
std::vector<Case> cases(const QDate& start) {
    std::vector<Case> out;
    const auto add = [&](const QString& text, const QDate& names) { out.push_back({text, names}); };
    // Every month ("20270112" first), as eight digits and with separators.
    for (int m = 1; m <= 12; ++m) {
        // Day m+11 runs from 12 in January to 23 in December. It is valid in every month and
        // always differs from the month, so a reading with month and day swapped would show.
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
    out.push_back({fullWidth(QStringLiteral("2026/12/14")), QDate(2026, 12, 14), true});
    // Days the month does not have: Qt's editor made its last day of them.
    add(QStringLiteral("2026/2/30"), QDate());
    add(QStringLiteral("2026/11/31"), QDate());
    // Marked like the full-width texts although it is ASCII, so it is also sent as an input-method
    // commit.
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
    // Four digits alone: typed on a box's year, a year when it is near the
    // box's, else a month and day: the nearest such day to start (a day
    // from March to May), so never half a year away.
    const int y = start.year();
    // A four-digit year within 10 of start's year names that year on start's month and day;
    // farther off it names nothing. For example, with start 2026/04/10, "2036" names 2036/04/10
    // and "2037" names nothing.
    const auto yearOf = [&](int year) {
        return std::abs(year - y) <= 10 ? QDate(year, start.month(), start.day()) : QDate();
    };
    // For a start in spring the previous December 14 is nearer than the next one. From 2026/04/10,
    // 2025/12/14 is 117 days back, while 2026/12/14 is 248 days ahead.
    add(QStringLiteral("1214"), QDate(y - 1, 12, 14)); // the December just gone
    add(QStringLiteral("0112"), QDate(y, 1, 12));
    add(QStringLiteral("0701"), QDate(y, 7, 1));
    // In a year that is not a leap year, every February 29 is more than half a year from a
    // March-to-May start, so the text names nothing.
    add(QStringLiteral("0229"), QDate::isLeapYear(y) ? QDate(y, 2, 29) : QDate());
    add(QStringLiteral("2027"), yearOf(2027));
    for (const int year : {y - 10, y + 10, y + 11})
        add(QString::number(year), yearOf(year));
    // None of these is a month and day: day 32, month 13, month 0, day 0, and 9998, which is also
    // too far from start to be a year.
    for (const char* t : {"1232", "1300", "0000", "0100", "9998"})
        add(QString::fromLatin1(t), QDate());
    // A month and day with a separator, read as their four digits are.
    add(QStringLiteral("12/30"), QDate(y - 1, 12, 30));
    add(QStringLiteral("1/4"), QDate(y, 1, 4));
    add(QStringLiteral("07/1"), QDate(y, 7, 1));
    add(QStringLiteral("1-12"), QDate(y, 1, 12));
    // Each separator a whole date takes.
    add(QStringLiteral("12-30"), QDate(y - 1, 12, 30));
    add(QStringLiteral("12.30"), QDate(y - 1, 12, 30));
    out.push_back({fullWidth(QStringLiteral("12/30")), QDate(y - 1, 12, 30), true});
    // Each has a separator that breaks the month/day form: a three-digit month, a doubled
    // separator, or one at either end.
    for (const char* t : {"2/30", "13/1", "0/5", "12/0", "123/4", "12//30", "12/30/", "/1230"})
        add(QString::fromLatin1(t), QDate());
    // Garbage.
    for (const char* t : {"abc", "2026/13/01", "20260230", "2026/02/30", "-1", "99999999", "x2027",
                          "2027/01/12/5", " ", "2026/12-14", "26/12/14", "2026/012/14", "2026/12/"})
        add(QString::fromLatin1(t), QDate());
    return out;
}

QTableView* dayTable(QCalendarWidget* v) {
    // Returns the calendar's first QTableView child, or null for a null view.
    return v ? v->findChild<QTableView*>() : nullptr;
}

// A calendar that is already up is closed first, so the click opens it rather than toggling it.
// The click lands 6 pixels in from the box's right end. The function returns null unless a visible
// calendar results.
QCalendarWidget* popUp(QDateEdit* box) {
    if (QCalendarWidget* open = box->calendarWidget(); open && open->isVisible()) open->window()->close();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
    QCalendarWidget* v = box->calendarWidget();
    return v && v->isVisible() ? v : nullptr;
}

// The key goes to the active window's QWindow, so Qt routes it to the focus widget as it routes a
// real key. A failed ASSERT returns only from this function, and the caller goes on.
void key(Qt::Key k, const QString& text, Qt::KeyboardModifiers mods) {
    QWidget* active = QApplication::activeWindow();
    ASSERT_NE(active, nullptr);
    QTest::sendKeyEvent(QTest::Click, active->windowHandle(), k, text, mods);
}

void keys(const QString& text) {
    for (const QChar ch : text) {
        const char ascii = ch.toLatin1();
        // Characters outside Latin-1 (toLatin1 gives 0), such as full-width digits, are sent with
        // their code point as the key and the character as the text.
        key(ascii > 0 ? QTest::asciiToKey(ascii) : static_cast<Qt::Key>(ch.unicode()), QString(ch));
    }
}

// First a preedit event that shows the text as a composition, then a commit of the same text; the
// commit's empty preedit ends the composition.
void compose(const QString& text) {
    QObject* to = QGuiApplication::focusObject();
    ASSERT_NE(to, nullptr);
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(to, &composing);
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(to, &ev);
}

// A commit with no preedit before it, as text arrives all at once.
void commit(const QString& text) {
    QObject* to = QGuiApplication::focusObject();
    ASSERT_NE(to, nullptr);
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(to, &ev);
}

// The replacement starts replaced characters before the cursor and spans them. With the cursor
// after "2026/11/10", commitOver("5", 1) replaces the final 0 and gives "2026/11/15".
void commitOver(const QString& text, int replaced) {
    QObject* to = QGuiApplication::focusObject();
    ASSERT_NE(to, nullptr);
    QInputMethodEvent ev;
    ev.setCommitString(text, -replaced, replaced);
    QCoreApplication::sendEvent(to, &ev);
}

// The replacement starts at the cursor and spans the characters after it. With the cursor before
// the 4 of "2026/12/14", commitAfter("5", 1) gives "2026/12/15".
void commitAfter(const QString& text, int replaced) {
    QObject* to = QGuiApplication::focusObject();
    ASSERT_NE(to, nullptr);
    QInputMethodEvent ev;
    ev.setCommitString(text, 0, replaced);
    QCoreApplication::sendEvent(to, &ev);
}

// Asks the focus object for its cursor and text, then commits over the whole text by starting
// cursor characters back. For example, cursor 10 in a 10-character text gives start -10 and length
// 10. The function fails when the focus reports no text.
void commitOverAll(const QString& text) {
    QObject* to = QGuiApplication::focusObject();
    ASSERT_NE(to, nullptr);
    QInputMethodQueryEvent asked(Qt::ImCursorPosition | Qt::ImSurroundingText);
    QCoreApplication::sendEvent(to, &asked);
    const int cursor = asked.value(Qt::ImCursorPosition).toInt();
    const int size = int(asked.value(Qt::ImSurroundingText).toString().size());
    ASSERT_GT(size, 0) << "the focus tells its text";
    QInputMethodEvent ev;
    ev.setCommitString(text, -cursor, size);
    QCoreApplication::sendEvent(to, &ev);
}

// An empty commit over the n characters before the cursor, as an input method's own delete
// arrives.
void deleteBefore(int n) {
    commitOver(QString(), n);
}

// Every case is sent as keys. A case marked fullWidth is then committed once more through the
// input method, so the widget receives both.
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

// For each case, opens the calendar and checks that its range is DayRange's, that start is
// selected and that the keys reach the day table. It types the text and checks that exactly one
// cell is selected and shows the selected day, then presses Return. Return may close the view, so
// it is watched through a QPointer.
void check(const QDate& start, const std::function<QCalendarWidget*()>& open,
           const std::function<QDate()>& taken, const std::function<QDate(const QDate&)>& as) {
    // When set, as maps a day to what taken() reports; without it, days are compared as they are.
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
        // Either start or, for a case that names a day, that day passes; a text that names none
        // admits only start.
        EXPECT_TRUE(got == took(start) || (c.names.isValid() && got == took(c.names))) << "took " << iso(got);
    }
}

std::string wayName(Way way) {
    switch (way) {
    case Way::Keys:
        return "by keys";
    case Way::InputMethod:
        return "through the input method";
    case Way::Commit:
        return "committed at once";
    case Way::CtrlV:
        return "pasted by Ctrl+V";
    case Way::ShiftInsert:
        return "pasted by Shift+Insert";
    case Way::Menu:
        return "pasted by the context menu";
    case Way::Drop:
        return "dropped";
    }
    return {};
}

namespace {

// Only a direct child of the box is searched for.
QLineEdit* textOf(QDateEdit* box) {
    return box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// The box focused with the cursor on `part`: a click at the start of its
// text puts it on the year, Tab goes on within the box.
void cursorOn(QDateEdit* box, QDateTimeEdit::Section part) {
    using S = QDateTimeEdit::Section;
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
    // The current part moves year, month, day with one Tab each, so the month takes one Tab and
    // the day two. part must be one of these three.
    for (S at = S::YearSection; at != part; at = at == S::YearSection ? S::MonthSection : S::DaySection)
        key(Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_EQ(box->currentSection(), part);
}

// The focus put on the control before the box, then Tab until it enters the
// box, which selects its year.
void tabInto(QDateEdit* box) {
    // Walks back along the focus chain past the box's own children, and past controls that are
    // hidden, disabled or not reachable by Tab, to the control Tab leaves for the box.
    QWidget* before = box->previousInFocusChain();
    while (before != box && (box->isAncestorOf(before) || !(before->focusPolicy() & Qt::TabFocus) ||
                             !before->isVisible() || !before->isEnabled()))
        before = before->previousInFocusChain();
    ASSERT_NE(before, box) << "the window has a control before the box";
    before->setFocus();
    // At most eight Tabs are sent; the assertions below report when the box was not reached.
    for (int i = 0; i < 8 && QApplication::focusWidget() != box; ++i)
        key(Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_EQ(box->currentSection(), QDateTimeEdit::YearSection);
    ASSERT_EQ(textOf(box)->selectedText(), box->date().toString(QStringLiteral("yyyy")));
}

} // namespace

// Moves x right from the left edge until the position under it reaches the text's end, then clicks
// there. The cursor thus lands after the day's last digit with nothing selected.
void clickAfterDay(QDateEdit* box) {
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    const int y = edit->height() / 2;
    const int end = int(edit->text().size());
    int x = 0;
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) < end)
        ++x;
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_EQ(edit->cursorPosition(), end);
    ASSERT_FALSE(edit->hasSelectedText());
}

void clickOnPart(QDateEdit* box, QDateTimeEdit::Section part) {
    using S = QDateTimeEdit::Section;
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    // "yyyy/MM/dd": between the 2nd and 3rd digit of the year, the digits of
    // the month, the digits of the day.
    const int at = part == S::YearSection ? 2 : part == S::MonthSection ? 6 : 9;
    const int y = edit->height() / 2;
    int x = 0;
    // Finds the first x whose cursor position reaches at, and stops at the width when none does.
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) < at)
        ++x;
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_EQ(edit->cursorPosition(), at);
    ASSERT_EQ(box->currentSection(), part);
    ASSERT_FALSE(edit->hasSelectedText());
}

// Keys, InputMethod and Commit deliver the text directly, and Drop drops it on the text field. The
// three paste ways put it on the clipboard first, then press Ctrl+V or Shift+Insert, or choose
// paste from the context menu.
void enter(QDateEdit* box, const QString& text, Way way) {
    switch (way) {
    case Way::Keys:
        keys(text);
        return;
    case Way::InputMethod:
        compose(text);
        return;
    case Way::Commit:
        commit(text);
        return;
    default:
        break;
    }
    if (way == Way::Drop) {
        drop(box, text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    if (way == Way::CtrlV)
        key(Qt::Key_V, QString(), Qt::ControlModifier);
    else if (way == Way::ShiftInsert)
        key(Qt::Key_Insert, QString(), Qt::ShiftModifier);
    else
        pasteByMenu(box);
}

void pasteByMenu(QDateEdit* box) {
    chooseFromMenu(box, QStringLiteral("貼り付け"));
}

// The context menu is shown from inside the right click, so the choice is made by a 5 ms timer
// that fires while the menu is up. The timer records every action's text and clicks the first
// enabled action whose text starts with item; with no such action it closes the menu. chosen and
// offered are captured by reference and read after the click returns.
void chooseFromMenu(QDateEdit* box, const QString& item) {
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    bool chosen = false;
    QStringList offered;
    // Because timer is a QPointer, delete does nothing once the timer has been destroyed. When no
    // menu came up, the delete ends the timer so it cannot fire later.
    QPointer<QTimer> timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &chosen, &offered, item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        timer->stop();
        timer->deleteLater();
        for (QAction* a : menu->actions()) {
            offered << a->text();
            if (a->text().startsWith(item) && a->isEnabled()) {
                chosen = true;
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(a).center());
                return;
            }
        }
        menu->close();
    });
    timer->start();
    // Through the window, where a right click makes the context menu.
    QWidget* w = edit->window();
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      edit->mapTo(w, QPoint(3, edit->height() / 2)));
    delete timer;
    EXPECT_TRUE(chosen) << "the context menu offers " << item.toStdString() << " among "
                        << offered.join(QLatin1Char('|')).toStdString();
    // A desktop's window keeps its activation while a menu is up; the
    // offscreen platform leaves no window active once the menu has gone.
    if (QGuiApplication::focusWindow() != w->windowHandle()) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
}

// Builds enter, move and drop events at x with a copy action and sends them straight to the text
// field. The drop step needs the enter and the move to be accepted.
void drop(QDateEdit* box, const QString& text, int x) {
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    QMimeData data;
    data.setText(text);
    const QPoint at(x, edit->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the box takes a dropped text";
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    EXPECT_TRUE(drop.isAccepted());
}

// One step is 120 units of vertical angle delta, a standard notch, and a positive delta scrolls
// up. The point is the text field's left side mapped into the box, and the global position is
// taken from it.
void wheel(QDateEdit* box, int steps) {
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    const QPoint at = edit->mapTo(box, QPoint(3, edit->height() / 2));
    QWheelEvent ev(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &ev);
}

// Runs each case in each of the seven ways, except InputMethod and Commit for texts not marked
// fullWidth. Each run opens a fresh box and clicks its text start, so the year is the current
// part, then enters the text. After Tab, the date, the text and taken() must all be the named day,
// or start with one beep when no day is named.
void checkBox(const QDate& start, const std::function<QDateEdit*()>& open,
              const std::function<QDate()>& taken) {
    Beep::setSilent(true);
    for (const Case& c : cases(start))
        for (const Way way :
             {Way::Keys, Way::InputMethod, Way::Commit, Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop}) {
            if ((way == Way::InputMethod || way == Way::Commit) && !c.fullWidth) continue;
            SCOPED_TRACE(c.text.toStdString() + " " + wayName(way));
            QDateEdit* box = open();
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(iso(box->date()), iso(start));
            QLineEdit* edit = textOf(box);
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), box);
            ASSERT_EQ(box->currentSection(), QDateTimeEdit::YearSection);
            Beep::resetCount();
            enter(box, c.text, way);
            // A text that names no day must leave the box at start.
            const QDate want = c.names.isValid() ? c.names : start;
            const std::string shown = want.toString(QStringLiteral("yyyy/MM/dd")).toStdString();
            // Pastes and the drop deliver the whole text in one event, so it must be read before
            // Tab, with the focus still on the box.
            if (way != Way::Keys && way != Way::InputMethod && way != Way::Commit) {
                // Read at once, the focus kept.
                EXPECT_EQ(edit->text().toStdString(), shown);
                EXPECT_EQ(Beep::count(), c.names.isValid() ? 0 : 1);
                EXPECT_EQ(QApplication::focusWidget(), box);
            }
            key(Qt::Key_Tab, QStringLiteral("\t"));
            EXPECT_EQ(iso(box->date()), iso(want));
            EXPECT_EQ(edit->text().toStdString(), shown);
            EXPECT_EQ(iso(taken()), iso(want));
            EXPECT_EQ(Beep::count(), c.names.isValid() ? 0 : 1);
            if (c.names.isValid()) {
                EXPECT_NE(QApplication::focusWidget(), box) << "Tab goes on";
            }
        }
    Beep::setSilent(false);
}

// Each row types a text on a part and ends it with a step key or wheel step instead of Tab. The
// text is read first, and the step then acts on the day read, on the part the cursor stood on. A
// row whose text names no day beeps once and stays at start without stepping.
void checkStepEnds(const QDate& start, const std::function<QDateEdit*()>& open,
                   const std::function<QDate()>& taken) {
    using S = QDateTimeEdit::Section;
    struct Row {
        S part;
        const char* typed;
        const char* ends;
        std::function<void(QDateEdit*)> end;
        QDate read; // the day the text names; null when it names none (a beep)
        QDate want; // after the step
    };
    const auto press = [](Qt::Key k) { return [k](QDateEdit*) { key(k); }; };
    const auto roll = [](int steps) { return [steps](QDateEdit* box) { wheel(box, steps); }; };
    const int y = start.year(), m = start.month(), d = start.day();
    // Typed on the year, y+1 is within ten years of start, so it names start's month and day in
    // y+1, and a step down returns to start.
    const std::string next = std::to_string(y + 1);
    // Page keys step by ten: Page Down on the year of 2027/1/5 gives 2017/1/5, and Page Up on day
    // 15 gives 25.
    const Row rows[] = {
        {S::YearSection, "2027/1/5", "Up", press(Qt::Key_Up), QDate(2027, 1, 5), QDate(2028, 1, 5)},
        {S::YearSection, "2027/1/5", "Page Down", press(Qt::Key_PageDown), QDate(2027, 1, 5),
         QDate(2017, 1, 5)},
        {S::YearSection, "2027/1/5", "a wheel step up", roll(1), QDate(2027, 1, 5), QDate(2028, 1, 5)},
        {S::YearSection, next.c_str(), "Down", press(Qt::Key_Down), QDate(y + 1, m, d), start},
        {S::YearSection, next.c_str(), "a wheel step down", roll(-1), QDate(y + 1, m, d), start},
        {S::YearSection, "0701", "Up", press(Qt::Key_Up), QDate(y, 7, 1), QDate(y + 1, 7, 1)},
        {S::MonthSection, "3", "Up", press(Qt::Key_Up), QDate(y, 3, d), QDate(y, 4, d)},
        {S::MonthSection, "3", "a wheel step down", roll(-1), QDate(y, 3, d), QDate(y, 2, d)},
        {S::DaySection, "15", "Page Up", press(Qt::Key_PageUp), QDate(y, m, 15), QDate(y, m, 25)},
        {S::DaySection, "15", "Down", press(Qt::Key_Down), QDate(y, m, 15), QDate(y, m, 14)},
        // No day: a beep, and the box stays as it was; nothing steps.
        {S::YearSection, "2027/2/30", "Up", press(Qt::Key_Up), QDate(), start},
        {S::YearSection, "2027/2/30", "Page Up", press(Qt::Key_PageUp), QDate(), start},
        {S::YearSection, "abc", "a wheel step up", roll(1), QDate(), start},
        {S::MonthSection, "13", "a wheel step down", roll(-1), QDate(), start},
    };
    const auto partName = [](S p) {
        return p == S::YearSection ? "year" : p == S::MonthSection ? "month" : "day";
    };
    Beep::setSilent(true);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.typed) + " on the " + partName(r.part) + ", then " + r.ends);
        QDateEdit* box = open();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(iso(box->date()), iso(start));
        QLineEdit* edit = textOf(box);
        ASSERT_NO_FATAL_FAILURE(cursorOn(box, r.part));
        Beep::resetCount();
        QSignalSpy changes(box, &QDateEdit::dateChanged);
        keys(QString::fromLatin1(r.typed));
        r.end(box);
        EXPECT_EQ(iso(box->date()), iso(r.want));
        EXPECT_EQ(edit->text().toStdString(), r.want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
        EXPECT_EQ(iso(taken()), iso(r.want));
        EXPECT_EQ(Beep::count(), r.read.isValid() ? 0 : 1);
        // One change for the day read, one for the step, each when it moved the day.
        const QDate from = r.read.isValid() ? r.read : start;
        // dateChanged fires once when the day read differs from start and once when the step moves
        // off the day read. For example, "2027/1/5" then Up gives two changes, and a row that
        // names no day gives none.
        EXPECT_EQ(changes.count(), int(from != start) + int(r.want != from));
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->currentSection(), r.part) << "the cursor stays on the part it stood on";
        // After the step the current part stays selected, showing its value in want.
        const char* shown = r.part == S::YearSection ? "yyyy" : r.part == S::MonthSection ? "MM" : "dd";
        EXPECT_EQ(edit->selectedText().toStdString(),
                  r.want.toString(QString::fromLatin1(shown)).toStdString());
    }
    Beep::setSilent(false);
}

// Each row opens a box on its own start, puts the cursor on part and runs before. It then types
// the text as keys, or as one commit when committed, and runs act. The box's date, its yyyy/MM/dd
// text and taken() must then equal want, or start with exactly one beep when want is null.
void checkEdits(const std::function<QDateEdit*(const QDate&)>& open, const std::function<QDate()>& taken) {
    using S = QDateTimeEdit::Section;
    using Act = std::function<void(QDateEdit*)>;
    const auto tab = [](QDateEdit*) { key(Qt::Key_Tab, QStringLiteral("\t")); };
    const auto ret = [](QDateEdit*) { key(Qt::Key_Return, QStringLiteral("\r")); };
    const auto menu = [](const char* item) {
        return [item](QDateEdit* box) { chooseFromMenu(box, QString::fromUtf8(item)); };
    };
    // Runs its actions in order on the same box. A shows step uses EXPECT, so a mismatch is
    // recorded and the remaining actions still run.
    const auto then = [](std::vector<Act> acts) {
        return [acts](QDateEdit* box) {
            for (const Act& a : acts)
                a(box);
        };
    };
    const auto press = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [k, mods](QDateEdit*) { key(k, QString(), mods); };
    };
    // The cursor moved left by n, then the character before it selected.
    const auto selectBack = [](int n) {
        return [n](QDateEdit*) {
            for (int i = 0; i < n; ++i)
                key(Qt::Key_Left);
            key(Qt::Key_Left, QString(), Qt::ShiftModifier);
        };
    };
    const auto paste = [](const char* text) {
        return [text](QDateEdit* box) { enter(box, QString::fromLatin1(text), Way::CtrlV); };
    };
    const auto typeKeys = [](const char* text) {
        return [text](QDateEdit*) { keys(QString::fromLatin1(text)); };
    };
    const auto backtab = press(Qt::Key_Backtab, Qt::ShiftModifier);
    const auto tabIn = [](QDateEdit* box) { tabInto(box); };
    // The text the box shows at that point.
    const auto shows = [](const char* text) {
        return [text](QDateEdit* box) { EXPECT_EQ(textOf(box)->text().toStdString(), text); };
    };
    // The year selected from its start to its end: by Shift+Right, or by a
    // drag of the mouse from its first character past its fourth.
    const auto yearByKeys = [](QDateEdit* box) {
        // Four Shift+Rights from the text's start cover the four year digits.
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Right, QString(), Qt::ShiftModifier);
        EXPECT_EQ(textOf(box)->selectedText(), box->date().toString(QStringLiteral("yyyy")));
    };
    // Presses at x 1 and releases at the first x whose position reaches 4, the end of the year.
    const auto yearByDrag = [](QDateEdit* box) {
        QLineEdit* edit = textOf(box);
        const int y = edit->height() / 2;
        int to = 0;
        while (to < edit->width() && edit->cursorPositionAt(QPoint(to, y)) < 4)
            ++to;
        QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(1, y));
        QTest::mouseMove(edit, QPoint(to, y));
        QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
        EXPECT_EQ(edit->selectedText(), box->date().toString(QStringLiteral("yyyy")));
        EXPECT_EQ(edit->cursorPosition(), 4) << "the selection ends where the drag ended";
    };
    const auto clickAfter = [](QDateEdit* box) { clickAfterDay(box); };
    const auto over = [](const char* text, int replaced) {
        return [text, replaced](QDateEdit*) { commitOver(QString::fromLatin1(text), replaced); };
    };
    const auto overAll = [](const char* text) {
        return [text](QDateEdit*) { commitOverAll(QString::fromLatin1(text)); };
    };
    const auto imDelete = [](int n) { return [n](QDateEdit*) { deleteBefore(n); }; };
    const auto overNext = [](const char* text, int replaced) {
        return [text, replaced](QDateEdit*) { commitAfter(QString::fromLatin1(text), replaced); };
    };
    const auto clickOn = [](S part) {
        return [part](QDateEdit* box) { ASSERT_NO_FATAL_FAILURE(clickOnPart(box, part)); };
    };
    const auto undo = press(Qt::Key_Z, Qt::ControlModifier);
    const auto commits = [](const char* text) {
        return [text](QDateEdit*) { commit(QString::fromLatin1(text)); };
    };
    struct Row {
        QDate start;
        S part; // where the cursor stands when typing begins
        const char* typed;
        const char* how;
        Act act;     // what edits the typed text and ends it
        QDate want;  // null: the box keeps start, with one beep
        Act before = {};        // what the cursor does after it was put on part, before typing
        bool committed = false; // the typed text committed at once by the input method, not keys
    };
    const QDate d1228(2026, 12, 28), d1201(2026, 12, 1), d1214(2026, 12, 14), d1110(2026, 11, 10);
    // The nearest day with the typed month and day is taken. From 2026/12/28, "0105" is 2027/1/5,
    // 8 days on, rather than 2026/1/5, 357 days back. In the redo row, Backspace turns "2026/2/30"
    // into "2026/2/3", Ctrl+Z restores it and Ctrl+Shift+Z redoes the Backspace, leaving 2026/2/3.
    const Row rows[] = {
        // A month and day on the year: the nearest such day, never half a
        // year away; four digits near the box's year are a year.
        {d1228, S::YearSection, "0105", "Tab", tab, QDate(2027, 1, 5)},
        {QDate(2027, 1, 4), S::YearSection, "1228", "Tab", tab, QDate(2026, 12, 28)},
        {d1201, S::YearSection, "1214", "Tab", tab, QDate(2026, 12, 14)},
        {d1201, S::YearSection, "0112", "Tab", tab, QDate(2027, 1, 12)},
        {d1228, S::YearSection, "2027", "Tab", tab, QDate(2027, 12, 28)},
        {QDate(2027, 12, 1), S::YearSection, "0229", "Tab", tab, QDate(2028, 2, 29)},
        {d1201, S::YearSection, "0229", "Tab", tab, QDate()},
        // Half a year is 183 days: 2028/02/29 is that far from 2027/08/30,
        // one more from 2027/08/29; March 2nd is as far from 2027/09/01 in
        // 2027 as in 2028, and of two as near the later is meant.
        {QDate(2027, 8, 30), S::YearSection, "0229", "Tab", tab, QDate(2028, 2, 29)},
        {QDate(2027, 8, 29), S::YearSection, "0229", "Tab", tab, QDate()},
        {QDate(2027, 9, 1), S::YearSection, "0302", "Tab", tab, QDate(2028, 3, 2)},
        {d1228, S::YearSection, "", "pasted 0105", paste("0105"), QDate(2027, 1, 5)},
        // The same four digits after a click on the month or the day: read
        // as on the year, whichever key ends them.
        {d1228, S::MonthSection, "1230", "a click on the month, Tab", tab, QDate(2026, 12, 30),
         clickOn(S::MonthSection)},
        {d1228, S::MonthSection, "0104", "a click on the month, Return", ret, QDate(2027, 1, 4),
         clickOn(S::MonthSection)},
        {d1228, S::DaySection, "1221", "a click on the day, Return", ret, QDate(2026, 12, 21),
         clickOn(S::DaySection)},
        {d1228, S::DaySection, "0104", "a click on the day, Tab", tab, QDate(2027, 1, 4),
         clickOn(S::DaySection)},
        {d1228, S::DaySection, "2027", "a click on the day, Tab", tab, QDate(2027, 12, 28),
         clickOn(S::DaySection)},
        {d1228, S::MonthSection, "1232", "a click on the month, Return", ret, QDate(),
         clickOn(S::MonthSection)},
        // Committed at once (an on-screen keyboard, an input method for
        // digits) on a selected part, as after Tab into the box: typed text,
        // held as keys hold it.
        {d1110, S::YearSection, "0105", "Tab into the box, Tab", tab, QDate(2027, 1, 5), tabIn, true},
        {d1110, S::YearSection, "2027/1/2", "Tab into the box, Tab", tab, QDate(2027, 1, 2), tabIn, true},
        {d1110, S::YearSection, "2027/2/30", "Tab into the box, Tab", tab, QDate(), tabIn, true},
        {d1110, S::MonthSection, "3", "Tab", tab, QDate(2026, 3, 10), {}, true},
        {d1110, S::DaySection, "15", "Tab", tab, QDate(2026, 11, 15), {}, true},
        // The input method's commit in place of the characters before the
        // cursor edits the date there, whether it comes as one event, after
        // the input method's own delete or after Backspace.
        {d1110, S::DaySection, "", "a click after the day, \"5\" committed over the 0, Tab",
         then({over("5", 1), shows("2026/11/15"), tab}), QDate(2026, 11, 15), clickAfter},
        {d1228, S::DaySection, "", "a click after the day, \"9\" committed over the 8, Tab",
         then({over("9", 1), shows("2026/12/29"), tab}), QDate(2026, 12, 29), clickAfter},
        {d1110, S::DaySection, "", "a click after the day, \"2/01\" committed over the 1/10, Tab",
         then({over("2/01", 4), shows("2026/12/01"), tab}), QDate(2026, 12, 1), clickAfter},
        {d1110, S::DaySection, "", "a click after the day, \"31\" committed over the 10, Tab",
         then({over("31", 2), shows("2026/11/31"), tab}), QDate(), clickAfter},
        {d1110, S::DaySection, "", "a click after the day, \"5\" committed over the 0, Ctrl+Z, Tab",
         then({over("5", 1), press(Qt::Key_Z, Qt::ControlModifier), shows("2026/11/10"), tab}), d1110,
         clickAfter},
        {d1110, S::DaySection, "",
         "a click after the day, the input method's delete of the 0, \"5\" committed, Tab",
         then({imDelete(1), commits("5"), shows("2026/11/15"), tab}), QDate(2026, 11, 15), clickAfter},
        {d1228, S::DaySection, "",
         "a click after the day, the input method's delete of the 8, \"9\" committed, Tab",
         then({imDelete(1), commits("9"), tab}), QDate(2026, 12, 29), clickAfter},
        // ... and in place of the character after the cursor.
        {d1214, S::DaySection, "",
         "a click after the day, Left, \"5\" committed over the 4 after the cursor, Tab",
         then({overNext("5", 1), shows("2026/12/15"), tab}), QDate(2026, 12, 15),
         then({clickAfter, press(Qt::Key_Left)})},
        {d1110, S::DaySection, "", "a click after the day, Backspace, \"5\" committed, Tab",
         then({press(Qt::Key_Backspace), commits("5"), tab}), QDate(2026, 11, 15), clickAfter},
        {d1110, S::YearSection, "", "the whole date replaced by a commit of 2027/1/5, Tab",
         then({overAll("2027/1/5"), shows("2027/1/5"), tab}), QDate(2027, 1, 5)},
        {d1110, S::DaySection, "",
         "a click after the day, the whole date replaced by a commit of 2027/1/5, Tab",
         then({overAll("2027/1/5"), shows("2027/1/5"), tab}), QDate(2027, 1, 5), clickAfter},
        // Within a typed text, by keys or committed at once.
        {d1214, S::YearSection, "2027/1/5", "\"6\" committed over the 5, Tab",
         then({over("6", 1), shows("2027/1/6"), tab}), QDate(2027, 1, 6)},
        {d1214, S::YearSection, "2027/1/5", "\"2/3\" committed over the 1/5, Tab",
         then({over("2/3", 3), tab}), QDate(2027, 2, 3)},
        {d1110, S::YearSection, "2027/1/5", "Tab into the box, \"6\" committed over the 5, Tab",
         then({over("6", 1), shows("2027/1/6"), tab}), QDate(2027, 1, 6), tabIn, true},
        // Typed over a year selected forward.
        {d1214, S::YearSection, "2027/1/5", "Shift+Right over the year, Tab", tab, QDate(2027, 1, 5),
         yearByKeys},
        {d1214, S::YearSection, "2027/1/5", "a drag over the year, Tab", tab, QDate(2027, 1, 5), yearByDrag},
        // The context menu's steps act on the part typed on, as the keys do;
        // a text that names no day stops them.
        {d1201, S::MonthSection, "3", "the menu's step up", menu("上"), QDate(2026, 4, 1)},
        {d1201, S::MonthSection, "3", "the menu's step down", menu("下"), QDate(2026, 2, 1)},
        {d1214, S::DaySection, "15", "the menu's step down", menu("下"), QDate(2026, 12, 14)},
        {d1214, S::YearSection, "2027/1/5", "the menu's step up", menu("上"), QDate(2028, 1, 5)},
        {d1214, S::YearSection, "2027/2/30", "the menu's step up", menu("上"), QDate()},
        {d1214, S::YearSection, "2027/2/30", "Up", press(Qt::Key_Up), QDate()},
        // Cut, Ctrl+Backspace, delete, undo and redo leave a text that is
        // read as a typed one.
        {d1214, S::YearSection, "2026/12/30", "Ctrl+X of the 1, Tab",
         then({selectBack(4), press(Qt::Key_X, Qt::ControlModifier), tab}), QDate()},
        {d1214, S::YearSection, "2027/11/5", "Ctrl+X of a 1, Tab",
         then({selectBack(2), press(Qt::Key_X, Qt::ControlModifier), tab}), QDate(2027, 1, 5)},
        {d1214, S::YearSection, "2026/12/30", "the menu's cut of the 1, Tab",
         then({selectBack(4), menu("切り取り"), tab}), QDate()},
        {d1214, S::YearSection, "2027/11/5", "the menu's delete of a 1, Tab",
         then({selectBack(2), menu("削除"), tab}), QDate(2027, 1, 5)},
        {d1214, S::YearSection, "2026/2/30 1", "Ctrl+Backspace, Tab",
         then({press(Qt::Key_Backspace, Qt::ControlModifier), tab}), QDate()},
        {d1214, S::YearSection, "2027/1/5 1", "Ctrl+Backspace, Tab",
         then({press(Qt::Key_Backspace, Qt::ControlModifier), tab}), QDate(2027, 1, 5)},
        {d1214, S::YearSection, "2026/2/30", "Backspace, Ctrl+Z, Tab",
         then({press(Qt::Key_Backspace), press(Qt::Key_Z, Qt::ControlModifier), tab}), QDate()},
        {d1214, S::YearSection, "2026/2/30", "Backspace, Ctrl+Z, Ctrl+Shift+Z, Tab",
         then({press(Qt::Key_Backspace), press(Qt::Key_Z, Qt::ControlModifier),
               press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), tab}),
         QDate(2026, 2, 3)},
        {d1214, S::YearSection, "2027/1/5", "Shift+Left, the menu's delete, 6, Tab",
         then({press(Qt::Key_Left, Qt::ShiftModifier), menu("削除"), typeKeys("6"), tab}), QDate(2027, 1, 6)},
        // Undo goes back within the typed text, or to the date shown before
        // it began; never to a part of it, which would be read as a day.
        {d1110, S::DaySection, "15", "Ctrl+Z, Tab",
         then({press(Qt::Key_Z, Qt::ControlModifier), shows("2026/11/10"), tab}), d1110},
        {d1110, S::DaySection, "15", "the menu's undo, Tab",
         then({menu("元に戻す"), shows("2026/11/10"), tab}), d1110},
        {d1214, S::YearSection, "2027/1/5", "Ctrl+Z, Tab",
         then({press(Qt::Key_Z, Qt::ControlModifier), shows("2026/12/14"), tab}), d1214},
        // A day taken: undo brings back no part of the text typed before.
        {d1214, S::YearSection, "2026/12/14", "Tab, Shift+Tab back, Ctrl+Z, Tab",
         then({tab, backtab, press(Qt::Key_Z, Qt::ControlModifier), shows("2026/12/14"), tab}), d1214},
        {d1214, S::YearSection, "2027/1/5", "Tab, Shift+Tab back, Ctrl+Z, Tab",
         then({tab, backtab, press(Qt::Key_Z, Qt::ControlModifier), shows("2027/01/05"), tab}),
         QDate(2027, 1, 5)},
        // Nor after the input method's delete of the day's last digit.
        {d1110, S::YearSection, "2026/12/15",
         "Backspace, 4, Tab, a click after the day, the input method's delete of the 4, Ctrl+Z twice, Tab",
         then({press(Qt::Key_Backspace), typeKeys("4"), tab, shows("2026/12/14"), clickAfter, imDelete(1),
               shows("2026/12/1"), undo, undo, shows("2026/12/14"), tab}),
         d1214},
    };
    const auto partName = [](S p) {
        return p == S::YearSection ? "year" : p == S::MonthSection ? "month" : "day";
    };
    Beep::setSilent(true);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("\"") + r.typed + "\"" + (r.committed ? " committed at once" : "") +
                     " on the " + partName(r.part) + " of " + iso(r.start) + ", then " + r.how);
        QDateEdit* box = open(r.start);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(iso(box->date()), iso(r.start));
        QLineEdit* edit = textOf(box);
        ASSERT_NO_FATAL_FAILURE(cursorOn(box, r.part));
        if (r.before) {
            ASSERT_NO_FATAL_FAILURE(r.before(box));
        }
        Beep::resetCount();
        // Committed rows send the whole text as one input-method commit; the others send one key
        // per character.
        if (r.committed)
            commit(QString::fromLatin1(r.typed));
        else
            keys(QString::fromLatin1(r.typed));
        r.act(box);
        const QDate want = r.want.isValid() ? r.want : r.start;
        EXPECT_EQ(iso(box->date()), iso(want));
        EXPECT_EQ(edit->text().toStdString(), want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
        EXPECT_EQ(iso(taken()), iso(want));
        // A beep is expected exactly when the row names no day.
        EXPECT_EQ(Beep::count(), r.want.isValid() ? 0 : 1);
    }
    Beep::setSilent(false);
}

// Clicks the text's start, then End puts the cursor on the day. Three Ups follow on the same box,
// each adding one day, so from 2026/11/10 the steps give the 11th, 12th and 13th.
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

// The month button must show the Japanese standalone name of the month shown. The weekday names
// are read from row 0 of the day table's model, skipping empty cells.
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
