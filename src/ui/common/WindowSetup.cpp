#include "ui/common/WindowSetup.h"

#include "data/DayRange.h"
#include "data/Fields.h"
#include "ui/common/Beep.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDate>
#include <QDateEdit>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace basSub {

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

// Reads a date typed into a date box whole. Qt's editor takes typed keys
// section by section and moves on by itself, so a separator typed after it
// has moved skips a section ("2026/12/14" gives 2026/12/12). Here the first
// key typed replaces the date shown (Backspace and Delete edit it instead),
// and the text stays as typed until the focus leaves the box or Tab, Enter,
// an arrow, a page key or the wheel ends it: a day of DayRange is then taken;
// any other text leaves the box as it was, with a beep. Escape drops the
// text. While the text is typed, Qt's editor neither checks it nor follows
// its cursor: it would take half a date for a whole one.
//
// Text that comes in at once (pasted by Ctrl+V, Shift+Insert, the context
// menu's 貼り付け or the middle button, or dropped) enters as typed text
// does, in place of the date shown or at the cursor of a text being typed,
// and is read at once. Qt's editor would otherwise make a day of it by its
// own rules: "2026/2/30" became 2026/02/28, and "2027/1/5" was lost.
//
// After a text is read the cursor stands on its day. An arrow, a page key or
// the wheel that ends a text then steps the part of the date the cursor
// stood on when typing began, and the cursor stays there, as a step does
// with nothing typed ("3" on the month of 2026/12/01, then Up, gives
// 2026/04/01).
class DateTyping : public QObject {
  public:
    explicit DateTyping(QDateEdit* box)
        : QObject(box), box_(box), edit_(box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
        box->installEventFilter(this);
        if (!edit_) return;
        // Qt's date box takes no drop; a text dropped on it is a day like
        // any other.
        edit_->setAcceptDrops(true);
        edit_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!edit_) return false;
        if (o == edit_) return textEvent(e);
        switch (e->type()) {
        case QEvent::KeyPress:
            return key(static_cast<QKeyEvent*>(e));
        case QEvent::InputMethod: {
            const auto* im = static_cast<QInputMethodEvent*>(e);
            if (!typing_ && !(im->commitString().isEmpty() && im->preeditString().isEmpty())) begin(true);
            return false; // the box hands it to its text
        }
        case QEvent::FocusOut:
            // A window closing drops what was typed.
            if (typing_) box_->isVisible() ? finish(Cursor::OnDay) : restore();
            return false;
        case QEvent::Hide:
            if (typing_) restore();
            return false;
        case QEvent::Wheel:
            // The box then steps the part the cursor stood on.
            if (typing_) finish(Cursor::Stays);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            // The pop-up and the menu start from the typed day.
            if (typing_) finish(Cursor::OnDay);
            return false;
        default:
            return false;
        }
    }

  private:
    enum class Cursor { OnDay, Stays };

    // What reaches the box's text itself rather than the box: drops, the
    // middle button's paste, and the context menu, made on the text.
    bool textEvent(QEvent* e) {
        switch (e->type()) {
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (!d->mimeData()->hasText()) return false;
            // The text draws no drop cursor any more.
            QDragLeaveEvent leave;
            edit_->event(&leave);
            d->acceptProposedAction();
            enter(d->mimeData()->text(), edit_->cursorPositionAt(d->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* m = static_cast<QMouseEvent*>(e);
            const QClipboard* clip = QGuiApplication::clipboard();
            if (m->button() != Qt::MiddleButton || !clip->supportsSelection()) return false;
            enter(clip->text(QClipboard::Selection), edit_->cursorPositionAt(m->position().toPoint()));
            return true;
        }
        case QEvent::ChildPolished:
            // The box's context menu, made by the text just before it shows.
            if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(e)->child())) takePaste(menu);
            return false;
        default:
            return false;
        }
    }

    // The menu's 貼り付け pastes through here; Qt's own hands the clipboard
    // to its editor.
    void takePaste(QMenu* menu) {
        const QString paste = QLineEdit::tr("&Paste");
        for (QAction* a : menu->actions()) {
            if (a->text().section(QLatin1Char('\t'), 0, 0) != paste) continue;
            auto* ours = new QAction(a->icon(), a->text(), menu);
            ours->setEnabled(a->isEnabled());
            connect(ours, &QAction::triggered, this,
                    [this] { enter(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
            menu->insertAction(a, ours);
            menu->removeAction(a);
        }
    }

    bool key(QKeyEvent* k) {
        if (k->matches(QKeySequence::Paste)) {
            enter(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
            return true;
        }
        const bool plain = !(k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        if (!typing_) {
            const bool text = plain && !k->text().isEmpty() && k->text().at(0).isPrint();
            const bool erase = plain && (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete);
            if (!text && !erase) return false;
            begin(text);
        } else {
            switch (k->key()) {
            case Qt::Key_Escape:
                restore();
                return false;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                finish(Cursor::OnDay); // the box then acts on the day taken
                return false;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                finish(Cursor::Stays); // the box then steps the part the cursor stood on
                return false;
            default:
                break;
            }
        }
        // Straight to the text, as the box itself hands keys on; a key the
        // text does not take goes the box's way.
        edit_->event(k);
        return k->isAccepted();
    }

    // Text that came in at once, put where a typed text would be (at `at`
    // when a text is being typed) and read. An empty paste changes nothing,
    // as in any text box.
    void enter(const QString& text, int at = -1) {
        if (text.isEmpty()) return;
        if (!typing_)
            begin(true);
        else if (at >= 0)
            edit_->setCursorPosition(at);
        edit_->insert(text);
        finish(Cursor::OnDay);
    }

    void begin(bool replace) {
        typing_ = true;
        section_ = box_->currentSection();
        validator_ = edit_->validator();
        edit_->blockSignals(true);
        edit_->setValidator(nullptr);
        if (replace) edit_->selectAll(); // the key or the input method's text takes its place
    }

    void end() {
        typing_ = false;
        edit_->setValidator(validator_);
        edit_->blockSignals(false);
    }

    void finish(Cursor cursor) {
        const QString typed = edit_->text();
        end();
        std::optional<QDate> d = basSub::ReadDay(typed);
        if (!d) d = sectionDay(typed);
        if (d) {
            box_->setDate(*d); // shown as "yyyy/MM/dd" also when it is the day the box had
            box_->setCurrentSection(cursor == Cursor::Stays && section_ != QDateTimeEdit::NoSection
                                        ? section_
                                        : QDateTimeEdit::DaySection);
        } else {
            showAgain();
            Beep::beep();
        }
    }

    // A number alone typed where the cursor stood on one part of the date
    // changes that part, as in any date box; the rest of the date stays:
    // one or two digits on the day ("15") or the month ("3"), four on the
    // year.
    //
    // Four digits on the year are a year only when it lies within ten years
    // (kNearYears) of the box's year ("2027" on 2026/12/14); any other four
    // digits are a month and day of the box's year ("1214" gives 2026/12/14,
    // "0112" 2026/01/12); what is neither ("2040", "1232") changes nothing.
    // The cursor stands on the year when a box is entered, and a planner who
    // types a month and day there means that day of the year shown, never a
    // year centuries away.
    std::optional<QDate> sectionDay(const QString& typed) const {
        const QString t = basSub::Narrow(typed).trimmed();
        const bool digits =
            !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= '0' && c <= '9'; });
        if (!digits) return std::nullopt;
        const int n = t.toInt();
        const QDate d = box_->date();
        QDate to;
        if (section_ == QDateTimeEdit::DaySection && t.size() <= 2)
            to = QDate(d.year(), d.month(), n);
        else if (section_ == QDateTimeEdit::MonthSection && t.size() <= 2)
            to = QDate(d.year(), n, d.day());
        else if (section_ == QDateTimeEdit::YearSection && t.size() == 4)
            to = std::abs(n - d.year()) <= kNearYears ? QDate(n, d.month(), d.day())
                                                      : QDate(d.year(), n / 100, n % 100);
        if (!DayRange::contains(to)) return std::nullopt;
        return to;
    }
    static constexpr int kNearYears = 10;

    void restore() {
        end();
        showAgain();
    }

    // The box's own date, with the section that was current before selected
    // where the box has the cursor (a text dropped on another control's
    // turn leaves no selection behind).
    void showAgain() {
        box_->setDate(box_->date()); // the text is set again from the date
        if (section_ != QDateTimeEdit::NoSection && box_->hasFocus()) box_->setSelectedSection(section_);
    }

    QDateEdit* box_;
    QLineEdit* edit_;
    QPointer<const QValidator> validator_;
    bool typing_ = false;
    QDateTimeEdit::Section section_ = QDateTimeEdit::NoSection;
};

} // namespace

QFont DesignFont(qreal pointSize) {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(pointSize);
    return f;
}

void SetWhiteBack(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void SetupWindow(QWidget* w, const QString& objectName, const QString& caption, Qt::WindowFlags flags) {
    w->setObjectName(objectName);
    if (!caption.isNull()) w->setWindowTitle(caption);
    w->setWindowFlags(flags);
    SetWhiteBack(w);
    w->setFont(DesignFont());
}

void SetupDialog(QDialog* w, const QString& objectName, const QString& caption, QSize sizePx,
                 Qt::WindowFlags flags) {
    SetupWindow(w, objectName, caption, flags);
    w->setFixedSize(sizePx);
}

QPushButton* NewButton(QWidget* parent, const char* objectName, const QString& text, QRect geometryPx) {
    auto* b = NewCtl<QPushButton>(parent, objectName, geometryPx, text);
    b->setAutoDefault(false);
    return b;
}

QCalendarWidget* NewMonthView(QWidget* parent, const char* objectName, QRect geometryPx) {
    auto* v = NewCtl<QCalendarWidget>(parent, objectName, geometryPx);
    v->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    v->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    QFont f = v->font();
    f.setPointSizeF(9);
    v->setFont(f);
    SetupMonthView(v);
    return v;
}

void SetupMonthView(QCalendarWidget* v) {
    if (!v) return;
    v->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    v->setDateRange(DayRange::first(), DayRange::last());
    // Qt's keyboard date editor misreads typed dates (a month with a leading
    // zero gives a day thousands of years away): typed text selects nothing.
    v->setDateEditEnabled(false);
}

void SetupDateBox(QDateEdit* box) {
    box->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    box->setDateRange(DayRange::first(), DayRange::last());
    box->setCalendarPopup(true);
    QCalendarWidget* v = box->calendarWidget();
    SetupMonthView(v);
    if (v) v->window()->installEventFilter(new PopupKeys(v));
    new DateTyping(box);
}

void ShowDay(QCalendarWidget* v, const QDate& d) {
    // The calendar keeps its selection inside its range.
    v->setSelectedDate(d);
    const QDate shown = v->selectedDate();
    v->setCurrentPage(shown.year(), shown.month());
}

void HideWithTag(QPushButton* b, QDialog* d, QString& tag, const QString& value) {
    QObject::connect(b, &QPushButton::clicked, d, [d, &tag, value] {
        tag = value;
        d->hide();
    });
}

} // namespace basSub
