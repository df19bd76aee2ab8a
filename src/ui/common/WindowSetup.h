#pragma once
// The set-up every window shares: name, caption, frame, white background and
// the screen font of the design, and controls created named and placed.
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <type_traits>
#include <utility>

class QCalendarWidget;
class QComboBox;
class QDate;
class QLineEdit;
class QPushButton;

namespace basSub {

// Defined in BoxText.h; the controls made below get them.
void ElideCombo(QComboBox* c);
void OpenAtStart(QLineEdit* box);

// A fixed dialog with caption, system menu and close box.
inline constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                                Qt::MSWindowsFixedSizeDialogHint;

QFont DesignFont(qreal pointSize = 11.25);
void SetWhiteBack(QWidget* w);
// Name, caption (left alone when null), flags, white background and design font.
void SetupWindow(QWidget* w, const QString& objectName, const QString& caption, Qt::WindowFlags flags);
// The same for a dialog of fixed size in pixels.
void SetupDialog(QDialog* w, const QString& objectName, const QString& caption, QSize sizePx,
                 Qt::WindowFlags flags = kFixedDialog);

// A control of type T made with args..., parent; named and placed (pixels).
// A combo box ends a name too long for it with "…" (whole in its tooltip); a
// text box filled by the program shows the text's start.
template <class T, class... Args>
T* NewCtl(QWidget* parent, const char* objectName, QRect geometryPx, Args&&... args) {
    auto* c = new T(std::forward<Args>(args)..., parent);
    c->setObjectName(QString::fromLatin1(objectName));
    c->setGeometry(geometryPx);
    if constexpr (std::is_base_of_v<QComboBox, T>) ElideCombo(c);
    if constexpr (std::is_base_of_v<QLineEdit, T>) OpenAtStart(c);
    return c;
}

// A push button that Enter does not press unless it has the focus.
QPushButton* NewButton(QWidget* parent, const char* objectName, const QString& text, QRect geometryPx);

// A month calendar as the windows show it: Japanese month and weekday names
// (one letter), no week numbers, a 9-point font that fits the designed box;
// set up by SetupMonthView.
QCalendarWidget* NewMonthView(QWidget* parent, const char* objectName, QRect geometryPx);
// What every month view of the program does, the pop-up calendars of the date
// boxes included: Japanese month and weekday names whatever the machine's
// language, the days of DayRange only, and it is driven by the mouse and the
// keys that move in it (arrows, page keys, Home, End, Enter); typed text
// selects nothing.
void SetupMonthView(QCalendarWidget* v);
// A date box as the windows show it: DateBox (DateBox.h).
// Selects day d (the nearest day of the range for one outside it) and turns
// the calendar to the selected day's month.
void ShowDay(QCalendarWidget* v, const QDate& d);

// The button hides the dialog, leaving `value` in its Tag for the opener.
void HideWithTag(QPushButton* b, QDialog* d, QString& tag, const QString& value);

} // namespace basSub
