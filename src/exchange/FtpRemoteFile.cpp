#include "exchange/FtpSession.h"

#include <QVector>

using namespace FtpDetail;

// STAT with a path: the file's listing line on the control connection,
// read whole up to the reply's last line. The reply's first line is its
// heading ("213-Status of ..."); the lines between it and the last
// ("213 End of status") are the listing, with or without "213-" before
// each. A file status (213, 212) without listing lines, or a plain 550,
// is "none"; one whose lines cannot all be read, or that lists other
// names only, tells nothing; 211 may be the server's general status
// from one that ignores the path.
FtpClient::Impl::Stat FtpClient::Impl::stat(const QString& remote, qint64& size) {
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

// By SIZE, else STAT, else (with listing) the folder's listing; err
// holds the reason unless the file was seen.
FtpClient::Impl::Look FtpClient::Impl::look(FtpClient& c, const QString& remote, qint64& size, bool listing) {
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
