#include "app/basMain.h"

#include "app/IniFile.h"
#include "app/frmStart.h"
#include "data/Db.h"
#include "data/Fatal.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Money.h"
#include "ui/common/Fonts.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <cstdio>
#include <memory>

namespace basMain {

namespace {
// Hook for the schema upgrade; replaced once the upgrade is built.
void UpdateTables() {
    if (!QFileInfo(gDBPath).isFile())
        throw DbError(QStringLiteral("データベースファイル \"%1\" が見つかりません。").arg(gDBPath));
}
} // namespace

void StartUp(const QString& progDir) {
    gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
    gZeiRate = 0.05;
    ReadIni();
    Globals::setPaths(progDir);
    basFile::MakePicDir();
    basFile::MakeSubDBDir();
    UpdateTables();
    Db::openShared(gDBPath);
    basFile::LoadMemo();
    basFile::LoadTani();
}

void ShutDown() { Db::closeShared(); }

int Main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "dishora: 画面がありません (no display). DISPLAY を設定するか、"
                             "xvfb-run または QT_QPA_PLATFORM=offscreen で起動してください。\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ルパノ亭献立システム"));
    QApplication::setApplicationVersion(QStringLiteral("2.1.18"));
    Fonts::installSubstitutions();
    Fatal::setHandler([](const QString& text) { MsgBox::show(text, QString(), QMessageBox::Ok); });

    const QString progDir = Globals::programDir();
    Globals::setPaths(progDir);
    // The lock file tells other programs (and backup/restore) that the database is open.
    if (!QFileInfo(gDBPath).isFile()) {
        MsgBox::show(QStringLiteral("データベースファイル \"%1\" が見つかりません。\nプログラムを終了します。")
                         .arg(gDBPath),
                     QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical);
        return 1;
    }
    auto lock = std::make_unique<QLockFile>(gLdbPath);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        MsgBox::show(QStringLiteral("データベースは他で使用中です。\nプログラムを終了します。"),
                     QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical);
        return 1;
    }
    try {
        StartUp(progDir);
    } catch (const DbError& e) {
        MsgBox::show(e.message() + QStringLiteral("\nプログラムを終了します。"), QStringLiteral("エラー"),
                     QMessageBox::Ok, QMessageBox::Critical);
        ShutDown();
        return 1;
    }
    {
        frmStart w;
        w.exec();
    }
    ShutDown();
    return 0;
}

} // namespace basMain
