// Fetching listings: a folder's contents, taken only from a whole listing,
// and whether a folder is there at all.
#include "exchange/FtpSession.h"

using namespace FtpDetail;

namespace {

FtpError cutListing() {
    return failure(FtpClient::kLostConnection, QStringLiteral("サーバーとの接続が切れました。"),
                   QStringLiteral("一覧が途中で切れました"), FtpError::After::RepeatUntold);
}

QString parentOf(const QString& folder) {
    const int slash = static_cast<int>(folder.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : folder.left(slash);
}

// f's line in the listing of the folder above, where it shows f as a folder.
const FtpEntry* folderIn(const QVector<FtpEntry>& above, const QString& f) {
    const QString name = f.mid(f.lastIndexOf(QLatin1Char('/')) + 1);
    for (const FtpEntry& e : above)
        if (e.isDir && FtpClient::BytesOf(e.name) == FtpClient::BytesOf(name)) return &e;
    return nullptr;
}

// An empty listing of a folder the account may not read, and why that shows.
FtpError emptyRefused(const QString& f, const QString& why) {
    const QString what =
        f.isEmpty() ? QStringLiteral("ログイン先は") : FtpClient::Shown(f) + QStringLiteral(" は");
    return failure(20000 + CURLE_REMOTE_ACCESS_DENIED, failedHead(),
                   QStringLiteral("%1読み取りが許されていないため一覧が空で返されました: %2").arg(what, why));
}

QString trimmedFolder(QString f) {
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

} // namespace

FtpClient::Impl::Listing FtpClient::Impl::listOnce(const QString& folder, bool useMlsd, QByteArray& data) {
    data.clear();
    const QString f = trimmedFolder(folder);
    const QByteArray url = base + (f.isEmpty() ? QByteArray() : encodePath(f) + "/");
    resetOp();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
    if (useMlsd) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::toBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &data);
    const bool ok = perform();
    // libcurl takes a 450 to a listing for an empty folder, and a 2xx for a
    // listing: the reply tells.
    if (const FtpReply* r = wire.to(useMlsd ? "MLSD" : "LIST"); r && r->answered()) {
        if (!r->positive()) {
            if (r->saysAbsent()) {
                err = refusedBy(*r, 20000 + CURLE_REMOTE_FILE_NOT_FOUND);
                return Listing::Absent;
            }
            if (r->code == 450 || r->code == 550 || (useMlsd && r->code == 501)) {
                err = refusedBy(*r, 20000 + CURLE_REMOTE_ACCESS_DENIED);
                return Listing::Refused;
            }
        } else if (ok && r->saysFailed()) {
            err = refusedBy(*r, 20000 + CURLE_REMOTE_ACCESS_DENIED);
            return Listing::Refused;
        }
    }
    return ok ? Listing::Data : Listing::Failed;
}

FtpClient::Impl::Listing FtpClient::Impl::listing(const QString& folder, bool useMlsd,
                                                  QVector<FtpEntry>& entries) {
    entries.clear();
    // Two listings in a row alike: a cut at a line's end shows as a
    // difference. A last line that cannot be read was cut, even when the
    // server sends it so every time.
    QByteArray data, again;
    if (const Listing a = listOnce(folder, useMlsd, data); a != Listing::Data) return a;
    for (int n = 1;; ++n) {
        if (n >= 3) {
            err = cutListing();
            return Listing::Failed;
        }
        if (const Listing a = listOnce(folder, useMlsd, again); a != Listing::Data) return a;
        // The same text twice: whole, or a server whose listings always end
        // so (without the last line end), but never a last line cut short.
        if (again == data && lastLineReadable(again, useMlsd)) break;
        data = again;
    }
    if (noneReadable(data, useMlsd)) {
        // Lines none of which can be read: no listing, not an empty folder.
        err = failure(20000 + CURLE_FTP_COULDNT_RETR_FILE, failedHead(),
                      QStringLiteral("サーバーの一覧を読めません"), FtpError::After::Untold);
        return Listing::Failed;
    }
    entries = entriesOf(data, useMlsd);
    fromServer(entries);
    if (const QString f = trimmedFolder(folder); namesItself(data, useMlsd, f)) {
        // vsftpd answers a folder it cannot open with the folder's own line,
        // the same line as in the listing of the folder above; an entry of
        // the folder's name inside it is another line.
        const FtpReply* r = wire.to("LIST");
        const QString words = r ? r->words() : QString();
        QVector<FtpEntry> above;
        const Listing up = listing(parentOf(f), false, above);
        const FtpEntry* own = up == Listing::Data ? folderIn(above, f) : nullptr;
        if (own && !ownLine(entries.value(0), *own)) {
            err = FtpError();
            return Listing::Data;
        }
        entries.clear();
        if (passOn()) return Listing::Failed;
        err = failure(20000 + CURLE_REMOTE_ACCESS_DENIED, failedHead(),
                      QStringLiteral("%1 の一覧ではなく %1 そのものが返されました: %2")
                          .arg(FtpClient::Shown(f), words));
        return Listing::Refused;
    }
    err = FtpError();
    return Listing::Data;
}

FtpClient::Impl::Listing FtpClient::Impl::confirmEmpty(const QString& f, const FtpEntry* line) {
    const QByteArray path = FtpClient::BytesOf(f);
    // The folder's own facts, where the server answers MLST: ProFTPD carries
    // it out even where FEAT leaves it out (Pure-FTPd too), so it is asked
    // whatever FEAT said; a refusal (500, 502, 550) tells nothing.
    QString facts;
    const Answers own = ask({f.isEmpty() ? QByteArray("MLST") : "MLST " + path});
    if (!own.ok && passOn()) return Listing::Failed;
    switch (mayList(own.at(0), facts)) {
    case MayList::No:
        err = emptyRefused(f, facts);
        return Listing::Refused;
    case MayList::Yes:
        err = FtpError();
        return Listing::Data;
    case MayList::Untold:
        break;
    }
    // Else whether it may be entered: into it and straight back to the
    // log-in folder, where every later command's relative path starts (the
    // client never has libcurl change folders). The log-in folder is
    // entered already.
    char* entry = nullptr;
    if (!f.isEmpty() && curl_easy_getinfo(h, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry &&
        *entry) {
        const Answers in = ask({"CWD " + path, "CWD " + QByteArray(entry)});
        if (!in.ok && passOn()) return Listing::Failed;
        const FtpReply cwd = in.at(0), back = in.at(1);
        if (!back.positive()) {
            // Left in another folder: this connection goes, the next
            // operation logs in again where it started.
            const FtpError lost = failure(20000 + CURLE_QUOTE_ERROR, failedHead(),
                                          QStringLiteral("ログイン先に戻れません: %1").arg(back.words()));
            curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
            quote({"*NOOP"});
            curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 0L);
            err = lost;
            return Listing::Failed;
        }
        if (cwd.saysAbsent()) {
            err = refusedBy(cwd, 20000 + CURLE_REMOTE_FILE_NOT_FOUND);
            return Listing::Absent;
        }
        if (cwd.refusal()) {
            err = emptyRefused(f, cwd.words());
            return Listing::Refused;
        }
    }
    // Last, the folder's mode in the listing above: no one may read it.
    if (line && unreadable(*line)) {
        err = emptyRefused(f, line->attr);
        return Listing::Refused;
    }
    err = FtpError();
    return Listing::Data;
}

FtpClient::Impl::Listing FtpClient::Impl::folder(const QString& path, QVector<FtpEntry>& entries) {
    const QString f = trimmedFolder(path);
    Listing a = listing(f, mlsd, entries);
    if (a == Listing::Refused) {
        // "450 No files found": how some servers list an empty folder. It
        // counts as an empty listing, confirmed as every empty one is.
        const QByteArray verb = mlsd ? "MLSD" : "LIST";
        const FtpReply* r = wire.to(f.isEmpty() ? verb : verb + ' ' + FtpClient::BytesOf(f));
        if (r && r->saysNoFiles()) {
            entries.clear();
            a = Listing::Data;
        }
    }
    if (a == Listing::Data && entries.isEmpty()) {
        // An empty listing may be a folder the account cannot read (ProFTPD
        // without MLSD, Pure-FTPd's LIST), or one that is not there (vsftpd,
        // Pure-FTPd's LIST). No folder above shows the log-in folder; for the
        // others the folder above tells whether it is there.
        if (f.isEmpty()) return confirmEmpty(f, nullptr);
        QVector<FtpEntry> above;
        const Listing up = folder(parentOf(f), above);
        if (up == Listing::Absent) return Listing::Absent;
        const FtpEntry* line = nullptr;
        if (up == Listing::Data) {
            line = folderIn(above, f);
            if (!line) {
                err = failure(20000 + CURLE_REMOTE_FILE_NOT_FOUND, failedHead(),
                              QStringLiteral("サーバーに %1 がありません").arg(FtpClient::Shown(f)));
                return Listing::Absent;
            }
        } else if (passOn()) {
            return Listing::Failed;
        }
        return confirmEmpty(f, line);
    }
    if (a != Listing::Refused || f.isEmpty()) return a;
    // Refused in words that do not say there is no such folder: what the
    // folder above lists tells, in any language.
    const FtpError refused = err;
    QVector<FtpEntry> above;
    switch (folder(parentOf(f), above)) {
    case Listing::Data:
        break;
    case Listing::Absent:
        err = refused;
        return Listing::Absent;
    case Listing::Refused:
        err = refused;
        return Listing::Refused;
    case Listing::Failed:
        if (!passOn()) err = refused;
        return Listing::Failed;
    }
    err = refused;
    return folderIn(above, f) ? Listing::Refused : Listing::Absent;
}

bool FtpClient::List(const QString& remoteFolder, QVector<FtpEntry>& entries) {
    return ListAgreed(remoteFolder, entries) == FolderState::Listed;
}

FtpClient::FolderState FtpClient::ListAgreed(const QString& folderName, QVector<FtpEntry>& entries) {
    entries.clear();
    if (!d->ready({})) return FolderState::Failed;
    if (hasControlChar(folderName)) {
        d->badName(folderName);
        return FolderState::Failed;
    }
    QString remoteFolder = folderName;
    if (!d->toServer(remoteFolder)) return FolderState::Failed;
    switch (d->folder(remoteFolder, entries)) {
    case Impl::Listing::Data:
        // The run's own listing of the folder from here on.
        d->keepListing(trimmedFolder(remoteFolder), entries);
        return FolderState::Listed;
    case Impl::Listing::Absent:
        return FolderState::Absent;
    case Impl::Listing::Refused:
    case Impl::Listing::Failed:
        break;
    }
    if (!d->err.retry() && d->err.number != kAborted) d->err.after = FtpError::After::Untold;
    return FolderState::Failed;
}
