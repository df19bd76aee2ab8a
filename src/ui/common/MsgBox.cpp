#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QQueue>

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

QMessageBox::StandardButton defaultAnswer(QMessageBox::StandardButtons b) {
    for (auto x : {QMessageBox::Ok, QMessageBox::Yes})
        if (b.testFlag(x)) return x;
    for (int bit = 0; bit < 32; ++bit)
        if (b & (1u << bit)) return static_cast<QMessageBox::StandardButton>(1u << bit);
    return QMessageBox::Ok;
}
} // namespace

QMessageBox::StandardButton show(const QString& text, const QString& title,
                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                 QWidget* parent) {
    const QString t = title.isEmpty() ? kAppTitle : title;
    Script& s = script();
    if (s.on) {
        Shown sh{text, t, buttons, icon};
        s.shown << sh;
        if (s.observer) s.observer(sh);
        return s.answers.isEmpty() ? defaultAnswer(buttons) : s.answers.dequeue();
    }
    QMessageBox box(icon, t, text, buttons, parent ? parent : QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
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
