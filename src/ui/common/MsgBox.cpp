/*
 * Shows message boxes, or, while a script is on, records each box as a Shown and answers it
 * without showing anything. show() is the single path: error() and askYesNo() only pick its
 * buttons and icon, and in script mode it answers from the queued answers in order, falling back
 * to defaultAnswer() once they run out. isUp() is true while a real box is open or a script
 * observer is running. startScript() keeps any observer set before it; stopScript() resets
 * everything, the observer included.
 */
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QQueue>
#include <QRegularExpression>

namespace MsgBox {
namespace {
struct Script {
    bool on = false;
    QQueue<QMessageBox::StandardButton> answers;
    QList<Shown> shown;
    std::function<void(const Shown&)> observer;
};
Script& script() {
    static Script s;
    return s;
}

// The Up guard raises this count for its own lifetime, so it falls back on every way out of exec()
// or the observer.
int boxesUp = 0;
struct Up {
    Up() { ++boxesUp; }
    ~Up() { --boxesUp; }
    Up(const Up&) = delete;
    Up& operator=(const Up&) = delete;
};

// Picks the given default if it is among the buttons, else Ok, else Yes, else the lowest-bit
// button: Yes|No with no default gives Yes, so an unscripted askYesNo returns true. An empty set
// gives Ok.
QMessageBox::StandardButton defaultAnswer(QMessageBox::StandardButtons b, QMessageBox::StandardButton dflt) {
    if (dflt != QMessageBox::NoButton && b.testFlag(dflt)) return dflt;
    for (auto x : {QMessageBox::Ok, QMessageBox::Yes})
        if (b.testFlag(x)) return x;
    for (int bit = 0; bit < 32; ++bit)
        if (b & (1u << bit)) return static_cast<QMessageBox::StandardButton>(1u << bit);
    return QMessageBox::Ok;
}
// "はい(&Y)" as the user reads it: "はい".
QString withoutAccessKey(const QString& s) {
    QString r = s;
    static const QRegularExpression key(QStringLiteral("\\(&[^)]\\)$"));
    r.remove(key);
    QString out;
    // A single '&' is dropped and the character after it kept, so "&&" reads "&".
    for (int i = 0; i < r.size(); ++i) {
        if (r[i] == QLatin1Char('&') && i + 1 < r.size()) ++i;
        out += r[i];
    }
    return out;
}

// The texts of the standard buttons, as the installed translation gives them.
QStringList buttonTexts(QMessageBox::StandardButtons buttons) {
    QDialogButtonBox bb(QDialogButtonBox::StandardButtons(buttons.toInt()));
    QStringList out;
    // Texts come in ascending bit order of the standard buttons, not in the order the box lays
    // them out.
    for (int bit = 0; bit < 32; ++bit) {
        const auto b = static_cast<QDialogButtonBox::StandardButton>(1u << bit);
        if (QPushButton* p = (buttons.toInt() & (1u << bit)) ? bb.button(b) : nullptr)
            out << withoutAccessKey(p->text());
    }
    return out;
}
} // namespace

QMessageBox::StandardButton show(const QString& text, const QString& title,
                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                 QWidget* parent, QMessageBox::StandardButton defaultButton) {
    const QString t = title.isEmpty() ? kAppTitle : title;
    Script& s = script();
    if (s.on) {
        Shown sh{text, t, buttons, icon, buttonTexts(buttons), defaultButton};
        s.shown << sh;
        if (s.observer) {
            const Up up;
            s.observer(sh);
        }
        // Answers are taken first in, first out, one per box, whatever that box's buttons are.
        return s.answers.isEmpty() ? defaultAnswer(buttons, defaultButton) : s.answers.dequeue();
    }
    QMessageBox box(icon, t, text, buttons, parent ? parent : QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    const Up up;
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool isUp() {
    return boxesUp > 0;
}

void error(const QString& text, const QString& title, QWidget* parent) {
    show(text, title, QMessageBox::Ok, QMessageBox::Critical, parent);
}

bool askYesNo(const QString& text, const QString& title, QWidget* parent, QMessageBox::Icon icon) {
    return show(text, title, QMessageBox::Yes | QMessageBox::No, icon, parent) == QMessageBox::Yes;
}

void startScript() {
    script().on = true;
    script().answers.clear();
    script().shown.clear();
}
void stopScript() {
    script() = Script();
}
void pushAnswer(QMessageBox::StandardButton a) {
    script().answers.enqueue(a);
}
const QList<Shown>& shownBoxes() {
    return script().shown;
}
void clearShown() {
    script().shown.clear();
}
void setObserver(std::function<void(const Shown&)> f) {
    script().observer = std::move(f);
}

} // namespace MsgBox
