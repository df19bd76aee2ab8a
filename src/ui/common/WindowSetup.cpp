/*
 * Gives every window and control the same look. SetupWindow names a widget, sets its caption and
 * flags, whitens its background and applies the design font, and SetupDialog adds a fixed pixel
 * size on top of that. The control makers build on NewCtl and then adjust one setting each. Every
 * month view passes through SetupMonthView, so pop-up calendars and placed ones share the same
 * locale, range and keyboard rules.
 */
#include "ui/common/WindowSetup.h"

#include "data/DayRange.h"

#include <QCalendarWidget>
#include <QDate>
#include <QLocale>
#include <QPalette>
#include <QPushButton>

namespace basSub {

QFont DesignFont(qreal pointSize) {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(pointSize);
    return f;
}

void SetWhiteBack(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    // Without auto-fill the palette's window colour is not painted behind the widget, so the white
    // would not show.
    w->setAutoFillBackground(true);
}

void SetupWindow(QWidget* w, const QString& objectName, const QString& caption, Qt::WindowFlags flags) {
    w->setObjectName(objectName);
    // A null caption keeps the title already set; an empty but non-null caption clears it.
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

void ShowDay(QCalendarWidget* v, const QDate& d) {
    // The calendar keeps its selection inside its range.
    v->setSelectedDate(d);
    const QDate shown = v->selectedDate();
    // The page follows the selection read back, not d, so for a day outside DayRange the calendar
    // turns to the clamped day's month and not to a month with nothing selected.
    v->setCurrentPage(shown.year(), shown.month());
}

void HideWithTag(QPushButton* b, QDialog* d, QString& tag, const QString& value) {
    // The lambda holds tag by reference, so that string must outlive the dialog; the connection
    // ends when d is destroyed.
    QObject::connect(b, &QPushButton::clicked, d, [d, &tag, value] {
        tag = value;
        d->hide();
    });
}

} // namespace basSub
