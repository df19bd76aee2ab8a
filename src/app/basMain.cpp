#include "app/basMain.h"
#include "app/Backup.h"
#include "app/FillLinks.h"

#include "app/frmStart.h"
#include "data/Db.h"
#include "data/Fatal.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MemoTani.h"
#include "data/Upgrade.h"
#include "ui/common/Fonts.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Translations.h"
#include "ui/common/frmWorking.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// A database or file failure that a window does not handle itself reaches the
// event loop here: its transaction has already been rolled back by the
// unwinding, so the user is told and the program goes on.
class App : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        return basMain::GuardedNotify([&] { return QApplication::notify(receiver, event); });
    }
};
} // namespace

namespace basMain {

namespace {
// Held from start-up to shutdown: another instance (or a backup/restore of
// another program) sees that the database is in use.
std::unique_ptr<QLockFile>& lock() {
    static std::unique_ptr<QLockFile> l;
    return l;
}

void takeLock() {
    auto l = std::make_unique<QLockFile>(gLdbPath);
    // A running instance never goes stale by age; a crashed one is detected by its process id.
    l->setStaleLockTime(0);
    bool locked = l->tryLock(0);
    // A running program holds its lock file open and locked; one that nobody
    // holds is stale whatever it contains (empty, binary, an older
    // program's, a process id that now belongs to another program).
    if (!locked && l->error() == QLockFile::LockFailedError && basBackup::RemoveStaleLock(gLdbPath))
        locked = l->tryLock(0);
    if (!locked) {
        if (l->error() == QLockFile::LockFailedError)
            throw DbError(QStringLiteral("データベースは他で使用中です。\n%1").arg(gDBPath));
        throw DbError(QStringLiteral("ロックファイル「%1」を作成できません。").arg(gLdbPath));
    }
    lock() = std::move(l);
}

DbError missingDb() {
    return DbError(QStringLiteral("データベースファイル「%1」が見つかりません。").arg(gDBPath));
}

// A write-protected file would open read-only and every save would fail later.
void checkWritable() {
    const int fd = ::open(QFile::encodeName(gDBPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        throw DbError(QStringLiteral("データベースファイル「%1」に書き込めません（読み取り専用です）。\n%2")
                          .arg(gDBPath, why));
    }
    ::close(fd);
}

// Refuses a file that is not a database of this system (complete: after the
// upgrade, with every table and column of the current layout).
void checkOurs(bool complete) {
    const QString conn = QStringLiteral("dishora_startcheck");
    struct Close {
        QString name;
        ~Close() { Db::closeConn(name); }
    } closer{conn};
    const QString fault = basBackup::LayoutFault(Db::openFile(conn, gDBPath), complete);
    if (!fault.isEmpty())
        throw DbError(
            QStringLiteral("データベースファイル「%1」はこのシステムのデータベースではありません（%2）。")
                .arg(gDBPath, fault));
}
} // namespace

void StartUp(const QString& progDir) {
    ShutDown();
    try {
        gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
        gZeiRate = 0.05;
        gProgDir = QDir(progDir).absolutePath(); // where the settings file lies
        ReadIni();
        Globals::setPaths(progDir);
        // Checked before anything is made beside it: without the database
        // nothing (folders, lock file) may be left behind.
        if (!QFileInfo(gDBPath).isFile() && basBackup::KeptCopies(gDBPath).isEmpty()) throw missingDb();
        takeLock();
        // With the lock held, what an interrupted restore or backup left: the
        // previous database kept aside by a restore cut short between its
        // renames comes back; temporary copies go.
        if (!QFileInfo(gDBPath).isFile()) {
            if (!basBackup::BringBackKeptCopy(gDBPath)) throw missingDb();
            MsgBox::show(
                QStringLiteral("前回のリストアが中断されていたため、元のデータベースに戻しました。\n%1")
                    .arg(gDBPath),
                QString(), QMessageBox::Ok, QMessageBox::Information);
        }
        basBackup::RemoveLeftovers(gDBPath);
        checkWritable();
        // The file opens and is ours before the upgrade writes to it and before
        // the folders are made beside it.
        checkOurs(false);
        basFile::UpdateTables();
        checkOurs(true);
        basFile::MakePicDir();
        basFile::MakeSubDBDir();
        Db::openShared(gDBPath);
        basFile::LoadMemo();
        basFile::LoadTani();
    } catch (...) {
        ShutDown();
        throw;
    }
}

bool TryStartUp(const QString& progDir) {
    try {
        StartUp(progDir);
        return true;
    } catch (const DbError& e) {
        MsgBox::show(e.message() + QStringLiteral("\nプログラムを終了します。"), QStringLiteral("エラー"),
                     QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
}

bool GuardedNotify(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const DbError& e) {
        MsgBox::show(e.message(), QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical);
    }
    return false;
}

void ShutDown() {
    Db::closeShared();
    if (lock()) {
        lock()->unlock();
        lock().reset();
    }
}

int Main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "dishora: 画面がありません (no display). DISPLAY を設定するか、"
                             "xvfb-run または QT_QPA_PLATFORM=offscreen で起動してください。\n");
        return 2;
    }
    App app(argc, argv);
    Translations::installQtJapanese();
    QApplication::setApplicationName(MsgBox::kAppTitle);
    QApplication::setApplicationVersion(kVersion);
    Fonts::installSubstitutions();
    // Programming errors: say so under the application's title, then end.
    Fatal::setHandler(
        [](const QString& text) { MsgBox::show(text, QString(), QMessageBox::Ok, QMessageBox::Critical); });

    // The schema upgrade shows its busy window and reports duplicate keys.
    frmWorking::installUpgradeHooks();
    FillWindowLinks();
    if (!TryStartUp(Globals::programDir())) return 1;
    int rc = 0;
    try {
        frmStart w;
        w.exec();
    } catch (const DbError& e) {
        MsgBox::show(e.message() + QStringLiteral("\nプログラムを終了します。"), QStringLiteral("エラー"),
                     QMessageBox::Ok, QMessageBox::Critical);
        rc = 1;
    }
    ShutDown();
    return rc;
}

} // namespace basMain
