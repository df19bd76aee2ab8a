#include "app/Backup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

const QString kMarker = QStringLiteral("バックアップ確認'用");

int markerCount(const QSqlDatabase& db) {
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TKIND WHERE DTV = ?"), {kMarker}).toInt();
}

void addMarker() {
    DbRow("TKIND").set("DTV", kMarker).set("ODR", 99).insert();
}

int countIn(const QString& path) {
    QSqlDatabase db = Db::openFile(QStringLiteral("check"), path);
    const int n = markerCount(db);
    db = QSqlDatabase();
    Db::closeConn(QStringLiteral("check"));
    return n;
}

// Names in the folder besides the expected ones: temporary files must not stay behind.
QStringList strayFiles(const QString& dir) {
    return QDir(dir)
               .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
               .filter(QStringLiteral(".tmp")) +
           QDir(dir)
               .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
               .filter(QStringLiteral(".new")) +
           QDir(dir)
               .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
               .filter(QStringLiteral(".prev"));
}

struct HookReset {
    ~HookReset() { basBackup::ResetUpgradeHook(); }
};

} // namespace

TEST(Backup, CopiesTheDatabaseReplacingAnOldBackupAndRemembersThePath) {
    ProgDir p(ProgDir::Db::Fixture);
    addMarker();
    QDir(p.path()).mkdir("bk");
    const QString target = p.file("bk/backup.mdb");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old backup");
    }
    MsgBox::startScript();
    EXPECT_TRUE(basBackup::RunBackup(nullptr, target));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("バックアップ完了"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, MsgBox::kAppTitle);
    EXPECT_EQ(basBackup::BackupPath(), target);
    EXPECT_EQ(countIn(target), 1);
    EXPECT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1);
    EXPECT_TRUE(strayFiles(p.file("bk")).isEmpty());
}

TEST(Backup, RefusesBadTargetsAndKeepsTheRememberedPath) {
    ProgDir p;
    addMarker();
    basBackup::SetBackupPath(QStringLiteral("/remembered/path.mdb"));
    QFile plain(p.file("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString targets[] = {
        QString(),                          // empty
        gDBPath,                            // the database itself
        p.path() + "/./Rpic/../RECIPE.MDB", // the database under another spelling
        p.path(),                           // a folder
        p.file("plain.txt/backup.mdb"),     // its folder cannot exist: fails half way into the copy
        p.file("missing/backup.mdb"),
    };
    QDir(p.path()).mkdir("Rpic");
    for (const QString& t : targets) {
        MsgBox::startScript();
        EXPECT_FALSE(basBackup::RunBackup(nullptr, t)) << t.toStdString();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("バックアップに失敗しました。")));
        EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(basBackup::BackupPath(), QStringLiteral("/remembered/path.mdb"));
        ASSERT_TRUE(Db::sharedOpen());
        EXPECT_EQ(markerCount(Db::conn()), 1) << t.toStdString();
    }
    EXPECT_TRUE(strayFiles(p.path()).isEmpty());
}

TEST(Restore, ReplacesTheDatabaseUpgradesItAndReloadsTheCaches) {
    ProgDir p(ProgDir::Db::Fixture);
    HookReset reset;
    // The backup holds the marker unit, its own message and a seasoning group.
    addMarker();
    gMsgMemo = QStringLiteral("古いメッセージ");
    basFile::SaveMemo();
    Db::exec("DELETE FROM SYUAGI");
    Db::exec("INSERT INTO SYUAGI(DTV) SELECT ID FROM ZKIND2 ORDER BY ODR LIMIT 1");
    const QString bk = p.file("backup.mdb");
    ASSERT_TRUE(basBackup::Backup(bk).ok());

    // Later work that the restore must undo.
    Db::exec("DELETE FROM TKIND WHERE DTV = ?", {kMarker});
    gMsgMemo = QStringLiteral("新しいメッセージ");
    basFile::SaveMemo();
    Db::exec("DELETE FROM SYUAGI");
    basFile::LoadTani();
    basFile::LoadSyuBun();
    ASSERT_TRUE(gSyuAgi.isEmpty());

    QString upgraded;
    basBackup::SetUpgradeHook([&](const QString& path) {
        EXPECT_FALSE(Db::sharedOpen()) << "the layout is brought up on a connection of its own";
        upgraded = path;
    });
    MsgBox::startScript();
    MsgBox::pushAnswer(QMessageBox::Ok);
    EXPECT_TRUE(basBackup::RunRestore(nullptr, bk));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(
        MsgBox::shownBoxes()[0].text,
        QStringLiteral(
            "バックアップからデータをリストアします。\nバックアップ以降に変更されたデータはなくなります。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("確認"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("リストア完了"));
    EXPECT_EQ(basBackup::BackupPath(), bk);
    EXPECT_EQ(upgraded, gDBPath);

    ASSERT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1);
    EXPECT_EQ(gMsgMemo, QStringLiteral("古いメッセージ"));
    bool found = false;
    for (const TaniItem& t : gTaniTbl)
        found = found || t.NAME == kMarker;
    EXPECT_TRUE(found) << "unit cache reloaded";
    EXPECT_FALSE(gSyuAgi.isEmpty()) << "summary groups reloaded";
    EXPECT_TRUE(QFile::exists(bk)) << "the backup itself stays";
    EXPECT_TRUE(strayFiles(p.path()).isEmpty());
}

TEST(Restore, CancelTouchesNothing) {
    ProgDir p;
    basBackup::SetBackupPath(QString());
    const QString bk = p.file("backup.mdb");
    ASSERT_TRUE(basBackup::Backup(bk).ok());
    addMarker();
    MsgBox::startScript();
    MsgBox::pushAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(basBackup::RunRestore(nullptr, bk));
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1);
    EXPECT_TRUE(basBackup::BackupPath().isEmpty());
}

TEST(Restore, RefusesSourcesThatAreNotDatabasesOfThisSystem) {
    ProgDir p;
    basBackup::SetBackupPath(QString());
    addMarker();
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(p.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p.file(name);
    };
    const QString text = write("notes.txt", "this is not a database");
    const QString truncated = write("half.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'x'));
    {
        QSqlDatabase other = Db::createFile(QStringLiteral("other"), p.file("other.db"));
        Db::exec(other, "CREATE TABLE T(A INT)");
    }
    Db::closeConn(QStringLiteral("other"));
    const QString sources[] = {
        QString(), p.file("missing.mdb"), p.path(), gDBPath, p.path() + "/x/../RECIPE.MDB", text,
        truncated, p.file("other.db")};
    for (const QString& s : sources) {
        MsgBox::startScript();
        EXPECT_FALSE(basBackup::RunRestore(nullptr, s)) << s.toStdString();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
        EXPECT_TRUE(MsgBox::shownBoxes()[1].text.startsWith(QStringLiteral("リストアに失敗しました。")))
            << MsgBox::shownBoxes()[1].text.toStdString();
        ASSERT_TRUE(Db::sharedOpen());
        EXPECT_EQ(markerCount(Db::conn()), 1) << s.toStdString();
    }
    EXPECT_TRUE(basBackup::BackupPath().isEmpty());
    EXPECT_TRUE(strayFiles(p.path()).isEmpty());
}

TEST(Restore, AFailureAfterTheSwapPutsThePreviousDatabaseBack) {
    ProgDir p;
    HookReset reset;
    const QString bk = p.file("backup.mdb");
    ASSERT_TRUE(basBackup::Backup(bk).ok());
    addMarker();
    basFile::LoadTani();
    const auto units = gTaniTbl.size();
    basBackup::SetUpgradeHook([](const QString&) { throw DbError(QStringLiteral("更新できません")); });
    const auto r = basBackup::Restore(bk);
    EXPECT_EQ(r.kind, basBackup::Result::Failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("更新できません")));
    ASSERT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1);
    EXPECT_EQ(gTaniTbl.size(), units);
    EXPECT_TRUE(strayFiles(p.path()).isEmpty());
}

// Runs only inside the child process started by the in-use test: holds the
// lock file until its input closes.
TEST(BackupLockHolder, Hold) {
    const QString path = qEnvironmentVariable("DISHORA_TEST_HOLD_LOCK");
    if (path.isEmpty()) GTEST_SKIP();
    QLockFile lock(path);
    ASSERT_TRUE(lock.tryLock(0));
    std::cout << "LOCKED" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST(Backup, RefusesWhileAnotherProcessHoldsTheDatabase) {
    ProgDir p;
    addMarker();
    const QString bk = p.file("backup.mdb");

    // The lock this process holds itself (the running program's) is no refusal.
    {
        QLockFile own(gLdbPath);
        ASSERT_TRUE(own.tryLock(0));
        EXPECT_FALSE(basBackup::DbInUseElsewhere(gLdbPath));
        EXPECT_TRUE(basBackup::Backup(bk).ok());
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISHORA_TEST_HOLD_LOCK", gLdbPath);
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackupLockHolder.Hold"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("LOCKED") && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("LOCKED")) << out.constData();

    EXPECT_TRUE(basBackup::DbInUseElsewhere(gLdbPath));
    MsgBox::startScript();
    EXPECT_FALSE(basBackup::RunBackup(nullptr, p.file("second.mdb")));
    MsgBox::pushAnswer(QMessageBox::Ok);
    EXPECT_FALSE(basBackup::RunRestore(nullptr, bk));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 3);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("データベースが使用中です。バックアップできません。"));
    EXPECT_EQ(MsgBox::shownBoxes()[2].text, QStringLiteral("データベースが使用中です。リストアできません。"));
    EXPECT_FALSE(QFile::exists(p.file("second.mdb")));
    EXPECT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1) << "the restore did not run";

    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_FALSE(basBackup::DbInUseElsewhere(gLdbPath));
    EXPECT_TRUE(basBackup::Backup(p.file("second.mdb")).ok());
}

TEST(Restore, BringsABackupOfAnOlderReleaseToTheCurrentLayout) {
    ProgDir p(ProgDir::Db::Fixture);
    const QString bk = p.file("old.mdb");
    ASSERT_TRUE(basBackup::Backup(bk).ok());
    {
        // The backup as an older release wrote it: without the rice columns
        // of the recipe kinds and without the marker of the last step.
        QSqlDatabase old = Db::openFile(QStringLiteral("old"), bk);
        Db::exec(old, "DROP TABLE IDXWORK");
        for (const char* c : {"KMFUE", "KMTAN", "KMWEI"})
            Db::exec(old, QStringLiteral("ALTER TABLE RKIND DROP COLUMN %1").arg(c));
        Db::exec(old, "UPDATE TKIND SET DTV = ? WHERE ID = (SELECT MIN(ID) FROM TKIND)", {kMarker});
    }
    Db::closeConn(QStringLiteral("old"));
    const auto r = basBackup::Restore(bk);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(Db::tableExists(Db::conn(), "IDXWORK"));
    for (const char* c : {"KMFUE", "KMTAN", "KMWEI"})
        EXPECT_TRUE(Db::columnExists(Db::conn(), "RKIND", c)) << c;
    ASSERT_FALSE(gTaniTbl.isEmpty());
    EXPECT_EQ(gTaniTbl[0].NAME, kMarker) << "caches read from the restored file";
}
