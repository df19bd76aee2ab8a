#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Db, OpenNeverCreatesAndRefusesWhatIsNoDatabase) {
    ProgDir p(ProgDir::Db::None);
    const QString missing = p.file("RECIPE.MDB");
    EXPECT_THROW(Db::openShared(missing), DbError);
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a missing file is not created";
    EXPECT_THROW(Db::openShared(p.path()), DbError) << "a folder";
    QFile junk(missing);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database, but long enough to look like a header of one.....");
    junk.close();
    EXPECT_THROW(Db::openShared(missing), DbError);
    EXPECT_FALSE(Db::sharedOpen());
    EXPECT_THROW(Db::exec("SELECT 1"), DbError) << "no connection";
}

TEST(Db, AttachByBoundPathAndFixedNamesOnly) {
    ProgDir p;
    // A path with a quote and Japanese characters reaches SQLite only as a bound value.
    const QString other = p.file("店's 転送.MDB");
    {
        QSqlDatabase c = Db::createFile("h0-other", other);
        Db::exec(c, "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V INT)");
        Db::exec(c, "INSERT INTO T (V) VALUES (?)", {7});
    }
    Db::closeConn("h0-other");
    Db::attach(Db::conn(), other, "SUB");
    EXPECT_EQ(Db::scalar("SELECT V FROM SUB.T").toInt(), 7);
    Db::detach(Db::conn(), "SUB");
    EXPECT_THROW(Db::scalar("SELECT V FROM SUB.T"), DbError);
    for (const char* bad : {"SUB; DROP TABLE RECIPE", "a b", "1x", "", "x'"})
        EXPECT_THROW(Db::ident(QString::fromLatin1(bad)), DbError) << bad;
    EXPECT_TRUE(Db::tableExists(Db::conn(), "recipe"));
    EXPECT_FALSE(Db::tableExists(Db::conn(), "RECIPE2"));
    EXPECT_EQ(Db::scalar("SELECT 1 WHERE 0"), QVariant());
}
