#pragma once
// What lies behind FtpClient's face: the libcurl session of one log-in.
// Seen only by the client's own files, never by the windows.
#include "exchange/FtpClient.h"
#include "exchange/FtpCurlWorker.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <curl/curl.h>
#include <initializer_list>
#include <memory>

struct ReplaceRecord; // FtpReplace.cpp: only Replace writes and reads it

namespace FtpDetail {
// The one mapping from libcurl's results to the numbers the windows show.
FtpError mapError(CURLcode rc, const char* detail, long ftpCode);
FtpError ownError(int number, const QString& text);
// A remote path as URL text: every element percent-encoded (UTF-8).
QByteArray encodePath(const QString& path);
bool hasControlChar(const QString& s);
// A reply's last line: three digits and a blank ("550 text").
bool isFinalReply(const QByteArray& t);
// The reason inside a failure's text: "転送に失敗しました。 (550 busy)" gives
// "550 busy"; a text of another form is the reason as it stands.
QString reasonOf(const FtpError& e);
} // namespace FtpDetail

struct FtpClient::Impl {
    Impl();
    ~Impl();

    CURL* h = nullptr;
    FtpCurlWorker worker;
    QByteArray base; // "ftp://host:port/"
    int port = 21;
    QByteArray user, pass;
    bool passive = true;
    int timeoutMs = 60000;
    bool mlsd = false;
    bool lastRefused = false;
    bool lastMissing = false;
    std::unique_ptr<ReplaceRecord> rec;
    std::atomic<bool> abort{false};
    std::atomic<bool> busy{false};
    FtpError err;
    char errbuf[CURL_ERROR_SIZE] = {};
    QObject ctx; // progress calls are queued to it, on the caller's thread
    std::function<void(qint64, qint64)>* onProgress = nullptr;
    qint64 lastNow = -1;
    QByteArray headers;

    static int xferinfo(void* p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);
    static size_t headerCb(char* b, size_t size, size_t n, void* p);
    static size_t toFile(char* b, size_t size, size_t n, void* p);
    static size_t toBuffer(char* b, size_t size, size_t n, void* p);
    static size_t fromFile(char* b, size_t size, size_t n, void* p);

    // The options every operation of a run shares.
    void baseOptions();
    // Back to a plain operation before the next one sets what it needs.
    void resetOp();
    // Runs the prepared transfer on a worker thread; the caller waits in a
    // nested event loop.
    bool perform();
    // Commands on the log-in folder without a transfer.
    bool quote(const QList<QByteArray>& cmds);

    // FtpReplies.cpp: what the server answered.
    // Commands whose refusal is an answer: a failed plain quote makes
    // libcurl drop the connection, so they go with "*" and their replies,
    // the last ones read, decide: each a success (3xx asks for the next
    // command, only the last must be 2xx), else a failure in the server's
    // words.
    bool ask(const QList<QByteArray>& cmds);
    // The server's last final reply line ("550 text"), empty when none.
    QByteArray lastReply() const;
    // A final reply with this code came during the last operation.
    bool sawReply(const QByteArray& code) const;

    // FtpRemoteFile.cpp: what the server shows of one file.
    enum class Stat { Found, Absent, NoStat, Unreadable, Failed };
    Stat stat(const QString& remote, qint64& size);
    enum class Look { Sized, Unsized, Absent, CannotTell, Failed };
    Look look(FtpClient& c, const QString& remote, qint64& size, bool listing);

    // FtpReplace.cpp: a new log-in starts a new record.
    void forgetReplace();

    // An operation may start: not busy, logged in, names without control
    // characters (which would end the command early).
    bool ready(std::initializer_list<QString> names);
    // A failure that is no answer of the server's: the step may be done
    // again, or the user stopped it.
    bool passOn() const { return err.retry || err.number == FtpClient::kAborted; }
    bool notConnected();
    bool busyRefused();
    bool badName(const QString& what);
};
