#include "data/Db.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(Schema, FreshFileHasEveryTableColumnAndIndex) {
    ProgDir p;
    auto db = Db::conn();
    for (const auto& t : Schema::tables()) {
        ASSERT_TRUE(Db::tableExists(db, t.name)) << t.name.toStdString();
        QStringList cols = Db::columnNames(db, t.name);
        ASSERT_EQ(cols.size(), (int)t.cols.size()) << t.name.toStdString();
        for (size_t i = 0; i < t.cols.size(); ++i) EXPECT_EQ(cols[i], t.cols[i].name);
    }
    for (const char* idx : {"idxp1", "SRC", "RID", "RPTR", "SPNO", "RGRP"}) EXPECT_TRUE(Db::indexExists(db, idx)) << idx;
}

TEST(Schema, FixtureBuilderFillsEveryMaster) {
    ProgDir p(ProgDir::Db::Fixture);
    for (const char* t : {"ZKIND", "ZKIND2", "KKIND", "KKIND2", "TKIND", "RKIND", "SKIND", "S4KIND", "CUKIND",
                          "ZMASTER", "KMASTER", "KZMASTER", "SMASTER", "SMBUN", "RECIPE", "DISHORA", "ZAIRYOU"})
        EXPECT_GT(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t;
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM ZMASTER WHERE NAME = ?", {QStringLiteral("o'brien ポテト")}).toInt(), 1)
        << "names compare case-blind and quotes bind";
}
