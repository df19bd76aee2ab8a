#include "support/XSession.h"

#include "support/TestEnv.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QString& unavailableReason() {
    static QString why = QStringLiteral("no X display started for this program");
    return why;
}

// Starts argv with its stdout on a pipe; the child ends with this process.
pid_t spawn(const std::vector<std::string>& argv, int* outFd) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(p[0]);
        close(p[1]);
        return -1;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(p[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        std::vector<char*> a;
        for (const std::string& s : argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    close(p[1]);
    *outFd = p[0];
    return pid;
}

// The first line the child writes, waiting at most ms for it (-1: until it
// writes one or ends).
bool readLine(int fd, int ms, std::string* line) {
    line->clear();
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int n = poll(&pfd, 1, ms);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char c;
        const ssize_t r = read(fd, &c, 1);
        if (r <= 0) return false;
        if (c == '\n') return true;
        line->push_back(c);
    }
}

void end(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

XSession::~XSession() {
    stop();
}

void XSession::stop() {
    end(wm_);
    end(xvfb_);
    // Kept open until now: a write to a closed pipe would end the child.
    for (int* fd : {&wmOut_, &xOut_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

bool XSession::start() {
    // Xvfb picks a free display number and writes it once it takes clients,
    // so parallel test programs never meet on one display.
    int xout = -1;
    xvfb_ = spawn({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, &xout);
    if (xvfb_ < 0) {
        why_ = QStringLiteral("Xvfb cannot be started");
        return false;
    }
    std::string num;
    xOut_ = xout;
    const bool up = readLine(xout, TestEnv::kChildWaitMs, &num);
    if (!up || num.empty()) {
        why_ = QStringLiteral("Xvfb did not start (is it installed?)");
        stop();
        return false;
    }
    display_ = QStringLiteral(":") + QString::fromStdString(num);
    setenv("DISPLAY", display_.toLocal8Bit().constData(), 1);

    // openbox runs its start-up command once it manages windows.
    int wout = -1;
    wm_ = spawn({"openbox", "--sm-disable", "--startup", "echo ready"}, &wout);
    std::string ready;
    wmOut_ = wout;
    // It writes its own messages to the same stream first.
    bool managed = false;
    while (wm_ > 0 && !managed && readLine(wout, TestEnv::kChildWaitMs, &ready))
        managed = ready == "ready";
    if (!managed) {
        why_ = QStringLiteral("the window manager openbox did not start on ") + display_;
        stop();
        return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

QString XSession::unavailable() {
    return unavailableReason();
}

void XSession::setUnavailable(const QString& why) {
    unavailableReason() = why;
}
