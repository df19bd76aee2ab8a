#include "exchange/FtpClient.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// libcurl's process-wide set-up, once, before the first handle.
void globalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// The one mapping from libcurl's results to the numbers the windows show.
FtpError mapError(CURLcode rc, const char* detail, long ftpCode) {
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
        e.retry = e.unknown = true;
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
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_PORT_FAILED:
        e.number = FtpClient::kLostConnection;
        e.retry = e.unknown = true;
        why = QStringLiteral("サーバーとの接続が切れました。");
        break;
    default:
        e.number = 20000 + static_cast<int>(rc);
        why = QStringLiteral("転送に失敗しました。");
        break;
    }
    const QString d = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(rc)).trimmed();
    e.text = d.isEmpty() ? why : why + QStringLiteral(" (") + d + QLatin1Char(')');
    return e;
}

FtpError ownError(int number, const QString& text) {
    FtpError e;
    e.number = number;
    e.text = text;
    return e;
}

// A reply's last line: three digits and a blank ("550 text").
bool isFinalReply(const QByteArray& t) {
    return t.size() >= 4 && std::isdigit(static_cast<unsigned char>(t[0])) &&
           std::isdigit(static_cast<unsigned char>(t[1])) && std::isdigit(static_cast<unsigned char>(t[2])) &&
           t[3] == ' ';
}

// The reason inside a failure's text: "転送に失敗しました。 (550 busy)" gives
// "550 busy"; a text of another form is the reason as it stands.
QString reasonOf(const FtpError& e) {
    static const QString head = QStringLiteral("転送に失敗しました。 (");
    if (e.text.startsWith(head) && e.text.endsWith(QLatin1Char(')')))
        return e.text.mid(head.size(), e.text.size() - head.size() - 1);
    return e.text;
}

// A remote path as URL text: every element percent-encoded (UTF-8).
QByteArray encodePath(const QString& path) {
    QByteArray out;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += QUrl::toPercentEncoding(parts[i]);
    }
    return out;
}

bool hasControlChar(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

const QRegularExpression& hostRe() {
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z0-9._-]+|\\[[0-9A-Fa-f:.]+\\])(?::(\\d{1,5}))?$"));
    return re;
}

QString attrFor(bool dir, int mode = -1) {
    QString a = dir ? QStringLiteral("d") : QStringLiteral("-");
    if (mode < 0) mode = dir ? 0755 : 0644;
    static const char rwx[] = "rwx";
    for (int i = 8; i >= 0; --i)
        a += (mode >> i) & 1 ? QLatin1Char(rwx[(8 - i) % 3]) : QLatin1Char('-');
    return a;
}

// One blank-separated field of a listing line and where it starts.
struct Field {
    int start = 0, end = 0;
};

QVector<Field> splitFields(const QString& line, int maxFields) {
    QVector<Field> out;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (i < n && out.size() < maxFields) {
        while (i < n && line.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= n) break;
        const int s = i;
        while (i < n && line.at(i) != QLatin1Char(' '))
            ++i;
        out.push_back({s, i});
    }
    return out;
}

bool allDigits(QStringView s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool isMonth(QStringView s) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (const char* m : months)
        if (s.compare(QLatin1String(m), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isDay(QStringView s) {
    return s.size() <= 2 && allDigits(s) && s.toInt() >= 1 && s.toInt() <= 31;
}

// "00:25" (this half year) or "2025" (older).
bool isTimeOrYear(QStringView s) {
    if (s.size() == 4 && allDigits(s)) return true;
    const int colon = s.indexOf(QLatin1Char(':'));
    return colon >= 1 && colon <= 2 && s.size() - colon == 3 && allDigits(s.left(colon)) &&
           allDigits(s.mid(colon + 1));
}

// The "ls -l" form, read field by field: permissions, link count, owner
// and group (numbers or names; the group may be missing), size (a device's
// "major, minor"), month, day, time or year, then the name with its blanks.
// The size is the first number that a date follows, so an owner or a group
// that is a number is not taken for it.
bool parseUnixLine(const QString& line, FtpEntry& e) {
    static const QRegularExpression permRe(QStringLiteral("^[-dlbcps][-rwxsStTl]{9}[+.@]?$"));
    const QVector<Field> f = splitFields(line, 12);
    const auto text = [&](int i) { return QStringView(line).mid(f[i].start, f[i].end - f[i].start); };
    if (f.size() < 6) return false;
    const QString perm = text(0).toString();
    if (!permRe.match(perm).hasMatch() || !allDigits(text(1))) return false;
    const bool device = perm.startsWith(QLatin1Char('b')) || perm.startsWith(QLatin1Char('c'));
    for (int s = 2; s <= 4 && s < f.size(); ++s) {
        int m = s + 1; // the month
        qint64 size = 0;
        const QStringView t = text(s);
        if (device) {
            const int comma = static_cast<int>(t.indexOf(QLatin1Char(',')));
            if (comma <= 0 || !allDigits(t.left(comma))) continue;
            if (comma == t.size() - 1) {
                if (m >= f.size() || !allDigits(text(m))) continue;
                ++m;
            } else if (!allDigits(t.mid(comma + 1))) {
                continue;
            }
        } else {
            if (!allDigits(t)) continue;
            bool ok = false;
            size = t.toLongLong(&ok);
            if (!ok) continue;
        }
        if (m + 2 >= f.size()) return false;
        if (!isMonth(text(m)) || !isDay(text(m + 1)) || !isTimeOrYear(text(m + 2))) continue;
        // One blank after the time or year; the rest, blanks and all, is the name.
        const int at = f[m + 2].end;
        if (at + 1 >= line.size()) return false;
        QString name = line.mid(at + 1);
        if (perm.startsWith(QLatin1Char('l'))) {
            const int arrow = static_cast<int>(name.indexOf(QStringLiteral(" -> ")));
            if (arrow > 0) name.truncate(arrow);
        }
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
        e.name = name;
        e.attr = perm.left(10);
        e.isDir = perm.startsWith(QLatin1Char('d'));
        e.size = size;
        return true;
    }
    return false;
}

} // namespace

// One thread per client runs the blocking libcurl calls, one at a time;
// starting a thread for every file would cost more than a small file.
class CurlWorker {
  public:
    ~CurlWorker() {
        if (!t_.joinable()) return;
        {
            std::lock_guard<std::mutex> l(m_);
            stop_ = true;
        }
        cv_.notify_one();
        t_.join();
    }
    // Runs job on the worker while the caller waits in a nested event loop.
    void run(const std::function<void()>& job) {
        if (!t_.joinable()) t_ = std::thread([this] { loop(); });
        QEventLoop loop;
        bool done = false;
        {
            std::lock_guard<std::mutex> l(m_);
            job_ = [&] {
                job();
                // The caller leaves its loop only once the job is over.
                QMetaObject::invokeMethod(
                    &loop,
                    [&] {
                        done = true;
                        loop.quit();
                    },
                    Qt::QueuedConnection);
            };
        }
        cv_.notify_one();
        while (!done)
            loop.exec();
    }

  private:
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> l(m_);
                cv_.wait(l, [this] { return stop_ || job_; });
                if (stop_) return;
                job = std::move(job_);
                job_ = nullptr;
            }
            job();
        }
    }
    std::thread t_;
    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool stop_ = false;
};

struct FtpClient::Impl {
    CURL* h = nullptr;
    CurlWorker worker;
    QByteArray base; // "ftp://host:port/"
    int port = 21;
    QByteArray user, pass;
    bool passive = true;
    int timeoutMs = 60000;
    bool mlsd = false;
    bool lastRefused = false;
    bool lastMissing = false;
    ReplaceRecord rec;
    std::atomic<bool> abort{false};
    std::atomic<bool> busy{false};
    FtpError err;
    char errbuf[CURL_ERROR_SIZE] = {};
    QObject ctx; // progress calls are queued to it, on the caller's thread
    std::function<void(qint64, qint64)>* onProgress = nullptr;
    qint64 lastNow = -1;
    QByteArray headers;

    static int xferinfo(void* p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
        auto* d = static_cast<Impl*>(p);
        if (d->abort) return 1;
        const qint64 total = dltotal > 0 ? dltotal : ultotal;
        const qint64 now = dltotal > 0 ? dlnow : ulnow;
        if (now != d->lastNow && d->onProgress && *d->onProgress) {
            d->lastNow = now;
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
    static size_t headerCb(char* b, size_t size, size_t n, void* p) {
        static_cast<Impl*>(p)->headers.append(b, static_cast<qsizetype>(size * n));
        return size * n;
    }
    static size_t toFile(char* b, size_t size, size_t n, void* p) {
        return std::fwrite(b, size, n, static_cast<FILE*>(p)) * size;
    }
    static size_t toBuffer(char* b, size_t size, size_t n, void* p) {
        static_cast<QByteArray*>(p)->append(b, static_cast<qsizetype>(size * n));
        return size * n;
    }
    static size_t fromFile(char* b, size_t size, size_t n, void* p) {
        return std::fread(b, size, n, static_cast<FILE*>(p));
    }

    // The options every operation of a run shares.
    void baseOptions() {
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
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::xferinfo);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::headerCb);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    }

    // Back to a plain operation before the next one sets what it needs.
    void resetOp() {
        curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, nullptr);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, nullptr);
        curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
        curl_easy_setopt(h, CURLOPT_FTPPORT, passive ? nullptr : "-");
        errbuf[0] = 0;
        lastNow = -1;
        headers.clear();
    }

    // Runs the prepared transfer on a worker thread; the caller waits in a
    // nested event loop.
    bool perform() {
        abort = false;
        busy = true;
        CURLcode rc = CURLE_OK;
        worker.run([&] { rc = curl_easy_perform(h); });
        busy = false;
        if (rc == CURLE_OK) {
            err = FtpError();
            return true;
        }
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        err = mapError(rc, errbuf, code);
        return false;
    }

    // Commands on the log-in folder without a transfer.
    bool quote(const QList<QByteArray>& cmds) {
        resetOp();
        curl_slist* q = nullptr;
        for (const QByteArray& c : cmds)
            q = curl_slist_append(q, c.constData());
        curl_easy_setopt(h, CURLOPT_URL, base.constData());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_QUOTE, q);
        const bool ok = perform();
        curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(q);
        return ok;
    }

    // Commands whose refusal is an answer: a failed plain quote makes
    // libcurl drop the connection, so they go with "*" and their replies,
    // the last ones read, decide: each a success (3xx asks for the next
    // command, only the last must be 2xx), else a failure in the server's
    // words.
    bool ask(const QList<QByteArray>& cmds) {
        QList<QByteArray> tolerant;
        for (const QByteArray& c : cmds)
            tolerant << "*" + c;
        if (!quote(tolerant)) return false;
        QList<QByteArray> replies; // final lines "ddd text"
        for (const QByteArray& line : headers.split('\n')) {
            const QByteArray t = line.trimmed();
            if (isFinalReply(t)) replies << t;
        }
        replies = replies.mid(std::max<qsizetype>(0, replies.size() - cmds.size()));
        for (qsizetype i = 0; i < replies.size(); ++i) {
            const bool last = i == replies.size() - 1;
            if (replies[i].startsWith('2') || (!last && replies[i].startsWith('3'))) continue;
            err = ownError(20000 + CURLE_QUOTE_ERROR, QStringLiteral("転送に失敗しました。 (") +
                                                          QString::fromUtf8(replies[i]) + QLatin1Char(')'));
            err.ftpCode = replies[i].left(3).toInt();
            return false;
        }
        if (replies.size() == cmds.size()) return true;
        err = ownError(20000 + CURLE_QUOTE_ERROR, QStringLiteral("転送に失敗しました。 (応答がありません)"));
        err.unknown = true;
        return false;
    }

    // The server's last final reply line ("550 text"), empty when none.
    QByteArray lastReply() const {
        const QList<QByteArray> lines = headers.split('\n');
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const QByteArray t = lines[i].trimmed();
            if (isFinalReply(t)) return t;
        }
        return {};
    }

    // A final reply with this code came during the last operation.
    bool sawReply(const QByteArray& code) const {
        for (const QByteArray& line : headers.split('\n')) {
            const QByteArray t = line.trimmed();
            if (t.startsWith(code + ' ')) return true;
        }
        return false;
    }

    // What STAT of one file told. Unreadable: the server answered with its
    // file status, but in lines this client cannot read.
    enum class Stat { Found, Absent, NoStat, Unreadable, Failed };

    // STAT with a path: the file's listing line on the control connection,
    // read whole up to the reply's last line. The reply's first line is its
    // heading ("213-Status of ..."); the lines between it and the last
    // ("213 End of status") are the listing, with or without "213-" before
    // each. A file status (213, 212) without listing lines, or a plain 550,
    // is "none"; one whose lines cannot all be read, or that lists other
    // names only, tells nothing; 211 may be the server's general status
    // from one that ignores the path.
    Stat stat(const QString& remote, qint64& size) {
        if (!quote({"*STAT " + remote.toUtf8()})) return Stat::Failed;
        QList<QByteArray> lines;
        for (QByteArray l : headers.split('\n')) {
            if (l.endsWith('\r')) l.chop(1);
            lines << l;
        }
        qsizetype end = lines.size() - 1;
        while (end >= 0 && !isFinalReply(lines[end]))
            --end;
        if (end < 0) {
            err = ownError(20000 + CURLE_QUOTE_ERROR,
                           QStringLiteral("転送に失敗しました。 (応答がありません)"));
            err.unknown = true;
            return Stat::Failed;
        }
        const QByteArray code = lines[end].left(3);
        if (code == "500" || code == "501" || code == "502" || code == "504") return Stat::NoStat;
        if (code == "550") {
            err = ownError(20000 + CURLE_REMOTE_FILE_NOT_FOUND, QStringLiteral("転送に失敗しました。 (") +
                                                                    QString::fromUtf8(lines[end]) +
                                                                    QLatin1Char(')'));
            err.ftpCode = 550;
            return Stat::Absent;
        }
        if (!code.startsWith('2')) {
            err = ownError(20000 + CURLE_QUOTE_ERROR, QStringLiteral("転送に失敗しました。 (") +
                                                          QString::fromUtf8(lines[end]) + QLatin1Char(')'));
            err.ftpCode = code.toInt();
            err.unknown = true;
            return Stat::Failed;
        }
        if (code != "213" && code != "212") return Stat::NoStat;
        const QString name = remote.mid(remote.lastIndexOf(QLatin1Char('/')) + 1);
        // The reply's first line: the one after the previous reply's last.
        qsizetype begin = end;
        while (begin > 0 && !isFinalReply(lines[begin - 1]))
            --begin;
        bool unreadable = false;
        for (qsizetype i = begin; i < end; ++i) {
            QByteArray t = lines[i];
            if (t.startsWith(code + '-')) t = t.mid(4);
            while (t.startsWith(' '))
                t.remove(0, 1); // some servers indent the lines
            FtpEntry e;
            if (!FtpClient::ParseListLine(QString::fromUtf8(t), e)) {
                if (i > begin) unreadable = true; // the heading need not be a listing line
                continue;
            }
            if (e.isDir || e.name.mid(e.name.lastIndexOf(QLatin1Char('/')) + 1) != name) {
                unreadable = true;
                continue;
            }
            size = e.size;
            return Stat::Found;
        }
        return unreadable ? Stat::Unreadable : Stat::Absent;
    }

    // What the server shows of one file.
    enum class Look { Sized, Unsized, Absent, CannotTell, Failed };
    // By SIZE, else STAT, else (with listing) the folder's listing; err
    // holds the reason unless the file was seen.
    Look look(FtpClient& c, const QString& remote, qint64& size, bool listing) {
        size = -1;
        resetOp();
        const QByteArray url = base + encodePath(remote);
        QByteArray facts; // libcurl hands the size on as header lines too
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::toBuffer);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &facts);
        if (!perform()) {
            // 550 is the server's word that there is no such file (it may
            // also mean busy or no access: the callers say so with its text).
            if (err.ftpCode == 550 && !err.retry) {
                // In the server's own words.
                if (const QByteArray r = lastReply(); !r.isEmpty()) {
                    err = ownError(20000 + CURLE_REMOTE_FILE_NOT_FOUND,
                                   QStringLiteral("転送に失敗しました。 (") + QString::fromUtf8(r) +
                                       QLatin1Char(')'));
                    err.ftpCode = 550;
                }
                return Look::Absent;
            }
            if (!err.retry && err.number != FtpClient::kAborted) err.unknown = true;
            return Look::Failed;
        }
        curl_off_t n = -1;
        curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n);
        if (n >= 0) {
            size = n;
            return Look::Sized;
        }
        // No SIZE on this server. STAT answers for the one file on the
        // control connection, where a data connection closed early cannot
        // pass for a whole answer.
        switch (stat(remote, size)) {
        case Stat::Found:
            return Look::Sized;
        case Stat::Absent:
            return Look::Absent;
        case Stat::Failed:
            return Look::Failed;
        case Stat::Unreadable: // a listing may still show the file
        case Stat::NoStat:
            break;
        }
        if (!listing) return Look::CannotTell;
        // Neither: the folder's listing gives the size of a file it shows,
        // but a file it leaves out may be there all the same.
        const int slash = static_cast<int>(remote.lastIndexOf(QLatin1Char('/')));
        const QString name = remote.mid(slash + 1);
        QVector<FtpEntry> entries;
        if (!c.List(slash < 0 ? QString() : remote.left(slash), entries)) {
            if (!err.retry && err.number != FtpClient::kAborted) err.unknown = true;
            return Look::Failed;
        }
        for (const FtpEntry& e : entries)
            if (!e.isDir && e.name == name) {
                size = e.size;
                return size < 0 ? Look::Unsized : Look::Sized;
            }
        return Look::CannotTell;
    }

    // An operation may start: not busy, logged in, names without control
    // characters (which would end the command early).
    bool ready(std::initializer_list<QString> names) {
        if (busy) return busyRefused();
        if (!h) return notConnected();
        for (const QString& n : names)
            if (n.isEmpty() || hasControlChar(n)) return badName(n);
        return true;
    }

    // A failure that is no answer of the server's: the step may be done
    // again, or the user stopped it.
    bool passOn() const { return err.retry || err.number == FtpClient::kAborted; }

    bool notConnected() {
        err = ownError(FtpClient::kLostConnection, QStringLiteral("サーバーに接続していません。"));
        err.retry = true;
        return false;
    }
    bool busyRefused() {
        err = ownError(20000 + CURLE_AGAIN, QStringLiteral("ほかの転送が終わっていません。"));
        return false;
    }
    bool badName(const QString& what) {
        err = ownError(20000 + CURLE_URL_MALFORMAT, QStringLiteral("名前が正しくありません: ") + what);
        return false;
    }
};

FtpClient::FtpClient() : d(std::make_unique<Impl>()) {
    globalInit();
    d->onProgress = &onProgress;
}

FtpClient::~FtpClient() {
    // A client going away mid-run ends its connection without waiting for
    // the server's answer.
    if (d->h) curl_easy_cleanup(d->h);
}

void FtpClient::setPassive(bool on) {
    d->passive = on;
}

void FtpClient::setTimeout(int ms) {
    d->timeoutMs = ms > 0 ? ms : 60000;
    if (d->h) d->baseOptions();
}

bool FtpClient::LogIn(const QString& host, const QString& user, const QString& password) {
    if (d->busy) return d->busyRefused();
    if (d->h) LogOut();
    d->mlsd = false;
    const auto m = hostRe().match(host.trimmed());
    if (!m.hasMatch()) {
        d->err = ownError(11001, QStringLiteral("ホスト名が正しくありません。"));
        return false;
    }
    d->rec = ReplaceRecord();
    d->port = m.captured(2).isEmpty() ? 21 : m.captured(2).toInt();
    if (d->port < 1 || d->port > 65535) {
        d->err = ownError(11001, QStringLiteral("ホスト名が正しくありません。"));
        return false;
    }
    if (hasControlChar(user) || hasControlChar(password)) {
        d->err = ownError(12014, QStringLiteral("ログインできません。"));
        return false;
    }
    d->base = "ftp://" + m.captured(1).toUtf8() + "/";
    d->user = user.toUtf8();
    d->pass = password.toUtf8();
    d->h = curl_easy_init();
    d->baseOptions();
    d->resetOp();
    // Log in without a transfer; names go as UTF-8 where the server takes
    // OPTS UTF8 (a refusal is ignored), and FEAT tells whether MLSD exists.
    curl_slist* q = curl_slist_append(nullptr, "*OPTS UTF8 ON");
    q = curl_slist_append(q, "*FEAT");
    curl_easy_setopt(d->h, CURLOPT_URL, d->base.constData());
    curl_easy_setopt(d->h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(d->h, CURLOPT_QUOTE, q);
    const bool ok = d->perform();
    curl_easy_setopt(d->h, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(q);
    if (!ok) {
        curl_easy_cleanup(d->h);
        d->h = nullptr;
        return false;
    }
    for (const QByteArray& line : d->headers.split('\n')) {
        const QByteArray t = line.trimmed().toUpper();
        if (line.startsWith(' ') && (t.startsWith("MLST") || t.startsWith("MLSD"))) d->mlsd = true;
    }
    return true;
}

bool FtpClient::Store(const QString& remote, const QString& localPath) {
    if (!d->ready({remote})) return false;
    FILE* f = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!f) {
        d->err = ownError(20000 + CURLE_READ_ERROR, QStringLiteral("ファイルを開けません: ") + localPath);
        return false;
    }
    const qint64 size = QFileInfo(localPath).size();
    // A server that refuses to overwrite, or stores under a new name, finds
    // no file of the name; a refused delete (none there, or no deletes at
    // all) is left to the store and the check after it.
    if (!d->ask({"DELE " + remote.toUtf8()}) && d->passOn()) {
        std::fclose(f);
        return false;
    }
    d->resetOp();
    const QByteArray url = d->base + encodePath(remote);
    curl_easy_setopt(d->h, CURLOPT_URL, url.constData());
    curl_easy_setopt(d->h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->h, CURLOPT_READFUNCTION, &Impl::fromFile);
    curl_easy_setopt(d->h, CURLOPT_READDATA, f);
    curl_easy_setopt(d->h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    const bool ok = d->perform();
    std::fclose(f);
    return ok && holds(remote, size);
}

bool FtpClient::holds(const QString& remote, qint64 size) {
    qint64 got = -1;
    if (Size(remote, got)) {
        // A server that shows the name without a size took the store as it
        // answered it: no file is refused for a size never given.
        if (got < 0 || got == size) return true;
        d->err = ownError(
            20000 + CURLE_UPLOAD_FAILED,
            QStringLiteral("転送に失敗しました。 (サーバーの %1 は %2 バイトで、送った %3 バイトと違います)")
                .arg(remote)
                .arg(got)
                .arg(size));
        // Held short: the data connection broke although the server answered
        // as if complete. Longer: kept under the name by the server's own
        // rule (appended, or another file's), which sending again won't mend.
        d->err.retry = got < size;
        return false;
    }
    if (d->lastMissing)
        d->err =
            ownError(20000 + CURLE_UPLOAD_FAILED,
                     QStringLiteral("転送に失敗しました。 (サーバーに %1 が見つかりません)").arg(remote));
    return false;
}

bool FtpClient::Size(const QString& remote, qint64& size) {
    size = -1;
    d->lastMissing = false;
    if (!d->ready({remote})) return false;
    switch (d->look(*this, remote, size, true)) {
    case Impl::Look::Sized:
    case Impl::Look::Unsized:
        d->err = FtpError();
        return true;
    case Impl::Look::Absent:
        d->lastMissing = true;
        if (d->err.ftpCode != 550)
            d->err = ownError(20000 + CURLE_REMOTE_FILE_NOT_FOUND,
                              QStringLiteral("サーバーに %1 がありません。").arg(remote));
        return false;
    case Impl::Look::CannotTell:
        d->err = ownError(20000 + CURLE_REMOTE_FILE_NOT_FOUND,
                          QStringLiteral("サーバーの %1 の大きさを確かめられません。").arg(remote));
        d->err.unknown = true;
        return false;
    case Impl::Look::Failed:
        return false;
    }
    return false;
}

bool FtpClient::fileMissing() const {
    return d->lastMissing;
}

bool FtpClient::Fetch(const QString& remote, const QString& localPath, qint64 size) {
    if (!d->ready({remote})) return false;
    const QFileInfo target(localPath);
    // Hidden and without the target's extension, so no pattern of a reader
    // takes a half-written file.
    const QString temp =
        target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part"));
    FILE* f = std::fopen(QFile::encodeName(temp).constData(), "wb");
    if (!f) {
        d->err =
            ownError(20000 + CURLE_WRITE_ERROR, QStringLiteral("ファイルを作成できません: ") + localPath);
        return false;
    }
    d->resetOp();
    const QByteArray url = d->base + encodePath(remote);
    curl_easy_setopt(d->h, CURLOPT_URL, url.constData());
    curl_easy_setopt(d->h, CURLOPT_WRITEFUNCTION, &Impl::toFile);
    curl_easy_setopt(d->h, CURLOPT_WRITEDATA, f);
    bool ok = d->perform();
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        d->err =
            ownError(20000 + CURLE_WRITE_ERROR, QStringLiteral("ファイルを書き込めません: ") + localPath);
    }
    // Without SIZE the server's clean end of the data is all libcurl has to
    // go by: the size the caller was given tells a file cut short, or, where
    // the listing gave none, the size the server gives now.
    if (ok && size < 0) {
        qint64 asked = -1;
        if (d->look(*this, remote, asked, false) == Impl::Look::Sized)
            size = asked;
        else if (d->passOn())
            ok = false;
        d->err = ok ? FtpError() : d->err;
    }
    if (const qint64 got = QFileInfo(temp).size(); ok && size >= 0 && got != size) {
        ok = false;
        const QString shortText = QStringLiteral("サーバーとの接続が切れました。 (%1 は %2 バイトのうち %3 "
                                                 "バイトしか届きませんでした)");
        const QString longText =
            QStringLiteral("転送に失敗しました。 (%1 は %2 バイトで、一覧の %3 バイトと違います)");
        d->err = got < size
                     ? ownError(kLostConnection, shortText.arg(remote).arg(size).arg(got))
                     : ownError(20000 + CURLE_FTP_COULDNT_RETR_FILE, longText.arg(remote).arg(got).arg(size));
        d->err.retry = got < size;
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                                QFile::encodeName(localPath).toStdString(), ec);
        if (ec) {
            ok = false;
            d->err =
                ownError(20000 + CURLE_WRITE_ERROR, QStringLiteral("ファイルを書き込めません: ") + localPath);
        }
    }
    if (!ok) QFile::remove(temp);
    return ok;
}

bool FtpClient::List(const QString& remoteFolder, QVector<FtpEntry>& entries) {
    entries.clear();
    d->lastRefused = false;
    if (!d->ready({})) return false;
    if (hasControlChar(remoteFolder)) return d->badName(remoteFolder);
    QString folder = remoteFolder;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QByteArray url = d->base + (folder.isEmpty() ? QByteArray() : encodePath(folder) + "/");
    const auto fetch = [&](QByteArray& data) {
        d->resetOp();
        curl_easy_setopt(d->h, CURLOPT_URL, url.constData());
        curl_easy_setopt(d->h, CURLOPT_TRANSFERTEXT, 1L);
        if (d->mlsd) curl_easy_setopt(d->h, CURLOPT_CUSTOMREQUEST, "MLSD");
        curl_easy_setopt(d->h, CURLOPT_WRITEFUNCTION, &Impl::toBuffer);
        curl_easy_setopt(d->h, CURLOPT_WRITEDATA, &data);
        if (d->perform()) return true;
        d->lastRefused = d->err.ftpCode == 550 || (d->mlsd && d->err.ftpCode == 501);
        return false;
    };
    // Every line of a listing ends with its line end: data that stops
    // inside a line was cut, whatever the server answered after it.
    const auto cut = [](const QByteArray& data) { return !data.isEmpty() && !data.endsWith('\n'); };
    QByteArray data;
    if (!fetch(data)) return false;
    if (cut(data)) {
        QByteArray again;
        if (!fetch(again)) return false;
        if (cut(again) && again != data) {
            d->err = ownError(kLostConnection,
                              QStringLiteral("サーバーとの接続が切れました。 (一覧が途中で切れました)"));
            d->err.retry = d->err.unknown = true;
            return false;
        }
        data = again;
    }
    for (const QByteArray& raw : data.split('\n')) {
        const QString line = QString::fromUtf8(raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw);
        FtpEntry e;
        if (d->mlsd ? ParseMlsdLine(line, e) : ParseListLine(line, e)) entries.push_back(e);
    }
    return true;
}

bool FtpClient::Delete(const QString& remote) {
    if (!d->ready({remote})) return false;
    return d->ask({"DELE " + remote.toUtf8()});
}

bool FtpClient::DeleteIfExists(const QString& remote) {
    if (Delete(remote)) return true;
    if (d->passOn()) return false;
    // Refused: by a server without deletes, or because there is no such
    // file. Only the server's word for the name itself tells which.
    const FtpError refused = d->err;
    qint64 size = -1;
    if (Size(remote, size)) {
        d->err = refused; // still there: the delete was refused
        return false;
    }
    if (!d->lastMissing) {
        if (!d->passOn()) {
            d->err =
                ownError(refused.number,
                         refused.text + QStringLiteral(" (%1 が残っているか確かめられません)").arg(remote));
            d->err.unknown = true;
        }
        return false;
    }
    d->err = FtpError();
    return true;
}

bool FtpClient::Rename(const QString& from, const QString& to) {
    if (!d->ready({from, to})) return false;
    return d->ask({"RNFR " + from.toUtf8(), "RNTO " + to.toUtf8()});
}

bool FtpClient::renameStep(const QString& temp, const QString& target) {
    using Step = ReplaceRecord::Step;
    if (Rename(temp, target)) {
        d->rec.rename = Step::Confirmed;
        return true;
    }
    // A rename stopped or without its answer may have been carried out, once
    // RNTO went out: it goes only after RNFR's 350. A refusal is judged by
    // the caller, from what temp is now.
    if (d->passOn() && d->sawReply("350")) {
        d->rec.rename = Step::Unanswered;
        d->rec.renameWentUnanswered = true;
    }
    return false;
}

bool FtpClient::deleteOld(const QString& target) {
    using Step = ReplaceRecord::Step;
    if (Delete(target)) {
        d->rec.oldDelete = Step::Confirmed;
        return true;
    }
    if (d->passOn()) {
        d->rec.oldDelete = Step::Unanswered;
        return false;
    }
    // Refused: nothing was deleted now. Either a server without deletes
    // keeps the old file, or there is none (an earlier delete of this run
    // whose answer was lost may have taken it).
    const FtpError refused = d->err;
    qint64 old = -1;
    if (Size(target, old)) {
        d->rec.oldDelete = Step::NotDone;
        d->err = ownError(
            refused.number,
            QStringLiteral("転送に失敗しました。 (サーバーが %1 の上書きも削除も拒否しました)").arg(target));
        d->err.ftpCode = refused.ftpCode;
        return false;
    }
    if (d->lastMissing) {
        d->rec.oldDelete = Step::Confirmed; // none there
        return true;
    }
    if (!d->passOn()) {
        d->err = ownError(refused.number,
                          refused.text + QStringLiteral(" (%1 が残っているか確かめられません)").arg(target));
        d->err.unknown = true;
    }
    return false;
}

bool FtpClient::Replace(const QString& temp, const QString& target, qint64 size) {
    using Step = ReplaceRecord::Step;
    if (!d->ready({temp, target})) return false;
    const int ts = static_cast<int>(temp.lastIndexOf(QLatin1Char('/')));
    const int gs = static_cast<int>(target.lastIndexOf(QLatin1Char('/')));
    if (temp.left(std::max(ts, 0)) != target.left(std::max(gs, 0))) return d->badName(target);
    ReplaceRecord& r = d->rec;
    if (r.temp != temp || r.target != target) {
        r = ReplaceRecord();
        r.temp = temp;
        r.target = target;
    }
    r.published = false;
    const auto inPlace = [&] {
        if (!holds(target, size)) return false;
        r.published = true;
        return true;
    };
    // The server put the new file there: only the final name is checked.
    if (r.rename == Step::Confirmed) return inPlace();
    if (renameStep(temp, target)) return inPlace();
    if (d->passOn()) return false;
    // Refused: either the server will not rename onto an existing file, or
    // temp is gone because a rename of this run was carried out though its
    // answer was lost. Only the server's answer for temp itself tells,
    // never a listing (one cut short would leave it out).
    qint64 tempSize = -1;
    if (!Size(temp, tempSize)) {
        if (d->lastMissing && r.renameWentUnanswered) return inPlace(); // renamed already
        if (!d->passOn()) {
            d->err = ownError(20000 + CURLE_UPLOAD_FAILED,
                              QStringLiteral("転送に失敗しました。 (%1 が %2 になったか確かめられません。%3)")
                                  .arg(temp, target, reasonOf(d->err)));
            d->err.unknown = true;
        }
        return false;
    }
    r.rename = Step::NotDone; // temp is still there
    // A size the server never gave refuses nothing: the store was checked
    // as far as it could be.
    if (tempSize >= 0 && tempSize != size) {
        d->err = ownError(
            20000 + CURLE_UPLOAD_FAILED,
            QStringLiteral("転送に失敗しました。 (サーバーの %1 は %2 バイトで、送った %3 バイトと違います)")
                .arg(temp)
                .arg(tempSize)
                .arg(size));
        return false;
    }
    // The server will not rename onto the old file: it goes first, now that
    // the new one is whole on the server.
    if (!deleteOld(target)) return false;
    if (!renameStep(temp, target)) return false;
    return inPlace();
}

FtpClient::TargetState FtpClient::targetState() const {
    using Step = ReplaceRecord::Step;
    const ReplaceRecord& r = d->rec;
    if (r.published || r.rename == Step::Confirmed) return TargetState::Replaced;
    switch (r.oldDelete) {
    case Step::Confirmed:
        return r.rename == Step::Unanswered ? TargetState::MaybeMissing : TargetState::Missing;
    case Step::Unanswered:
        return TargetState::MaybeMissing;
    case Step::NotDone:
        break;
    }
    return TargetState::Kept;
}

void FtpClient::LogOut() {
    if (!d->h || d->busy) return;
    // The clean-up says QUIT and waits for the answer: off the caller's thread.
    CURL* h = d->h;
    d->h = nullptr;
    d->busy = true;
    d->worker.run([h] { curl_easy_cleanup(h); });
    d->busy = false;
}

void FtpClient::Abort() {
    d->abort = true;
}

bool FtpClient::Busy() const {
    return d->busy;
}

bool FtpClient::LoggedIn() const {
    return d->h != nullptr;
}

const FtpError& FtpClient::lastError() const {
    return d->err;
}

bool FtpClient::folderRefused() const {
    return d->lastRefused;
}

bool FtpClient::ParseListLine(const QString& line, FtpEntry& e) {
    static const QRegularExpression dosRe(QStringLiteral(
        "^(\\d{2}-\\d{2}-\\d{2,4})\\s+(\\d{1,2}:\\d{2}\\s*[AaPp][Mm])\\s+(<DIR>|\\d+)\\s+(.+)$"));
    if (parseUnixLine(line, e)) return true;
    if (const auto m = dosRe.match(line); m.hasMatch()) {
        e.name = m.captured(4);
        e.isDir = m.captured(3) == QLatin1String("<DIR>");
        e.size = e.isDir ? 0 : m.captured(3).toLongLong();
        e.attr = attrFor(e.isDir);
        return e.name != QLatin1String(".") && e.name != QLatin1String("..");
    }
    return false;
}

bool FtpClient::ParseMlsdLine(const QString& line, FtpEntry& e) {
    const int sp = line.indexOf(QLatin1Char(' '));
    if (sp <= 0 || sp + 1 >= line.size()) return false;
    QString type;
    qint64 size = -1; // the "size" fact is optional
    int mode = -1;
    for (const QString& fact : line.left(sp).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = fact.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = fact.left(eq).toLower(), val = fact.mid(eq + 1);
        if (key == QLatin1String("type"))
            type = val.toLower();
        else if (key == QLatin1String("size")) {
            bool ok = false;
            const qint64 v = val.toLongLong(&ok);
            if (ok && v >= 0) size = v;
        } else if (key == QLatin1String("unix.mode")) {
            bool ok = false;
            const int v = val.toInt(&ok, 8);
            if (ok) mode = v & 0777;
        }
    }
    if (type != QLatin1String("file") && type != QLatin1String("dir")) return false; // cdir, pdir, links
    e.name = line.mid(sp + 1);
    e.isDir = type == QLatin1String("dir");
    e.size = e.isDir ? 0 : size;
    e.attr = attrFor(e.isDir, mode);
    return !e.name.isEmpty();
}

bool FtpClient::IsBareName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || hasControlChar(name)) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    return name != QLatin1String("..");
}

bool FtpClient::MatchPattern(const QString& name, const QString& pattern) {
    const QRegularExpression re = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    return re.match(name).hasMatch();
}
