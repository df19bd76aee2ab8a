/*
 * A test world for the dish document: an empty program folder with units, ingredient groups and
 * classes, a seasoning group, dish main classes and classes, and six ingredients of known price.
 * dish() adds KMASTER rows with their KZMASTER lines, and open() gives a DishDoc loaded as the
 * selection list loads it. The adopted-lines and ingredient clipboard globals are cleared both
 * when a world is made and when it is destroyed. The base people and base weight globals are also
 * set on construction, so every test starts from the same values. dishSnapshot lists a dish's
 * stored columns and lines for before-and-after comparisons.
 */
#pragma once
// A program folder with hand-made dish masters of known prices and classes,
// for the dish document's tests.
#include "data/AdoptLines.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "data/ZaiLoaders.h"
#include "masters/DishDoc.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

// Every column of a dish row and its lines, to compare before and after.
inline QStringList dishSnapshot(int id) {
    QStringList out;
    // Each column of the KMASTER row becomes one "NAME=value" entry.
    QSqlQuery q = Db::exec("SELECT * FROM KMASTER WHERE ID = ?", {id});
    while (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out << r.fieldName(i) + "=" + r.value(i).toString();
    }
    // Lines follow in ODR order, each one as ZID:WEI:WEI2:TEKAZU:ODR.
    QSqlQuery z =
        Db::exec("SELECT ZID, WEI, WEI2, TEKAZU, ODR FROM KZMASTER WHERE KID = ? ORDER BY ODR", {id});
    while (z.next())
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(z.value(0).toString(), z.value(1).toString(), z.value(2).toString(),
                        z.value(3).toString(), z.value(4).toString());
    return out;
}

struct DishDocWorld {
    // Declared first, so the database exists before the constructor body inserts any rows.
    ProgDir p{ProgDir::Db::Empty};
    int gUnit = 0, mlUnit = 0, pcUnit = 0;
    int vegGroup = 0, agiGroup = 0;
    int cls = 0, agiCls = 0;
    int mainA = 0, mainB = 0, mainEmpty = 0; // dish main classes (mainEmpty has no class)
    int clsA1 = 0, clsA2 = 0, clsB1 = 0;     // dish classes
    int season = 0, cuisine = 0;
    int zMeat = 0;   // 1000 per kg, grams
    int zPiece = 0;  // 50 per piece, 30 g a piece
    int zSalt = 0;   // seasoning, 200 per kg
    int zMilk = 0;   // 300 per litre, ml
    int zHonbu = 0;  // a head-office ingredient
    int zHonbu2 = 0; // another one

    DishDocWorld() {
        // Adopted lines or clipboard rows left by another test would otherwise appear in this one.
        gAdoptLines.clear();
        gZaiClip.clear();
        // These are the base 200 people and 150 g that the load test expects when QNIN is 0 and
        // QWEI is null.
        gKijunNin = 200;
        gKijunWei = 150;
        // "g:kg" names a unit and its larger one. The entry tests expect 1200 g to show as 1.2kg.
        gUnit = ins(DbRow("TKIND").set("DTV", "g:kg").set("ODR", 0));
        pcUnit = ins(DbRow("TKIND").set("DTV", "個").set("ODR", 1));
        mlUnit = ins(DbRow("TKIND").set("DTV", "ml:L").set("ODR", 2));
        // Called after the TKIND rows exist, so the loaded units include them.
        basFile::LoadTani();
        vegGroup = ins(DbRow("ZKIND2").set("DTV", "野菜").set("ODR", 0));
        agiGroup = ins(DbRow("ZKIND2").set("DTV", "調味料").set("ODR", 1));
        cls = ins(DbRow("ZKIND").set("DTV", "葉物").set("BUN", vegGroup).set("ODR", 0));
        agiCls = ins(DbRow("ZKIND").set("DTV", "塩類").set("BUN", agiGroup).set("ODR", 1));
        // Marks the seasoning group; LoadSyuBun then reads it, together with SYSITEM's colour,
        // which the totals test expects on seasoning rows.
        DbRow("SYUAGI").set("DTV", agiGroup).insert();
        DbRow("SYSITEM").set("ID", 1).set("SYSCOLOR", 0x008000).insert();
        basFile::LoadSyuBun();
        // Main class B comes first in the display order.
        mainA = ins(DbRow("KKIND2").set("DTV", "主菜").set("ODR", 1).set("PRFX", "AB"));
        mainB = ins(DbRow("KKIND2").set("DTV", "副菜").set("ODR", 0).set("PRFX", "B"));
        mainEmpty = ins(DbRow("KKIND2").set("DTV", "空").set("ODR", 2));
        // Within mainA, clsA2 comes before clsA1 by ODR.
        clsA1 = ins(DbRow("KKIND").set("DTV", "肉料理").set("BUN", mainA).set("ODR", 1));
        clsA2 = ins(DbRow("KKIND").set("DTV", "魚料理").set("BUN", mainA).set("ODR", 0));
        clsB1 = ins(DbRow("KKIND").set("DTV", "和え物").set("BUN", mainB).set("ODR", 2));
        // The first S4KIND and CUKIND rows by ODR, whatever the empty database holds.
        season = Db::scalar("SELECT ID FROM S4KIND ORDER BY ODR LIMIT 1").toInt();
        cuisine = Db::scalar("SELECT ID FROM CUKIND ORDER BY ODR LIMIT 1").toInt();
        zMeat = zai("豚肉", cls, 0, gUnit, 1000, 1);
        zPiece = zai("卵", cls, 1, pcUnit, 50, 30);
        zSalt = zai("塩", agiCls, 0, gUnit, 200, 1);
        zMilk = zai("牛乳", cls, 0, mlUnit, 300, 1);
        // Setting HID makes these two head-office ingredients.
        zHonbu = zai("本部の油", cls, 0, gUnit, 500, 1, 91);
        zHonbu2 = zai("本部の酢", cls, 0, gUnit, 500, 1, 92);
    }
    ~DishDocWorld() {
        gAdoptLines.clear();
        gZaiClip.clear();
    }
    // Narrows the inserted row id to int.
    static int ins(const DbRow& r) { return static_cast<int>(r.insert()); }
    // Fixed spec, unit price, unit and maker texts that the adopt test reads back. HID is set only
    // when given.
    int zai(const QString& name, int bunrui, int ktype, int tani, int price, int tw, int hid = 0) {
        DbRow r("ZMASTER");
        r.set("NAME", name)
            .set("PNAME", name + "P")
            .set("BUNRUI", bunrui)
            .set("KTYPE", ktype)
            .set("TANI", tani)
            .set("KAKAKU", Money::fromInt(price))
            .set("TW", Money::fromInt(tw))
            .set("HAKI", 0)
            .set("BUDOM", 1)
            .set("FUE", 0)
            .set("KIKAKU", name + "規格")
            .set("KTANKA", "100円")
            .set("KTANI", "袋")
            .set("MAKER", "M");
        if (hid) r.set("HID", hid);
        return ins(r);
    }
    // One dish line: ingredient, amount and divisor. For example, wei 30 with wei2 3 is an amount
    // of 30/3.
    struct L {
        int zid;
        double wei;
        int wei2;
    };
    // wagif defaults to 0. The load test expects its bit 1 to set Wcont and bit 2 to set Kosu.
    int dish(const QString& name, int bunrui, int kno, std::initializer_list<L> lines,
             const QVariant& wagif = 0) {
        const int id = ins(DbRow("KMASTER")
                               .set("NAME", name)
                               .set("PNAME", name + "P")
                               .set("BUNRUI", bunrui)
                               .set("KNO", kno)
                               .set("WAGIF", wagif)
                               .set("MAKE", "作り方")
                               .set("SHIKOMI", "仕込"));
        // Lines get ODR 0, 1, 2 and so on in the order given, each with TEKAZU 2.
        int odr = 0;
        for (const L& l : lines)
            DbRow("KZMASTER")
                .set("KID", id)
                .set("ZID", l.zid)
                .set("WEI", l.wei)
                .set("WEI2", l.wei2)
                .set("TEKAZU", 2)
                .set("ODR", odr++)
                .insert();
        return id;
    }
    // A document as the selection list opens it on dish id (-1 a new dish).
    DishDoc open(int id, int mode = 0) {
        DishDoc d;
        d.FormLoad();
        // The id is set before SetMode here. The recipe-mode tests call SetMode first instead, as
        // the recipe editor does.
        d.SetCurCode(id);
        d.SetMode(mode, 0);
        return d;
    }
};
