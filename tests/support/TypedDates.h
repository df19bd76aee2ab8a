#pragma once
// Dates typed on a month view or into a date box with real key events.
// Whatever is typed, a month view selects exactly the day the text names or
// keeps the day it had; it never selects another day. A date box takes
// exactly the day named, or keeps its day when the text names none. Each
// window's test opens its month view or presets its box on a start day and
// reads back the day the window took after Return or Tab.
#include <QDate>
#include <QDateTimeEdit>
#include <QLocale>
#include <QString>
#include <Qt>
#include <functional>
#include <string>
#include <vector>

class QCalendarWidget;
class QDateEdit;
class QTableView;
class QWidget;

namespace TypedDates {

struct Case {
    QString text;
    QDate names;            // the day the text names; null (or invalid) when it names none
    bool fullWidth = false; // typed through the input method (keys carrying the text, then its commit)
};

// The texts typed on a view that shows start: every month with and without
// separators (leading-zero months among them), full-width digits, today's
// date (as Qt's calendar knows today), the day shown, days outside the range
// of days, days a month does not have, a day number alone, four digits alone,
// garbage. A number alone names the day it makes when typed on the year of a
// date box: one or two digits none; four digits a year within ten years of
// start's, else a month and day: the nearest such day to start, as is a month
// and day with a separator ("12/30", "1/4", "12-30", "12.30").
std::vector<Case> cases(const QDate& start);

// The day table of a month view, where its keys go.
QTableView* dayTable(QCalendarWidget* v);

// Opens a date box's pop-up month view as the user does, by a click on its
// arrow; the view when it is up, else nullptr.
QCalendarWidget* popUp(QDateEdit* box);

// One key as the window system delivers it, to the active window (a pop-up's
// month view gets the keys from there).
void key(Qt::Key k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier);
// Each character of the text as a key (a full-width one as a key carrying it).
void keys(const QString& text);
// The text as the input method gives it to the focus: shown while it is
// composed, then committed.
void compose(const QString& text);
// The text as an on-screen keyboard or an input method for digits gives it
// to the focus: committed at once, never shown as composed.
void commit(const QString& text);
// A click just after the last character of the box's text: the box has the
// focus, the cursor stands after the day and nothing is selected.
void clickAfterDay(QDateEdit* box);
// The text committed by the input method in place of the `replaced`
// characters before the cursor, in one event (as Qt's Wayland text input
// sends it).
void commitOver(const QString& text, int replaced);
// The text committed by the input method in place of the `replaced`
// characters after the cursor, in one event.
void commitAfter(const QString& text, int replaced);
// A click between the two middle characters of one part of the box's date
// ("yyyy", "MM" or "dd"): the box has the focus, the cursor stands on that
// part and nothing is selected.
void clickOnPart(QDateEdit* box, QDateTimeEdit::Section part);
// The text committed in place of the whole text of the focus, whose cursor
// and text are asked of it as an input method asks (a reconversion).
void commitOverAll(const QString& text);
// The input method's delete of the n characters before the cursor: an event
// with that replacement range and no text (IBus sends one before the commit
// that takes their place).
void deleteBefore(int n);
// Types the text as the window system delivers it: ASCII as keys,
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

// The ways a text reaches a date box: typed as keys, composed and committed
// by the input method, committed at once, pasted from the clipboard by
// Ctrl+V, by Shift+Insert or by the 貼り付け of the box's context menu
// (opened by a right click), or dropped on the box's text.
enum class Way { Keys, InputMethod, Commit, CtrlV, ShiftInsert, Menu, Drop };
std::string wayName(Way way);
// Puts the text into the focused box the given way, each as the window
// system delivers it.
void enter(QDateEdit* box, const QString& text, Way way);
// The box's context menu opened by a right click on its text, and its
// 貼り付け chosen with the mouse.
void pasteByMenu(QDateEdit* box);
// The box's context menu opened by a right click on its text, and the item
// whose text starts with `item` chosen with the mouse.
void chooseFromMenu(QDateEdit* box, const QString& item);
// The text dragged over the box's text and dropped there, at x.
void drop(QDateEdit* box, const QString& text, int x = 3);
// Wheel steps (up when positive) over the box's text, as the window system
// hands them to the box: its text takes no wheel.
void wheel(QDateEdit* box, int steps);

// For every case, put into a date box as a planner does it, then Tab: ASCII
// by keys, full-width text by keys and, in further rounds, through the input
// method alone (composed first, and committed at once); every text also
// pasted by Ctrl+V, by Shift+Insert and by the context menu, and dropped.
// open() sets the box of the active window to start and returns it; the text
// goes in after a click into the box, which puts the cursor on the year. A
// pasted or dropped text is read at once. Then the box shows the day named
// ("yyyy/MM/dd"), no beep is heard and the focus has gone on; or the box
// shows start again, with one beep. taken() is the day the window took then.
void checkBox(const QDate& start, const std::function<QDateEdit*()>& open,
              const std::function<QDate()>& taken);

// A text typed where the cursor stands on one part of the date, then ended
// by an arrow, a page key or the wheel: the text is read (a beep when it
// names no day) and the key or the wheel then steps the part the cursor
// stood on; the cursor stays on that part. open() sets the box of the active
// window to start (a day up to the 28th of a month from March to December)
// and returns it; taken() is the day the window took after the step.
void checkStepEnds(const QDate& start, const std::function<QDateEdit*()>& open,
                   const std::function<QDate()>& taken);

// Texts typed where the cursor stands on one part of the date, then edited
// and ended as a planner does it, each as the window system delivers it:
// four digits on the year near the turn of the year and at half a year's
// distance, and on the month and the day after a click there (ended by Tab
// or Return), the context menu's steps (a right click, then a click on the
// item), cut by Ctrl+X and by the menu, the menu's delete, Ctrl+Backspace,
// undo and redo (by keys and by the menu, also after a day was taken, and
// after the input method's delete), texts committed at once by the input
// method after Tab into the box, the input method's commit in place of the
// characters before the cursor (after a click after the day, and within a
// typed text; in one event, or after the input method's delete or
// Backspace) or of the character after it, and typing over a year selected
// forward. Each row starts on
// its own day: open(day) sets the box of the active window to it and
// returns the box; taken() is the day the window took at the end. The box
// then shows the day the row names, or its start day again with one beep.
void checkEdits(const std::function<QDateEdit*(const QDate&)>& open, const std::function<QDate()>& taken);

// The cursor put on a box's day (a click into the box, End) and Up three
// times, each key as the window system delivers it: each moves the day
// alone, by one, and the day stays the selected section of the focused box,
// whatever the window reloads on the change. taken() is the day the window
// took after each step.
void checkDaySteps(QDateEdit* box, const std::function<QDate()>& taken);

// A pop-up month view shows Japanese month and weekday names.
void checkJapaneseNames(QCalendarWidget* v);

// While it lives, the machine's language is English (QLocale's default).
struct EnglishMachine {
    EnglishMachine() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishMachine() { QLocale::setDefault(saved); }
    const QLocale saved;
};

} // namespace TypedDates
