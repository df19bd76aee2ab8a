/*
 * Fills a fixture database with hand-made rows for work-instruction tests: KKIND2, KKIND and RKIND
 * rows, one supplier, four ZMASTER ingredients, four KMASTER dishes, one RECIPE, seven ZAIRYOU
 * lines in five groups, and one DISHORA row per group. The constructor inserts rows in dependency
 * order, because each row needs ids returned by earlier inserts. Later helpers read single ZAIRYOU
 * or RECIPE columns back as strings. A pair of static helpers adds and drops an SQLite trigger so
 * that updates to a table fail in between.
 */
#pragma once
// A fixture program folder with one hand-made recipe of known quantities for
// the work-instruction editor: 200 planned servings, five dish groups.
//   group 1 (lines 0, 1): 唐揚, batch class, 150 g a serving: meat 100 g, salt 2 g
//   group 2 (lines 2, 3): 唐揚 again, the same values (a neighbouring twin)
//   group 3 (line 4):     煮物, a class without batch counts, named 人参の煮物
//   group 4 (line 5):     卵焼, batch class, counted in pieces (2), egg 50 g
//   group 5 (line 6):     たれ, batch class, salt 5 g only (weighs nothing)
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Money.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QSqlQuery>
#include <QVector>
#include <gtest/gtest.h>

struct SagyouWorld {
    // Constructed before the constructor body runs, so every insert below goes into this fixture
    // folder's database.
    ProgDir p{ProgDir::Db::Fixture};
    // All ids start at 0 so that a failed lookup or insert shows as 0, which the EXPECT_GT checks
    // catch for the two classes.
    int cls = 0, agiCls = 0, gUnit = 0, sup = 0;
    int zMeat = 0, zSalt = 0, zCarrot = 0, zEgg = 0;
    int dA = 0, dB = 0, dC = 0, dD = 0;
    int kind = 0, rid = 0;
    QVector<int> lineIds;

    SagyouWorld() {
        // gKndMode is set to 0 here and again in the destructor, so no value leaks into or out of
        // a test.
        gKndMode = 0;
        // The tables are loaded before gSyuAgi is read; value(0) returns 0 when that list is
        // empty.
        basFile::LoadTani();
        basFile::LoadSyuBun();
        // The unit every ingredient uses is the TKIND row whose DTV is 'g:kg'; it is 0 when there
        // is no such row.
        gUnit = Db::scalar("SELECT ID FROM TKIND WHERE DTV = 'g:kg'").toInt();
        cls = TestEnv::ordinaryZaiClass();
        agiCls = gSyuAgi.value(0);
        EXPECT_GT(cls, 0);
        EXPECT_GT(agiCls, 0);
        // The KKIND2 rows differ in FLG (1 and 0); each KKIND row points at one of them through
        // BUN, and each dish gets its class through BUNRUI.
        const int kk2Batch = insert(DbRow("KKIND2").set("DTV", "バット表示").set("ODR", 90).set("FLG", 1));
        const int kk2Plain = insert(DbRow("KKIND2").set("DTV", "表示なし").set("ODR", 91).set("FLG", 0));
        const int kkBatch = insert(DbRow("KKIND").set("DTV", "揚物").set("BUN", kk2Batch).set("ODR", 90));
        const int kkPlain = insert(DbRow("KKIND").set("DTV", "煮物類").set("BUN", kk2Plain).set("ODR", 91));
        sup = insert(DbRow("SMASTER").set("NAME", "肉の山田"));
        zMeat = zai("鶏肉", cls);
        // Salt alone takes agiCls, so it sits in a different class from the other three
        // ingredients.
        zSalt = zai("塩", agiCls);
        zCarrot = zai("人参", cls);
        zEgg = zai("卵", cls);
        dA = dish("唐揚", kkBatch);
        dB = dish("煮物", kkPlain);
        dC = dish("卵焼", kkBatch);
        dD = dish("たれ", kkBatch);
        kind = insert(DbRow("RKIND").set("DTV", "テスト弁当").set("ODR", 90));
        rid = insert(DbRow("RECIPE")
                         .set("KIND", kind)
                         .set("DATE", QDate(2026, 3, 5))
                         .set("QT", 200)
                         .set("NAME", "作業の献立")
                         .set("TANTOU", "山田")
                         .set("TEJUN", "盛る\r\n包む")
                         .set("FTTL1", "題一")
                         .set("FTTL2", "題二"));
        // Groups 1 and 2 hold identical lines; the array order becomes ODR 0 to 6 and the index
        // into lineIds.
        const struct {
            int kid, zid, grp;
            double qt;
        } lines[] = {{dA, zMeat, 1, 100},  {dA, zSalt, 1, 2}, {dA, zMeat, 2, 100}, {dA, zSalt, 2, 2},
                     {dB, zCarrot, 3, 80}, {dC, zEgg, 4, 50}, {dD, zSalt, 5, 5}};
        int odr = 0;
        // lineIds[i] is the ZAIRYOU id of lines[i], so zairyou() takes a line index from 0 to 6.
        for (const auto& l : lines)
            lineIds << insert(DbRow("ZAIRYOU")
                                  .set("RID", rid)
                                  .set("KID", l.kid)
                                  .set("ZID", l.zid)
                                  .set("RGRP", l.grp)
                                  .set("QT", l.qt)
                                  .set("QT2", 1)
                                  .set("STOCK", 1)
                                  .set("TEKAZU", 1)
                                  .set("KAKAKU", Money::fromInt(10))
                                  .set("KIKAKU", "国産")
                                  .set("KTANKA", "980")
                                  .set("KTANI", "kg")
                                  .set("YOUKI", "容器")
                                  .set("ODR", odr++));
        // Only groups 1 and 2 get a SUMWF (150); group 3 alone gets a display name, and group 4
        // alone gets CNT 2 and FLG 2.
        dishRow(dA, 1, "", Money::fromInt(150), 1, 0);
        dishRow(dA, 2, "", Money::fromInt(150), 1, 0);
        dishRow(dB, 3, "人参の煮物", Money(), 1, 0);
        dishRow(dC, 4, "", Money(), 2, 2);
        dishRow(dD, 5, "", Money(), 1, 0);
    }
    ~SagyouWorld() { gKndMode = 0; }

    // The row id returned by insert() is narrowed to int.
    static int insert(const DbRow& r) { return static_cast<int>(r.insert()); }
    int zai(const QString& name, int bunrui) {
        return insert(DbRow("ZMASTER")
                          .set("NAME", name)
                          .set("PNAME", name + "P")
                          .set("BUNRUI", bunrui)
                          .set("KTYPE", 0)
                          .set("TANI", gUnit)
                          .set("KAKAKU", Money::fromInt(1000))
                          .set("TW", Money::fromInt(1))
                          .set("HAKI", 0)
                          .set("BUDOM", 1)
                          .set("FUE", 0)
                          .set("SHIIRE", sup));
    }
    int dish(const QString& name, int bunrui) {
        return insert(DbRow("KMASTER").set("NAME", name).set("PNAME", name + "P").set("BUNRUI", bunrui));
    }
    void dishRow(int kid, int grp, const QString& name, Money sumwf, int cnt, int flg) {
        DbRow("DISHORA")
            .set("RID", rid)
            .set("KID", kid)
            .set("RPTR", grp)
            .set("SZNAME", name)
            .set("SUMWF", sumwf)
            .set("MAKE", "作り方" + QString::number(grp))
            .set("CNT", cnt)
            .set("FLG", flg)
            .insert();
    }
    // Every later update of the table fails.
    static void failWrites(const char* table) {
        // The trigger is named fail_<table>, and RAISE(ABORT) stops every UPDATE on that table;
        // inserts and deletes still pass. A second call for the same table fails, because the name
        // already exists.
        Db::exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, "
                                "'書込み禁止'); END")
                     .arg(QLatin1String(table)));
    }
    static void allowWrites(const char* table) {
        // Drops the trigger by the same name, so it must follow a failWrites call for that table.
        Db::exec(QStringLiteral("DROP TRIGGER fail_%1").arg(QLatin1String(table)));
    }
    // SQLite's total_changes() counts rows changed on this connection; tests compare it before and
    // after a step to show that nothing was written.
    static qint64 changes() { return Db::scalar("SELECT total_changes()").toLongLong(); }
    QString zairyou(int line, const char* column) const {
        // The column name is pasted into the SQL text, while the id is bound as a parameter.
        return Db::scalar(QStringLiteral("SELECT %1 FROM ZAIRYOU WHERE ID = ?").arg(QLatin1String(column)),
                          {lineIds[line]})
            .toString();
    }
    QString recipe(const char* column) const {
        return Db::scalar(QStringLiteral("SELECT %1 FROM RECIPE WHERE ID = ?").arg(QLatin1String(column)),
                          {rid})
            .toString();
    }
};
