// The questions about remote files: SIZE, STAT and their folder's listing,
// each read from the reply to its own command.
#include "exchange/FtpSession.h"

#include <QVector>

using namespace FtpDetail;

namespace {

// STAT with a path: the file's listing line on the control connection.
// The reply's first line is its heading ("213-Status of ..."); the lines
// between it and the last ("213 End of status") are the listing, with or
// without "213-" before each. Only a line for the file itself tells: a
// status without such a line (some servers give one for a file they cannot
// see, which may be there all the same), lines this client cannot read, or
// the server's general status (211, from one that ignores the path) do not.
bool readStat(const FtpReply& r, const QString& remote, qint64& size) {
    if (r.code != 213 && r.code != 212) return false;
    const QString name = remote.mid(remote.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray dash = QByteArray::number(r.code) + '-';
    for (qsizetype i = 0; i + 1 < r.lines.size(); ++i) {
        QByteArray t = r.lines[i];
        if (t.startsWith(dash)) t = t.mid(4);
        while (t.startsWith(' '))
            t.remove(0, 1); // some servers indent the lines
        FtpEntry e;
        if (!FtpClient::ParseListLine(FtpClient::NameOf(t), e)) continue;
        if (!e.isDir && FtpClient::BytesOf(e.name.mid(e.name.lastIndexOf(QLatin1Char('/')) + 1)) ==
                            FtpClient::BytesOf(name)) {
            size = e.size;
            return true;
        }
    }
    return false;
}

// A command the server does not offer, or not with a path.
bool notOffered(int code) {
    return code == 500 || code == 501 || code == 502 || code == 504;
}

const FtpEntry* fileIn(const QVector<FtpEntry>& entries, const QString& name) {
    const QByteArray bytes = FtpClient::BytesOf(name);
    for (const FtpEntry& e : entries)
        if (!e.isDir && FtpClient::BytesOf(e.name) == bytes) return &e;
    return nullptr;
}

} // namespace

RemoteFile FtpClient::Impl::examine(const QString& remote) {
    RemoteFile f;
    const auto there = [&](qint64 size) {
        f.answer = size < 0 ? RemoteFile::Unsized : RemoteFile::Sized;
        f.size = size;
        err = FtpError();
        return f;
    };
    const auto absent = [&](const QString& reason) {
        f.answer = RemoteFile::Absent;
        f.reason = reason;
        err = failure(20000 + CURLE_REMOTE_FILE_NOT_FOUND, failedHead(), reason);
        return f;
    };
    // No answer that tells, for the reason err holds: what the server holds
    // is not known (unless the question may be asked again, or was stopped).
    const auto untold = [&](RemoteFile::Answer a = RemoteFile::NoAnswer) {
        f.answer = a;
        f.reason = err.reason;
        if (!passOn()) err.after = FtpError::After::Untold;
        return f;
    };
    const auto untoldBy = [&](const FtpReply& r, RemoteFile::Answer a = RemoteFile::NoAnswer) {
        err = refusedBy(r, 20000 + CURLE_REMOTE_FILE_NOT_FOUND);
        return untold(a);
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
    FtpReply refusal; // the file's own question refused in other words
    if (const FtpReply* r = wire.to("SIZE"); r && r->answered()) {
        if (r->code == 213) {
            bool ok = false;
            const qint64 n = r->text.trimmed().toLongLong(&ok);
            if (ok && n >= 0) return there(n);
        }
        if (r->saysAbsent()) return absent(r->words());
        if (r->refusal())
            refusal = *r;
        else if (!notOffered(r->code) && r->code != 213)
            return untoldBy(*r);
    } else if (!sized) {
        return untold();
    }

    // STAT answers for the one file on the control connection, where a data
    // connection closed early cannot pass for a whole answer.
    const QByteArray stat = "STAT " + FtpClient::BytesOf(remote);
    if (!quote({"*" + stat})) return untold();
    const FtpReply* st = wire.to(stat);
    if (!st || !st->answered()) {
        err = failure(20000 + CURLE_QUOTE_ERROR, failedHead(), FtpReply().words());
        return untold();
    }
    if (st->saysAbsent()) return absent(st->words());
    if (st->refusal()) {
        if (!refusal.answered()) refusal = *st;
    } else if (!notOffered(st->code) && !st->positive()) {
        return untoldBy(*st);
    } else if (qint64 size = -1; readStat(*st, remote, size)) {
        return there(size);
    }

    // The folder's whole listing tells, in any language: a file it leaves
    // out is not there; one it shows but whose question was refused is
    // refused (in use, no access). The run's own listing of the folder
    // serves, except for a name a store or delete of this run went to since
    // (vsftpd answers every new file's questions so, and a listing read
    // for each would grow with the folder).
    const int slash = static_cast<int>(remote.lastIndexOf(QLatin1Char('/')));
    const QString folderPath = slash < 0 ? QString() : remote.left(slash);
    const QString name = remote.mid(slash + 1);
    QVector<FtpEntry> entries;
    if (const auto kept = seen.constFind(folderPath);
        kept != seen.constEnd() && !unsettled.contains(FtpClient::BytesOf(remote))) {
        entries = *kept;
    } else {
        switch (folder(folderPath, entries)) {
        case Listing::Data:
            keepListing(folderPath, entries);
            break;
        case Listing::Absent: // no such folder: no such file in it
            return absent(err.reason);
        case Listing::Refused:
        case Listing::Failed:
            if (refusal.answered() && !passOn()) return untoldBy(refusal);
            return untold();
        }
    }
    const FtpEntry* e = fileIn(entries, name);
    if (!e) return absent(QStringLiteral("サーバーの一覧に %1 がありません").arg(FtpClient::Shown(remote)));
    if (refusal.answered()) return untoldBy(refusal, RemoteFile::Refused);
    if (e->size >= 0) return there(e->size);
    // MLSD's size fact is optional; LIST's "ls -l" form always has one.
    if (mlsd) {
        QVector<FtpEntry> listed;
        if (listing(folderPath, false, listed) == Listing::Data)
            if (const FtpEntry* l = fileIn(listed, name); l && l->size >= 0) return there(l->size);
        if (passOn()) return untold();
    }
    return there(-1);
}

RemoteFile FtpClient::Examine(const QString& remoteName) {
    QString remote = remoteName;
    if (!d->ready({remote}) || !d->toServer(remote)) return RemoteFile();
    return d->examine(remote);
}

bool FtpClient::Size(const QString& remote, qint64& size) {
    const RemoteFile f = Examine(remote);
    size = f.size;
    return f.there();
}

bool FtpClient::Delete(const QString& remoteName) {
    QString remote = remoteName;
    if (!d->ready({remote}) || !d->toServer(remote)) return false;
    if (!d->ask({"DELE " + BytesOf(remote)}).ok) return false;
    d->noteFile(remote, -1);
    return true;
}

bool FtpClient::DeleteIfExists(const QString& remoteName) {
    QString remote = remoteName;
    if (!d->ready({remote}) || !d->toServer(remote)) return false;
    // After a stop only the run's own files go (the delete says which).
    const Impl::AfterStop asking(*d);
    const Impl::Answers deleted = d->ask({"DELE " + BytesOf(remote)});
    const auto gone = [&] {
        d->noteFile(remote, -1);
        d->err = FtpError();
        return true;
    };
    // Answered as done before a stop or a lost connection: gone all the same.
    if (deleted.ok || deleted.at(0).positive()) return gone();
    if (d->passOn()) return false;
    const FtpReply dele = deleted.at(0);
    if (!dele.answered()) {
        // No answer (a server gone, whose new connection is refused): the
        // file may be there or not.
        d->err.after = FtpError::After::Untold;
        return false;
    }
    // "No such file" for a name the run saw there disagrees with what it
    // knows (a name sent in another encoding gets that answer too): the
    // server's answer for the name itself decides.
    if (dele.saysAbsent() && !d->knownThere(remote)) return gone();
    // Refused: by a server without deletes, or in words that do not say
    // whether there is such a file. Only the server's word for the name
    // itself tells which.
    const FtpError refused = d->err;
    const RemoteFile f = d->examine(remote);
    if (f.there() || f.answer == RemoteFile::Refused) {
        d->err = refused; // still there: the delete was refused
        return false;
    }
    if (f.answer == RemoteFile::Absent) return gone();
    d->untoldAfterRefusal(refused, remote);
    return false;
}

void FtpClient::Impl::untoldAfterRefusal(const FtpError& refused, const QString& name) {
    if (passOn()) return;
    err = failure(
        refused.number, failedHead(),
        QStringLiteral("%1。%2 が残っているか確かめられません").arg(refused.reason, FtpClient::Shown(name)),
        FtpError::After::Untold);
    err.ftpCode = refused.ftpCode;
}
