#include "app/Backup.h"

#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "data/Upgrade.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <filesystem>
#include <system_error>

namespace basBackup {

namespace {

const QString kSection = QStringLiteral("SYS");
const QString kKey = QStringLiteral("SQLBKP");
const QString kSourceConn = QStringLiteral("restore-source");

UpgradeHook& upgradeHook() {
    static UpgradeHook h;
    return h;
}

// The restored file lies at gDBPath, where the start-up upgrade works.
void defaultUpgrade(const QString&) {
    basFile::UpdateTables();
}

std::filesystem::path fsPath(const QString& p) {
    return std::filesystem::path(QFile::encodeName(p).toStdString());
}

// The same file under another spelling (links, "..", a hard link) counts as
// the same file.
bool sameFile(const QString& a, const QString& b) {
    std::error_code ec;
    if (QFileInfo::exists(a) && QFileInfo::exists(b)) {
        const bool eq = std::filesystem::equivalent(fsPath(a), fsPath(b), ec);
        if (!ec) return eq;
    }
    auto canon = [](const QString& p) {
        const QFileInfo fi(p);
        if (fi.exists()) return fi.canonicalFilePath();
        const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return dir.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : QDir(dir).filePath(fi.fileName());
    };
    return canon(a) == canon(b);
}

QString tempNameBeside(const QString& path, const QString& tag) {
    const QFileInfo fi(path);
    return QDir(fi.absolutePath())
        .filePath(
            QStringLiteral(".%1.%2.%3").arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128), tag));
}

// rename(2): replaces an existing target in one step.
bool renameOver(const QString& from, const QString& to, QString* why = nullptr) {
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && why) *why = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

QString errorText(const std::exception& e) {
    if (auto* d = dynamic_cast<const DbError*>(&e)) return d->message();
    return QString::fromLocal8Bit(e.what());
}

Result failed(const QString& why) {
    return Result{Result::Failed, why};
}

// Checks that the file is a readable database of this system and copies it,
// consistently, to dest. The source is opened read-only.
void copyCheckedSource(const QString& source, const QString& dest) {
    {
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("ファイルを開けません: %1").arg(f.errorString()));
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            throw DbError(QStringLiteral("このシステムのデータベースファイルではありません。"));
    }
    struct SourceConn {
        ~SourceConn() { Db::closeConn(kSourceConn); }
    } closer;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSourceConn);
        QUrl url = QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            throw DbError(QStringLiteral("データベースを開けません: %1").arg(db.lastError().text()));
        QSqlQuery q = Db::exec(db, QStringLiteral("PRAGMA quick_check"));
        if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
            throw DbError(QStringLiteral("データベースファイルが壊れています。"));
        q = QSqlQuery();
        for (const TableDef& t : Schema::tables())
            if (t.step == 0 && !Db::tableExists(db, t.name))
                throw DbError(
                    QStringLiteral("このシステムのデータベースファイルではありません（%1 がありません）。")
                        .arg(t.name));
        Db::exec(db, QStringLiteral("VACUUM INTO ?"), {dest});
    }
}

void reloadCaches() {
    basFile::LoadTani();
    basFile::LoadMemo();
    basFile::LoadSyuBun();
}

} // namespace

bool DbInUseElsewhere(const QString& ldbPath) {
    if (!QFileInfo::exists(ldbPath)) return false;
    QLockFile probe(ldbPath);
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        // Nobody held it (or its holder has gone): give it back.
        probe.unlock();
        return false;
    }
    qint64 pid = 0;
    QString host, app;
    if (probe.getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid() &&
        (host.isEmpty() || host == QSysInfo::machineHostName()))
        return false;
    return true;
}

QString BackupPath() {
    return basSub::GetSetting(kSection, kKey);
}
void SetBackupPath(const QString& path) {
    basSub::SaveSetting(kSection, kKey, path);
}

void SetUpgradeHook(UpgradeHook hook) {
    upgradeHook() = std::move(hook);
}
void ResetUpgradeHook() {
    upgradeHook() = UpgradeHook();
}

Result Backup(const QString& target) {
    if (DbInUseElsewhere(gLdbPath)) return Result{Result::InUse, {}};
    if (target.trimmed().isEmpty()) return failed(QStringLiteral("ファイル名が指定されていません。"));
    const QFileInfo fi(target);
    if (fi.isDir()) return failed(QStringLiteral("フォルダが指定されています: %1").arg(target));
    if (sameFile(target, gDBPath))
        return failed(QStringLiteral("データベースそのものにはバックアップできません。"));
    if (!QFileInfo(fi.absolutePath()).isDir())
        return failed(QStringLiteral("フォルダが見つかりません: %1").arg(fi.absolutePath()));

    const QString tmp = tempNameBeside(fi.absoluteFilePath(), QStringLiteral("tmp"));
    try {
        Db::exec(QStringLiteral("VACUUM INTO ?"), {tmp});
    } catch (const DbError& e) {
        QFile::remove(tmp);
        return failed(e.message());
    }
    QString why;
    if (!renameOver(tmp, fi.absoluteFilePath(), &why)) {
        QFile::remove(tmp);
        return failed(why);
    }
    return Result{};
}

Result Restore(const QString& source) {
    if (DbInUseElsewhere(gLdbPath)) return Result{Result::InUse, {}};
    if (source.trimmed().isEmpty()) return failed(QStringLiteral("ファイル名が指定されていません。"));
    const QFileInfo fi(source);
    if (!fi.exists()) return failed(QStringLiteral("ファイルが見つかりません: %1").arg(source));
    if (fi.isDir()) return failed(QStringLiteral("フォルダが指定されています: %1").arg(source));
    if (sameFile(source, gDBPath))
        return failed(QStringLiteral("データベースそのものからはリストアできません。"));

    // 1. A checked copy beside the database; the database is not touched yet.
    const QString incoming = tempNameBeside(gDBPath, QStringLiteral("new"));
    try {
        copyCheckedSource(fi.absoluteFilePath(), incoming);
    } catch (const std::exception& e) {
        QFile::remove(incoming);
        return failed(errorText(e));
    }

    // 2. Swap the files; the previous one is kept until the new one is open.
    Db::closeShared();
    auto reopenPrevious = [&]() -> QString {
        try {
            Db::openShared(gDBPath);
            return QString();
        } catch (const DbError& e) {
            return QStringLiteral("\n") + e.message();
        }
    };
    for (const char* side : {"-journal", "-wal"}) {
        if (QFileInfo::exists(gDBPath + QLatin1String(side))) {
            QFile::remove(incoming);
            const QString more = reopenPrevious();
            return failed(QStringLiteral("データベースの作業ファイルが残っています。") + more);
        }
    }
    const QString previous = tempNameBeside(gDBPath, QStringLiteral("prev"));
    QString why;
    if (!renameOver(gDBPath, previous, &why)) {
        QFile::remove(incoming);
        return failed(why + reopenPrevious());
    }
    if (!renameOver(incoming, gDBPath, &why)) {
        renameOver(previous, gDBPath);
        QFile::remove(incoming);
        return failed(why + reopenPrevious());
    }

    // 3. Bring it to the current layout, open it and reload what was read
    //    from the former database.
    try {
        (upgradeHook() ? upgradeHook() : defaultUpgrade)(gDBPath);
        Db::openShared(gDBPath);
        reloadCaches();
    } catch (const std::exception& e) {
        const QString msg = errorText(e);
        Db::closeShared();
        QFile::remove(gDBPath);
        renameOver(previous, gDBPath);
        return failed(msg + reopenPrevious());
    }
    QFile::remove(previous);
    return Result{};
}

namespace {
struct WaitCursor {
    explicit WaitCursor(QWidget* w) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (w) w->repaint();
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

namespace {
// The shared run of a backup or a restore: refuse while the database is open
// elsewhere, work under the wait cursor, and tell the outcome.
bool runAndTell(QWidget* parent, const QString& path, Result (*work)(const QString&), const QString& inUse,
                const QString& done, const QString& failed) {
    if (DbInUseElsewhere(gLdbPath)) {
        MsgBox::show(inUse, QString(), QMessageBox::Ok, QMessageBox::NoIcon, parent);
        return false;
    }
    Result r;
    {
        WaitCursor wc(parent);
        r = work(path);
    }
    switch (r.kind) {
    case Result::Ok:
        MsgBox::show(done, QString(), QMessageBox::Ok, QMessageBox::NoIcon, parent);
        SetBackupPath(path);
        return true;
    case Result::InUse:
        MsgBox::show(inUse, QString(), QMessageBox::Ok, QMessageBox::NoIcon, parent);
        return false;
    case Result::Failed:
        break;
    }
    MsgBox::show(failed + r.error, QString(), QMessageBox::Ok, QMessageBox::Critical, parent);
    return false;
}
} // namespace

bool RunBackup(QWidget* parent, const QString& path) {
    return runAndTell(parent, path, Backup,
                      QStringLiteral("データベースが使用中です。バックアップできません。"),
                      QStringLiteral("バックアップ完了"), QStringLiteral("バックアップに失敗しました。"));
}

bool RunRestore(QWidget* parent, const QString& path) {
    if (MsgBox::show(QStringLiteral("バックアップからデータをリストアします。\nバックアップ以降に変更されたデ"
                                    "ータはなくなります。"),
                     QStringLiteral("確認"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning,
                     parent) != QMessageBox::Ok)
        return false;
    return runAndTell(parent, path, Restore, QStringLiteral("データベースが使用中です。リストアできません。"),
                      QStringLiteral("リストア完了"), QStringLiteral("リストアに失敗しました。"));
}

} // namespace basBackup
