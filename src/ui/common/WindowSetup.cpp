#include "ui/common/WindowSetup.h"

#include "data/DayRange.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QLocale>
#include <QPalette>
#include <QPushButton>

namespace basSub {

namespace {

// Gives a date box's pop-up month view the keys whenever it opens or is
// enabled again while open. Qt focuses it once, when the pop-up is made; a
// window that disables itself for a moment (the order window reloading its
// suppliers on every change of date) takes that focus away, and gives it to
// its own control afterwards: the keys and the input method would then reach
// no day. The focus comes back at once and again once the window is done.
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
    v->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    v->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    QFont f = v->font();
    f.setPointSizeF(9);
    v->setFont(f);
    SetupMonthView(v);
    return v;
}

void SetupMonthView(QCalendarWidget* v) {
    if (!v) return;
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
