// Group sums, recipe weight, batch servings, the cost split and ratios, the
// kind's targets and the cached cost-ratio text.
#include "QtPrint.h"
#include "calc/Genka.h"
#include "calc/GrpSum.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/TestEnv.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Ingredient class numbers placed in the global class lists by SetUp. kBoth sits in both the rice
// list and the agi list, and twice in the agi list, so lines of that class show how a class listed
// more than once is counted.
constexpr int kRice = 10, kAgi = 11, kSheet = 12, kMiso = 13, kBoth = 14;

// Fills the global class lists that the cost split and the seasoning rule read, and sets a 5% tax
// rate. TearDown clears only the class lists. Any test that changes gZeiRate must restore it
// itself, as CostSplitTotalsAndRatios does.
class Groups : public ::testing::Test {
  protected:
    void SetUp() override {
        // A rate of 0.05 makes the tax factor 1.05, as in 354.45 × 1.05 = 372.1725 in the cost
        // totals below.
        gZeiRate = 0.05;
        gSyuGohan = {kRice, kBoth};
        gSyuAgi = {kAgi, kBoth, kBoth};
        gSyuSheet = {kSheet};
        gSyuMiso = {kMiso};
    }
    void TearDown() override { gSyuGohan.clear(), gSyuAgi.clear(), gSyuSheet.clear(), gSyuMiso.clear(); }

    // Builds one recipe line whose divisor, increase factor and BUDOM are all 1, so only wei, cnt
    // and the price set its weight and cost. ktype 0 is weighed by WEI; ktype 1 is counted in
    // pieces of Zai.TW. The default class 1 is in no list, so the line counts as a side dish.
    static RecipeLine line(int grp, short ktype, float wei, double kakaku, int cnt = 1, int bunrui = 1) {
        RecipeLine l;
        l.RGRP = grp;
        l.KAKAKU = Money::fromDouble(kakaku);
        l.CNT = cnt;
        l.Zai.KTYPE = ktype;
        l.Zai.WEI = wei;
        l.Zai.WEI2 = 1;
        l.Zai.FUE = 1;
        l.Zai.BUDOM = 1;
        l.Zai.BUNRUI = bunrui;
        return l;
    }
    // Split: group 1 gives 180 + 45.50 × 2 + the miso line's 15 = 286 in FUKU; rice gives 38.2;
    // the agi line with count 0 counts once (6.25); the sheet gives 24. That totals 354.45.
    static std::vector<RecipeLine> example() {
        // (KAKAKU, CNT, group): the worked example of the cost split.
        return {line(1, 0, 0, 180.00),           line(1, 0, 0, 45.50, 2),
                line(2, 0, 0, 38.20, 1, kRice),  line(3, 0, 0, 6.25, 0, kAgi),
                line(3, 0, 0, 24.00, 1, kSheet), line(4, 0, 0, 15.00, 1, kMiso)};
    }
};

TEST_F(Groups, GroupSumsWeightPiecesAndLeaveCostsPerPiece) {
    // A line weighed at 50 g plus a piece of 60 g, over 100 servings. Every line of the group gets
    // (50 + 60) × 100 = 11000 for weight and 60 × 100 = 6000 for pieces. Cost is (54.45 + 30) ×
    // 100 = 8445, and 30 × 100 = 3000 of that is for pieces.
    std::vector<RecipeLine> ls{line(1, 0, 50, 54.45), line(1, 1, 1, 30)};
    ls[1].Zai.TW = Money::fromInt(60);
    basFile::CalcGrpSum(ls, 100);
    for (const auto& l : ls) {
        EXPECT_EQ(l.GrpWei, Money::fromInt(11000));
        EXPECT_EQ(l.GrpWeiP, Money::fromInt(6000));
        EXPECT_EQ(l.GrpGenka, Money::fromInt(8445));
        EXPECT_EQ(l.GrpGenkaP, Money::fromInt(3000));
    }
    for (auto& l : ls)
        l.CNT = 2;
    // With count 2 the weights double, to 22000 and 12000, but the group cost stays 8445: count
    // scales weight, not cost.
    basFile::CalcGrpSum(ls, 100);
    EXPECT_EQ(ls[0].GrpWei, Money::fromInt(22000));
    EXPECT_EQ(ls[0].GrpWeiP, Money::fromInt(12000));
    EXPECT_EQ(ls[0].GrpGenka, Money::fromInt(8445));

    // Increase factor, seasoning rule, groups never merged across a change.
    std::vector<RecipeLine> f{line(1, 0, 80, 0), line(2, 0, 80, 0), line(3, 0, 10, 5, 1, kAgi),
                              line(1, 0, 10, 1)};
    // 80 g × 2.2 × 10 servings gives 1760. The 0.5 factor on the next line is not applied: 80 × 10
    // = 800.
    f[0].Zai.FUE = 2.2f;
    f[1].Zai.FUE = 0.5f;
    basFile::CalcGrpSum(f, 10);
    EXPECT_EQ(f[0].GrpWei, Money::fromInt(1760));
    EXPECT_EQ(f[1].GrpWei, Money::fromInt(800));
    // The agi-class line weighs nothing under the seasoning rule but still costs 5 × 10 = 50. The
    // last line is group 1 again after group 3, so it is summed alone (10 × 10 = 100), not with
    // the first line.
    EXPECT_EQ(f[2].GrpWei, Money());
    EXPECT_EQ(f[2].GrpGenka, Money::fromInt(50));
    EXPECT_EQ(f[3].GrpWei, Money::fromInt(100));
    // With FLG set, the seasoning line's weight counts: 10 × 10 = 100.
    f[2].FLG = 1;
    basFile::CalcGrpSum(f, 10);
    EXPECT_EQ(f[2].GrpWei, Money::fromInt(100));

    // A per-piece line with divisor 0 weighs nothing instead of failing.
    std::vector<RecipeLine> z{line(1, 1, 1, 30)};
    // A divisor of 0 on a per-piece line gives weight 0, while its cost per piece stays 30 × 100.
    z[0].Zai.WEI2 = 0;
    z[0].Zai.TW = Money::fromInt(60);
    basFile::CalcGrpSum(z, 100);
    EXPECT_EQ(z[0].GrpWei, Money());
    EXPECT_EQ(z[0].GrpGenkaP, Money::fromInt(3000));
    std::vector<RecipeLine> none;
    // An empty line list must pass without error.
    basFile::CalcGrpSum(none, 100);
}

TEST_F(Groups, RecipeWeightAndBatchServings) {
    std::vector<RecipeLine> ls{line(1, 0, 0, 0), line(2, 0, 0, 0), line(3, 0, 0, 0, 1, kRice),
                               line(3, 0, 0, 0)};
    // Group 1 supplies its GrpWei and group 2 its SUMWF. Group 3 holds the rice-class line and
    // adds nothing. Over 100 servings GrpWei is divided, to 110, while SUMWF is not, giving 290.
    // With 0 servings GrpWei is taken undivided, giving 11180.
    ls[0].GrpWei = Money::fromInt(11000);
    ls[1].SUMWF = Money::fromRaw(1804000);
    ls[2].GrpWei = ls[3].GrpWei = Money::fromInt(25000);
    EXPECT_EQ(basSub::RecipeWeight(ls, 100), Money::fromInt(290));
    EXPECT_EQ(basSub::RecipeWeight(ls, 0), Money::fromInt(11180)); // no division by zero
    EXPECT_EQ(basSub::RecipeWeight({}, 100), Money());

    // b starts at -1 so each call must overwrite it.
    int b = -1;
    std::vector<RecipeLine> d{line(1, 0, 200, 0), line(1, 0, 50, 0), line(2, 0, 333, 0)};
    // The results fit 10000 divided by the chosen group's weight: 200 + 50 = 250 g gives 40, and
    // 333 g gives 30 with the fraction dropped. Once SUMWF is 200 it is used in place of the WEI
    // sum and gives 50.
    basSub::DishScale(d, 0, b);
    EXPECT_EQ(b, 40);
    basSub::DishScale(d, 2, b);
    EXPECT_EQ(b, 30);
    d[2].SUMWF = Money::fromInt(200);
    basSub::DishScale(d, 2, b);
    EXPECT_EQ(b, 50);
    d[0].Zai.WEI = d[1].Zai.WEI = 0;
    // A group that weighs nothing gives 0, not a division by zero.
    basSub::DishScale(d, 0, b);
    EXPECT_EQ(b, 0);
    d[0].Zai.WEI = 0.0001f; // tiny weight: a clamped count, not garbage
    basSub::DishScale(d, 0, b);
    EXPECT_GT(b, 0);
}

TEST_F(Groups, SumLinesAddsCostWithoutWeightForDivisorZero) {
    ZaiInfo a;
    a.KTYPE = 0;
    a.KAKAKU = Money::fromInt(980);
    a.WEI = 50;
    a.WEI2 = 0;
    a.BUDOM = 1;
    ZaiInfo s = a;
    s.WEI2 = 1;
    s.BUNRUI = kAgi;
    Money w, c, wp, cp;
    // The first line has divisor 0 and the second is agi class. With the flag true neither weighs
    // anything, though the cost still comes to 980. With the flag false the agi line's 50 g × 10
    // servings = 500 counts.
    basSub::SumLines({a, s}, true, 10, w, c, wp, cp);
    EXPECT_EQ(w, Money());
    EXPECT_EQ(c, Money::fromInt(980));
    basSub::SumLines({a, s}, false, 10, w, c, wp, cp);
    EXPECT_EQ(w, Money::fromInt(500));
}

TEST_F(Groups, CostSplitTotalsAndRatios) {
    GenkaRec r;
    r.Shoku = 1;
    r.URI = Money::fromInt(500);
    basFile::CalcGenka(example(), r);
    EXPECT_EQ(r.FUKU, Money::fromInt(286));
    EXPECT_EQ(r.KOME, Money::fromRaw(382000));
    EXPECT_EQ(r.AGI, Money::fromRaw(62500));
    EXPECT_EQ(r.SHEET, Money::fromInt(24));
    Money t, tt;
    QString ratio, mat, cont;
    // Ratio 372.1725 / 500 = 74.4%.
    basFile::CalcGenkaSum(r, t, tt, ratio);
    EXPECT_EQ(t.toString(), "354.45");
    EXPECT_EQ(tt.toString(), "372.1725");
    EXPECT_EQ(ratio, "74.4%");
    // Both ratios are taken against the price without tax, 500 / 1.05 ≈ 476.19. Materials are the
    // total less the sheet: 330.45 / 476.19 = 69.4%. The container is 24 / 476.19 = 5.0%.
    basFile::CalcGenkaRate(r, mat, cont);
    EXPECT_EQ(mat, "69.4%");
    EXPECT_EQ(cont, "5.0%");
    // With no selling price each ratio text becomes "---", three of them in all, while the taxed
    // total is still worked out.
    r.URI = Money();
    basFile::CalcGenkaSum(r, t, tt, ratio);
    basFile::CalcGenkaRate(r, mat, cont);
    EXPECT_EQ(tt.toString(), "372.1725");
    EXPECT_EQ(ratio + mat + cont, "---------");
    r.URI = Money::fromInt(500);
    // Shoku 0 also gives no ratio.
    r.Shoku = 0;
    basFile::CalcGenkaSum(r, t, tt, ratio);
    EXPECT_EQ(ratio, "---");
    // A tax rate of -100% or below (from an old settings file) leaves no
    // price without tax: no ratio rather than 0.0% or a negative one.
    r.Shoku = 1;
    // The rate is saved and put back so later tests keep the 5% set in SetUp.
    const double zei = gZeiRate;
    for (double rate : {-1.0, -1.5}) {
        gZeiRate = rate;
        basFile::CalcGenkaRate(r, mat, cont);
        EXPECT_EQ(mat + cont, "------") << rate;
    }
    gZeiRate = zei;

    GenkaRec e;
    e.Shoku = 1;
    e.URI = Money::fromInt(500);
    e.FUKU = Money::fromInt(9);
    // An empty line list zeroes the split, clearing the 9 put in FUKU beforehand, and the ratio
    // reads "0.0%".
    basFile::CalcGenka({}, e);
    basFile::CalcGenkaSum(e, t, tt, ratio);
    EXPECT_EQ(e.FUKU, Money());
    EXPECT_EQ(ratio, "0.0%");

    // Mode 0 sums every line's price × count (354.45). Mode 1 sums only the listed classes, and
    // listing kAgi twice still counts its line once.
    EXPECT_EQ(basFile::SumGenka(example(), 0, {}).toString(), "354.45");
    EXPECT_EQ(basFile::SumGenka(example(), 1, {kAgi, kAgi}).toString(), "6.25");
    // Zero gives an empty text; other values, negatives too, get a percent sign.
    EXPECT_EQ(basFile::PctStr(0), "");
    EXPECT_EQ(basFile::PctStr(15), "15%");
    EXPECT_EQ(basFile::PctStr(-5), "-5%");
}

TEST_F(Groups, ClassInTwoGroupsCountsOnceInTheSplit) {
    GenkaRec r;
    // kBoth is in both the rice and agi lists, yet its 10 goes into AGI alone, so the parts still
    // total 110.
    basFile::CalcGenka({line(1, 0, 0, 100), line(1, 0, 0, 10, 1, kBoth)}, r);
    EXPECT_EQ(r.FUKU, Money::fromInt(100));
    EXPECT_EQ(r.AGI, Money::fromInt(10));
    EXPECT_EQ(r.KOME, Money());
    EXPECT_EQ(r.FUKU + r.KOME + r.AGI + r.SHEET, Money::fromInt(110));
}

TEST(GenkaCells, FormatsAndExactReadBack) {
    // Row 2 shows nothing. Row 3 shows yen with one decimal, rounding 6.25 up to 6.3 and reading
    // non-numbers as 0. Row 11 adds thousands separators. Row 17 is grams, row 1 servings, row 16
    // a plain number. Row 14 scales by 100 into a percentage. Row 6 turns "---" into 0.0%.
    EXPECT_EQ(basFile::FmtGenka(2, "5"), "");
    EXPECT_EQ(basFile::FmtGenka(3, "abc"), "0.0円");
    EXPECT_EQ(basFile::FmtGenka(3, "6.25"), "6.3円");
    EXPECT_EQ(basFile::FmtGenka(11, "1234.45"), "1,234.5円");
    EXPECT_EQ(basFile::FmtGenka(17, "350"), "350g");
    EXPECT_EQ(basFile::FmtGenka(1, "95"), "95食");
    EXPECT_EQ(basFile::FmtGenka(16, "12.5"), "12.5");
    EXPECT_EQ(basFile::FmtGenka(14, "0.723"), "72.3%");
    EXPECT_EQ(basFile::FmtGenka(6, "---"), "0.0%");

    gZeiRate = 0.05;
    GenkaRec r;
    r.Shoku = 1;
    r.FUKU = Money::fromRaw(2802500); // 280.25 shows as 280.3
    r.AGI = Money::fromInt(10);
    r.SHEET = Money::fromInt(24);
    r.URI = Money::fromInt(500);
    r.TGENKA = Money::fromRaw(3520); // 0.352, not the shown material ratio
    // MakeGenkaCol writes YoukiRate back into r (0.05). Row 14 shows TGENKA plus YoukiRate, 0.352
    // + 0.05 = 40.2%.
    basFile::GenkaColumn col = basFile::MakeGenkaCol(r, 1);
    EXPECT_EQ(col.text[3], "280.3円");
    EXPECT_EQ(r.YoukiRate, Money::fromRaw(500));
    EXPECT_EQ(col.text[14], "40.2%");
    GenkaRec back;
    // Cells with an exact value read back bit for bit, so 280.25 survives though its cell shows
    // 280.3.
    basFile::ReadGenkaCol(col, back);
    EXPECT_EQ(back.FUKU, r.FUKU);
    EXPECT_EQ(back.TGENKA, r.TGENKA);
    EXPECT_EQ(back.YoukiRate, Money::fromRaw(500));
    // An edited cell (no exact value) is read from its text.
    col.text[3] = "1,234.5円";
    // Without an exact value the text is parsed. Row 6 showed the material ratio, (314.25 − 24) /
    // (500 / 1.05) = 61.0%, so TGENKA comes back as 0.61.
    col.exact[3] = QVariant();
    col.exact[6] = QVariant();
    basFile::ReadGenkaCol(col, back);
    EXPECT_EQ(back.FUKU, Money::fromRaw(12345000));
    EXPECT_EQ(back.TGENKA.toString(), "0.61"); // row 6 showed 61.0%
}

// The same class lists and tax rate as Groups, over an empty database.
class GenkaDb : public Groups {
  protected:
    ProgDir dir{ProgDir::Db::Empty};

    // URINE becomes the actual price and URI the target price. FUKU is the target side-dish cost,
    // TEKAZUR the actual TEKAZU, and MGENKAR the cached ratio text.
    int addRecipe(double urine, const QVariant& mgenkar = QVariant()) {
        return static_cast<int>(DbRow("RECIPE")
                                    .set("KIND", 1)
                                    .set("DATE", QDate(2026, 1, 5))
                                    .set("URINE", urine)
                                    .set("URI", 480)
                                    .set("FUKU", 250.5)
                                    .set("TEKAZUR", 7)
                                    .set("MGENKAR", mgenkar)
                                    .insert());
    }
    // Each ingredient gets a unique name so an error message could point at it.
    void addZai(int id, int bunrui) {
        Db::exec("INSERT INTO ZMASTER (ID, NAME, BUNRUI, TW, CAL) VALUES (?, ?, ?, 1, 100)",
                 {id, QStringLiteral("材料%1").arg(id), bunrui});
    }
    void addLine(int rid, int kid, int zid, double kakaku, int grp, int odr) {
        DbRow("ZAIRYOU")
            .set("RID", rid)
            .set("KID", kid)
            .set("ZID", zid)
            .set("KAKAKU", kakaku)
            .set("QT", 10)
            .set("QT2", 1)
            .set("RGRP", grp)
            .set("ODR", odr)
            .insert();
    }
    void addDish(int rid, int kid, int rptr, const QVariant& cnt) {
        DbRow("DISHORA").set("RID", rid).set("KID", kid).set("RPTR", rptr).set("CNT", cnt).insert();
    }
    // The worked example as stored rows.
    int storedExample() {
        // Stored, the dish counts differ from the in-memory example. Count 2 doubles 45.5; Null, 0
        // and −3 each count once.
        addZai(1, 1), addZai(2, kRice), addZai(3, kAgi), addZai(4, kSheet), addZai(5, kMiso);
        const int r = addRecipe(500);
        addLine(r, 100, 1, 180, 1, 1);
        addLine(r, 101, 1, 45.5, 2, 2);
        addLine(r, 102, 2, 38.2, 3, 3);
        addLine(r, 103, 3, 6.25, 4, 4);
        addLine(r, 103, 4, 24, 4, 5);
        addLine(r, 104, 5, 15, 5, 6);
        addLine(r, 105, 999, 7, 6, 7); // deleted ingredient, no dish row: a side dish, count 1
        addDish(r, 100, 1, 1);
        addDish(r, 101, 2, 2);
        addDish(r, 102, 3, QVariant());
        addDish(r, 103, 4, 0);
        addDish(r, 104, 5, -3);
        return r;
    }
};

TEST_F(GenkaDb, KindTargetsRoundTrip) {
    // The kind row's id is the key that SetRKindGenka and GetRKindGenka use.
    const int k = static_cast<int>(DbRow("RKIND").set("DTV", QStringLiteral("弁当")).set("ODR", 1).insert());
    GenkaRec r;
    r.FUKU = Money::fromRaw(2802500);
    r.KOME = Money::fromRaw(304300);
    r.URI = Money::fromInt(500);
    r.TGENKA = Money::fromRaw(6730);
    r.KMFUE = Money::fromRaw(23000);
    r.KMTAN = Money::fromInt(350);
    r.KMWEI = Money::fromInt(200);
    r.TEKAZU = 12;
    r.OKAZU = 350;
    r.YoukiRate = Money::fromRaw(500);
    ASSERT_TRUE(basFile::SetRKindGenka(k, r, QStringLiteral("弁"), QStringLiteral("logo.jpg")));
    GenkaRec b;
    // A nonzero YoukiRate shows whether GetRKindGenka overwrites it; it does not.
    b.YoukiRate = Money::fromInt(7);
    QString n, p;
    ASSERT_TRUE(basFile::GetRKindGenka(k, b, n, p));
    EXPECT_EQ(b.Shoku, 1);
    EXPECT_EQ(b.FUKU, r.FUKU);
    EXPECT_EQ(b.KOME, r.KOME);
    EXPECT_EQ(b.TGENKA, r.TGENKA);
    EXPECT_EQ(b.KMFUE, r.KMFUE);
    EXPECT_EQ(b.KMWEI, r.KMWEI);
    EXPECT_EQ(b.TEKAZU, 12);
    EXPECT_EQ(b.OKAZU, 350);
    EXPECT_EQ(b.YoukiRate, Money::fromInt(7)); // not touched
    EXPECT_EQ(n, "弁");
    EXPECT_EQ(p, "logo.jpg");
    GenkaRec m = b;
    n = "keep";
    // An unknown kind returns false and leaves the out-strings as they were.
    EXPECT_FALSE(basFile::GetRKindGenka(k + 1, m, n, p));
    EXPECT_EQ(n, "keep");
    EXPECT_FALSE(basFile::SetRKindGenka(k + 1, r, n, p));
}

TEST_F(GenkaDb, LoadGenkaSplitsStoredLinesAndCachesTheRatio) {
    const int r = storedExample();
    int id = r;
    // LoadGenka fills both global records. It keeps id when the recipe exists.
    basGenka::LoadGenka(id);
    EXPECT_EQ(id, r);
    EXPECT_EQ(basGenka::gGenkaActual.FUKU.toString(), "293"); // 286 + the deleted ingredient's 7
    EXPECT_EQ(basGenka::gGenkaActual.KOME.toString(), "38.2");
    EXPECT_EQ(basGenka::gGenkaActual.AGI.toString(), "6.25");
    EXPECT_EQ(basGenka::gGenkaActual.URI, Money::fromInt(500));
    EXPECT_EQ(basGenka::gGenkaActual.TEKAZU, 7);
    EXPECT_EQ(basGenka::gGenkaTarget.URI, Money::fromInt(480));
    EXPECT_EQ(basGenka::gGenkaTarget.FUKU.toString(), "250.5");
    EXPECT_EQ(basGenka::gGenkaTarget.Shoku, 1);

    // GetGenkaR stores the text it works out in MGENKAR. The total is 293 + 38.2 + 6.25 + 24 =
    // 361.45.
    EXPECT_EQ(basGenka::GetGenkaR(r), "75.9%"); // 361.45 x 1.05 / 500
    EXPECT_EQ(Db::scalar("SELECT MGENKAR FROM RECIPE WHERE ID = ?", {r}).toString(), "75.9%");
    // An existing cached text is returned as it stands, without being worked out again.
    Db::exec("UPDATE RECIPE SET MGENKAR = 'kept' WHERE ID = ?", {r});
    EXPECT_EQ(basGenka::GetGenkaR(r), "kept");
    EXPECT_EQ(basGenka::GetGenkaR(r + 100), "---");
    // A recipe with price 0 still gets "---" written into its cache.
    const int noPrice = addRecipe(0);
    EXPECT_EQ(basGenka::GetGenkaR(noPrice), "---");
    EXPECT_EQ(Db::scalar("SELECT MGENKAR FROM RECIPE WHERE ID = ?", {noPrice}).toString(), "---");

    // A ratio text too wide for the cache column is shown, not stored.
    const int tiny = addRecipe(0.0001);
    // 90,000,000 × 1.05 / 0.0001 × 100 gives a percentage of fifteen digits before the decimal
    // point.
    addLine(tiny, 100, 1, 90000000, 1, 1);
    EXPECT_EQ(basGenka::GetGenkaR(tiny), "94500000000000.0%");
    EXPECT_TRUE(Db::scalar("SELECT MGENKAR FROM RECIPE WHERE ID = ?", {tiny}).isNull());

    // A missing recipe sets id to −1 and clears the actual record.
    id = r + 100;
    basGenka::LoadGenka(id);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(basGenka::gGenkaActual.FUKU, Money());
}

TEST_F(GenkaDb, SaveClearsTheCachedText) {
    const int r = addRecipe(500, QStringLiteral("70.0%"));
    GenkaRec t, a;
    t.FUKU = Money::fromRaw(2802500);
    t.TGENKA = Money::fromRaw(6730);
    t.OKAZU = 321;
    a.URI = Money::fromInt(520);
    a.TEKAZU = 3;
    DbRow row("RECIPE");
    // SetGenka writes the target and actual records into the row and nulls MGENKAR, so the next
    // GetGenkaR works the ratio out again.
    basFile::SetGenka(t, a, row);
    row.update("ID = ?", {r});
    QSqlQuery q = Db::exec("SELECT * FROM RECIPE WHERE ID = ?", {r});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value("MGENKAR").isNull());
    GenkaRec t2, a2;
    // GetGenka reads back from the stored row what SetGenka wrote.
    basFile::GetGenka({}, t2, a2, q.record());
    EXPECT_EQ(t2.FUKU, t.FUKU);
    EXPECT_EQ(t2.TGENKA, t.TGENKA);
    EXPECT_EQ(t2.OKAZU, 321);
    EXPECT_EQ(a2.URI, Money::fromInt(520));
    EXPECT_EQ(a2.TEKAZU, 3);
}

} // namespace

namespace {
// Money's largest whole amount is 922,337,203,685,477: these lines lie at
// half of it or beyond.
constexpr double kHalfTop = 5e14;
} // namespace

// A line or a total beyond the money range fails the whole sum, naming the
// line, instead of the line dropping out (Money::fromDouble gives 0), a
// product saturating or the sum wrapping; nothing is handed out.
TEST_F(Groups, SumsBeyondTheMoneyRangeFailNamingTheLine) {
    // The expected error texts. Each %1 takes the name of the line that carried the sum past the
    // range.
    const QString weight = QStringLiteral(
        "重量の合計が大きすぎて計算できません。材料「%1」の分量と単位重量を確認してください。");
    const QString cost =
        QStringLiteral("金額の合計が大きすぎて計算できません。材料「%1」の単価と分量を確認してください。");
    const QString genka =
        QStringLiteral("原価の合計が大きすぎて計算できません。材料「%1」の単価と数量を確認してください。");
    const QString parts = QStringLiteral("原価の合計が大きすぎて計算できません。副食原価、ご飯原価、調味料、"
                                         "シート/カップを確認してください。");
    // Sets both name fields, since the group sums and the ingredient list read different ones.
    auto named = [](RecipeLine l, const char* name) {
        l.Zai.NAME = QString::fromUtf8(name);
        l.NAME = QString::fromUtf8(name);
        return l;
    };
    auto pieces = [&](float wei, double tw, const char* name) { // a line counted in pieces
        RecipeLine l = named(line(1, 1, wei, 0), name);
        l.Zai.TW = Money::fromDouble(tw);
        return l;
    };
    GenkaRec big;
    // 5e14 + 5e14 = 1e15 passes the largest whole amount. 9e14 × 1.05 = 9.45e14 does too.
    big.FUKU = big.KOME = Money::fromDouble(kHalfTop);
    GenkaRec taxed;
    taxed.FUKU = Money::fromDouble(9e14); // × 1.05 is beyond

    struct Case {
        const char* what;
        std::function<void()> run;
        QString message;
    };
    const Case cases[] = {
        {"group weight: one line beyond",
         [&] {
             // 1e7 pieces × 1e5 g × 1000 servings = 1e15 g.
             std::vector<RecipeLine> ls{named(line(1, 0, 50, 10), "米"), pieces(1e7f, 1e5, "巨大")};
             const std::vector<RecipeLine> before = ls;
             try {
                 basFile::CalcGrpSum(ls, 1000); // 1e7 × 1e5 g × 1000 servings
             } catch (...) {
                 // Before the error is thrown on, the first line must be unchanged: no group total
                 // is partly written.
                 EXPECT_EQ(ls[0].GrpWei, before[0].GrpWei) << "no line changed";
                 throw;
             }
         },
         weight.arg("巨大")},
        {"group weight: the sum beyond",
         [&] {
             // Each line is 5e6 g × 1e8 servings = 5e14. The second brings the sum to 1e15, so the
             // second is named.
             std::vector<RecipeLine> ls{named(line(1, 0, 5e6f, 0), "一つ目"),
                                        named(line(1, 0, 5e6f, 0), "二つ目")};
             basFile::CalcGrpSum(ls, 100000000);
         },
         weight.arg("二つ目")},
        {"group cost: price times servings beyond",
         [&] {
             std::vector<RecipeLine> ls{named(line(1, 0, 0, 1e12), "高価")};
             basFile::CalcGrpSum(ls, 1000);
         },
         cost.arg("高価")},
        {"ingredient list weight: one line beyond",
         [&] {
             ZaiInfo a = line(1, 0, 10, 0).Zai, b = line(1, 0, 9e6f, 0).Zai;
             a.NAME = "塩";
             b.NAME = "大量";
             // Outputs start at 7 so a half-written sum would show.
             Money w = Money::fromInt(7), c = w, wp = w, cp = w;
             try {
                 basSub::SumLines({a, b}, false, 110000000, w, c, wp, cp); // 9e6 g × 1.1e8
             } catch (...) {
                 EXPECT_EQ(w, Money::fromInt(7)) << "no half sum handed out";
                 EXPECT_EQ(c, Money::fromInt(7));
                 throw;
             }
         },
         weight.arg("大量")},
        {"ingredient list cost: line amount times servings beyond",
         [&] {
             ZaiInfo z = line(1, 1, 1, 0).Zai;
             z.NAME = "高価";
             z.KAKAKU = Money::fromInt(1000000000);
             Money w, c, wp, cp;
             basSub::SumLines({z}, false, 1000000, w, c, wp, cp);
         },
         cost.arg("高価")},
        {"recipe weight: the dishes' sum beyond",
         [&] {
             // Two dishes of 5e14 each add to 1e15; the second dish is named.
             std::vector<RecipeLine> ls{named(line(1, 0, 0, 0), "主菜"), named(line(2, 0, 0, 0), "副菜")};
             ls[0].SUMWF = ls[1].SUMWF = Money::fromDouble(kHalfTop);
             basSub::RecipeWeight(ls, 1);
         },
         QStringLiteral("重量の合計が大きすぎて計算できません。献立「副菜」の分量を確認してください。")},
        {"recipe cost: price times count beyond",
         [&] { basFile::SumGenka({named(line(1, 0, 0, kHalfTop, 2), "鯛")}, 0, {}); }, genka.arg("鯛")},
        {"cost split: a part's sum beyond",
         [&] {
             GenkaRec r;
             // Both lines have class 1, so both go to FUKU; the second brings the sum to 1e15.
             basFile::CalcGenka({named(line(1, 0, 0, kHalfTop), "牛"), named(line(2, 0, 0, kHalfTop), "豚")},
                                r);
         },
         genka.arg("豚")},
        {"cost total of the parts beyond",
         [&] {
             Money t, tt;
             QString ratio;
             basFile::CalcGenkaSum(big, t, tt, ratio);
         },
         parts},
        {"cost total with tax beyond",
         [&] {
             Money t, tt;
             QString ratio;
             basFile::CalcGenkaSum(taxed, t, tt, ratio);
         },
         parts},
        {"material ratio of the parts beyond",
         [&] {
             GenkaRec r = big;
             r.URI = Money::fromInt(500);
             r.Shoku = 1;
             QString mat, cont;
             basFile::CalcGenkaRate(r, mat, cont);
         },
         parts},
    };
    // Each case must throw DbError with the exact message; returning normally is a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no failure";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Up to the top of the money range the sums stay exact.
TEST_F(Groups, SumsNearTheTopOfTheMoneyRangeStayExact) {
    // The raw value has four decimal places, as fromRaw(10500) being 1.05 shows. Two of these
    // still fit in the signed 64-bit raw range.
    const Money each = Money::fromRaw(4000000000000000001); // 400,000,000,000,000.0001
    const Money both = Money::fromRaw(8000000000000000002);

    std::vector<RecipeLine> ls{line(1, 1, 1, 0), line(1, 1, 1, 0)};
    // Two pieces of 4e14 g over 1 serving make 8e14: below the top, so exact.
    ls[0].Zai.TW = ls[1].Zai.TW = Money::fromInt(400000000000000);
    basFile::CalcGrpSum(ls, 1);
    EXPECT_EQ(ls[1].GrpWei, Money::fromInt(800000000000000));
    EXPECT_EQ(ls[1].GrpWeiP, Money::fromInt(800000000000000));

    std::vector<RecipeLine> costs{line(1, 0, 0, 0), line(1, 0, 0, 0)};
    costs[0].KAKAKU = costs[1].KAKAKU = each;
    EXPECT_EQ(basFile::SumGenka(costs, 0, {}), both);
    GenkaRec r;
    basFile::CalcGenka(costs, r);
    EXPECT_EQ(r.FUKU, both);
    Money t, tt;
    QString ratio;
    basFile::CalcGenkaSum(r, t, tt, ratio);
    EXPECT_EQ(t, both);
    // 8e14 × 1.05 = 8.4e14 still fits, and the taxed total must match an exact Money
    // multiplication.
    EXPECT_EQ(tt, both.mul(Money::fromRaw(10500)));
    std::vector<RecipeLine> dishes{line(1, 0, 0, 0), line(2, 0, 0, 0)};
    dishes[0].SUMWF = dishes[1].SUMWF = Money::fromInt(400000000000000);
    EXPECT_EQ(basSub::RecipeWeight(dishes, 1), Money::fromInt(800000000000000));
}
