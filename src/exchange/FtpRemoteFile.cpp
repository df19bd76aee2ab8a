// The questions about remote files and folders: SIZE, STAT and listings,
// each read from the reply to its own command.
#include "exchange/FtpSession.h"

#include <QVector>

using namespace FtpDetail;

namespace {

// An MLSD line of any type: facts ("name=value;" each) and a name.
bool mlsdForm(const QString& line) {
    const int sp = static_cast<int>(line.indexOf(QLatin1Char(' ')));
    if (sp <= 0 || sp + 1 >= line.size() || line.at(sp - 1) != QLatin1Char(';')) return false;
    for (const QString& fact : line.left(sp).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (fact.indexOf(QLatin1Char('=')) <= 0) return false;
    return true;
}

bool readable(const QString& line, bool mlsd) {
    FtpEntry e;
    if (mlsd) return mlsdForm(line);
    return FtpClient::ParseListLine(line, e) || line.startsWith(QLatin1String("total "));
}

// A listing's last line can be read as its other lines are: one cut short
// is not. MLSD has one form. A LIST line that ends with its line end is
// whole, in a form this client may not read; one without it is cut unless
// no line before it can be read either (a form not read, from a server
// that leaves out the last line end).
bool lastLineReadable(const QByteArray& data, bool mlsd) {
    QList<QByteArray> lines = data.split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QStringList text;
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r')) raw.chop(1);
        text << QString::fromUtf8(raw);
    }
    if (text.isEmpty() || readable(text.last(), mlsd)) return true;
    if (mlsd) return false;
    if (data.endsWith('\n')) return true;
    if (text.size() == 1) return false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (readable(text[i], mlsd)) return false;
    return true;
}

QVector<FtpEntry> entriesOf(const QByteArray& data, bool mlsd) {
    QVector<FtpEntry> out;
    for (const QByteArray& raw : data.split('\n')) {
        const QString line = QString::fromUtf8(raw.endsWith('\r') ? raw.left(raw.size() - 1) : raw);
        FtpEntry e;
        if (mlsd ? FtpClient::ParseMlsdLine(line, e) : FtpClient::ParseListLine(line, e)) out.push_back(e);
    }
    return out;
}

FtpError cutListing() {
    FtpError e = ownError(FtpClient::kLostConnection,
                          QStringLiteral("サーバーとの接続が切れました。 (一覧が途中で切れました)"));
    e.retry = e.unknown = true;
    return e;
}

// What STAT of one file answered: found with its size, absent, or nothing
// that tells (not offered, a general status, lines this client cannot read).
enum class Stat { Found, Absent, Untold };

// STAT with a path: the file's listing line on the control connection.
// The reply's first line is its heading ("213-Status of ..."); the lines
// between it and the last ("213 End of status") are the listing, with or
// without "213-" before each. A file status (213, 212) without listing
// lines is "none"; one whose lines cannot all be read, or that lists other
// names only, tells nothing; 211 is the server's general status from one
// that ignores the path.
Stat readStat(const FtpReply& r, const QString& remote, qint64& size) {
    if (r.code != 213 && r.code != 212) return Stat::Untold;
    const QString name = remote.mid(remote.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray dash = QByteArray::number(r.code) + '-';
    bool listed = false;
    for (qsizetype i = 0; i + 1 < r.lines.size(); ++i) {
        QByteArray t = r.lines[i];
        if (t.startsWith(dash)) t = t.mid(4);
        while (t.startsWith(' '))
            t.remove(0, 1); // some servers indent the lines
        FtpEntry e;
        if (!FtpClient::ParseListLine(QString::fromUtf8(t), e)) {
            if (i > 0) listed = true; // the heading need not be a listing line
            continue;
        }
        listed = true;
        if (!e.isDir && e.name.mid(e.name.lastIndexOf(QLatin1Char('/')) + 1) == name) {
            size = e.size;
            return Stat::Found;
        }
    }
    return listed ? Stat::Untold : Stat::Absent;
}

// A command the server does not offer, or not with a path.
bool notOffered(int code) {
    return code == 500 || code == 501 || code == 502 || code == 504;
}

} // namespace

RemoteFile FtpClient::Impl::examine(const QString& remote) {
    RemoteFile f;
    const auto noAnswer = [&] {
        if (!err.retry && err.number != FtpClient::kAborted) err.unknown = true;
        f.answer = RemoteFile::NoAnswer;
        return f;
    };
    const auto answer = [&](RemoteFile::Answer a, const FtpReply* r, qint64 size = -1) {
        f.answer = a;
        f.size = size;
        if (a == RemoteFile::Sized || a == RemoteFile::Unsized)
            err = FtpError();
        else if (r)
            err = refusedBy(*r, 20000 + CURLE_REMOTE_FILE_NOT_FOUND);
        if (a == RemoteFile::Refused || a == RemoteFile::NoAnswer) err.unknown = true;
        return f;
    };

    // SIZE, as libcurl asks it before a transfer that is not made.
    resetOp();
    const QByteArray url = base + encodePath(remote);
    QByteArray facts; // libcurl hands the size on as header lines too
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::toBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &facts);
    const bool sized = perform();
    FtpReply refusal; // SIZE's refusal in other words, kept while STAT is asked
    if (const FtpReply* r = wire.to("SIZE"); r && r->answered()) {
        if (r->code == 213) {
            bool ok = false;
            const qint64 n = r->text.trimmed().toLongLong(&ok);
            if (ok && n >= 0) return answer(RemoteFile::Sized, r, n);
        }
        if (r->saysAbsent()) return answer(RemoteFile::Absent, r);
        if (r->refusal())
            refusal = *r;
        else if (!notOffered(r->code) && r->code != 213)
            return answer(RemoteFile::NoAnswer, r);
    } else if (!sized) {
        return noAnswer();
    }

    // STAT answers for the one file on the control connection, where a data
    // connection closed early cannot pass for a whole answer.
    if (!quote({"*STAT " + remote.toUtf8()})) return noAnswer();
    const FtpReply* st = wire.to("STAT " + remote.toUtf8());
    if (!st || !st->answered()) {
        err = ownError(20000 + CURLE_QUOTE_ERROR, QStringLiteral("転送に失敗しました。 (応答がありません)"));
        return noAnswer();
    }
    if (st->saysAbsent()) return answer(RemoteFile::Absent, st);
    if (st->refusal()) return answer(RemoteFile::Refused, st);
    if (!notOffered(st->code) && !st->positive()) return answer(RemoteFile::NoAnswer, st);
    qint64 size = -1;
    switch (readStat(*st, remote, size)) {
    case Stat::Found:
        return answer(RemoteFile::Sized, st, size);
    case Stat::Absent:
        return answer(RemoteFile::Absent, st);
    case Stat::Untold:
        break;
    }
    // SIZE refused the file itself, and STAT did not tell otherwise.
    if (refusal.answered()) return answer(RemoteFile::Refused, &refusal);

    // The folder's listing: "ls -l" gives every size; MLSD, where LIST's
    // lines cannot be read, may show the file without one. A file neither
    // shows may be there all the same.
    const int slash = static_cast<int>(remote.lastIndexOf(QLatin1Char('/')));
    const QString folder = slash < 0 ? QString() : remote.left(slash);
    const QString name = remote.mid(slash + 1);
    for (const bool useMlsd : {false, true}) {
        if (useMlsd && !mlsd) break;
        QVector<FtpEntry> entries;
        switch (listing(folder, useMlsd, false, entries)) {
        case Listing::Data:
            break;
        case Listing::Absent: // no such folder: no such file in it
            f.answer = RemoteFile::Absent;
            return f;
        case Listing::Refused:
        case Listing::Failed:
            return noAnswer();
        }
        for (const FtpEntry& e : entries)
            if (!e.isDir && e.name == name)
                return e.size < 0 ? answer(RemoteFile::Unsized, nullptr)
                                  : answer(RemoteFile::Sized, nullptr, e.size);
    }
    err = ownError(20000 + CURLE_REMOTE_FILE_NOT_FOUND,
                   QStringLiteral("サーバーの %1 の大きさを確かめられません。").arg(remote));
    return noAnswer();
}

RemoteFile FtpClient::Examine(const QString& remote) {
    if (!d->ready({remote})) return RemoteFile();
    return d->examine(remote);
}

bool FtpClient::Size(const QString& remote, qint64& size) {
    const RemoteFile f = Examine(remote);
    size = f.size;
    return f.there();
}

bool FtpClient::Delete(const QString& remote) {
    if (!d->ready({remote})) return false;
    return d->ask({"DELE " + remote.toUtf8()});
}

bool FtpClient::DeleteIfExists(const QString& remote) {
    if (Delete(remote)) return true;
    if (d->passOn()) return false;
    const FtpReply dele = d->asked.value(0);
    if (!dele.answered()) return false; // unknown already
    if (dele.saysAbsent()) {
        d->err = FtpError();
        return true;
    }
    // Refused: by a server without deletes, or in words that do not say
    // whether there is such a file. Only the server's word for the name
    // itself tells which.
    const FtpError refused = d->err;
    const RemoteFile f = d->examine(remote);
    if (f.there()) {
        d->err = refused; // still there: the delete was refused
        return false;
    }
    if (f.answer == RemoteFile::Absent) {
        d->err = FtpError();
        return true;
    }
    d->untoldAfterRefusal(refused, remote);
    return false;
}

void FtpClient::Impl::untoldAfterRefusal(const FtpError& refused, const QString& name) {
    if (passOn()) return;
    err = ownError(refused.number,
                   refused.text + QStringLiteral(" (%1 が残っているか確かめられません)").arg(name));
    err.ftpCode = refused.ftpCode;
    err.unknown = true;
}

FtpClient::Impl::Listing FtpClient::Impl::listOnce(const QString& folder, bool useMlsd, QByteArray& data) {
    data.clear();
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    const QByteArray url = base + (f.isEmpty() ? QByteArray() : encodePath(f) + "/");
    resetOp();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
    if (useMlsd) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::toBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &data);
    const bool ok = perform();
    // libcurl takes a 450 to a listing for an empty folder: the reply tells.
    if (const FtpReply* r = wire.to(useMlsd ? "MLSD" : "LIST"); r && r->answered() && !r->positive()) {
        if (r->saysAbsent()) {
            err = refusedBy(*r, 20000 + CURLE_REMOTE_FILE_NOT_FOUND);
            return Listing::Absent;
        }
        if (r->code == 450 || r->code == 550 || (useMlsd && r->code == 501)) {
            err = refusedBy(*r, 20000 + CURLE_REMOTE_ACCESS_DENIED);
            return Listing::Refused;
        }
    }
    return ok ? Listing::Data : Listing::Failed;
}

FtpClient::Impl::Listing FtpClient::Impl::listing(const QString& folder, bool useMlsd, bool agreed,
                                                  QVector<FtpEntry>& entries) {
    entries.clear();
    // Every line of a listing ends with its line end and can be read: data
    // that stops inside a line was cut, whatever the server answered.
    const auto whole = [&](const QByteArray& d) {
        return d.isEmpty() || (d.endsWith('\n') && lastLineReadable(d, useMlsd));
    };
    QByteArray data, again;
    if (const Listing a = listOnce(folder, useMlsd, data); a != Listing::Data) return a;
    // A caller that empties what it had takes only a listing the server
    // gave twice in a row; a cut at a line's end shows as a difference.
    const int most = agreed ? 3 : 2;
    for (int n = 1;; ++n) {
        if (!agreed && whole(data)) break;
        if (n >= most) {
            err = cutListing();
            return Listing::Failed;
        }
        if (const Listing a = listOnce(folder, useMlsd, again); a != Listing::Data) return a;
        // The same text twice: whole, or a server whose listings always end
        // so (without the last line end), but never a last line cut short.
        if (again == data && lastLineReadable(again, useMlsd)) break;
        if (!agreed && whole(again)) {
            data = again;
            break;
        }
        data = again;
    }
    entries = entriesOf(data, useMlsd);
    err = FtpError();
    return Listing::Data;
}

bool FtpClient::List(const QString& remoteFolder, QVector<FtpEntry>& entries) {
    entries.clear();
    if (!d->ready({})) return false;
    if (hasControlChar(remoteFolder)) return d->badName(remoteFolder);
    return d->listing(remoteFolder, d->mlsd, false, entries) == Impl::Listing::Data;
}

FtpClient::FolderState FtpClient::ListAgreed(const QString& remoteFolder, QVector<FtpEntry>& entries) {
    entries.clear();
    if (!d->ready({})) return FolderState::Failed;
    if (hasControlChar(remoteFolder)) {
        d->badName(remoteFolder);
        return FolderState::Failed;
    }
    switch (d->listing(remoteFolder, d->mlsd, true, entries)) {
    case Impl::Listing::Data:
        return FolderState::Listed;
    case Impl::Listing::Absent:
        return FolderState::Absent;
    case Impl::Listing::Refused:
    case Impl::Listing::Failed:
        break;
    }
    return FolderState::Failed;
}
