#include "exchange/FtpSession.h"

#include <QElapsedTimer>
#include <chrono>
#include <cerrno>
#include <poll.h>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace FtpDetail {

// The one mapping from libcurl's results to the numbers the windows show.
FtpError mapError(CURLcode rc, long ftpCode, const QString& refusal) {
    FtpError e;
    e.ftpCode = static_cast<int>(ftpCode);
    QString why;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_URL_MALFORMAT:
        e.number = 11001;
        why = QStringLiteral("ホスト名が見つかりません。");
        break;
    case CURLE_COULDNT_CONNECT:
        e.number = 10061;
        why = QStringLiteral("サーバーに接続できません。");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // An answer that never comes may follow a command carried out: as
        // a lost connection, the step is done again and its effect unknown.
        e.number = FtpClient::kTimedOut;
        e.after = FtpError::After::RepeatUntold;
        why = QStringLiteral("サーバーが応答しません。");
        break;
    case CURLE_LOGIN_DENIED:
        e.number = 12014;
        why = QStringLiteral("ログインできません。");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        e.number = FtpClient::kAborted;
        why = QStringLiteral("中止されました。");
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        e.number = FtpClient::kLostConnection;
        e.after = FtpError::After::RepeatUntold;
        // Active mode: the port for the data was not opened here, or the
        // server never came to it. The control connection is fine; a new
        // try may still get through.
        why = rc == CURLE_FTP_PORT_FAILED || rc == CURLE_FTP_ACCEPT_FAILED || rc == CURLE_FTP_ACCEPT_TIMEOUT
                  ? QStringLiteral("サーバーとのデータ接続ができませんでした。")
                  : QStringLiteral("サーバーとの接続が切れました。");
        break;
    default:
        e.number = 20000 + static_cast<int>(rc);
        why = QStringLiteral("転送に失敗しました。");
        break;
    }
    if (!refusal.isEmpty() && e.number == FtpClient::kLostConnection) {
        // The server answered: the connection held, the transfer failed.
        e.number = 20000 + static_cast<int>(rc);
        why = QStringLiteral("転送に失敗しました。");
    }
    if (ftpCode == kClosing && e.number != FtpClient::kAborted) {
        // The server says it closes the connection (libcurl reports it as a
        // timeout): lost, and the step is done again on a new one.
        e.number = FtpClient::kLostConnection;
        e.after = FtpError::After::RepeatUntold;
        why = QStringLiteral("サーバーとの接続が切れました。");
    }
    // libcurl's own sentence is no part of it: where no answer came, the
    // heading says what happened.
    e.reason = refusal;
    e.text = e.reason.isEmpty() ? why : why + QStringLiteral(" (") + e.reason + QLatin1Char(')');
    return e;
}

FtpError failure(int number, const QString& head, const QString& reason, FtpError::After after) {
    FtpError e;
    e.number = number;
    e.reason = reason;
    e.text = reason.isEmpty() ? head : head + QStringLiteral(" (") + reason + QLatin1Char(')');
    e.after = after;
    return e;
}

QString failedHead() {
    return QStringLiteral("転送に失敗しました。");
}

int finalCode(const QByteArray& t) {
    if (t.size() < 3 || (t.size() > 3 && t[3] != ' ')) return 0;
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return 0;
    return t.left(3).toInt();
}

FtpError refusedBy(const FtpReply& r, int number) {
    if (r.code == kClosing) return mapError(CURLE_OPERATION_TIMEDOUT, r.code, r.words());
    FtpError e = failure(number, failedHead(), r.words());
    e.ftpCode = r.code;
    return e;
}

} // namespace FtpDetail

using namespace FtpDetail;

namespace {
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

bool FtpClient::Impl::stopNow() const {
    const qint64 by = deadline;
    return stops > heard || (by != 0 && steadyMs() >= by);
}

bool FtpClient::Impl::endsNow(bool up, qint64 now) const {
    if (!stopNow()) return false;
    // Data that came within the last second flows: where the stop lets it,
    // the transfer completes, and the run stops after it. Its final answer,
    // due at once once the data is all in, is part of it; one held back
    // longer than the second is a wait, and ends.
    const bool flowing = letFlow && !up && now > 0 && steadyMs() - grewAt < 1000 && deadline == 0;
    return !flowing;
}

void FtpClient::Impl::click() {
    // Before the count: a step that sees the stop sees its time.
    if (stops == 0) stoppedAt = steadyMs();
    ++stops;
}

FtpClient::Impl::AfterStop::AfterStop(Impl& impl) : d(impl), heard(impl.heard), deadline(impl.deadline) {
    if (!d.stopped()) return;
    d.heard = 1;
    // The stop's one bound, counted from the click: a step after another
    // gets what the ones before it left.
    if (deadline == 0) d.deadline = d.stoppedAt + kDrainMs + kAfterStopMs;
}

FtpClient::Impl::AfterStop::~AfterStop() {
    d.heard = heard;
    d.deadline = deadline;
}

void FtpClient::Impl::refuseStopped() {
    err = failure(FtpClient::kAborted, QStringLiteral("中止されました。"));
}

bool FtpClient::Impl::mayChange(const QByteArray& command) {
    if (!stopped()) return true;
    // What the run itself put on the server it may still remove.
    if (heard > 0 && (allowed.contains(command) || (command.startsWith("DELE ") && wrote.contains(command.mid(5)))))
        return true;
    refuseStopped();
    return false;
}

int FtpClient::Impl::xferinfo(void* p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                              curl_off_t ulnow) {
    auto* d = static_cast<Impl*>(p);
    // A fetch goes without libcurl's SIZE: its share is of the size the
    // caller was given.
    const bool up = ultotal > 0 || ulnow > 0;
    const qint64 total = up ? ultotal : dltotal > 0 ? dltotal : d->expected;
    const qint64 now = up ? ulnow : dlnow;
    // The bytes done are kept whether or not anyone is told of them: a
    // call without new data is no sign of data flowing.
    const bool grew = now != d->lastNow;
    if (grew) {
        d->lastNow = now;
        d->grewAt = steadyMs();
    }
    d->sending = up;
    if (d->endsNow(up, now)) return 1;
    if (grew && d->onProgress && *d->onProgress) {
        auto* prog = d->onProgress;
        QMetaObject::invokeMethod(
            &d->ctx,
            [prog, now, total] {
                if (*prog) (*prog)(now, total);
            },
            Qt::QueuedConnection);
    }
    return 0;
}

// libcurl hands on the size and the like as header lines: the replies
// themselves come through the debug stream.
size_t FtpClient::Impl::headerCb(char*, size_t size, size_t n, void*) {
    return size * n;
}

int FtpClient::Impl::debugCb(CURL*, curl_infotype type, char* data, size_t n, void* p) {
    auto* d = static_cast<Impl*>(p);
    if (type == CURLINFO_HEADER_OUT) {
        d->wire.sent(data, n);
    } else if (type == CURLINFO_HEADER_IN) {
        d->wire.received(data, n);
        d->gate();
    }
    return 0;
}

void FtpClient::Impl::gate() {
    if (gated || control.isEmpty() || !endsNow(sending, lastNow)) return;
    for (curl_socket_t s : control)
        ::shutdown(s, SHUT_WR);
    gated = true;
}

namespace {
int portOf(const sockaddr* a) {
    if (a->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(a)->sin_port);
    if (a->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(a)->sin6_port);
    return 0;
}
} // namespace

curl_socket_t FtpClient::Impl::openCb(void* p, curlsocktype purpose, curl_sockaddr* a) {
    auto* d = static_cast<Impl*>(p);
    const curl_socket_t s = ::socket(a->family, a->socktype, a->protocol);
    // The control connection is the one to the server's port: data
    // connections go to others (passive), or are accepted (active).
    if (s != CURL_SOCKET_BAD && purpose == CURLSOCKTYPE_IPCXN && portOf(&a->addr) == d->port) d->control << s;
    return s;
}

int FtpClient::Impl::closeCb(void* p, curl_socket_t s) {
    auto* d = static_cast<Impl*>(p);
    // The control connection is the one to the server's port: data
    // connections go to others (passive) or come from its data port.
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int port = 0;
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len) == 0)
        port = portOf(reinterpret_cast<const sockaddr*>(&peer));
    if (d->holdClose && port == d->port) {
        d->heldClosed << s;
        return 0;
    }
    d->control.removeAll(s);
    return ::close(s);
}

size_t FtpClient::Impl::toFile(char* b, size_t size, size_t n, void* p) {
    return std::fwrite(b, size, n, static_cast<FILE*>(p)) * size;
}

size_t FtpClient::Impl::toBuffer(char* b, size_t size, size_t n, void* p) {
    static_cast<QByteArray*>(p)->append(b, static_cast<qsizetype>(size * n));
    return size * n;
}

size_t FtpClient::Impl::fromFile(char* b, size_t size, size_t n, void* p) {
    return std::fread(b, size, n, static_cast<FILE*>(p));
}

void FtpClient::Impl::baseOptions() {
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(h, CURLOPT_PORT, static_cast<long>(port));
    const long secs = std::max(1, (timeoutMs + 999) / 1000);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, secs);
    curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, secs);
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h, CURLOPT_FTPPORT, passive ? nullptr : "-");
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // One connection for the run: libcurl never replaces an idle one on its
    // own (its replacement would go without "OPTS UTF8 ON").
    curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, 24L * 3600L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::xferinfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::headerCb);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &Impl::closeCb);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Impl::openCb);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    // Every command and reply line passes through the debug stream, in
    // order; nothing of it is printed or kept beyond the operation.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::debugCb);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
}

void FtpClient::Impl::resetOp() {
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
    opQuote = nullptr;
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(h, CURLOPT_FTPPORT, passive ? nullptr : "-");
    curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
    expected = -1;
    lastNow = -1;
    sending = false;
    wire.clear();
}

bool FtpClient::Impl::perform() {
    // A stop holds for every step left of the run, listings and questions
    // included, but what AfterStop allows.
    if (stopNow()) {
        refuseStopped();
        changeUntold = false;
        return false;
    }
    // The server refused the log-in through every pause: the run does not
    // knock again.
    if (shutOut) {
        err = shutOutErr;
        changeUntold = false;
        return false;
    }
    checkKept();
    // A new connection of this log-in says what the log-in said of names
    // before anything that names a file.
    curl_slist* q = nullptr;
    bool again = false;
    const auto sayAgain = [&] {
        if (again || !sayUtf8) return;
        again = true;
        q = curl_slist_append(nullptr, "*OPTS UTF8 ON");
        for (const curl_slist* c = opQuote; c; c = c->next)
            q = curl_slist_append(q, c->data);
        curl_easy_setopt(h, CURLOPT_QUOTE, q);
    };
    if (newConnection) sayAgain();
    busy = true;
    CURLcode rc = CURLE_OK;
    bool gone = false;
    bool stopped = false;
    bool refused = false;
    changeUntold = false;
    for (size_t tries = 0;; ++tries) {
        worker.run([&] {
            holdClose = true;
            gated = false;
            rc = curl_easy_perform(h);
            // A command the gate kept from going fails as unsent: the stop's
            // failure, not a connection the server broke.
            if (gated && rc != CURLE_OK) rc = CURLE_ABORTED_BY_CALLBACK;
            curl_socket_t s = CURL_SOCKET_BAD;
            if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) s = CURL_SOCKET_BAD;
            if (gated && rc == CURLE_OK && s != CURL_SOCKET_BAD) {
                // Every command of the request was answered, but the
                // connection can send no more: the next operation goes on
                // a new one.
                ::shutdown(s, SHUT_RDWR);
                dropConnection();
                s = CURL_SOCKET_BAD;
            }
            // Whether the server may still carry out a change command whose
            // answer did not come: not where it closed the connection itself
            // (it said 421, or the connection broke from its side).
            bool closedByServer = rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING || rc == CURLE_SEND_ERROR;
            for (const FtpReply* r : {wire.last(), wire.to("")})
                if (r && r->code == kClosing) closedByServer = true;
            // libcurl keeps a connection that waited in vain for a transfer's
            // final answer (a stop, or a time limit, while the server had yet
            // to say 226): its next reply would be read as the next command's.
            if (rc != CURLE_OK && s != CURL_SOCKET_BAD &&
                (rc == CURLE_ABORTED_BY_CALLBACK || rc == CURLE_OPERATION_TIMEDOUT || wire.waiting())) {
                // A store, delete or rename still due is heard out: its own
                // answer, or the server's close once it has done with it.
                if (wire.changeWaiting()) closedByServer = drain(s);
                ::shutdown(s, SHUT_RDWR);
                dropConnection();
                s = CURL_SOCKET_BAD;
            } else if (rc != CURLE_OK && !closedByServer && wire.changeWaiting() && !heldClosed.isEmpty()) {
                // libcurl gave the connection up itself: heard out all the
                // same before it goes.
                closedByServer = drain(heldClosed.last());
            }
            holdClose = false;
            for (curl_socket_t c : std::exchange(heldClosed, {})) {
                control.removeAll(c);
                ::close(c);
            }
            gone = s == CURL_SOCKET_BAD;
            changeUntold = rc != CURLE_OK && wire.changeWaiting() && !closedByServer;
        });
        refused = rc != CURLE_OK && logInRefused(rc);
        if (!refused) break;
        // A click in a pause ends the waiting for the run: what the stop
        // still asks then goes untold rather than wait again.
        if (waitEnded) break;
        if (tries == std::size(kLogInPauses)) {
            shutOut = true;
            break;
        }
        // Nothing of the operation went: it starts again on the next
        // connection, which is a new one.
        if (!pause(kLogInPauses[tries])) {
            stopped = true;
            waitEnded = true;
            break;
        }
        wire.clear();
        sayAgain();
    }
    busy = false;
    if (again) {
        curl_easy_setopt(h, CURLOPT_QUOTE, opQuote);
        curl_slist_free_all(q);
    }
    newConnection = gone;
    if (stopped) {
        refuseStopped();
        return false;
    }
    if (rc == CURLE_OK) {
        err = FtpError();
        return true;
    }
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    err = mapError(rc, code);
    // Where the server refused the command that failed, its own words say
    // why ("452 No space left on device"); where no answer came, the
    // heading alone says what happened.
    const FtpReply* r = wire.last();
    // No command answered: a greeting that closes ("421 Too many users").
    if (!r && code == kClosing) r = wire.to("");
    if (r && r->code >= 400 && err.number != FtpClient::kAborted) err = mapError(rc, r->code, r->words());
    // A stop's deadline that passed is no click: the question went untold.
    if (err.number == FtpClient::kAborted && stops <= heard)
        err = failure(FtpClient::kTimedOut, QStringLiteral("サーバーが応答しません。"), QString(),
                      FtpError::After::Untold);
    if (shutOut && refused) {
        // Refused from the first log-in on, or through every pause: the
        // server is full or gone for now, and repeating the step at once
        // would only knock again.
        err.text = QStringLiteral("サーバーが接続を受け付けませんでした。しばらくしてからもう一度実行してください。") +
                   (err.reason.isEmpty() ? QString() : QStringLiteral(" (") + err.reason + QLatin1Char(')'));
        err.after = FtpError::After::Report;
        shutOutErr = err;
    }
    return false;
}

bool FtpClient::Impl::drain(curl_socket_t s) {
    ::shutdown(s, SHUT_WR);
    const int clicks = stops;
    qint64 until = steadyMs() + kDrainMs;
    if (const qint64 by = deadline; by != 0) until = std::min(until, by);
    char buf[4096];
    while (stops == clicks && steadyMs() < until) {
        pollfd p{s, POLLIN, 0};
        const int n = ::poll(&p, 1, 50);
        if (n < 0 && errno != EINTR) return false;
        if (n <= 0) continue;
        const ssize_t got = ::recv(s, buf, sizeof buf, MSG_DONTWAIT);
        if (got == 0) return true; // the server has closed: it is done with every command
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return errno == ECONNRESET;
        }
        wire.received(buf, static_cast<size_t>(got));
    }
    return false;
}

void FtpClient::Impl::checkKept() {
    if (!h || newConnection) return;
    curl_socket_t s = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD) {
        // None kept: libcurl opens and logs in a new one.
        newConnection = true;
        return;
    }
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return; // quiet: alive
    // Between operations the server has nothing to say: what it says now
    // (or its close) ends the connection.
    ::shutdown(s, SHUT_RDWR);
    dropConnection();
    newConnection = true;
}

bool FtpClient::Impl::logInRefused(CURLcode rc) const {
    int code = 0;
    if (!wire.onlyLogIn(code)) return false;
    // "421 There are too many connections from your internet address.":
    // the server says it is full for now, even at the run's first log-in.
    if (code == kClosing) return true;
    // At the first log-in a 530 is a wrong password and a refused
    // connection no server: told at once. Later the account has logged in
    // once, and the server was there.
    if (firstLogIn) return false;
    return (rc == CURLE_COULDNT_CONNECT && code == 0) || (rc == CURLE_LOGIN_DENIED && code == 530);
}

bool FtpClient::Impl::pause(int ms) {
    // The caller's events run meanwhile: a click on 中止 comes through them.
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer since;
    since.start();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (stopNow() || since.elapsed() >= ms) loop.quit();
    });
    tick.start(20);
    while (!stopNow() && since.elapsed() < ms)
        loop.exec();
    return !stopNow();
}

void FtpClient::Impl::dropConnection() {
    CURL* anew = curl_easy_duphandle(h);
    curl_easy_cleanup(h);
    h = anew;
}

bool FtpClient::Impl::send(const QString& remote, FILE* f, qint64 size) {
    if (!mayChange("STOR " + FtpClient::BytesOf(remote))) return false;
    // Whatever the store ends as, the kept listing no longer tells this name.
    unsettled.insert(FtpClient::BytesOf(remote));
    resetOp();
    const QByteArray url = base + encodePath(remote);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Impl::fromFile);
    curl_easy_setopt(h, CURLOPT_READDATA, f);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    const bool ok = perform();
    // The run's own file from here on, whatever the store came to.
    if (wire.to("STOR")) wrote.insert(FtpClient::BytesOf(remote));
    return ok;
}

bool FtpClient::Impl::quote(const QList<QByteArray>& cmds) {
    resetOp();
    curl_slist* q = nullptr;
    for (const QByteArray& c : cmds)
        q = curl_slist_append(q, c.constData());
    curl_easy_setopt(h, CURLOPT_URL, base.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_QUOTE, q);
    opQuote = q;
    const bool ok = perform();
    curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
    opQuote = nullptr;
    curl_slist_free_all(q);
    return ok;
}

bool FtpClient::Impl::ready(std::initializer_list<QString> names) {
    if (busy) return busyRefused();

    if (!h) return notConnected();
    for (const QString& n : names)
        if (n.isEmpty() || hasControlChar(n)) return badName(n);
    return true;
}

bool FtpClient::Impl::notConnected() {
    err = failure(FtpClient::kLostConnection, QStringLiteral("サーバーに接続していません。"), QString(),
                  FtpError::After::Repeat);
    return false;
}

bool FtpClient::Impl::busyRefused() {
    err = failure(20000 + CURLE_AGAIN, QStringLiteral("ほかの転送が終わっていません。"));
    return false;
}

bool FtpClient::Impl::badName(const QString& what) {
    err = failure(20000 + CURLE_URL_MALFORMAT,
                  QStringLiteral("名前が正しくありません: ") + FtpClient::Shown(what));
    return false;
}
