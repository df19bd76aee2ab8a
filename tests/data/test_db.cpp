/*
 * Tests the database wrapper: it opens only existing database files, reports errors with a fixed
 * message while logging the statement, attaches other files by bound path, and checks identifiers.
 */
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
    // Each failed open must leave no file behind and no shared connection, so exec afterwards
    // throws for lack of a connection.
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

TEST(Db, ErrorShowsTheReasonAndLogsTheStatement) {
    ProgDir p;
    Db::exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT UNIQUE)");
    Db::exec("INSERT INTO T (NAME) VALUES ('鯖')");
    const struct {
        const char* sql;
        const char* words;
    } cases[] = {
        {"INSERT INTO T (NAME) SELECT NAME FROM T WHERE ID = ?", "同じデータが既にあるか"},
        {"SELECT NOPE FROM T WHERE ID = ?", "データベースの処理に失敗しました。"},
    };
    // Both cases bind 1. The first re-inserts the existing NAME and breaks UNIQUE; the second
    // names an unknown column. The message must start with the sentence chosen for that kind of
    // failure and omit the SQL, while stderr receives the statement.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        QString shown;
        try {
            Db::exec(QString::fromUtf8(c.sql), {1});
        } catch (const DbError& e) {
            shown = e.message();
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.words))) << shown.toStdString();
        EXPECT_FALSE(shown.contains("FROM T")) << "no statement in the box: " << shown.toStdString();
        EXPECT_NE(log.find(c.sql), std::string::npos) << "the statement is logged: " << log;
    }
}

TEST(Db, AttachByBoundPathAndFixedNamesOnly) {
    ProgDir p;
    // A path with a quote and Japanese characters reaches SQLite only as a bound value.
    const QString other = p.file("店's 転送.MDB");
    {
        // c goes out of scope before closeConn, so no handle to that connection remains when it is
        // closed.
        QSqlDatabase c = Db::createFile("h0-other", other);
        Db::exec(c, "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V INT)");
        Db::exec(c, "INSERT INTO T (V) VALUES (?)", {7});
    }
    Db::closeConn("h0-other");
    Db::attach(Db::conn(), other, "SUB");
    EXPECT_EQ(Db::scalar("SELECT V FROM SUB.T").toInt(), 7);
    Db::detach(Db::conn(), "SUB");
    EXPECT_THROW(Db::scalar("SELECT V FROM SUB.T"), DbError);
    // The rejected inputs include a second statement, a space, a leading digit, an empty name and
    // a quote.
    for (const char* bad : {"SUB; DROP TABLE RECIPE", "a b", "1x", "", "x'"})
        EXPECT_THROW(Db::ident(QString::fromLatin1(bad)), DbError) << bad;
    // "recipe" matches RECIPE regardless of case. A query with no row makes scalar return an
    // invalid QVariant.
    EXPECT_TRUE(Db::tableExists(Db::conn(), "recipe"));
    EXPECT_FALSE(Db::tableExists(Db::conn(), "RECIPE2"));
    EXPECT_EQ(Db::scalar("SELECT 1 WHERE 0"), QVariant());
}
