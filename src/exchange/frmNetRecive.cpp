#include "exchange/frmNetRecive.h"

#include "data/Globals.h"
#include "exchange/NetFiles.h"
#include "exchange/core/Merge.h"
#include "exchange/core/StoreUpload.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OneClick.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <algorithm>
#include <filesystem>

using basSub::Px;
using basSub::PxRect;

namespace {
const QString kSubDB = QStringLiteral("SUBDB.MDB");

struct Pic {
    QString name;
    QString path; // where the received copy goes
    qint64 size;  // as listed
};

// The name the store later opens a listed file under: the name the received
// rows give it where that name goes to the server as the listed bytes (a
// CP932 server holds "〜" and "～" as one), else the name as it reads. Where
// the server's listing decided no encoding, the head office may have made
// the name in either, so both are tried; a file whose bytes give one name
// read one way and another name read the other is not guessed at.
class LocalNames {
  public:
    LocalNames(FtpClient& ftp, const Exchange::ReceivedNames& n) {
        for (const QString& p : n.pictures) {
            const QList<QByteArray> forms = ftp.ServerBytesEither(p);
            for (qsizetype f = 0; f < forms.size(); ++f)
                if (!pics_[f].contains(forms[f])) pics_[f].insert(forms[f], p);
        }
        for (const QString& k : n.kinds) {
            const QList<QByteArray> forms = ftp.ServerBytesEither(k);
            for (qsizetype f = 0; f < forms.size(); ++f)
                kinds_[f].push_back({forms[f], k});
        }
    }
    // Empty where the two encodings give two names.
    QString picture(const QString& listed) const {
        const QByteArray b = FtpClient::BytesOf(listed);
        const QString one = pics_[0].value(b), other = pics_[1].value(b);
        if (!one.isEmpty() && !other.isEmpty() && one != other) return QString();
        return !one.isEmpty() ? one : !other.isEmpty() ? other : FtpClient::Shown(listed);
    }
    // A workbook is the kind's short name and an ASCII rest ("260406.xls"),
    // matched by the bytes the server holds: the name the store opens it
    // by, or empty where no kind's name in the server's encoding begins it
    // (a name that reads otherwise is not the one the store opens), or
    // where it is one kind's read one way and another's read the other.
    QString workbook(const QString& listed) const {
        const QByteArray b = FtpClient::BytesOf(listed);
        QString found[2];
        for (int f = 0; f < 2; ++f) {
            const QPair<QByteArray, QString>* best = nullptr;
            for (const auto& k : kinds_[f]) {
                if (!b.startsWith(k.first) || (best && best->first.size() >= k.first.size())) continue;
                const QByteArray rest = b.mid(k.first.size());
                const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
                if (std::all_of(rest.begin(), rest.end(), ascii)) best = &k;
            }
            if (best) found[f] = best->second + QString::fromLatin1(b.mid(best->first.size()));
        }
        if (!found[0].isEmpty() && !found[1].isEmpty() && found[0] != found[1]) return QString();
        return found[0].isEmpty() ? found[1] : found[0];
    }

  private:
    // [0] in the encoding the log-in took; [1] in CP932 where it took
    // UTF-8 for want of a sign.
    QHash<QByteArray, QString> pics_[2];
    QVector<QPair<QByteArray, QString>> kinds_[2];
};

// A picture or workbook is fetched beside the copy here, hidden and under
// no reader's pattern, and takes its place only when it reads whole: a file
// the head office left cut on the server (a full disk, a store stopped half
// way, deletes refused) must never replace a whole copy, nor be placed.
QString fetched(const QString& path) {
    const QFileInfo f(path);
    return f.dir().filePath(QStringLiteral(".") + f.fileName() + QStringLiteral(".new"));
}

bool takeWhole(const QString& path) {
    const QString got = fetched(path);
    std::error_code ec;
    const bool whole = !NetFiles::FileLooksCut(got);
    if (whole)
        std::filesystem::rename(QFile::encodeName(got).toStdString(), QFile::encodeName(path).toStdString(), ec);
    if (whole && !ec) return true;
    QFile::remove(got);
    return false;
}

// Received pictures go under the local names the merge gave their rows.
void placePictures(const QString& recvDir, const QString& folder,
                   const QVector<QPair<QString, QString>>& pairs) {
    for (const auto& [server, local] : pairs) {
        const QString src = NetFiles::SafeJoin(recvDir, server, QStringLiteral(".jpg"));
        const QString dst = NetFiles::SafeJoin(folder, local, QStringLiteral(".jpg"));
        if (src.isEmpty() || dst.isEmpty() || !QFileInfo::exists(src)) continue;
        NetFiles::CopyReplace(src, dst);
    }
}
} // namespace

frmNetRecive::frmNetRecive(QWidget* parent) : NetDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmNetRecive"), QStringLiteral("ネットワーク"),
                        QSize(Px(5370 - 90), Px(2325)));
    cmdExec = basSub::NewButton(this, "cmdExec", QStringLiteral("ダウンロード"), PxRect(540, 300, 2655, 435));
    cmdClose = basSub::NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(3540, 300, 1095, 435));
    chkKPhoto = basSub::NewCtl<QCheckBox>(this, "chkKPhoto", PxRect(360, 840, 2535, 315),
                                          QStringLiteral("献立写真を含む"));
    chkRPhoto = basSub::NewCtl<QCheckBox>(this, "chkRPhoto", PxRect(360, 1200, 2535, 315),
                                          QStringLiteral("レシピ写真を含む"));
    lblProgress = basSub::NewCtl<QLabel>(this, "lblProgress", PxRect(300, 1680, 4695, 315));
    lblProgress->setAlignment(Qt::AlignCenter);
    OneClick::DoubleIsOne(cmdExec);
    connect(cmdExec, &QPushButton::clicked, this, &frmNetRecive::cmdExecClick);
    connect(cmdClose, &QPushButton::clicked, this, &frmNetRecive::reject);
    SetTransMode();
}

void frmNetRecive::SetTransMode() {
    cmdExec->setText(busy() ? QStringLiteral("中  止") : QStringLiteral("ダウンロード"));
    cmdClose->setEnabled(!busy());
}

void frmNetRecive::cmdExecClick() {
    if (busy()) {
        AbortTransfer();
        return;
    }
    if (!CheckSettings(gNetHost, gNetID, gNetPass, QStringLiteral("ネットワーク設定がされていません")))
        return;
    setBusy(true);
    ExecRecive();
    if (busy()) setBusy(false);
    // One run per opening: a click that reaches the closed window starts none.
    cmdExec->setEnabled(false);
    accept();
}

void frmNetRecive::ExecRecive() {
    ShowLabel(QStringLiteral("接続準備をしています"));
    prefix_.clear();
    if (const Exchange::Result r = Exchange::MakeSZDB(); !r.ok()) {
        MsgBox::show(r.text, QString(), QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }

    if (!TransferFiles()) return;

    // The pictures go under the names the merged rows carry as soon as the
    // merge has committed: a purge that fails after it, or a program ended
    // in between, must not leave those rows without their pictures.
    Exchange::MergeOptions opt;
    opt.committed = [](const Exchange::MergeOutput& out) {
        placePictures(NetFiles::ReceivedPicDir(), gRpicDir, out.recipePics);
        placePictures(NetFiles::ReceivedPicDir(), gKpicDir, out.dishPics);
    };
    Exchange::MergeOutput out;
    const Exchange::Result r = Exchange::MergeReceived(
        gSubDBPath, out, [this](const QString& t) { ShowLabel(t); }, opt);
    if (!r.ok()) {
        ShowLabel(QString());
        MsgBox::show(r.text, QString(), QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    QCoreApplication::processEvents();
    ShowLabel(stoppedRun_ ? QStringLiteral("データ転送中断") : QStringLiteral("データ転送完了"));
    if (!listError_.isEmpty()) {
        // The database is merged, but without the list nothing else came.
        MsgBox::show(
            QStringLiteral("献立データは取り込みましたが、サーバーのファイル一覧を取得できなかったため、"
                           "写真と盛付指示表は取得していません。\n") +
                listError_,
            QString(), QMessageBox::Ok, QMessageBox::Warning, this);
    } else {
        MsgBox::show(DoneText(left_, stoppedRun_ ? fetched_ : -1), QString(), QMessageBox::Ok,
                     left_.empty() && !stoppedRun_ ? QMessageBox::NoIcon : QMessageBox::Warning, this);
    }
    setBusy(false);
}

QString frmNetRecive::DoneText(const RunFiles& files, int stoppedAfter) {
    return files.Text(stoppedAfter < 0 ? QStringLiteral("ダウンロード完了")
                                       : QStringLiteral("中止しました。店舗のデータを送信し、献立データを取り込みました。"
                                                        "写真と盛付指示表は %1 件取得しました。")
                                             .arg(stoppedAfter),
                      QStringLiteral("取得できなかったファイルがあります:"));
}

QString frmNetRecive::SentNote(FtpClient::TargetState s, const QString& name) {
    switch (s) {
    case FtpClient::TargetState::Missing:
        return QStringLiteral("サーバーには今 %1 がありません (以前のファイルは %2 にあります)。"
                              "もう一度ダウンロードしてください。")
            .arg(name, FtpClient::AsideName(name));
    case FtpClient::TargetState::MaybeMissing:
        return QStringLiteral("サーバーには今 %1 がないかもしれません (以前のファイルは %2 にあるかもしれません)。"
                              "もう一度ダウンロードしてください。")
            .arg(name, FtpClient::AsideName(name));
    case FtpClient::TargetState::Unfinished:
        return QStringLiteral(
                   "サーバーの %1 は書き込みの途中かもしれません。もう一度ダウンロードしてください。")
            .arg(name);
    case FtpClient::TargetState::Unconfirmed:
        return QStringLiteral("サーバーの %1 が今回送ったファイルか確かめられませんでした。"
                              "もう一度ダウンロードしてください。")
            .arg(name);
    case FtpClient::TargetState::Cleared:
        return QStringLiteral("サーバーの %1 は書き込みの途中で、削除しました。もう一度ダウンロードするまで、"
                              "本部には新しい店舗のデータが届きません。")
            .arg(name);
    case FtpClient::TargetState::Kept:
        return QStringLiteral("店舗のデータは送信されていません。サーバーの %1 は以前のままです。").arg(name);
    case FtpClient::TargetState::Unchecked:
        return QStringLiteral(
                   "サーバーは %1 を今回送ったファイルに置き換えたと答えましたが、確かめられませんでした。")
            .arg(name);
    case FtpClient::TargetState::Replaced:
        break;
    }
    return QString();
}

bool frmNetRecive::TransferFiles() {
    BeginConnection();
    if (!Guarded([&] { return ftp_.LogIn(gNetHost, gNetID, gNetPass); })) return false;
    ShowLabel(QStringLiteral("転送の準備をしています"));
    // Sent under a name no one reads; last week's file is replaced only by
    // a whole new one.
    const QString temp = NetFiles::TempName(gTransFile);
    const QString words = QStringLiteral("「店舗の送信データ」");
    QString stored;
    const auto noteFor = [](FtpClient::TargetState s) { return SentNote(s, gTransFile); };
    if (!PutTemp(temp, gTransPath, words, stored, noteFor)) return false;
    if (!PutInPlace(temp, stored, gTransFile, gTransPath, words, noteFor)) return false;
    const QStringList tempsLeft = TempsLeft(temp, stored, words, gTransFile);
    const QStringList tempsUntold = TempsUntold(stored, words, gTransFile);
    // From here on the store's own data is on the server, whatever ends
    // the run.
    const QString sent =
        WithTempsLeft(QStringLiteral("店舗のデータは送信しました。献立データは取り込んでいません。"),
                      tempsLeft, tempsUntold);
    if (Stopped()) {
        EndStopped(sent);
        return false;
    }
    // Written beside the old copy and put in its place only when complete:
    // as big as the server says it is.
    if (!Guarded(
            [&] {
                qint64 listed = -1;
                return ftp_.Size(kSubDB, listed) && ftp_.Fetch(kSubDB, gSubDBPath, listed);
            },
            [&] { return sent; }))
        return false;

    // One whole listing gives the pictures and the workbooks; a failed one
    // gives nothing, and deletes nothing. Only bare names are used, and only
    // inside their folders; a name goes back to the server as it came.
    const QString recv = NetFiles::ReceivedPicDir();
    QDir().mkpath(recv);
    QVector<FtpEntry> entries;
    left_ = RunFiles();
    fetched_ = 0;
    // What the server would not let go of is named for whoever runs it.
    for (const QString& t : tempsLeft)
        left_.note(RunFiles::Kept, t);
    for (const QString& t : tempsUntold)
        left_.note(RunFiles::Unknown, t);
    const bool listed = Retried([&] { return ftp_.List(QString(), entries); });
    // Last week's copy an earlier run left aside is of no more use either
    // (after 中止 nothing more changes on the server).
    if (listed && !Stopped()) DropOldAside(entries, gTransFile, left_);
    // A stop during the listing is told as any stop after the database
    // came: the run ends stopped, with nothing of the listing fetched.
    listError_ = listed || Stopped() ? QString() : ftp_.lastError().why();
    if (listError_.isEmpty() && !listed && !Stopped()) listError_ = QStringLiteral("一覧を取得できません。");
    const LocalNames names(ftp_, listed ? Exchange::NamesToOpen(gSubDBPath) : Exchange::ReceivedNames());
    QVector<Pic> rpics, kpics, books;
    QSet<QString> onServer;
    for (const FtpEntry& e : entries) {
        if (e.isDir || !FtpClient::IsBareName(e.name)) continue;
        if (FtpClient::MatchPattern(e.name, QStringLiteral("*.jpg"))) {
            const QString name = names.picture(e.name);
            if (name.isEmpty()) {
                left_.note(RunFiles::NotDone, FtpClient::Shown(e.name));
                continue;
            }
            const QChar c = name.at(0).toUpper();
            if (c != QLatin1Char('R') && c != QLatin1Char('K')) continue;
            const QString path = NetFiles::SafeJoin(recv, name, QStringLiteral(".jpg"));
            if (path.isEmpty()) continue;
            onServer.insert(name);
            const QFileInfo local(path);
            if (local.exists() && local.size() == e.size) continue;
            (c == QLatin1Char('R') ? rpics : kpics).push_back({e.name, path, e.size});
        } else if (FtpClient::MatchPattern(e.name, QStringLiteral("*.xls"))) {
            const QString book = names.workbook(e.name);
            if (book.isEmpty()) {
                left_.note(RunFiles::NotDone, FtpClient::Shown(e.name));
                continue;
            }
            const QString path = NetFiles::SafeJoin(gProgDir, book, QStringLiteral(".xls"));
            if (!path.isEmpty()) books.push_back({e.name, path, e.size});
        }
    }
    // Copies of pictures the head office no longer publishes go.
    if (listed)
        for (const QFileInfo& f : QDir(recv).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files))
            if (!onServer.contains(f.fileName())) QFile::remove(f.filePath());

    // The group's files in order with the bracketed position as prefix. A
    // file that comes short of its size, or whose data stalls, is fetched
    // again as after a lost connection; a fetch that still fails skips its
    // file and names it at the end. After 中止 no further file is fetched:
    // each is named.
    const auto fetchGroup = [this](const QString& label, const QVector<Pic>& files) {
        const int n = static_cast<int>(files.size());
        for (int j = 1; j <= n; ++j) {
            const Pic& f = files[j - 1];
            if (Stopped()) {
                left_.note(RunFiles::NotDone, FtpClient::Shown(f.name));
                continue;
            }
            prefix_ = label + QString::number(j) + QLatin1Char('/') + QString::number(n) + QLatin1Char(']');
            // An empty file is never a picture or a workbook (a store cut
            // before its first byte): the copy here stays.
            qint64 size = f.size;
            if (size < 0 && !Retried([&] { return ftp_.Size(f.name, size); })) size = -1;
            if (size == 0 || !Retried([&] { return ftp_.Fetch(f.name, fetched(f.path), size); }) ||
                !takeWhole(f.path))
                left_.note(RunFiles::NotDone, FtpClient::Shown(f.name));
            else
                ++fetched_;
        }
        prefix_.clear();
    };
    // Each box counts as it is when its step is reached.
    if (chkRPhoto->isChecked()) fetchGroup(QStringLiteral("[レシピ写真 "), rpics);
    if (chkKPhoto->isChecked()) fetchGroup(QStringLiteral("[献立写真 "), kpics);
    fetchGroup(QStringLiteral("[盛付指示表 "), books);
    stoppedRun_ = Stopped();
    ftp_.LogOut();
    return true;
}
