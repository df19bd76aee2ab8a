#pragma once
// A command button whose job runs once per click. The job may spin an event
// loop (the progress box, a message box, a modal preview), so a click that
// comes in meanwhile would start a second job inside the first: while the job
// runs the button is disabled and a second run is refused. A double-click is
// one click: its second press and release start nothing.
#include <QAbstractButton>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <utility>

namespace Print {

class OneRun : public QObject {
  public:
    explicit OneRun(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

    // Runs job unless one runs already; the button is enabled again after it.
    template <class F> void Run(F&& job) {
        if (secondOfDouble_) {
            secondOfDouble_ = false;
            return;
        }
        if (running_) return;
        struct Restore {
            OneRun* r;
            ~Restore() {
                r->running_ = false;
                if (r->button_) r->button_->setEnabled(true);
            }
        } restore{this};
        running_ = true;
        button_->setEnabled(false);
        std::forward<F>(job)();
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == button_) {
            switch (e->type()) {
            case QEvent::MouseButtonPress:
                secondOfDouble_ = false; // a press of its own
                break;
            case QEvent::MouseButtonDblClick:
                // Follows the second press; the release that ends it clicks.
                secondOfDouble_ = true;
                return true;
            case QEvent::MouseButtonRelease:
                // Its click (if any) comes within this release: what it did
                // not take is dropped afterwards (released off the button).
                if (secondOfDouble_)
                    QMetaObject::invokeMethod(this, [this] { secondOfDouble_ = false; }, Qt::QueuedConnection);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(o, e);
    }

  private:
    QPointer<QAbstractButton> button_;
    bool running_ = false;
    bool secondOfDouble_ = false;
};

} // namespace Print
