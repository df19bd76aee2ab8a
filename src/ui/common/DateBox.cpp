#include "ui/common/DateBox.h"

#include "data/DayRange.h"
#include "data/Fields.h"
#include "ui/common/Beep.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Gives a date box's pop-up month view the keys whenever it opens or is
// enabled again while open. Qt focuses it once, when the pop-up is made; a
// window that disables itself for a moment takes that focus away, and gives
// it to its own control afterwards: the keys and the input method would then
// reach no day. The focus comes back at once and again once the window is
// done.
class PopupKeys : public QObject {
  public:
    explicit PopupKeys(QWidget* target) : QObject(target), target_(target) {}

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* popup = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Show) {
            target_->setFocus(Qt::PopupFocusReason);
        } else if (e->type() == QEvent::EnabledChange && popup->isVisible() && popup->isEnabled()) {
            target_->setFocus(Qt::PopupFocusReason);
            QMetaObject::invokeMethod(
                target_,
                [t = target_] {
                    if (t->window()->isVisible()) t->setFocus(Qt::PopupFocusReason);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(o, e);
    }

  private:
    QWidget* target_;
};

// The day month/day nearest to `around`, when it is at most half a year
// away (a planner who types "0105" on 2026/12/28 means the coming January,
// and "1228" on 2027/01/04 the December just gone); of two as near, the
// later.
QDate nearestDay(const QDate& around, int month, int day) {
    constexpr qint64 kHalfYear = 183;
    QDate best;
    for (int y = around.year() - 1; y <= around.year() + 1; ++y) {
        const QDate d(y, month, day);
        if (!d.isValid()) continue;
        const qint64 far = std::abs(around.daysTo(d));
        if (far <= kHalfYear && (!best.isValid() || far <= std::abs(around.daysTo(best)))) best = d;
    }
    return best;
}

// Whether `after` is `before` with one stretch of it taken away (a cut, a
// delete), nothing put in.
bool takesAwayOnly(const QString& before, const QString& after) {
    if (after.size() >= before.size()) return false;
    qsizetype p = 0;
    while (p < after.size() && after[p] == before[p])
        ++p;
    return before.endsWith(QStringView(after).mid(p));
}

} // namespace

namespace basSub {

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setDateRange(DayRange::first(), DayRange::last());
    setCalendarPopup(true);
    QCalendarWidget* v = calendarWidget();
    SetupMonthView(v);
    if (v) v->window()->installEventFilter(new PopupKeys(v));
    // Qt's date box takes no drop; a text dropped on it is read like any other.
    lineEdit()->setAcceptDrops(true);
    // A drop and the middle button reach the text field, not the box.
    lineEdit()->installEventFilter(this);
    ready_ = true;
}

std::optional<QDate> DateBox::Read(const QString& text, Section typedOn, const QDate& around) {
    if (std::optional<QDate> d = ReadDay(text)) return d;
    const QString t = Narrow(text).trimmed();
    // A month and day with the separator of a whole date ("12/30", "1/4")
    // are read as their four digits are, wherever the cursor stood.
    static const QRegularExpression monthDay(QStringLiteral("^([0-9]{1,2})[/.-]([0-9]{1,2})$"));
    if (const QRegularExpressionMatch m = monthDay.match(t); m.hasMatch()) {
        const QDate to = nearestDay(around, m.capturedView(1).toInt(), m.capturedView(2).toInt());
        if (!DayRange::contains(to)) return std::nullopt;
        return to;
    }
    const bool digits =
        !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    if (!digits) return std::nullopt;
    const int n = t.toInt();
    QDate to;
    // Four digits mean one day whichever part the cursor stood on: a planner
    // who clicks on the month and types "1230" means December 30th.
    if (typedOn != NoSection && t.size() == 4)
        to = std::abs(n - around.year()) <= kNearYears ? QDate(n, around.month(), around.day())
                                                       : nearestDay(around, n / 100, n % 100);
    else if (typedOn == DaySection && t.size() <= 2)
        to = QDate(around.year(), around.month(), n);
    else if (typedOn == MonthSection && t.size() <= 2)
        to = QDate(around.year(), n, around.day());
    if (!DayRange::contains(to)) return std::nullopt;
    return to;
}

QString DateBox::shown() const {
    return textFromDateTime(dateTime());
}

QString DateBox::textOf(const QDate& d) const {
    return textFromDateTime(d.startOfDay());
}

// Passes an event's edit on to Qt with what it puts in noted. With no text
// held it may begin one: a typed text then replaces the whole date in Qt's
// editor (or, typed in place, the characters it names there), so that the
// editor's undo goes back to the date, unseen by Qt's section editor, which
// would move the cursor's part as the text grows.
template <class Run> void DateBox::run(const Edit& edit, Run&& pass) {
    QLineEdit* line = lineEdit();
    const bool begins = !held_ && edit.put == Put::Typed;
    if (!held_) forget();
    if (begins) {
        // Also when typed in place: Qt's editor signals the input method's
        // move of the cursor to its section editor before validate() is asked.
        line->blockSignals(true);
        if (!edit.inPlace) line->selectAll();
    }
    edit_ = edit;
    pass();
    edit_ = {};
    if (begins && !held_) line->blockSignals(false);
}

// Qt's editor keeps the edits of a text for its undo after the text has
// ended; they would bring a part of it back. The date shown has none.
void DateBox::forget() {
    QLineEdit* line = lineEdit();
    if (!line->isUndoAvailable() && !line->isRedoAvailable()) return;
    const QSignalBlocker quiet(line);
    const int cursor = line->cursorPosition(), from = line->selectionStart(),
              length = line->selectionLength();
    line->setText(line->text()); // a text set anew has no history
    if (length <= 0)
        line->setCursorPosition(cursor);
    else if (cursor == from)
        line->setSelection(from + length, -length);
    else
        line->setSelection(from, length);
}

QValidator::State DateBox::validate(QString& input, int& pos) const {
    if (!ready_) return QDateEdit::validate(input, pos); // being set up
    if (!held_) {
        // Qt checking the date shown, or a day just read, before Qt takes it.
        // (A typed text begins a text even when it is the date shown.)
        if (edit_.put != Put::Typed) {
            if (input == shown()) {
                taking_.clear();
                return QValidator::Acceptable;
            }
            if (!taking_.isEmpty() && input == taking_) return QValidator::Acceptable;
        }
        // An edit of the date shown: what it put in takes the date's place.
        Edit e = std::exchange(edit_, Edit{});
        if (e.put == Put::Unknown && !takesAwayOnly(shown(), input))
            // Of the context menu's items only the paste puts text in (with no
            // text held, undo and redo have nothing to go back to); a text the
            // program sets is read whole.
            e = {Put::Pasted, menu_ ? QGuiApplication::clipboard()->text() : input, currentSection()};
        hold(e.put == Put::Unknown ? currentSection() : e.on);
        if (e.put == Put::Pasted) {
            input = e.text;
            pos = int(input.size());
        }
        // A typed text is what the key or the input method put in: the whole
        // date was selected when it came. Typed in place, it is the date with
        // those characters replaced, as Qt's editor made it.
        heldText_ = input;
        if (e.put == Put::Pasted) return readAtOnce(input, pos);
        return QValidator::Intermediate;
    }
    if (input == heldText_) return QValidator::Intermediate;
    const Put put = std::exchange(edit_, Edit{}).put;
    const bool added = !takesAwayOnly(heldText_, input);
    heldText_ = input;
    // Text pasted or dropped into a typed one is read at once with it, as is
    // what the menu's undo and redo bring back.
    if (added && (put == Put::Pasted || put == Put::Unknown)) return readAtOnce(input, pos);
    // Held as typed: Qt would take half a date for a whole one.
    return QValidator::Intermediate;
}

// Text that came in at once is read at once: the day named, or the date
// shown again with a beep.
QValidator::State DateBox::readAtOnce(QString& input, int& pos) const {
    const std::optional<QDate> d = Read(input, typedOn_, date());
    release();
    if (d) {
        input = textOf(*d);
        taking_ = input; // Qt takes it through dateTimeFromText
    } else {
        input = shown();
        Beep::beep();
    }
    pos = int(input.size());
    return QValidator::Acceptable;
}

void DateBox::fixup(QString& input) const {
    if (const std::optional<QDate> d = Read(input, held_ ? typedOn_ : NoSection, date())) input = textOf(*d);
}

QDateTime DateBox::dateTimeFromText(const QString& text) const {
    const std::optional<QDate> d = Read(text, NoSection, date());
    return d ? d->startOfDay() : dateTime();
}

QAbstractSpinBox::StepEnabled DateBox::stepEnabled() const {
    // A held text is read by the step first; a text that names no day stops it.
    if (held_) return StepUpEnabled | StepDownEnabled;
    return QDateEdit::stepEnabled();
}

void DateBox::stepBy(int steps) {
    if (held_ && !take(Cursor::Stays)) return;
    QDateEdit::stepBy(steps);
}

void DateBox::hold(Section typedOn) const {
    held_ = true;
    typedOn_ = typedOn;
    // Qt's editor follows the cursor through the text and reads it section
    // by section; it must not see a half-typed date.
    lineEdit()->blockSignals(true);
}

void DateBox::release() const {
    held_ = false;
    heldText_.clear();
    lineEdit()->blockSignals(false);
}

bool DateBox::take(Cursor cursor) {
    const QString typed = lineEdit()->text();
    const Section on = typedOn_;
    release();
    if (const std::optional<QDate> d = Read(typed, on, date())) {
        setDate(*d); // shown as "yyyy/MM/dd" also when it is the day the box had
        setCurrentSection(cursor == Cursor::Stays && on != NoSection ? on : DaySection);
        return true;
    }
    showAgain(on);
    Beep::beep();
    return false;
}

void DateBox::drop() {
    const Section on = typedOn_;
    release();
    showAgain(on);
}

// The box's own date, with the part the cursor stood on selected where the
// box has the cursor.
void DateBox::showAgain(Section s) {
    setDate(date()); // the text is set again from the date
    if (s != NoSection && hasFocus()) setSelectedSection(s);
}

bool DateBox::Accepted() {
    if (held_) {
        // Read now: the action goes on from the day taken, or stops here.
        const Section on = typedOn_;
        if (take(Cursor::OnDay)) return true;
        if (!hasFocus()) {
            setFocus(Qt::OtherFocusReason);
            showAgain(on);
        }
        return false;
    }
    if (!refused_) return true;
    const Section on = refusedOn_;
    forgetRefusal();
    setFocus(Qt::OtherFocusReason);
    showAgain(on);
    return false;
}

// The press that took the focus away belongs to the gesture whose action
// must still stop: only a gesture begun after it forgets the refusal, so
// the watch begins once the press has been delivered.
void DateBox::refusedAsFocusLeft(Section on) {
    refused_ = true;
    refusedOn_ = on;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!refused_ || watching_) return;
            qApp->installEventFilter(this);
            watching_ = true;
        },
        Qt::QueuedConnection);
}

void DateBox::forgetRefusal() {
    refused_ = false;
    if (!watching_) return;
    qApp->removeEventFilter(this);
    watching_ = false;
}

bool DateBox::focusNextPrevChild(bool next) {
    // Tab ends a held text; the box then goes on from the day taken.
    if (held_) take(Cursor::OnDay);
    return QDateEdit::focusNextPrevChild(next);
}

void DateBox::keyPressEvent(QKeyEvent* e) {
    if (held_) {
        switch (e->key()) {
        case Qt::Key_Escape:
            // The text goes, and nothing else: the window stays open.
            drop();
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The box then acts on the day taken; a refused text goes no
            // further (no default button acts on the day shown before).
            if (take(Cursor::OnDay))
                QDateEdit::keyPressEvent(e);
            else
                e->accept();
            return;
        default:
            break;
        }
    }
    const bool text = !e->text().isEmpty() && e->text().at(0).isPrint() &&
                      !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    Edit edit{Put::Keyed, {}, currentSection()};
    if (text)
        edit = {Put::Typed, e->text(), edit.on};
    else if (e->matches(QKeySequence::Paste))
        edit = {Put::Pasted, QGuiApplication::clipboard()->text(), edit.on};
    const bool undo = held_ && e->matches(QKeySequence::Undo);
    run(edit, [&] {
        if (held_ || text)
            // The keys of a text go the plain spin box's way: Qt's date editor
            // would take a typed separator for a move to the next section.
            QAbstractSpinBox::keyPressEvent(e);
        else
            QDateEdit::keyPressEvent(e);
    });
    // Undone back to where the text began: the date shown before it.
    if (undo && held_ && !lineEdit()->isUndoAvailable()) drop();
}

bool DateBox::event(QEvent* e) {
    if (e->type() != QEvent::InputMethod) return QDateEdit::event(e);
    // The input method's text is typed, held until the text ends, whether it
    // is composed first (shown in the date's place) or committed at once.
    // With a replacement range it goes in place of those characters around
    // the cursor (as one event: the input method's delete then its text),
    // the date kept around it.
    const auto* im = static_cast<QInputMethodEvent*>(e);
    const bool inPlace = im->replacementStart() != 0 || im->replacementLength() > 0;
    bool done = false;
    if (im->commitString().isEmpty() && im->preeditString().isEmpty()) {
        if (!held_ && !inPlace) return QDateEdit::event(e); // puts nothing in, takes nothing away
        // The input method's delete alone edits the date as Backspace does,
        // and like every edit begins with no history before the day shown.
        run({Put::Keyed, {}, currentSection()}, [&] { done = QDateEdit::event(e); });
        return done;
    }
    run({Put::Typed, im->commitString(), currentSection(), inPlace}, [&] { done = QDateEdit::event(e); });
    return done;
}

bool DateBox::eventFilter(QObject* o, QEvent* e) {
    if (watching_) {
        // Any new gesture: the refusal has been heard and its action is past.
        const QEvent::Type t = e->type();
        if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
            t == QEvent::Wheel || t == QEvent::TouchBegin)
            forgetRefusal();
    }
    if (o != lineEdit()) return QDateEdit::eventFilter(o, e);
    QString pasted;
    if (e->type() == QEvent::Drop)
        pasted = static_cast<QDropEvent*>(e)->mimeData()->text();
    else if (e->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton)
        pasted = QGuiApplication::clipboard()->text(QClipboard::Selection);
    else
        return QDateEdit::eventFilter(o, e);
    // The text field takes the event here, with what it pastes noted.
    run({Put::Pasted, pasted, currentSection()}, [&] { static_cast<QObject*>(lineEdit())->event(e); });
    return true;
}

void DateBox::contextMenuEvent(QContextMenuEvent* e) {
    // The menu's undo is offered only within a held text.
    if (!held_) forget();
    const QPointer<DateBox> self(this);
    menu_ = true;
    QDateEdit::contextMenuEvent(e);
    if (self) menu_ = false;
}

void DateBox::focusOutEvent(QFocusEvent* e) {
    if (held_) {
        // A menu over the box (its context menu: its steps read the text)
        // or another window put in front leaves the text as typed. (The
        // window system may also take the activation away while a menu
        // closes.)
        if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) {
            QWidget::focusOutEvent(e);
            return;
        }
        // A window closing drops what was typed.
        if (!isVisible())
            drop();
        else if (const Section on = typedOn_; !take(Cursor::OnDay))
            refusedAsFocusLeft(on);
    }
    QDateEdit::focusOutEvent(e);
}

void DateBox::focusInEvent(QFocusEvent* e) {
    forgetRefusal(); // back in the box, where the refusal shows
    QDateEdit::focusInEvent(e);
}

void DateBox::hideEvent(QHideEvent* e) {
    forgetRefusal();
    if (held_) drop();
    QDateEdit::hideEvent(e);
}

void DateBox::mousePressEvent(QMouseEvent* e) {
    // The pop-up starts from the typed day.
    if (held_) take(Cursor::OnDay);
    QDateEdit::mousePressEvent(e);
}

} // namespace basSub
