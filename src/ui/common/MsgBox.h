#pragma once
// Every message box of the program goes through here, so that tests can
// answer them and read what was shown.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace MsgBox {

inline const QString kAppTitle = QStringLiteral("ルパノ亭献立システム");

struct Shown {
    QString text;
    QString title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    // The buttons' texts as the box shows them (without their access keys),
    // in the order of the standard buttons, and the button Enter presses.
    QStringList buttonTexts;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows a modal message box; an empty title shows the application's title.
// Returns the button pressed. defaultButton (one of buttons) is the one Enter
// presses; without it the box chooses.
QMessageBox::StandardButton show(const QString& text, const QString& title = QString(),
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::Icon icon = QMessageBox::NoIcon, QWidget* parent = nullptr,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// True while a box is up (scripted: while the observer runs), so that
// nothing puts a second box on top of it.
bool isUp();

// Convenience forms.
void error(const QString& text, const QString& title = QStringLiteral("エラー"), QWidget* parent = nullptr);
bool askYesNo(const QString& text, const QString& title, QWidget* parent = nullptr,
              QMessageBox::Icon icon = QMessageBox::Question);

// Test seam: when scripting is on, no box is shown; each call records what it
// would have shown and takes the next scripted answer (or the default button:
// the one given, else Ok, Yes, or the first of the buttons).
void startScript();
void stopScript();
void pushAnswer(QMessageBox::StandardButton answer);
const QList<Shown>& shownBoxes();
void clearShown();
// Called for every box while scripting, before the answer is taken.
void setObserver(std::function<void(const Shown&)> f);

} // namespace MsgBox
