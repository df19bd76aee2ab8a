#include "exchange/FtpSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <filesystem>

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
    d->mlsd = false;
    const auto m = hostRe().match(host.trimmed());
    if (!m.hasMatch()) {
        d->err = ownError(11001, QStringLiteral("ホスト名が正しくありません。"));
        return false;
    }
    d->forgetReplace();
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

bool FtpClient::Rename(const QString& from, const QString& to) {
    if (!d->ready({from, to})) return false;
    return d->ask({"RNFR " + from.toUtf8(), "RNTO " + to.toUtf8()});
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
