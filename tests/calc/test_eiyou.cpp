// Nutrient texts and nutrition totals.
#include "QtPrint.h"
#include "calc/Eiyou.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace basSub;

namespace {

TEST(EiyouTexts, RoundingStepsAndUnits) {
    struct C {
        double v;
        int idx;
        const char* round;
        const char* text;
    } cases[] = {
        {12.04, 1, "12", "12g"},       {0.125, 11, "0.13", "0.13mg"}, {2.5, 0, "3", "3kcal"},
        {-2.5, 0, "-2", "-2kcal"},     {7.25, 16, "7.3", "7.3g"},     {1234.5, 4, "1235", "1235mg"},
        {0.456, 11, "0.46", "0.46mg"}, {3.6, 9, "4", "4μg"},          {1.005, 12, "1.01", "1.01mg"},
        {-0.04, 1, "0", "0g"},         {12.34, 8, "12.3", "12.3mg"},  {5, 17, "5", ""},
        {0.1 + 0.2, -1, "0.3", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EiyouRound(c.v, c.idx), QString::fromUtf8(c.round)) << c.v << " @" << c.idx;
        EXPECT_EQ(EiyouText(c.v, c.idx), QString::fromUtf8(c.text)) << c.v << " @" << c.idx;
    }
    EXPECT_EQ(EiyouText(1, 9).right(2), QString::fromUtf8("\u03BCg")); // mu, not the micro sign
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(EiyouRoundStr("", k), "");
        EXPECT_EQ(EiyouTextStr("", k), "");
    }
    EXPECT_EQ(EiyouTextStr("12.3mg", 8), "12.3mg");
    EXPECT_EQ(EiyouTextStr("12.34", 8), "12.3mg");
    EXPECT_EQ(EiyouTextStr(QStringLiteral("１２．３４"), 8), "12.3mg") << "full-width digits";
    EXPECT_EQ(EiyouTextStr("abc", 0), "0kcal");
    EXPECT_EQ(EiyouRoundStr("0.456", 11), "0.46");
}

class EiyouDb : public ::testing::Test {
  protected:
    ProgDir dir{ProgDir::Db::Empty};
    void SetUp() override { gSyuGohan = {50}; }
    void TearDown() override { gSyuGohan.clear(); }

    static void addZai(int id, double tw, double cal, double nacl, int bunrui = 1, double fe = 0) {
        Db::exec("INSERT INTO ZMASTER (ID, NAME, TW, CAL, NaCl, Fe, BUNRUI) VALUES (?, 'z', ?, ?, ?, ?, ?)",
                 {id, tw, cal, nacl, fe, bunrui});
    }
    static RecipeLine line(int zid, float wei, short wei2, int cnt, double tw = 1) {
        RecipeLine l;
        l.Zai.ZID = zid;
        l.Zai.WEI = wei;
        l.Zai.WEI2 = wei2;
        l.Zai.TW = Money::fromDouble(tw);
        l.CNT = cnt;
        return l;
    }
};

TEST_F(EiyouDb, TotalsOfLinesInMemory) {
    addZai(1, 1, 200, 1.5, 1, 2);
    addZai(2, 10, 50, 0);
    // A row in the shared work table stays as it is: computations keep their
    // rows to themselves.
    Db::exec("INSERT INTO EIYOUW (ZID, QT1, QT2) VALUES (7, 1, 1)");
    EiyouTotals t;
    t.fill(9);
    basFile::CalcEiyou({}, t);
    for (double v : t)
        EXPECT_EQ(v, 0);

    basFile::CalcEiyou({line(1, 50, 2, 1)}, t);
    EXPECT_DOUBLE_EQ(t[0], 50);
    EXPECT_DOUBLE_EQ(t[16], 0.375);
    EXPECT_DOUBLE_EQ(t[8], 0.5);
    // Count 0 counts once here; a deleted ingredient and a divisor 0 add nothing.
    basFile::CalcEiyou({line(1, 50, 2, 0), line(99, 50, 1, 1), line(2, 5, 0, 1), line(2, 5, 1, 3)}, t);
    EXPECT_DOUBLE_EQ(t[0], 50 + 75);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM EIYOUW").toInt(), 1);

    Money cal, salt;
    const std::vector<RecipeLine> ls{line(1, 50, 2, 0), line(1, 50, 2, 1), line(99, 5, 1, 1),
                                     line(2, 5, 1, 2, 10)};
    basFile::CalcCalNaCl(ls, 0, 3, cal, salt);
    EXPECT_EQ(cal.toString(), "100"); // the count-0 line adds nothing
    EXPECT_EQ(salt.toString(), "0.375");
    basFile::CalcCalNaCl(ls, 3, 2, cal, salt);
    EXPECT_EQ(cal, Money());
    basFile::CalcCalNaCl(ls, -5, 99, cal, salt); // out-of-range indexes are clamped
    EXPECT_EQ(cal.toString(), "100");
}

TEST_F(EiyouDb, CaloriesOfAStoredRecipeWithoutRice) {
    addZai(1, 1, 100, 0);
    addZai(2, 1, 100, 0, 50); // rice
    const int r = static_cast<int>(DbRow("RECIPE").set("KIND", 1).set("DATE", QDate(2026, 1, 5)).insert());
    auto addLine = [&](int zid, double qt, int qt2, int grp) {
        DbRow("ZAIRYOU")
            .set("RID", r)
            .set("ZID", zid)
            .set("QT", qt)
            .set("QT2", qt2)
            .set("RGRP", grp)
            .insert();
    };
    auto addDish = [&](int rptr, const QVariant& cnt) {
        DbRow("DISHORA").set("RID", r).set("KID", rptr).set("RPTR", rptr).set("CNT", cnt).insert();
    };
    EXPECT_EQ(basFile::CalcCal(r), Money());
    addLine(1, 449.99, 1, 1); // all = 700.04, rice = 250.05
    addLine(2, 250.05, 1, 2);
    addLine(1, 1000, 1, 9); // no dish row: not counted
    addDish(1, 1);
    addDish(2, 1);
    EXPECT_EQ(basFile::CalcCal(r).toString(), "449.9");
    // Counts: 2 doubles; 0, negative and Null count once; divisor 0 leaves out.
    addLine(1, 10, 1, 3);
    addLine(1, 10, 1, 4);
    addLine(1, 10, 1, 5);
    addLine(1, 10, 1, 6);
    addLine(1, 10, 0, 7);
    addDish(3, 2);
    addDish(4, 0);
    addDish(5, -2);
    addDish(6, QVariant());
    addDish(7, 1);
    EXPECT_EQ(basFile::CalcCal(r).toString(), "499.9");
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM EIYOUW").toInt(), 0);
}

} // namespace
