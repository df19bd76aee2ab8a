#pragma once
// A control connection of the test's own to an FTP server on 127.0.0.1,
// open while it lives, its greeting read: a server that takes one session
// per address then refuses every other log-in, from the first.
#include <QByteArray>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

struct HeldSession {
    int fd = -1;
    QByteArray greeting;
    explicit HeldSession(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return;
        const timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buf[512];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) greeting = QByteArray(buf, n);
    }
    ~HeldSession() {
        if (fd >= 0) ::close(fd);
    }
    HeldSession(const HeldSession&) = delete;
    HeldSession& operator=(const HeldSession&) = delete;
};
