#include "ui/common/DateBox.h"

#include "data/DayRange.h"
#include "data/Fields.h"
#include "ui/common/Beep.h"
#include "ui/common/WindowSetup.h"

#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>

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
    QLineEdit* edit = lineEdit();
    // Qt's date box takes no drop; a text dropped on it is read like any other.
    edit->setAcceptDrops(true);
    // Where the cursor and the selection stood before an edit tells what the
    // edit put in. Qt's own editor hears these signals too; while a text is
    // held they are held with it.
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { note(); });
    connect(edit, &QLineEdit::selectionChanged, this, [this] { note(); });
    note();
    ready_ = true;
}

std::optional<QDate> DateBox::Read(const QString& text, Section typedOn, const QDate& around) {
    if (std::optional<QDate> d = ReadDay(text)) return d;
    const QString t = Narrow(text).trimmed();
    const bool digits =
        !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    if (!digits) return std::nullopt;
    const int n = t.toInt();
    QDate to;
    if (typedOn == DaySection && t.size() <= 2)
        to = QDate(around.year(), around.month(), n);
    else if (typedOn == MonthSection && t.size() <= 2)
        to = QDate(around.year(), n, around.day());
    else if (typedOn == YearSection && t.size() == 4)
        to = std::abs(n - around.year()) <= kNearYears ? QDate(n, around.month(), around.day())
                                                       : nearestDay(around, n / 100, n % 100);
    if (!DayRange::contains(to)) return std::nullopt;
    return to;
}

QString DateBox::shown() const {
    return textFromDateTime(dateTime());
}

QString DateBox::textOf(const QDate& d) const {
    return textFromDateTime(d.startOfDay());
}

void DateBox::note() {
    const QLineEdit* edit = lineEdit();
    before_ = {edit->cursorPosition(), edit->selectionStart(), int(edit->selectedText().size())};
}

// What an edit of the date shown put in: the text between the part before
// the cursor (or the selection) and the part after it; empty when it only
// took text away. (A date set by the program keeps the cursor and the
// selection where they were, and every date shown is as long.)
QString DateBox::putIn(const QString& now) const {
    const Before& b = before_;
    const QString was = shown();
    const int head = b.selLen > 0 ? b.selStart : b.cursor;
    const int tail = int(was.size()) - head - (b.selLen > 0 ? b.selLen : 0);
    if (head < 0 || tail < 0 || now.size() < head + tail) return {};
    if (!now.startsWith(was.left(head)) || !now.endsWith(was.right(tail))) return {};
    return now.mid(head, now.size() - head - tail);
}

QValidator::State DateBox::validate(QString& input, int& pos) const {
    if (!ready_) return QDateEdit::validate(input, pos); // being set up
    if (!held_) {
        if (input == shown()) {
            taking_.clear();
            return QValidator::Acceptable;
        }
        // A day just read, before Qt takes it.
        if (!taking_.isEmpty() && input == taking_) return QValidator::Acceptable;
        // An edit of the date shown: what it put in takes the date's place.
        const QString in = putIn(input);
        hold(currentSection());
        if (!in.isEmpty()) {
            input = in;
            pos = int(in.size());
        }
        heldText_ = input;
        if (!typing_ && !in.isEmpty()) return readAtOnce(input, pos);
        return QValidator::Intermediate;
    }
    if (input == heldText_) return QValidator::Intermediate;
    const bool added = !takesAwayOnly(heldText_, input);
    heldText_ = input;
    if (!typing_ && added) return readAtOnce(input, pos);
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
        note();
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
    note();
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
            drop();
            QDateEdit::keyPressEvent(e);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            take(Cursor::OnDay); // the box then acts on the day taken
            QDateEdit::keyPressEvent(e);
            return;
        default:
            break;
        }
    }
    // A key's edit is typed, held until the text ends; a paste is read at once.
    typing_ = !e->matches(QKeySequence::Paste);
    const bool text = !e->text().isEmpty() && e->text().at(0).isPrint() &&
                      !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (held_ || text)
        // The keys of a text go the plain spin box's way: Qt's date editor
        // would take a typed separator for a move to the next section.
        QAbstractSpinBox::keyPressEvent(e);
    else
        QDateEdit::keyPressEvent(e);
    typing_ = false;
}

bool DateBox::event(QEvent* e) {
    if (e->type() != QEvent::InputMethod) return QDateEdit::event(e);
    // The input method's text is typed, held until the text ends; the text
    // being composed shows in the date's place.
    if (!held_ && !static_cast<QInputMethodEvent*>(e)->preeditString().isEmpty()) {
        // Unseen by Qt's editor, which would move the cursor's part to the day.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
        note();
    }
    typing_ = true;
    const bool done = QDateEdit::event(e);
    typing_ = false;
    return done;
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
        if (isVisible())
            take(Cursor::OnDay);
        else
            drop();
    }
    QDateEdit::focusOutEvent(e);
}

void DateBox::hideEvent(QHideEvent* e) {
    if (held_) drop();
    QDateEdit::hideEvent(e);
}

void DateBox::mousePressEvent(QMouseEvent* e) {
    // The pop-up starts from the typed day.
    if (held_) take(Cursor::OnDay);
    QDateEdit::mousePressEvent(e);
}

} // namespace basSub
