#include "ui/common/OneClick.h"

#include <QAbstractButton>
#include <QEvent>

namespace OneClick {

namespace {
const char* const kRunning = "oneClickRunning";

// The window system may deliver the second press of a double-click as a
// press followed by a double-click event, or as the double-click event
// alone: either way the button is let up there and the event dropped, so the
// release that follows is no click.
class SecondClickFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setDown(false);
        return true;
    }
};
} // namespace

void DoubleIsOne(QAbstractButton* button) {
    button->installEventFilter(new SecondClickFilter(button));
}

RunGuard::RunGuard(QAbstractButton* button) : button_(button) {
    if (button->property(kRunning).toBool()) return;
    held_ = true;
    hadFocus_ = button->hasFocus();
    button->setProperty(kRunning, true);
    button->setEnabled(false);
}

RunGuard::~RunGuard() {
    if (!held_ || !button_) return;
    button_->setProperty(kRunning, false);
    button_->setEnabled(true);
    if (hadFocus_) button_->setFocus();
}

} // namespace OneClick
