#include "exchange/frmFTP.h"

#include "data/Globals.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OneClick.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

using basSub::Px;
using basSub::PxRect;

namespace {
const QString kKey = QStringLiteral("FTP");
const QString kRoot = QStringLiteral("SEIKA-SHIJYO");
constexpr int kTimeoutMs = 60000;

QLabel* statusLine(QWidget* parent, const char* name, int top) {
    auto* l = basSub::NewCtl<QLabel>(parent, name, PxRect(120, top, 4335, 255));
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 192));
    l->setPalette(p);
    l->hide();
    return l;
}

QString errorKind(int n) {
    if (n <= 10999) return QStringLiteral("接続エラー");
    if (n <= 11999) return QStringLiteral("ホスト名エラー");
    if (n <= 12999) return QStringLiteral("認証エラー");
    return QStringLiteral("エラーコード");
}

bool insideFolder(const QString& root, const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return !c.isEmpty() && (c == root || c.startsWith(root + QLatin1Char('/')));
}
} // namespace

frmFTP::frmFTP(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmFTP"), QStringLiteral("市況取り込み"),
                        QSize(Px(4590 - 90), Px(3120)));
    List1 = basSub::NewCtl<QListWidget>(this, "List1", PxRect(120, 120, 2895, 2355));
    cmdRead = basSub::NewButton(this, "cmdRead", QStringLiteral("読み込み"), PxRect(3240, 120, 1215, 855));
    cmdSelAll = basSub::NewButton(this, "cmdSelAll", QStringLiteral("全選択"), PxRect(3240, 1080, 1215, 375));
    cmdClose = basSub::NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(3240, 1920, 1215, 495));
    lblMsg = statusLine(this, "lblMsg", 2520);
    lblMsg2 = statusLine(this, "lblMsg2", 2760);

    basSub::SetFont(this);
    basSub::LoadWinPos(kKey, this);
    OneClick::DoubleIsOne(cmdRead);
    connect(cmdRead, &QPushButton::clicked, this, &frmFTP::cmdReadClick);
    connect(cmdSelAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < List1->count(); ++i)
            List1->item(i)->setCheckState(Qt::Checked);
    });
    connect(cmdClose, &QPushButton::clicked, this, &frmFTP::reject);

    DispMsg(QStringLiteral("接続処理中"));
    // The window shows first; the market list is read from its event loop.
    QTimer::singleShot(0, this, &frmFTP::connectList);
}

namespace {
// A long market name shrinks the line rather than losing its ends.
void showLine(QLabel* l, const QString& text) {
    l->setFont(l->parentWidget()->font());
    l->setText(text);
    basSub::FitLabelFont(l);
    l->show();
    l->repaint();
}
} // namespace

void frmFTP::DispMsg(const QString& text) {
    showLine(lblMsg, text);
}

void frmFTP::DispMsg2(const QString& text) {
    showLine(lblMsg2, text);
}

void frmFTP::reject() {
    // Closing is refused, without a message, while busy (button, close box, Esc).
    if (busy_) return;
    QDialog::reject();
}

void frmFTP::done(int r) {
    if (busy_) return;
    basSub::SaveWinPos(kKey, this);
    QDialog::done(r);
}

void frmFTP::showFailure(const FtpError& e, const QString& market) {
    DispMsg(QStringLiteral("接続に失敗しました。"));
    const QString code = errorKind(e.number) + QStringLiteral("[%1]").arg(e.number);
    DispMsg2(market.isEmpty() ? code : code + QLatin1Char(' ') + market);
    // A server that refused every log-in is no lost connection, as the
    // number alone reads: the box says so in the server's words, and that
    // a later try may get through.
    if (ftp_.ShutOut())
        MsgBox::show(QStringLiteral("接続に失敗しました。\n") + e.text, errorKind(e.number), QMessageBox::Ok,
                     QMessageBox::Critical, this);
}

void frmFTP::connectList() {
    ftp_.setTimeout(kTimeoutMs);
    ftp_.setPassive(gPassiveMode != 0);
    QVector<FtpEntry> entries;
    const bool ok = ftp_.LogIn(gShikyouHost, gShikyouID, gShikyouPass) && ftp_.List(kRoot, entries);
    const FtpError err = ftp_.lastError();
    ftp_.LogOut();
    busy_ = false;
    if (!ok) {
        showFailure(err);
        cmdRead->setEnabled(false);
        return;
    }
    for (const FtpEntry& e : entries) {
        if (!e.attr.contains(QLatin1Char('d')) || e.name == QLatin1String("TODAY")) continue;
        if (!FtpClient::IsBareName(e.name)) continue; // also ".", ".."
        // Shown as the user reads it; asked for again as the server named it.
        auto* item = new QListWidgetItem(FtpClient::Shown(e.name), List1);
        item->setData(Qt::UserRole, e.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lblMsg->hide();
}

void frmFTP::cmdReadClick() {
    if (busy_) {
        // 中止: a wait for the server ends at once; a file whose data is
        // flowing completes, and the run stops after it.
        abort_ = true;
        // The market list read at load is no run: only a run is stopped.
        if (running_) ftp_.AbortWaiting();
        return;
    }
    // Without a market there is nothing to read: the local copy, SKIDX and
    // the prices stay as they are.
    bool chosen = false;
    for (int i = 0; i < List1->count(); ++i)
        chosen = chosen || List1->item(i)->checkState() == Qt::Checked;
    if (!chosen) {
        DispMsg(QStringLiteral("市場が選択されていません。"));
        lblMsg2->hide();
        return;
    }
    abort_ = false;
    cmdRead->setText(QStringLiteral("中止"));
    DispMsg(QStringLiteral("ファイル転送の準備をしています"));
    DispMsg2(QString());
    busy_ = true;
    running_ = true;
    // However the run ends, it ends idle.
    struct Idle {
        frmFTP* w;
        ~Idle() {
            w->busy_ = false;
            w->running_ = false;
            w->abort_ = false;
            w->cmdRead->setText(QStringLiteral("読み込み"));
        }
    } idle{this};

    if (!fetchMarkets()) return;
    bool imported = true;
    if (!abort_) {
        basFile::ShikyouResult r = basFile::ReadShikyou(*this);
        for (const QString& f : r.unreadable) {
            Q_UNUSED(f);
            MsgBox::show(QStringLiteral("ファイルの読み込みに失敗しました。"),
                         QStringLiteral("読み込みエラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        }
        if (r.ok) r = basFile::UpdateShikyou(*this);
        if (!r.ok) {
            imported = false;
            MsgBox::show(QStringLiteral("市況データを取り込めませんでした。\n") + r.error,
                         QStringLiteral("読み込みエラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        }
    }
    DispMsg(QStringLiteral("接続を終了しています"));
    DispMsg2(QString());
    if (abort_) {
        // Stopped: nothing of the files fetched was imported.
        DispMsg(QStringLiteral("中止しました。"));
        DispMsg2(QStringLiteral("市況データは取り込んでいません。"));
        return;
    }
    DispMsg(imported ? QStringLiteral("読み込み完了") : QStringLiteral("市況データを取り込めませんでした。"));
    lblMsg2->hide();
}

bool frmFTP::fetchMarkets() {
    // Every run starts from an empty local copy; only the program folder's
    // own market-price folder is ever deleted.
    const QString shikyou = QDir(gProgDir).filePath(QStringLiteral("shikyou"));
    const QString root = QDir(gShikyouDir).filePath(kRoot);
    if (!gProgDir.isEmpty() && QDir::cleanPath(gShikyouDir) == QDir::cleanPath(shikyou)) {
        const QFileInfo fi(root);
        if (fi.isSymLink())
            QFile::remove(root);
        else if (fi.isDir())
            QDir(root).removeRecursively(); // a failure leaves the rest to the import
    }
    QDir().mkpath(root);
    const QString canonRoot = QFileInfo(root).canonicalFilePath();

    ftp_.setPassive(gPassiveMode != 0);
    bool ok = ftp_.LogIn(gShikyouHost, gShikyouID, gShikyouPass);
    QString failedMarket;
    for (int i = 0; ok && !abort_ && i < List1->count(); ++i) {
        // Ticks changed during the run count for the markets not reached yet.
        const QListWidgetItem* item = List1->item(i);
        if (item->checkState() != Qt::Checked) continue;
        const QString m = item->data(Qt::UserRole).toString();
        const QString shown = item->text();
        if (!FtpClient::IsBareName(m)) continue; // so is the name shown
        const QString market = kRoot + QLatin1Char('/') + m;
        // The import empties SKIDX: every folder's files count only from a
        // whole listing. The market was listed a moment ago, so its folder
        // is there: its own listing tells which of ORIGIN and MODIFY it has,
        // and a market answered as absent or refused ends the run.
        QVector<FtpEntry> folders;
        if (ftp_.ListAgreed(market, folders) != FtpClient::FolderState::Listed) {
            ok = false;
            failedMarket = shown;
            break;
        }
        for (const QString& p : {QStringLiteral("ORIGIN"), QStringLiteral("MODIFY")}) {
            const QString remote = market + QLatin1Char('/') + p;
            const QString local = QDir(root).filePath(shown + QLatin1Char('/') + p);
            QDir().mkpath(local);
            if (canonRoot.isEmpty() || !insideFolder(canonRoot, local)) continue;
            // A market without the folder is passed over.
            if (std::none_of(folders.begin(), folders.end(),
                             [&](const FtpEntry& e) { return e.isDir && e.name == p; }))
                continue;
            QVector<FtpEntry> entries;
            if (ftp_.ListAgreed(remote, entries) != FtpClient::FolderState::Listed) {
                ok = false;
                failedMarket = shown;
                break;
            }
            // Plain "*.csv" files with bare names only; others are not counted.
            QVector<FtpEntry> files;
            for (const FtpEntry& e : entries)
                if (!e.isDir && e.attr.startsWith(QLatin1Char('-')) && FtpClient::IsBareName(e.name) &&
                    FtpClient::MatchPattern(e.name, QStringLiteral("*.csv")))
                    files << e;
            const int c = static_cast<int>(files.size());
            for (int k = 1; k <= c; ++k) {
                const QString& f = files[k - 1].name;
                const QString fShown = FtpClient::Shown(f);
                DispMsg(QLatin1Char('[') + basFile::GetLastPath(fShown) + QStringLiteral("]転送中"));
                DispMsg2(shown + QLatin1Char(':') + p + QStringLiteral(" (%1/%2)").arg(k).arg(c));
                // A file that ends early with a clean close is told by its
                // listed size; half a price list must not be imported.
                if (!ftp_.Fetch(remote + QLatin1Char('/') + f, QDir(local).filePath(fShown),
                                files[k - 1].size)) {
                    ok = false;
                    failedMarket = shown;
                    break;
                }
                if (abort_) break;
            }
            if (!ok || abort_) break;
        }
    }
    const FtpError err = ftp_.lastError();
    ftp_.LogOut();
    // A stop is no failure: the caller says it stopped, and imports nothing.
    if (abort_) return true;
    if (!ok) showFailure(err, failedMarket);
    return ok;
}
