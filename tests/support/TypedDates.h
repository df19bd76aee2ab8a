#pragma once
// Dates typed on a month view with real key events. Whatever is typed, a
// month view selects exactly the day the text names or keeps the day it had;
// it never selects another day. Each window's test opens its month view on
// a start day and reads back the day the window took after Return.
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

class QCalendarWidget;
class QDateEdit;
class QTableView;
class QWidget;

namespace TypedDates {

struct Case {
    QString text;
    QDate names;            // the day the text names; null when it names none
    bool fullWidth = false; // typed through the input method (keys carrying the text, then its commit)
};

// The texts typed on a view that shows start: every month with and without
// separators (leading-zero months among them), full-width digits, today's
// date (as Qt's calendar knows today), the day shown, days outside the range
// of days, a day number alone, garbage.
std::vector<Case> cases(const QDate& start);

// The day table of a month view, where its keys go.
QTableView* dayTable(QCalendarWidget* v);

// Opens a date box's pop-up month view as the user does, by a click on its
// arrow; the view when it is up, else nullptr.
QCalendarWidget* popUp(QDateEdit* box);

// Types the text as the window system delivers it, to the active window
// (a pop-up's month view gets the keys from there): ASCII as keys,
// full-width characters as keys carrying them and then as the input method
// commits them to the focus.
void type(const Case& c);
// The same, then Return there.
void typeAndReturn(const Case& c);

// For every case: open() shows a month view on start with its window's
// focus on its day table and returns it; after the keys, taken() is the day the window
// took, which is as(the view's selection) (as: the day itself when not
// given). The view's selection must be the day named or start, and the view
// offers the days of DayRange.
void check(const QDate& start, const std::function<QCalendarWidget*()>& open,
           const std::function<QDate()>& taken, const std::function<QDate(const QDate&)>& as = {});

} // namespace TypedDates
