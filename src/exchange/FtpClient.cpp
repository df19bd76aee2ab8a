#include "exchange/FtpSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace FtpDetail;

namespace {

// libcurl's process-wide set-up, once, before the first handle.
void globalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

const QRegularExpression& hostRe() {
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z0-9._-]+|\\[[0-9A-Fa-f:.]+\\])(?::(\\d{1,5}))?$"));
    return re;
}

} // namespace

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
    // A log-in starts a run: the last one's stop is over.
    d->stops = 0;
    d->heard = 0;
    d->deadline = 0;
    d->stoppedAt = 0;
    d->letFlow = false;
    d->allowed.clear();
    d->wrote.clear();
    d->shutOut = false;
    d->waitEnded = false;
    d->changeUntold = false;
    d->mlsd = false;
    const auto m = hostRe().match(host.trimmed());
    if (!m.hasMatch()) {
        d->err = failure(11001, QStringLiteral("ホスト名が正しくありません。"));
        return false;
    }
    d->forgetReplace();
    d->firstBefore.clear();
    d->tried.clear();
    d->reached.clear();
    d->besideBase.clear();
    d->seen.clear();
    d->unsettled.clear();
    d->port = m.captured(2).isEmpty() ? 21 : m.captured(2).toInt();
    if (d->port < 1 || d->port > 65535) {
        d->err = failure(11001, QStringLiteral("ホスト名が正しくありません。"));
        return false;
    }
    if (hasControlChar(user) || hasControlChar(password)) {
        d->err = failure(12014, QStringLiteral("ログインできません。"));
        return false;
    }
    d->base = "ftp://" + m.captured(1).toUtf8() + "/";
    d->user = user.toUtf8();
    d->pass = password.toUtf8();
    d->h = curl_easy_init();
    d->sayUtf8 = false;
    d->newConnection = false;
    d->baseOptions();
    d->resetOp();
    // Log in without a transfer; names go as UTF-8 where the server takes
    // OPTS UTF8 (a refusal is ignored), FEAT tells whether MLSD exists, and
    // SYST whether a server that refuses UTF-8 is Windows.
    curl_slist* q = curl_slist_append(nullptr, "*OPTS UTF8 ON");
    q = curl_slist_append(q, "*FEAT");
    q = curl_slist_append(q, "*SYST");
    curl_easy_setopt(d->h, CURLOPT_URL, d->base.constData());
    curl_easy_setopt(d->h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(d->h, CURLOPT_QUOTE, q);
    d->firstLogIn = true;
    const bool ok = d->perform();
    d->firstLogIn = false;
    curl_easy_setopt(d->h, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(q);
    if (!ok) {
        curl_easy_cleanup(d->h);
        d->h = nullptr;
        return false;
    }
    // A server that neither takes "OPTS UTF8 ON" nor offers UTF8 among its
    // features (Pure-FTPd offers UTF8 but refuses the OPTS) may be a
    // Japanese Windows server, whose names are CP932, or a UNIX server that
    // stores the bytes it is given (inetutils and netkit ftpd), where other
    // programs write UTF-8: SYST, or else the names it lists, tell.
    const FtpReply* opts = d->wire.to("OPTS UTF8 ON");
    bool utf8 = !opts || !opts->answered() || opts->positive();
    if (const FtpReply* feat = d->wire.to("FEAT"); feat && feat->positive())
        for (const QByteArray& line : feat->lines) {
            const QByteArray t = line.trimmed().toUpper();
            if (!line.startsWith(' ')) continue;
            if (t.startsWith("MLST") || t.startsWith("MLSD")) d->mlsd = true;
            if (t == "UTF8") utf8 = true;
        }
    const FtpReply* syst = d->wire.to("SYST");
    const bool windows = syst && syst->positive() && syst->text.toUpper().contains("WINDOWS");
    d->names = utf8 ? Impl::Names::Utf8 : windows ? Impl::Names::Cp932 : Impl::Names::Open;
    // The names decided here hold on every connection of the log-in.
    d->sayUtf8 = opts && opts->positive();
    d->listingSeen = false;
    d->namesGuessed = false;
    return true;
}

bool FtpClient::Store(const QString& remoteName, const QString& localPath, StoreOutcome* outcome) {
    StoreOutcome unused;
    StoreOutcome& out = outcome ? *outcome : unused;
    out = StoreOutcome();
    const auto notSent = [&] {
        out.holds = StoreOutcome::Holds::Nothing;
        out.next = StoreOutcome::Next::NameOnly;
        return false;
    };
    QString remote = remoteName;
    // A failure to repeat before this try's STOR: what earlier tries did
    // is all the name may hold of this file.
    const auto sendAgain = [&] {
        out.next = StoreOutcome::Next::SendAgain;
        out.reached = d->reached.contains(remote);
        return false;
    };
    if (!d->ready({remote}) || !d->toServer(remote)) return notSent();
    const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(QFile::encodeName(localPath).constData(), "rb"),
                                                 &std::fclose);
    if (!f) {
        d->err = failure(20000 + CURLE_READ_ERROR, QStringLiteral("ファイルを開けません: ") + localPath);
        return notSent();
    }
    const qint64 size = QFileInfo(localPath).size();
    // After a stop nothing more is stored.
    if (d->stopped()) {
        d->refuseStopped();
        return notSent();
    }
    // A server that refuses to overwrite, or stores under a new name, finds
    // no file of the name; a refused delete (no deletes at all, or words
    // that do not tell) is left to the store and the check after it. A
    // "no such file" for a name the run saw there is no sign it went.
    const Impl::Answers deleted = d->ask({"DELE " + BytesOf(remote)});
    if (!deleted.ok && d->passOn()) return sendAgain();
    const bool freed = deleted.ok || (deleted.at(0).saysAbsent() && !d->knownThere(remote));
    if (deleted.ok) d->noteFile(remote, -1);
    // What the name held is asked before the file's first try only: a
    // later try's "before" would be the earlier try's cut part.
    auto held = d->firstBefore.find(remote);
    if (held == d->firstBefore.end()) {
        const FtpJudge::NameState before = freed ? FtpJudge::NameState::Free() : d->stateBefore(remote);
        if (d->passOn()) return sendAgain();
        held = d->firstBefore.insert(remote, before);
        d->tried.remove(remote);
    }
    const FtpJudge::NameState before = *held;
    // The names beside it, where the try before left a file under a name
    // the server would not free: this try may go beside it.
    if (!freed && !d->besideBefore(remote)) return sendAgain();
    // Where an earlier try of this run went there and the name was not
    // freed, even a check that found the name whole does not show where
    // this try goes: a server that stores under new names keeps the earlier
    // try's file and puts this one beside it. What stands beside it before
    // the first such try is kept, so that the run's copies can be told.
    if (!freed && d->reached.contains(remote) && !d->besideBase.contains(remote)) {
        QStringList beside;
        if (d->siblings(remote, beside, false))
            d->besideBase.insert(remote, beside);
        else if (d->passOn())
            return sendAgain();
    }
    const auto previous = d->tried.constFind(remote);
    const FtpJudge::NameState since =
        previous != d->tried.constEnd() && previous->siblingsAsked ? *previous : before;
    const bool sent = d->send(remote, f.get(), size);
    const FtpError failed = sent ? FtpError() : d->err;
    const FtpJudge::StoreReply reply = d->storeReply(size);
    const bool went = d->wire.to("STOR") != nullptr;
    if (went) d->reached.insert(remote);
    // What the store left is asked, even after a stop (within what a stop
    // allows: another stop ends it); where the STOR never went, the name
    // holds what the tries before left, and the stop asks nothing.
    FtpJudge::Verdict v;
    if (went || !d->stopped()) {
        const Impl::AfterStop asking(*d);
        v = d->afterStore(remote, before, reply, failed);
    } else {
        const auto previous = d->tried.constFind(remote);
        const FtpJudge::NameState now =
            previous != d->tried.constEnd() ? *previous : freed ? FtpJudge::NameState::Free() : before;
        v = FtpJudge::Judge(before, reply, now);
        if (v.ask != FtpJudge::Ask::Nothing) v = FtpJudge::Verdict();
        if (v.next != StoreOutcome::Next::Done && v.next != StoreOutcome::Next::DeleteAndName)
            v.next = StoreOutcome::Next::NameOnly;
    }
    out = v;
    out.reached = d->reached.contains(remote);
    if (v.storedElsewhere && !d->passOn()) {
        const Impl::AfterStop asking(*d);
        out.storedAs = d->storedBeside(remote, since, size);
        if (!out.storedAs.isEmpty()) d->wrote.insert(BytesOf(out.storedAs));
    }
    if (v.next == StoreOutcome::Next::Done) {
        d->firstBefore.remove(remote);
        d->reached.remove(remote);
        return true;
    }
    // The stop holds: whatever the store's own failure was, the run was
    // stopped, and nothing is sent again: a cut part goes, anything else is
    // named as it stands.
    if (d->stopped()) {
        if (out.next == StoreOutcome::Next::SendAgain)
            out.next = out.holds == StoreOutcome::Holds::Part ? StoreOutcome::Next::DeleteAndName
                                                              : StoreOutcome::Next::NameOnly;
        d->refuseStopped();
    }
    return false;
}

QStringList FtpClient::StoredBeside(const QString& remoteName) {
    QString remote = remoteName;
    if (!d->ready({remote}) || !d->toServer(remote)) return {};
    const auto base = d->besideBase.constFind(remote);
    if (base == d->besideBase.constEnd()) return {};
    // What the run's stores left is still asked after a stop.
    const Impl::AfterStop asking(*d);
    const FtpError kept = d->err;
    const QStringList before = *base;
    QStringList now, copies;
    if (d->siblings(remote, now, true)) {
        d->besideBase.remove(remote);
        const QString dir = remote.left(remote.lastIndexOf(QLatin1Char('/')) + 1);
        for (const QString& s : now)
            if (!before.contains(s)) {
                copies << dir + s;
                d->wrote.insert(BytesOf(dir + s));
            }
    }
    d->err = kept;
    return copies;
}

void FtpClient::setShownAs(const QString& remoteName, const QString& words) {
    d->shownAs.insert(remoteName, words);
    const FtpError kept = d->err;
    if (QString remote = remoteName; d->toServer(remote)) d->shownAs.insert(remote, words);
    d->err = kept;
}

bool FtpClient::Fetch(const QString& remoteName, const QString& localPath, qint64 size) {
    QString remote = remoteName;
    if (!d->ready({remote}) || !d->toServer(remote)) return false;
    // After a stop nothing more is fetched.
    if (d->stopped()) {
        d->refuseStopped();
        return false;
    }
    const QFileInfo target(localPath);
    // Hidden and without the target's extension, so no pattern of a reader
    // takes a half-written file.
    const QString temp =
        target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part"));
    FILE* f = std::fopen(QFile::encodeName(temp).constData(), "wb");
    if (!f) {
        d->err = failure(20000 + CURLE_WRITE_ERROR, QStringLiteral("ファイルを作成できません: ") + localPath);
        return false;
    }
    d->resetOp();
    const QByteArray url = d->base + encodePath(remote);
    curl_easy_setopt(d->h, CURLOPT_URL, url.constData());
    curl_easy_setopt(d->h, CURLOPT_WRITEFUNCTION, &Impl::toFile);
    curl_easy_setopt(d->h, CURLOPT_WRITEDATA, f);
    // Straight to RETR: libcurl's own SIZE before it takes a 550 for "no
    // such file", and a server that refuses SIZE (vsftpd's cmds_denied)
    // says 550. The size is checked here after the transfer instead.
    curl_easy_setopt(d->h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    d->expected = size;
    bool ok = d->perform();
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        d->err = failure(20000 + CURLE_WRITE_ERROR, QStringLiteral("ファイルを書き込めません: ") + localPath);
    }
    // Without SIZE the server's clean end of the data is all libcurl has to
    // go by: the size the caller was given tells a file cut short, or, where
    // the listing gave none, the size the server gives now (SIZE, STAT or
    // the folder's listing). A size nothing confirms takes no clean end: the
    // file is fetched again.
    if (ok && size < 0) {
        const RemoteFile asked = d->examine(remote);
        if (asked.answer == RemoteFile::Sized) {
            size = asked.size;
        } else {
            ok = false;
            if (!d->passOn())
                d->err =
                    failure(20000 + CURLE_PARTIAL_FILE, failedHead(),
                            QStringLiteral("%1 の大きさを確かめられません。%2")
                                .arg(Shown(remote), asked.reason.isEmpty() ? d->err.reason : asked.reason),
                            FtpError::After::Repeat);
        }
    }
    if (const qint64 got = QFileInfo(temp).size(); ok && size >= 0 && got != size) {
        ok = false;
        d->err = got < size ? failure(kLostConnection, QStringLiteral("サーバーとの接続が切れました。"),
                                      QStringLiteral("%1 は %2 バイトのうち %3 バイトしか届きませんでした")
                                          .arg(Shown(remote))
                                          .arg(size)
                                          .arg(got),
                                      FtpError::After::Repeat)
                            : failure(20000 + CURLE_FTP_COULDNT_RETR_FILE, failedHead(),
                                      QStringLiteral("%1 は %2 バイトで、一覧の %3 バイトと違います")
                                          .arg(Shown(remote))
                                          .arg(got)
                                          .arg(size));
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                                QFile::encodeName(localPath).toStdString(), ec);
        if (ec) {
            ok = false;
            d->err =
                failure(20000 + CURLE_WRITE_ERROR, QStringLiteral("ファイルを書き込めません: ") + localPath);
        }
    }
    if (!ok) QFile::remove(temp);
    return ok;
}

bool FtpClient::Rename(const QString& fromName, const QString& toName) {
    QString from = fromName, to = toName;
    if (!d->ready({from, to}) || !d->toServer(from) || !d->toServer(to)) return false;
    d->forgetFolderOf(from);
    d->forgetFolderOf(to);
    return d->rename(BytesOf(from), BytesOf(to)).ok;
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
    d->letFlow = false;
    d->click();
}

void FtpClient::AbortWaiting() {
    if (d->stops == 0) d->letFlow = true;
    d->click();
}

bool FtpClient::Stopped() const {
    return d->stopped();
}

bool FtpClient::ShutOut() const {
    return d->shutOut;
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
