/*
 * Builds a fixture database holding a few hand-made master rows with known prices, for the recipe
 * document's tests. The members are initialised first, so `p` opens the fixture folder before the
 * constructor body runs. The constructor resets the mode globals and loads the unit and class
 * tables. It then inserts a supplier, five ingredients, four dishes and two kinds, and links
 * dishes A and B to `kind` as its default dishes. The helpers `unit`, `zai` and `dish` insert or
 * look up rows and return their ids. `docWith` turns dish ids into an unmodified document of
 * `kind`.
 */
#pragma once
// A fixture program folder with a few hand-made masters of known prices on
// top, for the recipe document's tests.
#include "data/AdoptLines.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "recipe/RecipeDoc.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

struct RecipeDocWorld {
    ProgDir p{ProgDir::Db::Fixture};
    int kind = 0;     // kind with default dishes A and B
    int bareKind = 0; // kind without default dishes
    int sup = 0;
    int cls = 0;    // an ordinary ingredient class
    int agiCls = 0; // a seasoning class
    int gUnit = 0, mlUnit = 0, pcUnit = 0;
    int zMeat = 0;   // 1000 per kg, grams
    int zPiece = 0;  // 50 per piece, 40 g a piece
    int zSalt = 0;   // seasoning, 200 per kg
    int zMilk = 0;   // 300 per litre, ml
    int zCarrot = 0; // 400 per kg
    int dishA = 0;   // meat 100, piece 2, salt 3
    int dishB = 0;   // carrot 80
    int dishC = 0;   // milk 200
    int dishEmpty = 0;
    int dishCls = 0;

    // Order matters here: `sup` is set before any `zai` call, and `dishCls` before any `dish`
    // call, because those helpers write them into every row.
    RecipeDocWorld() {
        gKndMode = 0;
        gAdoptLines.clear();
        basFile::LoadTani();
        basFile::LoadSyuBun();
        gUnit = unit("g:kg");
        mlUnit = unit("ml:L");
        pcUnit = unit("個");
        // An ordinary class: one in no summary group.
        cls = TestEnv::ordinaryZaiClass();
        agiCls = gSyuAgi.value(0);
        // The dish class is simply the first KKIND ID in ID order.
        dishCls = Db::scalar("SELECT ID FROM KKIND ORDER BY ID").toInt();
        sup = static_cast<int>(DbRow("SMASTER").set("NAME", "肉屋").insert());
        zMeat = zai("豚肉", cls, 0, gUnit, 1000, 1);
        zPiece = zai("卵", cls, 1, pcUnit, 50, 40);
        zSalt = zai("塩", agiCls, 0, gUnit, 200, 1);
        zMilk = zai("牛乳", cls, 0, mlUnit, 300, 1);
        zCarrot = zai("人参", cls, 0, gUnit, 400, 1);
        dishA = dish("生姜焼", 0, {{zMeat, 100, 1}, {zPiece, 2, 1}, {zSalt, 3, 1}});
        dishB = dish("人参炒め", 1, {{zCarrot, 80, 1}});
        dishC = dish("ミルク煮", 0, {{zMilk, 200, 1}});
        dishEmpty = dish("空", 0, {});
        kind = static_cast<int>(DbRow("RKIND")
                                    .set("DTV", "テスト弁当")
                                    .set("ODR", 90)
                                    .set("URI", Money::fromInt(600))
                                    .set("FUKU", Money::fromInt(200))
                                    .set("NAME2", "TST")
                                    .insert());
        bareKind = static_cast<int>(DbRow("RKIND").set("DTV", "空弁当").set("ODR", 91).insert());
        // B is inserted with ODR 1 before A with ODR 0, so a reader following insertion order
        // rather than ODR would put B first; the tests expect A first.
        DbRow("KOTEI").set("RTYPE", kind).set("KID", dishB).set("ODR", 1).insert();
        DbRow("KOTEI").set("RTYPE", kind).set("KID", dishA).set("ODR", 0).insert();
    }
    // The globals are reset so the next test starts in mode 0 with no adopted lines.
    ~RecipeDocWorld() {
        gKndMode = 0;
        gAdoptLines.clear();
    }
    int unit(const QString& dtv) { return Db::scalar("SELECT ID FROM TKIND WHERE DTV = ?", {dtv}).toInt(); }
    // Inserts one ZMASTER row and returns its new id. `price` goes to KAKAKU and `tw` to TW; the
    // egg, for example, is 50 per piece at 40 g. The other columns are fixed, with SHIIRE set to
    // the supplier.
    int zai(const QString& name, int bunrui, int ktype, int tani, int price, int tw) {
        return static_cast<int>(DbRow("ZMASTER")
                                    .set("NAME", name)
                                    .set("PNAME", name)
                                    .set("BUNRUI", bunrui)
                                    .set("KTYPE", ktype)
                                    .set("TANI", tani)
                                    .set("KAKAKU", Money::fromInt(price))
                                    .set("TW", Money::fromInt(tw))
                                    .set("HAKI", 0)
                                    .set("BUDOM", 1)
                                    .set("FUE", 0)
                                    .set("SHIIRE", sup)
                                    .set("KIKAKU", name + "規格")
                                    .set("KTANKA", "100円")
                                    .set("KTANI", "袋")
                                    .set("MAKER", "M")
                                    .insert());
    }
    // One ingredient line of a dish: the ingredient id, its weight and its WEI2 value.
    struct L {
        int zid;
        double wei;
        int wei2;
    };
    // Inserts the KMASTER row, then one KZMASTER row per line with ODR numbered in list order
    // (meat 0, piece 1, salt 2 for dish A). An empty list gives a dish with no lines.
    int dish(const QString& name, int wagif, std::initializer_list<L> lines) {
        const int id = static_cast<int>(DbRow("KMASTER")
                                            .set("NAME", name)
                                            .set("PNAME", name + "P")
                                            .set("BUNRUI", dishCls)
                                            .set("WAGIF", wagif)
                                            .set("MAKE", "作り方")
                                            .set("SHIKOMI", "仕込")
                                            .insert());
        int odr = 0;
        for (const L& l : lines)
            DbRow("KZMASTER")
                .set("KID", id)
                .set("ZID", l.zid)
                .set("WEI", l.wei)
                .set("WEI2", l.wei2)
                .set("TEKAZU", 1)
                .set("ODR", odr++)
                .insert();
        return id;
    }
    // A document holding dishes in this order, unmodified.
    RecipeDoc docWith(std::initializer_list<int> dishes) {
        RecipeDoc d;
        d.Kind = kind;
        for (int k : dishes)
            EXPECT_TRUE(d.AddDish(k));
        // Cleared after the adds so the returned document reads as unmodified whatever `AddDish`
        // set.
        d.DataModi = false;
        return d;
    }
};

// Counts the ingredient rows stored under recipe `rid`.
inline int lineCount(int rid) {
    return Db::scalar("SELECT COUNT(*) FROM ZAIRYOU WHERE RID = ?", {rid}).toInt();
}
