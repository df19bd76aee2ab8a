/*
 * Checks the database layout a fresh program directory gets against Schema's table list, and then
 * checks the masters the fixture fills, the default rows written when the file is created, the
 * declared column types, and the Captions entries that refer to schema columns. Each test that
 * touches the database constructs a ProgDir first and reads through Db::conn() or Db::scalar. The
 * fixture test asks for ProgDir::Db::Fixture. The caption test reads only the static Captions and
 * Schema tables.
 */
#include "data/Captions.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(Schema, FreshFileHasEveryTableColumnAndIndex) {
    ProgDir p;
    auto db = Db::conn();
    // Columns are compared by position, so a column with the right name in the wrong place fails,
    // as does a missing or extra one.
    for (const auto& t : Schema::tables()) {
        ASSERT_TRUE(Db::tableExists(db, t.name)) << t.name.toStdString();
        QStringList cols = Db::columnNames(db, t.name);
        ASSERT_EQ(cols.size(), (int)t.cols.size()) << t.name.toStdString();
        for (size_t i = 0; i < t.cols.size(); ++i)
            EXPECT_EQ(cols[i], t.cols[i].name);
    }
    // Each index named here must exist by that exact name on a fresh file.
    for (const char* idx : {"idxp1", "SRC", "RID", "RPTR", "SPNO", "RGRP", "ZAIRYOU_ZID", "DISHORA_KID"})
        EXPECT_TRUE(Db::indexExists(db, idx)) << idx;
}

TEST(Schema, FixtureBuilderFillsEveryMaster) {
    ProgDir p(ProgDir::Db::Fixture);
    // Each master and detail table in this list must hold at least one row once the fixture is
    // built.
    for (const char* t :
         {"ZKIND", "ZKIND2", "KKIND", "KKIND2", "TKIND", "RKIND", "SKIND", "S4KIND", "CUKIND", "ZMASTER",
          "KMASTER", "KZMASTER", "SMASTER", "SMBUN", "RECIPE", "DISHORA", "ZAIRYOU"})
        EXPECT_GT(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t;
    // Exactly one row must match. The bound value contains an apostrophe, which would break a
    // statement built by pasting the text in.
    EXPECT_EQ(
        Db::scalar("SELECT COUNT(*) FROM ZMASTER WHERE NAME = ?", {QStringLiteral("o'brien ポテト")}).toInt(),
        1)
        << "names compare case-blind and quotes bind";
}

TEST(Schema, DefaultRowsOfSeasonsCuisinesAndMessage) {
    ProgDir p;
    struct Row {
        const char* table;
        int id;
        const char* dtv;
    } rows[] = {{"S4KIND", 1, "春"},   {"S4KIND", 2, "夏"},      {"S4KIND", 3, "秋"},
                {"S4KIND", 4, "冬"},   {"CUKIND", 1, "洋食"},    {"CUKIND", 2, "和食"},
                {"CUKIND", 3, "中華"}, {"CUKIND", 4, "フランス"}};
    // For every seeded row, ODR is the ID minus one, COLOR is stored as the integer in the
    // message, and HID is left Null.
    for (const auto& r : rows) {
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT DTV, ODR, COLOR, typeof(COLOR), HID FROM %1 WHERE ID = ?").arg(r.table),
            {r.id});
        ASSERT_TRUE(q.next()) << r.table << r.id;
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(r.dtv));
        EXPECT_EQ(q.value(1).toInt(), r.id - 1);
        EXPECT_EQ(q.value(2).toLongLong(), -2147483643LL) << "0x80000005 as a signed 32-bit value";
        // The typeof check makes a COLOR stored as text fail, even when its value converts to the
        // same number.
        EXPECT_EQ(q.value(3).toString(), "integer");
        EXPECT_TRUE(q.value(4).isNull());
    }
    // Each of the two tables holds exactly the four seeded rows and no more.
    for (const char* t : {"S4KIND", "CUKIND"})
        EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 4);

    // The message lines are joined by CRLF. The same text must come from Schema::defaultMemo() and
    // from the single SYSMEMO row with ID 1.
    const QString memo = QStringLiteral("\u300C表示されているカロリーは\r\n"
                                        "     ライスを含んでおりません\uFF61\r\n"
                                        " \r\n"
                                        "   ライス100gは164Kcal\r\n"
                                        " \u3000マンナンライス100gは117Kcal\u300D");
    EXPECT_EQ(Schema::defaultMemo(), memo);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM SYSMEMO").toInt(), 1);
    EXPECT_EQ(Db::scalar("SELECT MSGMEMO FROM SYSMEMO WHERE ID = 1").toString(), memo);
    // These tables start empty on a fresh file, even the masters that the fixture test finds
    // filled.
    for (const char* t : {"IDXWORK", "SYSITEM", "SYUAGI", "SYUSHEET", "SYUGOHAN", "SYUMISO", "RNMCHG",
                          "PUBLIMIT", "ZKIND", "KKIND2", "TKIND", "RKIND", "ZMASTER", "RECIPE"})
        EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t;
}

// Spot checks of declared types where the older engine's statements fix them,
// including the pairs whose types differ between tables.
TEST(Schema, DeclaredTypesFollowTheUpgradeStatements) {
    ProgDir p;
    struct Col {
        const char* table;
        const char* col;
        const char* type;
    } cols[] = {
        {"RECIPE", "ID", "INTEGER"},        {"RECIPE", "TGENKA", "MONEY"},
        {"RKIND", "TGENKA", "REAL"},        {"RECIPE", "OKAZU", "REAL"},
        {"RKIND", "OKAZU", "INT"},          {"RKIND", "NAME2", "LONGTEXT"},
        {"RECIPE", "NAME2", "VARCHAR(50)"}, {"RECIPE", "MGENKAR", "VARCHAR(16)"},
        {"ZAIRYOU", "QT", "REAL"},          {"ZAIRYOU", "QT2", "SMALLINT"},
        {"ZAIRYOU", "SKSJ", "VARCHAR(64)"}, {"ZAIRYOU", "SKM", "VARCHAR(16)"},
        {"ZAIRYOU", "HKTANKA", "MONEY"},    {"ZMASTER", "HKIKAKU", "VARCHAR(50)"},
        {"ZMASTER", "BUDOM", "REAL"},       {"ZMASTER", "FUE", "MONEY"},
        {"ZMASTER", "NaCl", "DOUBLE"},      {"ZMASTER", "SKDATE", "DATETIME"},
        {"KMASTER", "NPR", "REAL"},         {"KMASTER", "PIC2", "VARCHAR(50)"},
        {"DISHORA", "KNP", "INT"},          {"DISHORA", "KWPP", "REAL"},
        {"DISHORA", "SUMWF", "MONEY"},      {"KKIND2", "PRFX", "VARCHAR(4)"},
        {"S4KIND", "DTV", "VARCHAR(16)"},   {"CUKIND", "DTV", "VARCHAR(64)"},
        {"RNMCHG", "NAME2", "VARCHAR(16)"}, {"RNMCHG", "LOGO", "VARCHAR(64)"},
        {"SKIDX", "TTANKA", "REAL"},        {"SKIDX", "SYOUSAI", "LONGTEXT"},
        {"SYSMEMO", "MSGMEMO", "LONGTEXT"}, {"KZMASTER", "TEKAZU", "SMALLINT"},
        {"RKIND", "KMWEI", "MONEY"},
    };
    for (const auto& c : cols) {
        const QString type =
            Db::scalar("SELECT type FROM pragma_table_info(?) WHERE name = ?", {c.table, c.col}).toString();
        EXPECT_TRUE(type.startsWith(QString::fromLatin1(c.type)))
            << c.table << "." << c.col << " is " << type.toStdString();
    }
    // These two columns must be absent from the current layout.
    EXPECT_FALSE(Db::columnExists(Db::conn(), "SKIND", "HID"));
    EXPECT_FALSE(Db::columnExists(Db::conn(), "KMASTER", "NP"));
    // The lower-case table and column names must still find the column.
    EXPECT_TRUE(Db::columnExists(Db::conn(), "zmaster", "col")) << "names are case-blind";
    // The key of DISHORA is also its unique index "idxp1".
    EXPECT_EQ(Db::scalar("SELECT \"unique\" FROM pragma_index_list('DISHORA') WHERE name = 'idxp1'").toInt(),
              1);
    // SRC indexes RID first and then KID, and the order of the two columns is checked.
    EXPECT_EQ(Db::scalar("SELECT group_concat(name) FROM pragma_index_info('SRC')").toString(), "RID,KID");
}

// A caption under a misspelt table or column would never be found, and the
// refusal would name nothing.
TEST(Schema, EveryBoxCaptionNamesOneColumnOfTheLayout) {
    QSet<QString> seen;
    for (const Captions::Entry& e : Captions::all()) {
        // The key is "table.column". It is upper-cased before it goes into seen, so the same pair
        // written in a different case counts as a duplicate.
        const QString key = QStringLiteral("%1.%2").arg(QLatin1String(e.table), QLatin1String(e.column));
        // Schema::table returns nullptr for a name it does not know. That stops the loop before
        // t->col is reached.
        const TableDef* t = Schema::table(QLatin1String(e.table));
        ASSERT_NE(t, nullptr) << key.toStdString();
        EXPECT_NE(t->col(QLatin1String(e.column)), nullptr) << key.toStdString();
        EXPECT_FALSE(QString::fromUtf8(e.caption).isEmpty()) << key.toStdString();
        EXPECT_FALSE(seen.contains(key.toUpper())) << key.toStdString() << " twice";
        seen.insert(key.toUpper());
    }
}
