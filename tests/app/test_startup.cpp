// Start-up on a program folder: what it makes, what it refuses, and the
// store number with the transfer file name.
#include "app/Backup.h"
#include "app/basMain.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MiseNo.h"
#include "support/Files.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Runs ShutDown when the test scope ends, even when an ASSERT returns early, so the database and
// lock file are released before the next test.
struct ShutDownAtEnd {
    ~ShutDownAtEnd() { basMain::ShutDown(); }
};

// A SHA-256 of the whole file, used to show that start-up wrote nothing to a database it refused.
QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// Nothing that start-up makes beside a database it goes on with.
void expectNothingMadeBeside(const ProgDir& pd) {
    for (const char* d : {"Rpic", "Kpic", "SubDB", "Recipe.ldb"})
        EXPECT_FALSE(QFileInfo::exists(pd.file(QString::fromLatin1(d)))) << d;
    // Beside making no folders and no lock file, a refused start also leaves the shared connection
    // closed.
    EXPECT_FALSE(Db::sharedOpen());
}

// Sets or clears the immutable flag (which also stops root from writing).
bool setImmutable(const QString& path, bool on) {
    // Returns false if the file cannot be opened or either ioctl fails. The current flags are read
    // first so that only the immutable bit changes. Setting the bit normally needs the
    // CAP_LINUX_IMMUTABLE capability, which is why callers may see false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}
} // namespace

TEST(StartUp, MissingDatabaseCreatesNothingAndSaysSo) {
    ProgDir pd(ProgDir::Db::None);
    MsgBox::startScript();
    EXPECT_FALSE(basMain::TryStartUp(pd.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    const MsgBox::Shown& box = MsgBox::shownBoxes()[0];
    EXPECT_TRUE(box.text.contains(QStringLiteral("RECIPE.MDB")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("見つかりません")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("プログラムを終了します。")));
    EXPECT_EQ(box.title, QStringLiteral("エラー"));
    // Hidden entries are listed too, so even a lock file left behind would fail this check.
    EXPECT_TRUE(QDir(pd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(Db::sharedOpen());
}

TEST(StartUp, FreshInstallationMakesFoldersAndUsesDefaults) {
    // The second ProgDir argument set to false is used by every test that then calls StartUp
    // itself.
    ProgDir pd(ProgDir::Db::Fixture, false);
    ShutDownAtEnd sd;
    basMain::StartUp(pd.path());
    for (const char* d : {"Rpic", "Kpic", "SubDB"})
        EXPECT_TRUE(QFileInfo(pd.file(QString::fromLatin1(d))).isDir()) << d;
    EXPECT_FALSE(QFileInfo::exists(pd.file(QStringLiteral("shikyou"))));
    EXPECT_FALSE(QFileInfo::exists(pd.file(QStringLiteral("dishora.ini"))));
    EXPECT_EQ(gFontName, QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M"));
    EXPECT_DOUBLE_EQ(gZeiRate, 0.05);
    EXPECT_EQ(gKijunWei, 10000);
    EXPECT_EQ(gSqlDBName, QStringLiteral("VEXODB"));
    EXPECT_EQ(gSubDBPath, QDir(pd.path()).filePath(QStringLiteral("SubDB/SUBDB.MDB")));
    EXPECT_TRUE(Db::sharedOpen());
    EXPECT_FALSE(gMsgMemo.isEmpty());
    EXPECT_FALSE(gTaniTbl.isEmpty());
    // The lock file exists only while the program runs: ShutDown below must remove it and close
    // the connection.
    EXPECT_TRUE(QFileInfo::exists(gLdbPath)); // the database is marked in use

    basMain::ShutDown();
    EXPECT_FALSE(Db::sharedOpen());
    EXPECT_FALSE(QFileInfo::exists(gLdbPath));
}

TEST(StartUp, ExistingFoldersAndPlainFilesAreLeftAlone) {
    ProgDir pd(ProgDir::Db::Empty, false);
    ShutDownAtEnd sd;
    // An existing Rpic with a file in it must keep the file. A plain file named Kpic is not
    // replaced by a folder. The missing SubDB is still made.
    ASSERT_TRUE(QDir(pd.path()).mkdir(QStringLiteral("Rpic")));
    {
        QFile keep(pd.file(QStringLiteral("Rpic/R1.jpg")));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        QFile plain(pd.file(QStringLiteral("Kpic")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    basMain::StartUp(pd.path());
    EXPECT_TRUE(QFileInfo::exists(pd.file(QStringLiteral("Rpic/R1.jpg"))));
    EXPECT_TRUE(QFileInfo(pd.file(QStringLiteral("Kpic"))).isFile());
    EXPECT_TRUE(QFileInfo(pd.file(QStringLiteral("SubDB"))).isDir());
}

TEST(StartUp, ReadsTheSettingsFileAndToleratesAShortOne) {
    ProgDir pd(ProgDir::Db::Empty, false);
    ShutDownAtEnd sd;
    {
        QFile f(pd.file(QStringLiteral("dishora.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only three lines are given: the second supplies the font, and the third, " .1", is read
        // as a rate of 0.1 despite the leading space. Settings past the end of the file keep their
        // defaults, such as gKamaSize 200 and VEXODB.
        f.write("x\r\nIPAGothic\r\n .1\r\n");
    }
    basMain::StartUp(pd.path());
    EXPECT_EQ(gFontName, QStringLiteral("IPAGothic"));
    EXPECT_DOUBLE_EQ(gZeiRate, 0.1);
    EXPECT_EQ(gKamaSize, 200);
    EXPECT_EQ(gSqlDBName, QStringLiteral("VEXODB"));
}

TEST(StartUp, SecondInstanceIsRefused) {
    ProgDir pd(ProgDir::Db::Empty, false);
    // The test holds the lock file itself, as another running instance would.
    QLockFile other(pd.file(QStringLiteral("Recipe.ldb")));
    ASSERT_TRUE(other.tryLock(0));
    MsgBox::startScript();
    EXPECT_FALSE(basMain::TryStartUp(pd.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("データベースは他で使用中です。")));
    EXPECT_FALSE(Db::sharedOpen());
    // The lock is checked before any folder is made, so the refusal leaves no Kpic behind.
    EXPECT_FALSE(QFileInfo::exists(pd.file(QStringLiteral("Kpic")))); // refused before anything is made
    other.unlock();

    // Once the other instance has ended, start-up goes ahead.
    ShutDownAtEnd sd;
    // Once the lock is released, the same folder starts normally.
    EXPECT_NO_THROW(basMain::StartUp(pd.path()));
}

TEST(StartUp, DamagedDatabaseEndsStartUpAndReleasesTheLock) {
    ProgDir pd(ProgDir::Db::None);
    {
        QFile f(pd.file(QStringLiteral("RECIPE.MDB")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file of 4096 'x' bytes with the database's name, which cannot be opened as a database.
        f.write(QByteArray(4096, 'x'));
    }
    MsgBox::startScript();
    EXPECT_FALSE(basMain::TryStartUp(pd.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    expectNothingMadeBeside(pd);
}

// A file that opens but is not ours, or no longer whole, is refused before
// the upgrade writes to it and before anything is made beside it.
TEST(StartUp, RefusesADatabaseThatIsNotOursUnchangedAndMakesNothing) {
    struct Case {
        const char* what;
        std::vector<const char*> sql; // run on a database of the current layout
        const char* says;
    } cases[] = {
        {"a base table missing (current layout)", {"DROP TABLE TKIND"}, "TKIND がありません"},
        {"a later table missing (current layout)", {"DROP TABLE SYUMISO"}, "SYUMISO がありません"},
        {"a column missing (current layout)",
         {"ALTER TABLE RKIND DROP COLUMN KMTAN"},
         "RKIND.KMTAN がありません"},
        {"a trigger",
         {"CREATE TRIGGER wipe AFTER INSERT ON TKIND BEGIN DELETE FROM RECIPE; END"},
         "トリガー wipe"},
        {"a view", {"CREATE VIEW V AS SELECT 1"}, "ビュー V"},
        {"an older layout without a base table",
         {"DROP TABLE IDXWORK", "DROP TABLE ZMASTER"},
         "ZMASTER がありません"},
        {"another program's database", {}, "がありません"},
    };
    for (const Case& c : cases) {
        // An empty sql list means a brand-new file holding only table T. Otherwise the fixture's
        // empty database is opened and spoiled by the listed statements.
        ProgDir pd(c.sql.empty() ? ProgDir::Db::None : ProgDir::Db::Empty, false);
        {
            QSqlDatabase db = c.sql.empty() ? Db::createFile(QStringLiteral("spoil"), gDBPath)
                                            : Db::openFile(QStringLiteral("spoil"), gDBPath);
            if (c.sql.empty()) Db::exec(db, "CREATE TABLE T(A INT)");
            for (const char* sql : c.sql)
                Db::exec(db, QString::fromLatin1(sql));
        }
        // The connection is closed before hashing, so the file on disk already holds every change
        // made here.
        Db::closeConn(QStringLiteral("spoil"));
        const QByteArray before = digest(gDBPath);
        MsgBox::startScript();
        EXPECT_FALSE(basMain::TryStartUp(pd.path())) << c.what;
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1) << c.what;
        const MsgBox::Shown& box = MsgBox::shownBoxes()[0];
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("データベースファイル「%1」").arg(gDBPath))) << c.what;
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.says))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("プログラムを終了します。")));
        EXPECT_EQ(box.title, QStringLiteral("エラー"));
        // The same hash before and after shows that no upgrade step touched the refused file.
        EXPECT_EQ(digest(gDBPath), before) << c.what;
        expectNothingMadeBeside(pd);
    }
}

TEST(StartUp, AWriteProtectedDatabaseIsRefusedNamingTheFile) {
    ProgDir pd(ProgDir::Db::Empty, false);
    // Read-only permissions alone do not stop root from writing, so the lines below test this
    // separately.
    ASSERT_TRUE(QFile::setPermissions(gDBPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Root writes through permissions; the immutable flag stops it too.
    struct Undo {
        QString path;
        bool immutable = false;
        // The destructor clears the immutable flag again so the folder can be removed after the
        // test.
        ~Undo() {
            if (immutable) setImmutable(path, false);
        }
    } undo{gDBPath};
    // If the test can still open the file for writing, it is running with rights that ignore
    // permissions. The immutable flag is then tried, and the test is skipped if even that cannot
    // be set.
    const int fd = ::open(QFile::encodeName(gDBPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        undo.immutable = setImmutable(gDBPath, true);
        if (!undo.immutable) GTEST_SKIP() << "this user writes to a write-protected file";
    }
    MsgBox::startScript();
    EXPECT_FALSE(basMain::TryStartUp(pd.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    const QString text = MsgBox::shownBoxes()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("「%1」").arg(gDBPath))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("読み取り専用"))) << text.toStdString();
    expectNothingMadeBeside(pd);
}

// A lock file that no process holds is stale whatever it holds: it must not
// block every start.
TEST(StartUp, ALockFileNobodyHoldsIsStaleWhateverItsFormat) {
    ProgDir pd(ProgDir::Db::Empty, false);
    // The current format, naming this (live) process: as left by a crashed
    // program whose process id has since been reused.
    QByteArray ownFormat;
    {
        QLockFile l(pd.file(QStringLiteral("Recipe.ldb")));
        ASSERT_TRUE(l.tryLock(0));
        // The file is read while this process still holds the lock, so its bytes name a process
        // that is alive. The lock is released at the end of the block, before the cases below
        // write their own bytes to the path.
        ownFormat = readFile(pd.file(QStringLiteral("Recipe.ldb")));
    }
    ASSERT_FALSE(ownFormat.isEmpty());
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"binary", QByteArray("\x00\xff\x13\x37\x00\x00\x80", 7)},
        {"an older program's",
         QByteArray("KITCHEN-PC") + QByteArray(22, '\0') + "Admin" + QByteArray(27, '\0')},
        {"a live process id", ownFormat},
    };
    for (const Case& c : cases) {
        writeFile(pd.file(QStringLiteral("Recipe.ldb")), c.bytes);
        // Each case's bytes are written while no process holds the lock, so none of them may count
        // as in use.
        EXPECT_FALSE(basBackup::DbInUseElsewhere(gLdbPath)) << c.what;
        MsgBox::startScript();
        EXPECT_TRUE(basMain::TryStartUp(pd.path())) << c.what;
        EXPECT_TRUE(MsgBox::shownBoxes().isEmpty()) << c.what;
        EXPECT_TRUE(Db::sharedOpen()) << c.what;
        // Now held by this run: a second start is refused.
        QLockFile second(gLdbPath);
        // After a successful start this run holds the lock, so a second lock on the same file
        // fails until ShutDown.
        EXPECT_FALSE(second.tryLock(0)) << c.what;
        basMain::ShutDown();
        EXPECT_FALSE(QFileInfo::exists(gLdbPath)) << c.what;
    }
}

TEST(StoreNumber, TransferFileFollowsTheStoreNumber) {
    ProgDir pd(ProgDir::Db::None);
    // With no store.ini, the store number loads as 0 and the transfer file is SZDB0.MDB.
    EXPECT_EQ(basMain::LoadMiseNo(), 0); // no store.ini yet
    basMain::SetTransFile();
    EXPECT_EQ(gTransFile, QStringLiteral("SZDB0.MDB"));
    for (int n : {5, 12}) {
        gMiseNo = n;
        ASSERT_TRUE(basMain::SaveMiseNo());
        // The value is overwritten before loading, so the check below proves LoadMiseNo reads the
        // number back from the file.
        gMiseNo = -99;
        EXPECT_EQ(basMain::LoadMiseNo(), n);
        basMain::SetTransFile();
        EXPECT_EQ(gTransFile, QStringLiteral("SZDB%1.MDB").arg(n));
        EXPECT_EQ(gTransPath, QDir(gSubDBDir).filePath(gTransFile));
    }
    // A hand-edited value that is not a number counts as store 0.
    QFile f(basMain::StoreIniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A value that is not a number loads as store 0.
    f.write("[STORE]\nMiseNo=../x\n");
    f.close();
    EXPECT_EQ(basMain::LoadMiseNo(), 0);
}

TEST(StartUp, AnUnhandledDatabaseFailureInAWindowIsShownAndRolledBack) {
    ProgDir pd(ProgDir::Db::Empty);
    MsgBox::startScript();
    // The second statement fails on a missing table. The lambda never reaches commit, so the
    // guard's destructor undoes the DELETE. GuardedNotify shows one error box and returns false
    // instead of delivering.
    const bool delivered = basMain::GuardedNotify([] {
        TransGuard g;
        Db::exec("DELETE FROM S4KIND");
        Db::exec("SELECT * FROM NO_SUCH_TABLE");
        g.commit();
        return true;
    });
    EXPECT_FALSE(delivered);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM S4KIND").toInt(), 4) << "the half-done write was rolled back";
}
