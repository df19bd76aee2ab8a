/*
 * Checks the recipe-kind lookups in basFile against a real database: kind lists and names, short
 * names read from RKIND or a received RKINDN copy, whether a recipe exists for a kind and day, the
 * largest SPNO, and the renaming table written by SetRnmchg and read by GetRnmchg. KindsEnv opens
 * a program folder and fills it with the small fixture. The renaming test needs an empty folder
 * instead.
 */
#include "data/Db.h"
#include "data/Fields.h"
#include "data/RecipeKinds.h"
#include "data/Schema.h"
#include "support/FixtureBuilder.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Members are built in declaration order, so the program folder exists before the fixture is
// written into it.
struct KindsEnv {
    ProgDir p;
    FixtureBuilder::Info info = FixtureBuilder(Db::conn()).build(FixtureBuilder::Size::Small);
};
} // namespace

TEST(Kinds, NamesListsAndRecipeLookups) {
    KindsEnv e;
    const int k0 = e.info.kinds[0], k1 = e.info.kinds[1];
    QVector<int> ids;
    QVector<QString> names, names2, pics;
    // The list readers fill parallel vectors: ids[i] and names[i] describe the same kind, in the
    // fixture's order.
    basFile::GetRKindList(ids, names);
    EXPECT_EQ(ids, e.info.kinds);
    EXPECT_EQ(names[0], QStringLiteral("幕の内弁当"));
    basFile::GetRKindName2List(ids, names2);
    EXPECT_EQ(names2[1], QStringLiteral("NOR"));
    basFile::GetRKindPicList(names, ids, pics);
    EXPECT_EQ(ids, e.info.kinds);
    EXPECT_EQ(pics[0], QString());

    EXPECT_EQ(basFile::GetRKindName(k1), QStringLiteral("のり弁当"));
    EXPECT_EQ(basFile::GetRKindName(99999), QString());
    // A kind added by the code-table editor has no short name yet.
    const int bare = static_cast<int>(DbRow("RKIND").set("DTV", "新種別").set("ODR", 9).insert());
    EXPECT_EQ(basFile::GetRKindName2(bare, 0), QString());
    EXPECT_EQ(basFile::GetRKindName2(99999, 0), QString());

    EXPECT_TRUE(basFile::ExistRecipe(k0, e.info.firstDay));
    EXPECT_FALSE(basFile::ExistRecipe(k0, e.info.firstDay.addDays(-7)));
    // DateLit gives the ISO text that the DATE column holds, so the delete matches the fixture's
    // row.
    Db::exec("DELETE FROM RECIPE WHERE KIND = ? AND DATE = ?", {k1, basSub::DateLit(e.info.firstDay)});
    EXPECT_FALSE(basFile::ExistRecipe(k1, e.info.firstDay)) << "only the other kind has that day";

    // No SPNO yet for this kind gives 0. The row inserted without SPNO leaves the largest at 12.
    EXPECT_EQ(basFile::GetMaxSpno(k1), 0);
    for (int n : {3, 12, 7})
        DbRow("RECIPE").set("KIND", k1).set("SPNO", n).insert();
    DbRow("RECIPE").set("KIND", k1).insert();
    EXPECT_EQ(basFile::GetMaxSpno(k1), 12);
}

TEST(Kinds, ReceivedShortNamesWithAndWithoutRkindn) {
    KindsEnv e;
    const int k0 = e.info.kinds[0];
    // Without an RKINDN table the lookup gives an empty name rather than throwing.
    EXPECT_EQ(basFile::GetRKindName2(k0, 1), QString()) << "no RKINDN in a file that never downloaded";
    // The copy is taken before RKIND changes, so RKINDN keeps the fixture's short name while RKIND
    // gets the new one.
    Db::exec("CREATE TABLE RKINDN AS SELECT * FROM RKIND");
    Db::exec("UPDATE RKIND SET NAME2 = ? WHERE ID = ?", {QStringLiteral("新略称"), k0});
    EXPECT_EQ(basFile::GetRKindName2(k0, 0), QStringLiteral("新略称"));
    EXPECT_EQ(basFile::GetRKindName2(k0, 1), QStringLiteral("MAK"));
    EXPECT_EQ(basFile::GetRKindName2(99999, 1), QString());
    Db::exec("UPDATE RKINDN SET NAME2 = NULL WHERE ID = ?", {k0});
    EXPECT_EQ(basFile::GetRKindName2(k0, 1), QString());
}

TEST(Kinds, RenamingTableSaveIsWholeOrNothing) {
    ProgDir p;
    QVector<QString> a, b, c;
    basFile::GetRnmchg(a, b, c);
    // An empty file gives three empty vectors.
    EXPECT_TRUE(a.isEmpty() && b.isEmpty() && c.isEmpty());

    QVector<QString> names(10), names2(10), logos(10);
    names[0] = "O'Kind";
    names2[0] = "OK";
    logos[9] = "logo9.jpg";
    basFile::SetRnmchg(names, names2, logos);
    // Saving twice must replace the rows, not add to them: the read below still finds ten.
    basFile::SetRnmchg(names, names2, logos);
    basFile::GetRnmchg(a, b, c);
    ASSERT_EQ(a.size(), 10);
    EXPECT_EQ(a[0], "O'Kind");
    EXPECT_EQ(b[0], "OK");
    EXPECT_EQ(c[9], "logo9.jpg");
    EXPECT_EQ(a[5], QString());
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM RNMCHG WHERE VV = ''").toInt(), 9)
        << "empty texts written as ''";
    EXPECT_EQ(Db::scalar("SELECT MAX(ODR) FROM RNMCHG").toInt(), 9);

    // A short name too long for its column fails and keeps the old rows.
    QVector<QString> bad = names2;
    bad[3] = QString(17, QChar('x'));
    // The 17-character short name is refused, and the rows of the earlier save remain.
    EXPECT_THROW(basFile::SetRnmchg(names, bad, logos), DbError);
    basFile::GetRnmchg(a, b, c);
    EXPECT_EQ(a.size(), 10);
    EXPECT_EQ(b[3], QString());
    // No transaction is left open: a plain write commits.
    Db::exec("DELETE FROM RNMCHG");
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM RNMCHG").toInt(), 0);
    // SQLite refuses BEGIN inside an open transaction, so its success shows the failed save closed
    // its own.
    EXPECT_TRUE(QSqlQuery(Db::conn()).exec("BEGIN")) << "a transaction was still open";
    QSqlQuery(Db::conn()).exec("ROLLBACK");
}
