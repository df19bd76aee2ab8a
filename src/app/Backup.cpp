#include "app/Backup.h"

#include "data/Db.h"
#include "data/FileCheck.h"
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
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace basBackup {

namespace {

const QString kSection = QStringLiteral("SYS");
const QString kKey = QStringLiteral("SQLBKP");
// The temporary file of a backup under way; cleared when the backup ends, so
// that the next start can remove what a killed backup left.
const QString kPendingKey = QStringLiteral("SQLBKPTMP");
const QString kSourceConn = QStringLiteral("restore-source");
const QString kCheckConn = QStringLiteral("restore-check");

UpgradeHook& upgradeHook() {
    static UpgradeHook h;
    return h;
}

StepHook& stepHook() {
    static StepHook h;
    return h;
}

// The start-up upgrade works on gDBPath: point it at the incoming copy while
// it runs.
void defaultUpgrade(const QString& path) {
    struct Back {
        QString saved = gDBPath;
        ~Back() { gDBPath = saved; }
    } back;
    gDBPath = path;
    basFile::UpdateTables();
}

// Runs the step hook; a DbError there fails the step with its text.
bool stepAllowed(Step s, QString* why) {
    if (!stepHook()) return true;
    try {
        stepHook()(s);
        return true;
    } catch (const DbError& e) {
        *why = e.message();
        return false;
    }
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

// ".RECIPE.MDB.<32 hex digits>.new": hidden, unique, and recognisable at the
// next start by tempNamePattern.
QString tempNameBeside(const QString& path, const QString& tag) {
    const QFileInfo fi(path);
    return QDir(fi.absolutePath())
        .filePath(
            QStringLiteral(".%1.%2.%3").arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128), tag));
}

// Names made by tempNameBeside for fileName (any name when empty), ending in
// one of the tags.
QRegularExpression tempNamePattern(const QString& fileName, const QString& tags) {
    const QString name = fileName.isEmpty() ? QStringLiteral(".+") : QRegularExpression::escape(fileName);
    return QRegularExpression(QStringLiteral("^\\.%1\\.[0-9a-f]{32}\\.%2$").arg(name, tags));
}

// A database file with the work files SQLite may have left beside it.
void removeDbFile(const QString& path) {
    for (const char* side : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(side));
}

// The previous database stays reachable under a second name: a hard link
// (no copy, no moment without "RECIPE.MDB"), or a copy where links are not
// possible.
bool keepUnder(const QString& from, const QString& to, QString* why) {
    std::error_code ec;
    std::filesystem::create_hard_link(fsPath(from), fsPath(to), ec);
    if (!ec) return true;
    ec.clear();
    std::filesystem::copy_file(fsPath(from), fsPath(to), ec);
    if (!ec) return true;
    QFile::remove(to);
    *why = QString::fromLocal8Bit(ec.message().c_str());
    return false;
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

// Checks that the file is a readable, undamaged database of this system and
// copies it, consistently, to dest. The source is opened read-only.
void copyCheckedSource(const QString& source, const QString& dest) {
    {
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("ファイルを開けません: %1").arg(f.errorString()));
        f.close();
        if (!DbCheck::HasSqliteHeader(source))
            throw DbError(QStringLiteral("このシステムのデータベースファイルではありません。"));
    }
    struct SourceConn {
        ~SourceConn() { Db::closeConn(kSourceConn); }
    } closer;
    {
        QSqlDatabase db = DbCheck::OpenReadOnly(kSourceConn, source);
        if (!DbCheck::Undamaged(db)) throw DbError(QStringLiteral("データベースファイルが壊れています。"));
        // Refused before the copy: the upgrade would otherwise fire its triggers.
        const QString fault = LayoutFault(db, false);
        if (!fault.isEmpty())
            throw DbError(
                QStringLiteral("このシステムのデータベースファイルではありません（%1）。").arg(fault));
        Db::exec(db, QStringLiteral("VACUUM INTO ?"), {dest});
    }
}

// The incoming copy after its upgrade: every table and column of the
// current layout, so that no later write fails on it.
void checkComplete(const QString& path) {
    struct CheckConn {
        ~CheckConn() { Db::closeConn(kCheckConn); }
    } closer;
    const QString fault = LayoutFault(Db::openFile(kCheckConn, path), true);
    if (!fault.isEmpty())
        throw DbError(QStringLiteral("このシステムのデータベースファイルではありません（%1）。").arg(fault));
}

void reloadCaches() {
    basFile::LoadTani();
    basFile::LoadMemo();
    basFile::LoadSyuBun();
}

} // namespace

bool LockHeld(const QString& ldbPath) {
    const int fd = ::open(QFile::encodeName(ldbPath).constData(), O_RDONLY | O_CLOEXEC);
    // A lock file that cannot even be read is taken as held.
    if (fd < 0) return errno != ENOENT;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool RemoveStaleLock(const QString& ldbPath) {
    const QByteArray name = QFile::encodeName(ldbPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    // Removed while this process holds it, so that no holder can appear in between.
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

bool DbInUseElsewhere(const QString& ldbPath) {
    if (!QFileInfo::exists(ldbPath) || !LockHeld(ldbPath)) return false;
    QLockFile probe(ldbPath);
    qint64 pid = 0;
    QString host, app;
    if (probe.getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid() &&
        (host.isEmpty() || host == QSysInfo::machineHostName()))
        return false;
    return true;
}

QString LayoutFault(const QSqlDatabase& db, bool complete) {
    std::vector<DbCheck::TableNeed> need;
    for (const TableDef& t : Schema::tables()) {
        if (!complete && t.step != 0) continue;
        DbCheck::TableNeed n{t.name, {}};
        if (complete)
            for (const ColDef& c : t.cols)
                n.cols << c.name;
        need.push_back(n);
    }
    return DbCheck::LayoutFault(db, need);
}

QStringList KeptCopies(const QString& dbPath) {
    const QFileInfo fi(dbPath);
    const QRegularExpression kept = tempNamePattern(fi.fileName(), QStringLiteral("prev"));
    QStringList out;
    const QDir dir(fi.absolutePath());
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (kept.match(n).hasMatch()) out << dir.filePath(n);
    return out;
}

bool BringBackKeptCopy(const QString& dbPath) {
    if (QFileInfo::exists(dbPath)) return false;
    const QStringList kept = KeptCopies(dbPath);
    // Several would leave the choice to a guess: they stay for the user.
    if (kept.size() != 1) return false;
    return renameOver(kept.first(), dbPath);
}

void RemoveLeftovers(const QString& dbPath) {
    // A backup killed half way: its temporary file, wherever it was going.
    const QString pending = basSub::GetSetting(kSection, kPendingKey);
    if (!pending.isEmpty()) {
        // Only a name this program makes is removed, whatever the value says.
        if (tempNamePattern(QString(), QStringLiteral("tmp")).match(QFileInfo(pending).fileName()).hasMatch())
            removeDbFile(pending);
        basSub::DeleteSetting(kSection, kPendingKey);
        basSub::Registry().sync();
    }
    if (!QFileInfo(dbPath).isFile()) return;
    const QFileInfo fi(dbPath);
    const QRegularExpression left =
        tempNamePattern(fi.fileName(), QStringLiteral("(new|prev)(-journal|-wal|-shm)?"));
    const QDir dir(fi.absolutePath());
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (left.match(n).hasMatch()) QFile::remove(dir.filePath(n));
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
void SetStepHook(StepHook hook) {
    stepHook() = std::move(hook);
}
void ResetStepHook() {
    stepHook() = StepHook();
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
    basSub::SaveSetting(kSection, kPendingKey, tmp);
    basSub::Registry().sync();
    auto done = [&] {
        basSub::DeleteSetting(kSection, kPendingKey);
        basSub::Registry().sync();
    };
    try {
        Db::exec(QStringLiteral("VACUUM INTO ?"), {tmp});
    } catch (const DbError& e) {
        removeDbFile(tmp);
        done();
        return failed(e.message());
    }
    QString why;
    if (!renameOver(tmp, fi.absoluteFilePath(), &why)) {
        removeDbFile(tmp);
        done();
        return failed(why);
    }
    done();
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

    // 1. A checked copy beside the database, brought to the current layout
    //    and checked whole; the database is not touched yet.
    const QString incoming = tempNameBeside(gDBPath, QStringLiteral("new"));
    try {
        copyCheckedSource(fi.absoluteFilePath(), incoming);
        (upgradeHook() ? upgradeHook() : defaultUpgrade)(incoming);
        checkComplete(incoming);
    } catch (const std::exception& e) {
        removeDbFile(incoming);
        return failed(errorText(e));
    }

    // 2. Swap the files: the previous one stays under a second name until
    //    the new one is open; the new one replaces it in one rename.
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
            removeDbFile(incoming);
            const QString more = reopenPrevious();
            return failed(QStringLiteral("データベースの作業ファイルが残っています。") + more);
        }
    }
    const QString previous = tempNameBeside(gDBPath, QStringLiteral("prev"));
    QString why;
    if (!stepAllowed(Step::Keep, &why) || !keepUnder(gDBPath, previous, &why)) {
        removeDbFile(incoming);
        return failed(why + reopenPrevious());
    }
    if (!stepAllowed(Step::Swap, &why) || !renameOver(incoming, gDBPath, &why)) {
        removeDbFile(incoming);
        QFile::remove(previous); // the database itself is still in place
        return failed(why + reopenPrevious());
    }

    // 3. Open it and reload what was read from the former database.
    try {
        if (stepHook()) stepHook()(Step::Reopen);
        Db::openShared(gDBPath);
        reloadCaches();
    } catch (const std::exception& e) {
        const QString msg = errorText(e);
        Db::closeShared();
        // One rename puts the previous file back over the new one.
        if (!renameOver(previous, gDBPath, &why))
            return failed(msg + QStringLiteral("\n") + why + reopenPrevious());
        QString more = reopenPrevious();
        if (more.isEmpty()) {
            // What was read from the new file half way goes.
            try {
                reloadCaches();
            } catch (const DbError& e) {
                more = QStringLiteral("\n") + e.message();
            }
        }
        return failed(msg + more);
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
