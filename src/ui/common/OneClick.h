#pragma once
// Buttons that start a long job. The job lets the event loop turn (progress
// labels, message boxes, a server's answer), so a click that arrives
// meanwhile would be handled inside the job.
#include <QPointer>

class QAbstractButton;

namespace OneClick {

// A double-click on the button is one click: the second press of the pair
// starts nothing. Two separate clicks still count as two (where a button
// means 中止 while its job runs, the second of them stops it).
void DoubleIsOne(QAbstractButton* button);

// Held for the length of a job: the button is disabled, so that a click
// queued behind the first cannot start a second job inside it, and a job
// started while another holds the button is refused. The button is enabled
// again (and gets back the focus it had) when the guard ends.
class RunGuard {
  public:
    explicit RunGuard(QAbstractButton* button);
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    bool refused() const { return !held_; }

  private:
    QPointer<QAbstractButton> button_;
    bool held_ = false;
    bool hadFocus_ = false;
};

} // namespace OneClick
