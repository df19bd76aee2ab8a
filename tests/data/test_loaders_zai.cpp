/*
 * Tests the ingredient loaders against a small fixture database. GetZMasterInfo fills ZaiInfo
 * records from ZMASTER by ZID. Two switches decide whether the caller's grade, price text, unit,
 * maker and head-office fields are kept or overwritten. GetKZMasterList and GetKZMasterWei read a
 * dish's KZMASTER lines in ODR order and copy their amounts onto matching records. The
 * single-field lookups and the name checks are tested on missing rows and on names containing
 * quotes. Records start from withCallerValues, so a field the loader skips still shows a known
 * value.
 */
#include "data/Db.h"
#include "data/Schema.h"
#include "data/ZaiLoaders.h"
#include "support/FixtureBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
// Member order matters: p is constructed before info, and info's initialiser builds the small
// fixture through Db::conn().
struct ZaiEnv {
    ProgDir p;
    FixtureBuilder::Info info = FixtureBuilder(Db::conn()).build(FixtureBuilder::Size::Small);
};

// Gives every field the loader may keep or skip a distinctive value, so each expectation can tell
// a written field from an untouched one. WEI, WEI2 and TEKAZU are included because the loader must
// leave amounts alone.
ZaiInfo withCallerValues(int zid) {
    ZaiInfo z;
    z.ZID = zid;
    z.WEI = 2.5f;
    z.WEI2 = 4;
    z.TEKAZU = 3;
    z.KIKAKU = "caller grade";
    z.KTANKA = "caller price";
    z.KTANI = "@";
    z.MAKER = "caller maker";
    z.HID = 77;
    z.HKTANKA = Money::fromInt(9);
    z.HKIKAKU = "caller hspec";
    z.HMAKER = "caller hmaker";
    return z;
}
} // namespace

// Covers a deleted ingredient id and id 0, each with both switches at 0 and both at 1. Every case
// expects the fixed placeholder texts, emptied text fields, a zero KAKAKU, HID 0 and BUDOM 1, even
// where the switches would otherwise keep the caller's values.
TEST(LoadersZai, DeletedIngredientGetsPlaceholdersWhateverTheSwitches) {
    ZaiEnv e;
    for (int sw : {0, 1})
        for (int zid : {e.info.deletedIngredient, 0}) {
            std::vector<ZaiInfo> recs{withCallerValues(zid)};
            // KAKAKU and BUDOM start away from their expected results so the reset is visible.
            recs[0].KAKAKU = Money::fromInt(5);
            recs[0].BUDOM = 0;
            basFile::GetZMasterInfo(recs, sw, sw);
            const ZaiInfo& z = recs[0];
            EXPECT_EQ(z.NAME, "削除された材料");
            EXPECT_EQ(z.PNAME, "[削除された材料]");
            EXPECT_EQ(z.KIKAKU, "材料マスターから削除されています");
            for (const QString& t : {z.KTANKA, z.KTANI, z.MAKER, z.HKIKAKU, z.HMAKER})
                EXPECT_EQ(t, QString());
            EXPECT_EQ(z.KAKAKU, Money());
            EXPECT_EQ(z.HID, 0);
            EXPECT_EQ(z.BUDOM, 1.0f);
            // ZID and the three amounts come back exactly as the caller set them.
            EXPECT_EQ(z.ZID, zid);
            EXPECT_EQ(z.WEI, 2.5f);
            EXPECT_EQ(z.WEI2, 4);
            EXPECT_EQ(z.TEKAZU, 3);
        }
}

TEST(LoadersZai, SwitchesNullsAndYield) {
    ZaiEnv e;
    const int a = e.info.ingredients[1], b = e.info.ingredients[2];
    // Record a gets non-default text, price and head-office values and a BUDOM of 0. Record b gets
    // NULLs, to show how each column type maps.
    Db::exec(
        "UPDATE ZMASTER SET BUDOM = 0, KIKAKU = 'grade', KTANKA = '120', KTANI = '@', MAKER = 'mk', HID = 5, "
        "HKTANKA = 12.5, HKIKAKU = 'hs', HMAKER = 'hm', KAKAKU = 123.4567, TGSKYU = 98.5 WHERE ID = ?",
        {a});
    Db::exec("UPDATE ZMASTER SET BUDOM = NULL, PNAME = NULL, HAKI = NULL, TW = NULL, IRI = NULL, FUE = NULL "
             "WHERE ID = ?",
             {b});
    std::vector<ZaiInfo> recs{withCallerValues(a), withCallerValues(b)};
    // With both switches at 1, the caller's KIKAKU, HID and HKIKAKU survive although the row holds
    // other values.
    basFile::GetZMasterInfo(recs, 1, 1);
    EXPECT_EQ(recs[0].KIKAKU, "caller grade");
    EXPECT_EQ(recs[0].HID, 77);
    EXPECT_EQ(recs[0].HKIKAKU, "caller hspec");
    // A stored BUDOM of 0 is read as 1.0, the same as the NULL in record b.
    EXPECT_EQ(recs[0].BUDOM, 1.0f);
    // Money keeps four decimals as an integer, so 123.4567 is raw 1234567 and 98.5 is raw 985000.
    EXPECT_EQ(recs[0].KAKAKU, Money::fromRaw(1234567));
    EXPECT_EQ(recs[0].TGSKYU, Money::fromRaw(985000));
    // NULL columns give an empty string, 0 or a zero Money.
    EXPECT_EQ(recs[1].PNAME, QString());
    EXPECT_EQ(recs[1].HAKI, 0);
    EXPECT_EQ(recs[1].TW, Money());
    EXPECT_EQ(recs[1].BUDOM, 1.0f);
    // With both switches at 0, the row's values overwrite the caller's.
    basFile::GetZMasterInfo(recs, 0, 0);
    EXPECT_EQ(recs[0].KIKAKU, "grade");
    EXPECT_EQ(recs[0].KTANKA, "120");
    EXPECT_EQ(recs[0].KTANI, "@");
    EXPECT_EQ(recs[0].MAKER, "mk");
    EXPECT_EQ(recs[0].HID, 5);
    // 12.5 times 10000 gives raw 125000.
    EXPECT_EQ(recs[0].HKTANKA, Money::fromRaw(125000));
    EXPECT_EQ(recs[0].HMAKER, "hm");
    EXPECT_EQ(recs[0].WEI, 2.5f) << "amounts are never touched";
    // A nonzero BUDOM is taken as stored. EXPECT_FLOAT_EQ allows for the float rounding of 0.85.
    Db::exec("UPDATE ZMASTER SET BUDOM = 0.85 WHERE ID = ?", {a});
    basFile::GetZMasterInfo(recs, 0, 0);
    EXPECT_FLOAT_EQ(recs[0].BUDOM, 0.85f);
}

TEST(LoadersZai, DishLinesInDisplayOrder) {
    ZaiEnv e;
    const int dish = e.info.dishes[0];
    const int z1 = e.info.ingredients[10], z2 = e.info.ingredients[11];
    // The dish's fixture lines are cleared first, so only the three rows below count.
    Db::exec("DELETE FROM KZMASTER WHERE KID = ?", {dish});
    // Insertion order differs from ODR: z1 has ODR 2, z2 has ODR 1, and z1 again has ODR 3.
    DbRow("KZMASTER")
        .set("KID", dish)
        .set("ZID", z1)
        .set("WEI", 10)
        .set("WEI2", 1)
        .set("TEKAZU", 2)
        .set("ODR", 2)
        .insert();
    DbRow("KZMASTER")
        .set("KID", dish)
        .set("ZID", z2)
        .set("WEI", 20)
        .set("WEI2", 4)
        .set("TEKAZU", 1)
        .set("ODR", 1)
        .insert();
    DbRow("KZMASTER")
        .set("KID", dish)
        .set("ZID", z1)
        .set("WEI", 30)
        .set("WEI2", 1)
        .set("TEKAZU", 0)
        .set("ODR", 3)
        .insert();
    QVector<int> ids;
    int count = -1;
    basFile::GetKZMasterList(dish, ids, count);
    EXPECT_EQ(count, 3);
    // The list follows ODR, so z2 comes first and the twice-used z1 appears twice.
    EXPECT_EQ(ids, (QVector<int>{z2, z1, z1}));

    std::vector<ZaiInfo> recs(3);
    for (int i = 0; i < 3; ++i)
        recs[i].ZID = ids[i];
    // Amounts are matched by ZID. Both z1 records get the same row's values, and the test does not
    // fix which of the two rows that is.
    basFile::GetKZMasterWei(dish, recs);
    EXPECT_EQ(recs[0].WEI2, 4);
    EXPECT_EQ(recs[1].WEI, recs[2].WEI) << "a twice-used ingredient takes one row's amounts";
    EXPECT_EQ(recs[1].TEKAZU, recs[2].TEKAZU);
    // An ingredient the dish does not list keeps its amounts.
    std::vector<ZaiInfo> other(1);
    // The deleted ingredient has no line in this dish, so its WEI of 7 must survive.
    other[0].ZID = e.info.deletedIngredient;
    other[0].WEI = 7;
    basFile::GetKZMasterWei(dish, other);
    EXPECT_EQ(other[0].WEI, 7.0f);

    Db::exec("DELETE FROM KZMASTER WHERE KID = ?", {dish});
    // With no lines left, count drops to 0 and ids is cleared rather than keeping the previous
    // three entries.
    basFile::GetKZMasterList(dish, ids, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(ids.isEmpty());
}

TEST(LoadersZai, LookupsAndNameTests) {
    ZaiEnv e;
    const int a = e.info.ingredients[0];
    // A NULL MAKER must read back as an empty string.
    Db::exec("UPDATE ZMASTER SET KIKAKU = 'k', MAKER = NULL, KTANKA = '9', KTANI = 'K' WHERE ID = ?", {a});
    EXPECT_EQ(basFile::GetZMasterKikaku(a), "k");
    EXPECT_EQ(basFile::GetZMasterMaker(a), QString());
    EXPECT_EQ(basFile::GetZMasterKtanka(a), "9");
    EXPECT_EQ(basFile::GetZMasterKtani(a), "K");
    // Each single-field lookup gives an empty string for the deleted ingredient.
    for (auto f : {basFile::GetZMasterKikaku, basFile::GetZMasterMaker, basFile::GetZMasterKtanka,
                   basFile::GetZMasterKtani})
        EXPECT_EQ(f(e.info.deletedIngredient), QString());

    // A name with an apostrophe is found like any other. A name with no row gives nullopt.
    EXPECT_EQ(basFile::GetZMasterID(QStringLiteral("O'Brien ポテト")), e.info.quoteIngredient);
    EXPECT_EQ(basFile::GetZMasterID(QStringLiteral("無い材料")), std::nullopt);
    // A second row reuses the first fixture ingredient's name. The lookup still returns the
    // fixture's id, not the newer duplicate.
    const int dup = static_cast<int>(DbRow("ZMASTER").set("NAME", "材料00001").insert());
    EXPECT_EQ(basFile::GetZMasterID(QStringLiteral("材料00001")), e.info.ingredients[0]);
    EXPECT_NE(dup, e.info.ingredients[0]);

    DbRow("KMASTER").set("NAME", "鯖の'味噌'煮").insert();
    EXPECT_TRUE(basFile::ExistKMasterName(QStringLiteral("鯖の'味噌'煮")));
    EXPECT_TRUE(basFile::ExistKMasterName(QStringLiteral("献立0001")));
    // Strings shaped like SQL conditions are matched as plain names, so no row is found.
    EXPECT_FALSE(basFile::ExistKMasterName(QStringLiteral("' OR '1'='1")));
    EXPECT_TRUE(basFile::ExistSMasterName(QStringLiteral("仕入先1")));
    EXPECT_FALSE(basFile::ExistSMasterName(QStringLiteral("' OR ''='")));

    // The lowest supplier id belongs to the fixture's first supplier.
    const int sid = Db::scalar("SELECT MIN(ID) FROM SMASTER").toInt();
    EXPECT_EQ(basFile::GetSMasterName(sid), "仕入先1");
    EXPECT_EQ(basFile::GetSMasterName2(sid), "仕入先1");
    // Id 0 and an id with no row both give an empty name.
    EXPECT_EQ(basFile::GetSMasterName(0), QString());
    EXPECT_EQ(basFile::GetSMasterName(99999), QString());
}

// For three switch pairs, compares one batch call with a separate single-record call for each
// record.
TEST(LoadersZai, ManyRecordsReadInChunksGiveWhatOneByOneGives) {
    ZaiEnv env;
    // Over 500 distinct keys (two chunks), repeated keys with their own
    // amounts, a deleted ingredient and key 0.
    std::vector<ZaiInfo> many;
    // Every fixture ingredient appears twice with a different WEI, so the batch must keep
    // per-record amounts rather than one set per key.
    for (int k = 0; k < 2; ++k)
        for (int zid : env.info.ingredients) {
            ZaiInfo z = withCallerValues(zid);
            z.WEI = float(zid + k);
            many.push_back(z);
        }
    // These 400 ids lie beyond the last fixture ingredient and have no row.
    for (int i = 0; i < 400; ++i)
        many.push_back(withCallerValues(env.info.ingredients.last() + 2000 + i));
    many.push_back(withCallerValues(env.info.deletedIngredient));
    many.push_back(withCallerValues(0));
    ASSERT_GT(many.size(), 700u);
    for (const auto& [spec, ho] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{1, 0}}) {
        // Each switch pair starts from a fresh copy of many, so one pass cannot affect the next.
        std::vector<ZaiInfo> batch = many;
        basFile::GetZMasterInfo(batch, spec, ho);
        for (size_t i = 0; i < many.size(); ++i) {
            std::vector<ZaiInfo> one{many[i]};
            basFile::GetZMasterInfo(one, spec, ho);
            const ZaiInfo &a = batch[i], &b = one[0];
            // Every field is compared, and a failure names the record index, its ZID and the
            // switch pair.
            ASSERT_TRUE(a.ZID == b.ZID && a.NAME == b.NAME && a.PNAME == b.PNAME && a.KIKAKU == b.KIKAKU &&
                        a.KTANKA == b.KTANKA && a.KTANI == b.KTANI && a.MAKER == b.MAKER && a.WEI == b.WEI &&
                        a.WEI2 == b.WEI2 && a.HAKI == b.HAKI && a.TANI == b.TANI && a.TW == b.TW &&
                        a.KAKAKU == b.KAKAKU && a.KAKAKUW == b.KAKAKUW && a.TGSKYU == b.TGSKYU &&
                        a.SHIIRE == b.SHIIRE && a.KTYPE == b.KTYPE && a.TEKAZU == b.TEKAZU && a.STANI == b.STANI &&
                        a.IRI == b.IRI && a.BUNRUI == b.BUNRUI && a.NAIYOU == b.NAIYOU &&
                        a.SOURYOU == b.SOURYOU && a.FUE == b.FUE && a.BUDOM == b.BUDOM && a.HID == b.HID &&
                        a.HKTANKA == b.HKTANKA && a.HKIKAKU == b.HKIKAKU && a.HMAKER == b.HMAKER)
                << "record " << i << " zid " << many[i].ZID << " switches " << spec << ho;
        }
    }
}
