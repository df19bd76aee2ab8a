/*
 * Tests the routines that move the calendar memo and the unit table between the database and the
 * globals gMsgMemo and gTaniTbl, plus the two folder creators. LoadMemo reads only row 1 of
 * SYSMEMO. SaveMemo writes row 1, updating it when it already exists. LoadTani rebuilds gTaniTbl
 * in ODR order, but an empty TKIND leaves the cache unchanged. The folder routines create a folder
 * only where no entry of that name exists.
 */
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace basFile;

TEST(MemoTani, CalendarMessageLoadsSavesAndFallsBack) {
    ProgDir p;
    gMsgMemo = "x";
    LoadMemo();
    EXPECT_EQ(gMsgMemo, Schema::defaultMemo());

    Db::exec("DELETE FROM SYSMEMO");
    // Only a row with ID 2 exists here, to show that rows other than 1 are ignored.
    Db::exec("INSERT INTO SYSMEMO (ID, MSGMEMO) VALUES (2, 'other row')");
    LoadMemo();
    EXPECT_EQ(gMsgMemo, Schema::defaultMemo()) << "without row 1 the default stays";

    // CR LF and an apostrophe must round-trip through the database unchanged.
    gMsgMemo = QStringLiteral("一行目\r\n二行目 'quoted'");
    SaveMemo();
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM SYSMEMO WHERE ID = 1").toInt(), 1);
    gMsgMemo.clear();
    LoadMemo();
    EXPECT_EQ(gMsgMemo, QStringLiteral("一行目\r\n二行目 'quoted'"));
    gMsgMemo = "second";
    SaveMemo();
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM SYSMEMO").toInt(), 2) << "row 1 is updated, not added again";

    for (const char* stored : {"NULL", "''"}) {
        Db::exec(QStringLiteral("UPDATE SYSMEMO SET MSGMEMO = %1 WHERE ID = 1").arg(stored));
        LoadMemo();
        EXPECT_EQ(gMsgMemo, "") << stored << ": an empty message is not replaced by the default";
    }
}

TEST(MemoTani, UnitCacheFollowsDisplayOrderAndSurvivesAnEmptyTable) {
    ProgDir p;
    LoadTani();
    // A fresh ProgDir database has no TKIND rows, so the cache starts empty.
    EXPECT_TRUE(gTaniTbl.isEmpty());
    // Rows are inserted out of ODR order, and one has a NULL DTV, which must load as an empty
    // name.
    Db::exec("INSERT INTO TKIND (ID, DTV, ODR) VALUES (11, 'g:kg', 2), (12, '個', 0), (13, NULL, 1)");
    LoadTani();
    ASSERT_EQ(gTaniTbl.size(), 3);
    EXPECT_EQ(gTaniTbl[0].ID, 12);
    EXPECT_EQ(gTaniTbl[0].NAME, "個");
    EXPECT_EQ(gTaniTbl[1].ID, 13);
    EXPECT_EQ(gTaniTbl[1].NAME, "");
    EXPECT_EQ(gTaniTbl[2].ID, 11);
    EXPECT_EQ(gTaniTbl[2].NAME, "g:kg");

    Db::exec("DELETE FROM TKIND WHERE ID <> 11");
    LoadTani();
    ASSERT_EQ(gTaniTbl.size(), 1) << "a smaller table shrinks the cache";
    Db::exec("DELETE FROM TKIND");
    LoadTani();
    ASSERT_EQ(gTaniTbl.size(), 1) << "an empty table leaves the cache as it was";
    EXPECT_EQ(gTaniTbl[0].NAME, "g:kg");
}

TEST(MemoTani, FoldersAreMadeOnlyWhenMissing) {
    ProgDir p(ProgDir::Db::None);
    // The picture folder is made beforehand with a file in it, to show MakePicDir does not
    // recreate it.
    QDir().mkpath(gRpicDir);
    QFile marker(QDir(gRpicDir).filePath("R1.jpg"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    MakePicDir();
    EXPECT_TRUE(QFileInfo(gKpicDir).isDir());
    EXPECT_TRUE(marker.exists()) << "an existing folder is left alone";

    // A plain file of the folder's name is neither replaced nor an error.
    QFile f(gSubDBDir);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    MakeSubDBDir();
    EXPECT_TRUE(QFileInfo(gSubDBDir).isFile());
    QFile::remove(gSubDBDir);
    MakeSubDBDir();
    EXPECT_TRUE(QFileInfo(gSubDBDir).isDir());
}
