// Start-up on a program folder: what it makes, what it refuses, and the
// store number with the transfer file name.
#include "app/basMain.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MiseNo.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <gtest/gtest.h>

namespace {
struct ShutDownAtEnd {
    ~ShutDownAtEnd() { basMain::ShutDown(); }
};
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
    EXPECT_TRUE(QDir(pd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(Db::sharedOpen());
}

TEST(StartUp, FreshInstallationMakesFoldersAndUsesDefaults) {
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
    EXPECT_TRUE(QFileInfo::exists(gLdbPath)); // the database is marked in use

    basMain::ShutDown();
    EXPECT_FALSE(Db::sharedOpen());
    EXPECT_FALSE(QFileInfo::exists(gLdbPath));
}

TEST(StartUp, ExistingFoldersAndPlainFilesAreLeftAlone) {
    ProgDir pd(ProgDir::Db::Empty, false);
    ShutDownAtEnd sd;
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
    QLockFile other(pd.file(QStringLiteral("Recipe.ldb")));
    ASSERT_TRUE(other.tryLock(0));
    MsgBox::startScript();
    EXPECT_FALSE(basMain::TryStartUp(pd.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("データベースは他で使用中です。")));
    EXPECT_FALSE(Db::sharedOpen());
    EXPECT_FALSE(QFileInfo::exists(pd.file(QStringLiteral("Kpic")))); // refused before anything is made
    other.unlock();

    // Once the other instance has ended, start-up goes ahead.
    ShutDownAtEnd sd;
    EXPECT_NO_THROW(basMain::StartUp(pd.path()));
}

TEST(StartUp, DamagedDatabaseEndsStartUpAndReleasesTheLock) {
    ProgDir pd(ProgDir::Db::None);
    {
        QFile f(pd.file(QStringLiteral("RECIPE.MDB")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    MsgBox::startScript();
    EXPECT_FALSE(basMain::TryStartUp(pd.path()));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_FALSE(Db::sharedOpen());
    EXPECT_FALSE(QFileInfo::exists(pd.file(QStringLiteral("Recipe.ldb"))));
}

TEST(StoreNumber, TransferFileFollowsTheStoreNumber) {
    ProgDir pd(ProgDir::Db::None);
    EXPECT_EQ(basMain::LoadMiseNo(), 0); // no store.ini yet
    basMain::SetTransFile();
    EXPECT_EQ(gTransFile, QStringLiteral("SZDB0.MDB"));
    for (int n : {5, 12}) {
        gMiseNo = n;
        ASSERT_TRUE(basMain::SaveMiseNo());
        gMiseNo = -99;
        EXPECT_EQ(basMain::LoadMiseNo(), n);
        basMain::SetTransFile();
        EXPECT_EQ(gTransFile, QStringLiteral("SZDB%1.MDB").arg(n));
        EXPECT_EQ(gTransPath, QDir(gSubDBDir).filePath(gTransFile));
    }
    // A hand-edited value that is not a number counts as store 0.
    QFile f(basMain::StoreIniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[STORE]\nMiseNo=../x\n");
    f.close();
    EXPECT_EQ(basMain::LoadMiseNo(), 0);
}

TEST(StartUp, AnUnhandledDatabaseFailureInAWindowIsShownAndRolledBack) {
    ProgDir pd(ProgDir::Db::Empty);
    MsgBox::startScript();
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
