/*
 * Exercises backup and restore of the program's SQLite database file through basBackup, from the
 * message boxes the user sees to what the next start-up finds. Each test builds a program folder
 * with ProgDir and inserts a marker row into TKIND. The marker count then shows which database is
 * in use: backups are usually taken before the marker is added, so a restored file has none.
 * Failures must leave the previous database open and no .tmp, .new or .prev file in the folder.
 * Step and upgrade hooks throw at chosen points of a restore, either as ordinary errors or as a
 * killed program that basMain::TryStartUp must recover from. One test runs this same binary as a
 * child process that holds the lock file.
 */
#include "app/Backup.h"
#include "app/basMain.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/Files.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

// Contains a single quote, so the count matches only when the value goes through bound parameters
// or correct quoting.
const QString kMarker = QStringLiteral("バックアップ確認'用");

int markerCount(const QSqlDatabase& db) {
    // The marker is bound as a parameter, which keeps its quote out of the SQL text.
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TKIND WHERE DTV = ?"), {kMarker}).toInt();
}

void addMarker() {
    DbRow("TKIND").set("DTV", kMarker).set("ODR", 99).insert();
}

int countIn(const QString& path) {
    // A separate connection named check leaves the shared connection alone. The handle is cleared
    // before closeConn so that no QSqlDatabase copy still uses the connection while it is removed.
    QSqlDatabase db = Db::openFile(QStringLiteral("check"), path);
    const int n = markerCount(db);
    db = QSqlDatabase();
    Db::closeConn(QStringLiteral("check"));
    return n;
}

// Names in the folder besides the expected ones: temporary files must not stay behind.
QStringList strayFiles(const QString& dir) {
    // filter matches substrings, so any name containing .tmp, .new or .prev counts. Hidden files
    // are listed too, since leftover names such as besideDb's start with a dot.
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

// Puts both hooks back at scope end, even when an ASSERT returns early, so a throwing hook cannot
// reach the next test.
struct HookReset {
    ~HookReset() {
        basBackup::ResetUpgradeHook();
        basBackup::ResetStepHook();
    }
};

// Shuts the program down at scope end in tests that start it again with TryStartUp.
struct ShutDownAtEnd {
    ~ShutDownAtEnd() { basMain::ShutDown(); }
};

// Thrown by a step hook: the program dies there, nothing is cleaned up.
struct Killed {};

QByteArray digest(const QString& path) {
    // A SHA-256 of the whole file proves that a refused restore left the database unchanged down
    // to the byte.
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// Name of a copy that a restore keeps or makes beside the database.
QString besideDb(const char* hex, const char* tag) {
    // Gives ".RECIPE.MDB.<hex>.<tag>" in the database's folder, the form of leftover name that the
    // start-up tests below plant and expect to be handled.
    return QFileInfo(gDBPath).dir().filePath(
        QStringLiteral(".RECIPE.MDB.%1.%2").arg(QLatin1String(hex), QLatin1String(tag)));
}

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
    // Exactly one box is shown, the completion message, and the path is remembered only on
    // success.
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("バックアップ完了"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, MsgBox::kAppTitle);
    EXPECT_EQ(basBackup::BackupPath(), target);
    EXPECT_EQ(countIn(target), 1);
    // The program's own connection must still be open and hold the marker after the copy.
    EXPECT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1);
    EXPECT_TRUE(strayFiles(p.file("bk")).isEmpty());
}

TEST(Backup, RefusesBadTargetsAndKeepsTheRememberedPath) {
    ProgDir p;
    addMarker();
    // A remembered path set beforehand must survive every refused attempt.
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
    // Rpic is created so that the "./Rpic/.." spelling passes through a folder that exists and so
    // still names the live database.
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
    // Checked once after every target, including the one that fails part way into the copy.
    EXPECT_TRUE(strayFiles(p.path()).isEmpty());
}

TEST(Restore, ReplacesTheDatabaseUpgradesItAndReloadsTheCaches) {
    ProgDir p(ProgDir::Db::Fixture);
    HookReset reset;
    // The backup holds the marker unit, its own message and a seasoning group.
    addMarker();
    gMsgMemo = QStringLiteral("古いメッセージ");
    // The memo is saved into the database, so the old text coming back in gMsgMemo shows the memo
    // was reloaded from the restored file.
    basFile::SaveMemo();
    Db::exec("DELETE FROM SYUAGI");
    // Keeps exactly one seasoning-group row, the first ZKIND2 by ODR, in the file that is backed
    // up.
    Db::exec("INSERT INTO SYUAGI(DTV) SELECT ID FROM ZKIND2 ORDER BY ODR LIMIT 1");
    const QString bk = p.file("backup.mdb");
    ASSERT_TRUE(basBackup::Backup(bk).ok());

    // Later work that the restore must undo.
    Db::exec("DELETE FROM TKIND WHERE DTV = ?", {kMarker});
    gMsgMemo = QStringLiteral("新しいメッセージ");
    basFile::SaveMemo();
    Db::exec("DELETE FROM SYUAGI");
    // Reloading now empties gSyuAgi, so only a reload after the restore can fill it again.
    basFile::LoadTani();
    basFile::LoadSyuBun();
    ASSERT_TRUE(gSyuAgi.isEmpty());

    QString upgraded;
    basBackup::SetUpgradeHook([&](const QString& path) {
        // The copy is brought up beside the database before it replaces it.
        EXPECT_NE(path, gDBPath);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(gDBPath).absolutePath());
        // countIn opens the copy on its own connection while the shared one still shows the later
        // data without the marker.
        EXPECT_EQ(countIn(path), 1) << "the copy holds the backup";
        EXPECT_EQ(markerCount(Db::conn()), 0) << "the database is still the later one";
        upgraded = path;
    });
    MsgBox::startScript();
    // Ok answers the warning box, which is the first of the two boxes checked below.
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
    // A successful restore also records its source as the remembered backup path.
    EXPECT_EQ(basBackup::BackupPath(), bk);
    EXPECT_FALSE(upgraded.isEmpty());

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
    // The marker is added after the backup, so a restore would have removed it; a count of 1 shows
    // nothing ran.
    addMarker();
    MsgBox::startScript();
    MsgBox::pushAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(basBackup::RunRestore(nullptr, bk));
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1);
    // A cancelled restore leaves the remembered path empty.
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
    // Starts with the 16-byte SQLite header string followed by filler, so it looks like SQLite at
    // first glance but is not a whole database.
    const QString truncated = write("half.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'x'));
    {
        // A valid SQLite file with an unrelated table, so it can only be refused by the layout
        // check. The scope ends the handle before closeConn.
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
        // Two boxes are shown for each source, and the failure message is the second.
        ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
        EXPECT_TRUE(MsgBox::shownBoxes()[1].text.startsWith(QStringLiteral("リストアに失敗しました。")))
            << MsgBox::shownBoxes()[1].text.toStdString();
        ASSERT_TRUE(Db::sharedOpen());
        EXPECT_EQ(markerCount(Db::conn()), 1) << s.toStdString();
    }
    // Failed restores leave the remembered path as it was, empty.
    EXPECT_TRUE(basBackup::BackupPath().isEmpty());
    EXPECT_TRUE(strayFiles(p.path()).isEmpty());
}

TEST(Restore, AFailureAtAnyStepLeavesThePreviousDatabaseInUse) {
    ProgDir p;
    HookReset reset;
    const QString bk = p.file("backup.mdb");
    ASSERT_TRUE(basBackup::Backup(bk).ok());
    addMarker();
    // The unit cache is loaded with the marker present, so its size can show later that it was not
    // reloaded from the backup.
    basFile::LoadTani();
    const auto units = gTaniTbl.size();
    struct Case {
        const char* what;
        bool upgradeFails;
        basBackup::Step failing;
    } cases[] = {
        {"upgrade of the copy", true, basBackup::Step::Keep},
        {"keeping the previous file", false, basBackup::Step::Keep},
        {"the rename into place", false, basBackup::Step::Swap},
        {"opening the new file (after the swap)", false, basBackup::Step::Reopen},
    };
    for (const Case& c : cases) {
        // Cleared each round so that an upgrade hook from an earlier case cannot fire. The step
        // hook is cleared right after Restore.
        basBackup::ResetUpgradeHook();
        if (c.upgradeFails)
            basBackup::SetUpgradeHook(
                [](const QString&) { throw DbError(QStringLiteral("更新できません")); });
        else
            basBackup::SetStepHook([&](basBackup::Step s) {
                if (s == c.failing) throw DbError(QStringLiteral("更新できません"));
            });
        // Restore is called directly, so no boxes are involved and the result carries the error.
        const auto r = basBackup::Restore(bk);
        basBackup::ResetStepHook();
        EXPECT_EQ(r.kind, basBackup::Result::Failed) << c.what;
        EXPECT_TRUE(r.error.contains(QStringLiteral("更新できません"))) << c.what;
        ASSERT_TRUE(Db::sharedOpen()) << c.what;
        EXPECT_EQ(markerCount(Db::conn()), 1) << c.what;
        // An unchanged size shows the caches still describe the previous database.
        EXPECT_EQ(gTaniTbl.size(), units) << c.what;
        EXPECT_TRUE(QFile::exists(gDBPath)) << c.what;
        EXPECT_TRUE(strayFiles(p.path()).isEmpty()) << c.what;
    }
}

// The program killed between the steps of a restore: the next start finds a
// whole database (the previous one, or the restored one once it was in
// place) and clears the copies left behind.
TEST(Restore, InterruptedBetweenItsStepsTheNextStartFindsTheDatabaseWhole) {
    struct Case {
        basBackup::Step at;
        int marker; // 1: the previous database, 0: the restored one
    } cases[] = {{basBackup::Step::Keep, 1}, {basBackup::Step::Swap, 1}, {basBackup::Step::Reopen, 0}};
    for (const Case& c : cases) {
        // Each case gets its own folder, because a killed restore leaves files that the next start
        // must handle.
        ProgDir p;
        HookReset reset;
        ShutDownAtEnd sd;
        const QString bk = p.file("backup.mdb");
        ASSERT_TRUE(basBackup::Backup(bk).ok());
        addMarker();
        basBackup::SetStepHook([&](basBackup::Step s) {
            if (s == c.at) throw Killed{};
        });
        // Killed is no DbError, and EXPECT_THROW shows it leaves Restore unhandled, as if the
        // program had stopped there.
        EXPECT_THROW(basBackup::Restore(bk), Killed);
        basBackup::ResetStepHook();
        EXPECT_TRUE(QFile::exists(gDBPath)) << "never without the database";

        MsgBox::startScript();
        ASSERT_TRUE(basMain::TryStartUp(p.path())) << static_cast<int>(c.at);
        // Recovery after a killed restore shows no box at all.
        EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
        EXPECT_EQ(markerCount(Db::conn()), c.marker) << static_cast<int>(c.at);
        EXPECT_TRUE(strayFiles(p.path()).isEmpty()) << static_cast<int>(c.at);
    }
}

// An older release renamed the database aside before renaming the new one
// in: killed in between, it left no "RECIPE.MDB", only the kept copy.
TEST(Restore, TheNextStartBringsBackALoneKeptCopy) {
    ProgDir p;
    ShutDownAtEnd sd;
    addMarker();
    // The shared connection is closed before its file is renamed away.
    Db::closeShared();
    const QString kept = besideDb("0123456789abcdef0123456789abcdef", "prev");
    ASSERT_TRUE(QFile::rename(gDBPath, kept));
    // A partial new copy is planted beside the kept copy; start-up must remove it too, as
    // strayFiles checks.
    writeFile(besideDb("fedcba9876543210fedcba9876543210", "new"), "half a copy");

    MsgBox::startScript();
    ASSERT_TRUE(basMain::TryStartUp(p.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(QStringLiteral("元のデータベースに戻しました")));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(markerCount(Db::conn()), 1);
    EXPECT_TRUE(strayFiles(p.path()).isEmpty());
    basMain::ShutDown();

    // Two kept copies and no database: no guess; both stay, nothing is made.
    Db::closeShared();
    // second is a copy of the restored database. Renaming the database to kept again then leaves
    // two .prev files and no RECIPE.MDB.
    const QString second = besideDb("00000000000000000000000000000000", "prev");
    ASSERT_TRUE(QFile::copy(gDBPath, second));
    ASSERT_TRUE(QFile::rename(gDBPath, kept));
    // Rpic is removed so the test can check that a failed start-up creates nothing.
    QDir(p.file("Rpic")).removeRecursively();
    MsgBox::startScript();
    EXPECT_FALSE(basMain::TryStartUp(p.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(QStringLiteral("見つかりません")));
    EXPECT_TRUE(QFile::exists(kept) && QFile::exists(second));
    // The lock file is not created either when start-up gives up.
    EXPECT_FALSE(QFile::exists(gLdbPath));
    EXPECT_FALSE(QFile::exists(p.file("Rpic")));
}

// What a backup killed half way leaves beside its target goes at the next
// start; a recorded name that this program does not make stays.
TEST(Backup, TheNextStartRemovesTheTemporaryFileOfAnInterruptedBackup) {
    ProgDir p;
    ShutDownAtEnd sd;
    QDir(p.path()).mkdir("bk");
    ASSERT_TRUE(basBackup::Backup(p.file("bk/backup.mdb")).ok());
    EXPECT_TRUE(basSub::GetSetting("SYS", "SQLBKPTMP").isEmpty()) << "no record once a backup has ended";

    // A file named in the form of a backup's temporary file, recorded in SQLBKPTMP as a running
    // backup would leave it.
    const QString tmp = p.file("bk/.backup.mdb.0123456789abcdef0123456789abcdef.tmp");
    writeFile(tmp, "half a copy");
    basSub::SaveSetting("SYS", "SQLBKPTMP", tmp);
    ASSERT_TRUE(basMain::TryStartUp(p.path()));
    EXPECT_FALSE(QFile::exists(tmp));
    EXPECT_TRUE(QFile::exists(p.file("bk/backup.mdb")));
    EXPECT_TRUE(basSub::GetSetting("SYS", "SQLBKPTMP").isEmpty());
    basMain::ShutDown();

    // A recorded name that lacks the temporary form, here the finished backup itself, is kept,
    // while the record is still cleared.
    basSub::SaveSetting("SYS", "SQLBKPTMP", p.file("bk/backup.mdb"));
    ASSERT_TRUE(basMain::TryStartUp(p.path()));
    EXPECT_TRUE(QFile::exists(p.file("bk/backup.mdb")));
    EXPECT_TRUE(basSub::GetSetting("SYS", "SQLBKPTMP").isEmpty());
}

TEST(Restore, RefusesTriggersViewsMissingTablesOrColumnsAndDamagedPages) {
    ProgDir p(ProgDir::Db::Fixture);
    basBackup::SetBackupPath(QString());
    addMarker();
    using Spoil = void (*)(const QSqlDatabase&);
    struct Case {
        const char* what;
        Spoil spoil;
        const char* says;
    } cases[] = {
        {"a trigger on a base table",
         [](const QSqlDatabase& db) {
             Db::exec(db, "CREATE TRIGGER wipe AFTER INSERT ON TKIND BEGIN DELETE FROM RECIPE; END");
         },
         "トリガー wipe"},
        {"a view in place of a base table",
         [](const QSqlDatabase& db) {
             Db::exec(db, "DROP TABLE TKIND");
             // A view named TKIND with columns of those names, so a check must look at the
             // object's type rather than its columns.
             Db::exec(db, "CREATE VIEW TKIND AS SELECT 1 AS ID, 'x' AS DTV, 0 AS ODR, 0 AS HID");
         },
         "ビュー TKIND"},
        {"a base table missing", [](const QSqlDatabase& db) { Db::exec(db, "DROP TABLE TKIND"); },
         "TKIND がありません"},
        {"a table of a later step missing in the current layout",
         [](const QSqlDatabase& db) { Db::exec(db, "DROP TABLE SYUMISO"); }, "SYUMISO がありません"},
        {"a column missing in the current layout",
         [](const QSqlDatabase& db) { Db::exec(db, "ALTER TABLE RKIND DROP COLUMN KMTAN"); },
         "RKIND.KMTAN がありません"},
        {"a base column missing in an older layout (checked after its upgrade)",
         [](const QSqlDatabase& db) {
             // Dropping IDXWORK makes the file look like an older layout, so the upgrade runs
             // first and the missing ODR is found after it.
             Db::exec(db, "DROP TABLE IDXWORK");
             Db::exec(db, "ALTER TABLE TKIND DROP COLUMN ODR");
         },
         "TKIND.ODR がありません"},
    };
    const QByteArray before = digest(gDBPath);
    int n = 0;
    // An ASSERT inside the lambda returns only from the lambda, so the loop goes on to the next
    // case.
    auto refused = [&](const QString& bk, const QString& says, const char* what) {
        MsgBox::startScript();
        MsgBox::pushAnswer(QMessageBox::Ok);
        EXPECT_FALSE(basBackup::RunRestore(nullptr, bk)) << what;
        ASSERT_EQ(MsgBox::shownBoxes().size(), 2) << what;
        const QString text = MsgBox::shownBoxes()[1].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("リストアに失敗しました。"))) << what;
        EXPECT_TRUE(text.contains(says)) << what << ": " << text.toStdString();
        ASSERT_TRUE(Db::sharedOpen());
        EXPECT_EQ(markerCount(Db::conn()), 1) << what;
        EXPECT_EQ(digest(gDBPath), before) << what;
        EXPECT_TRUE(strayFiles(p.path()).isEmpty()) << what;
    };
    for (const Case& c : cases) {
        // Each case spoils a backup of its own, so one case's damage cannot mix with another's.
        const QString bk = p.file(QStringLiteral("bk%1.mdb").arg(++n));
        ASSERT_TRUE(basBackup::Backup(bk).ok());
        {
            QSqlDatabase db = Db::openFile(QStringLiteral("spoil"), bk);
            c.spoil(db);
        }
        // Called after the scope has ended the handle, so the connection is no longer in use.
        Db::closeConn(QStringLiteral("spoil"));
        refused(bk, QString::fromUtf8(c.says), c.what);
    }

    // A file that opens and has every table and column, with one damaged page.
    const QString bk = p.file("damaged.mdb");
    ASSERT_TRUE(basBackup::Backup(bk).ok());
    qint64 offset = 0, pageSize = 0;
    {
        QSqlDatabase db = Db::openFile(QStringLiteral("spoil"), bk);
        pageSize = Db::scalar(db, "PRAGMA page_size").toLongLong();
        // Pages count from 1: root page 5 with 4096-byte pages gives (5 - 1) * 4096 = 20480.
        offset =
            (Db::scalar(db, "SELECT rootpage FROM sqlite_master WHERE name = 'ZMASTER'").toLongLong() - 1) *
            pageSize;
    }
    Db::closeConn(QStringLiteral("spoil"));
    // A positive offset means page 1, which holds the schema, stays untouched.
    ASSERT_GT(offset, 0);
    {
        QFile f(bk);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(offset));
        // Overwrites that whole page with one repeated byte. The schema still lists every table,
        // so the layout check passes while quick_check does not.
        f.write(QByteArray(pageSize, '\x5a'));
    }
    {
        QSqlDatabase db = Db::openFile(QStringLiteral("spoil"), bk);
        EXPECT_TRUE(basBackup::LayoutFault(db, true).isEmpty()) << "every table is there";
        EXPECT_NE(Db::scalar(db, "PRAGMA quick_check").toString(), QStringLiteral("ok"));
    }
    Db::closeConn(QStringLiteral("spoil"));
    refused(bk, QStringLiteral("壊れています"), "a damaged page");
    EXPECT_TRUE(basBackup::BackupPath().isEmpty());
}

// Runs only inside the child process started by the in-use test: holds the
// lock file until its input closes.
TEST(BackupLockHolder, Hold) {
    // Set only by the in-use test below; in a normal run the test is skipped.
    const QString path = qEnvironmentVariable("DISHORA_TEST_HOLD_LOCK");
    if (path.isEmpty()) GTEST_SKIP();
    QLockFile lock(path);
    // A wait time of 0 makes tryLock fail at once instead of waiting.
    ASSERT_TRUE(lock.tryLock(0));
    // std::endl flushes, so the parent sees LOCKED while the lock is held.
    std::cout << "LOCKED" << std::endl;
    std::string line;
    // Blocks until the parent closes the child's input; the lock is released when the test
    // returns.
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
        // A lock held by this same process does not count as use elsewhere.
        EXPECT_FALSE(basBackup::DbInUseElsewhere(gLdbPath));
        EXPECT_TRUE(basBackup::Backup(bk).ok());
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISHORA_TEST_HOLD_LOCK", gLdbPath);
    // Turns off AddressSanitizer leak reporting in the child.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(env);
    // The filter runs only the holder test inside the child.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackupLockHolder.Hold"});
    ASSERT_TRUE(child.waitForStarted(TestEnv::kChildWaitMs));
    QByteArray out;
    // Reads until LOCKED appears or a wait times out; the ASSERT below reports the output
    // received.
    while (!out.contains("LOCKED") && child.waitForReadyRead(TestEnv::kChildWaitMs))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("LOCKED")) << out.constData();

    EXPECT_TRUE(basBackup::DbInUseElsewhere(gLdbPath));
    MsgBox::startScript();
    EXPECT_FALSE(basBackup::RunBackup(nullptr, p.file("second.mdb")));
    // Ok is pushed before RunRestore. Its in-use message is the third box, and the second box is
    // not checked.
    MsgBox::pushAnswer(QMessageBox::Ok);
    EXPECT_FALSE(basBackup::RunRestore(nullptr, bk));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 3);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("データベースが使用中です。バックアップできません。"));
    EXPECT_EQ(MsgBox::shownBoxes()[2].text, QStringLiteral("データベースが使用中です。リストアできません。"));
    EXPECT_FALSE(QFile::exists(p.file("second.mdb")));
    EXPECT_TRUE(Db::sharedOpen());
    EXPECT_EQ(markerCount(Db::conn()), 1) << "the restore did not run";

    // Closing the child's input lets getline return, so the child ends and releases the lock.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(TestEnv::kChildWaitMs));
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
        // The first TKIND row gets the marker, so the first entry of the reloaded unit cache is
        // expected to carry it.
        Db::exec(old, "UPDATE TKIND SET DTV = ? WHERE ID = (SELECT MIN(ID) FROM TKIND)", {kMarker});
    }
    Db::closeConn(QStringLiteral("old"));
    const auto r = basBackup::Restore(bk);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // After the upgrade the restored file has IDXWORK and the RKIND columns again.
    EXPECT_TRUE(Db::tableExists(Db::conn(), "IDXWORK"));
    for (const char* c : {"KMFUE", "KMTAN", "KMWEI"})
        EXPECT_TRUE(Db::columnExists(Db::conn(), "RKIND", c)) << c;
    ASSERT_FALSE(gTaniTbl.isEmpty());
    EXPECT_EQ(gTaniTbl[0].NAME, kMarker) << "caches read from the restored file";
}
