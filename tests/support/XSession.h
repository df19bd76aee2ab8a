#pragma once
// A private X display for the test programs that need a real window manager
// (placement: frames, reparenting and the frame's margins exist only there):
// Xvfb on a display number it picks itself, then openbox on it. Started
// before the QApplication; the program's other tests and every other test
// program keep to the offscreen platform.
#include <QString>
#include <sys/types.h>

class XSession {
  public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts both; on success sets DISPLAY and QT_QPA_PLATFORM=xcb for this
    // process. On failure everything started is stopped and why() says why.
    bool start();
    QString why() const { return why_; }
    QString display() const { return display_; }

    // Why the running program has no display ("" when it has one); tests that
    // need it skip with this reason.
    static QString unavailable();
    static void setUnavailable(const QString& why);

  private:
    void stop();

    pid_t xvfb_ = -1, wm_ = -1;
    int xOut_ = -1, wmOut_ = -1;
    QString why_, display_;
};
