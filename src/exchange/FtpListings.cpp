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

FtpError unreadableFolder(const QString& f, const FtpEntry& line) {
    return failure(20000 + CURLE_REMOTE_ACCESS_DENIED, failedHead(),
                   QStringLiteral("%1 は読み取りが許されていないため一覧が空で返されました: %2")
                       .arg(FtpClient::Shown(f), line.attr));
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

FtpClient::Impl::Listing FtpClient::Impl::folder(const QString& path, QVector<FtpEntry>& entries) {
    const QString f = trimmedFolder(path);
    const Listing a = listing(f, mlsd, entries);
    if (f.isEmpty()) {
        if (a != Listing::Data || !entries.isEmpty()) return a;
        // No folder above shows the log-in folder. MLST gives its own facts
        // (ProFTPD carries it out even where FEAT leaves it out, Pure-FTPd
        // too); without them the empty listing stands.
        QString facts;
        if (const Answers own = ask({"MLST"}); !own.ok) {
            if (passOn()) return Listing::Failed;
        } else if (factsRefuseListing(own.at(0), facts)) {
            err = failure(20000 + CURLE_REMOTE_ACCESS_DENIED, failedHead(),
                          QStringLiteral("ログイン先は読み取りが許されていないため一覧が空で返されました: %1")
                              .arg(facts));
            return Listing::Refused;
        }
        err = FtpError();
        return Listing::Data;
    }
    if (a == Listing::Data && entries.isEmpty()) {
        // Some servers list a missing folder as an empty one (vsftpd, and
        // Pure-FTPd's LIST), and one the account cannot read too (ProFTPD
        // without MLSD, Pure-FTPd's LIST): the folder above tells whether it
        // is there, and whether anyone may read it.
        QVector<FtpEntry> above;
        const Listing up = folder(parentOf(f), above);
        if (up == Listing::Absent) return Listing::Absent;
        if (up == Listing::Data) {
            const FtpEntry* line = folderIn(above, f);
            if (!line) {
                err = failure(20000 + CURLE_REMOTE_FILE_NOT_FOUND, failedHead(),
                              QStringLiteral("サーバーに %1 がありません").arg(FtpClient::Shown(f)));
                return Listing::Absent;
            }
            if (unreadable(*line)) {
                err = unreadableFolder(f, *line);
                return Listing::Refused;
            }
        }
        if (passOn()) return Listing::Failed;
        err = FtpError();
        return Listing::Data;
    }
    if (a != Listing::Refused) return a;
    // Refused in words that do not say there is no such folder: what the
    // folder above lists tells, in any language. "No files found" is an
    // empty folder where that listing shows it readable.
    const FtpReply* r = wire.to((mlsd ? "MLSD " : "LIST ") + FtpClient::BytesOf(f));
    const bool noFiles = r && r->saysNoFiles();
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
    const FtpEntry* line = folderIn(above, f);
    if (!line) return Listing::Absent;
    if (noFiles && !unreadable(*line)) {
        err = FtpError();
        return Listing::Data;
    }
    return Listing::Refused;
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
