// Nutrient texts and nutrition totals.
#include "QtPrint.h"
#include "calc/Eiyou.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/TestEnv.h"

#include <cmath>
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

// A nutrient typed into the ingredient editor is read whole (it was read as
// its leading digits: "5,700" as 5), or refused.
TEST(EiyouTexts, TypedValuesReadWholeOrRefused) {
    const QString notNumber = kNotNumberMsg;
    auto range = [](const char* top) { return QStringLiteral("範囲を超えています。(0 ～ %1)").arg(top); };
    struct C {
        const char* in;
        int idx;
        std::optional<double> value; // when read
        QString refusal;             // when refused
    } const cases[] = {
        {"5,700", 4, 5700, {}},                    // sodium of soy sauce, grouped
        {"1,234.5", 5, 1234.5, {}},                //
        {"１，０００．５", 6, 1000.5, {}},         // as the input method types it
        {"0.3", 10, 0.3, {}},                      // unrounded: the cell shows 0μg
        {"12.345", 1, 12.345, {}},                 //
        {"12.3mg", 8, 12.3, {}},                   // the cell's own text
        {"30μg", 9, 30, {}},                       //
        {"30\u00B5g", 9, 30, {}},                  // the micro sign
        {"123KCAL", 0, 123, {}},                   //
        {" 7 ", 16, 7, {}},                        //
        {"0", 3, 0, {}},                           //
        {"-0", 3, 0, {}},                          //
        {"", 0, std::nullopt, {}},                 // no value stays no value
        {"\u3000", 0, std::nullopt, {}},           //
        {"abc", 0, std::nullopt, notNumber},       // was 0
        {"12x", 0, std::nullopt, notNumber},       // was 12
        {"5g", 4, std::nullopt, notNumber},        // another nutrient's unit
        {"5mg", 1, std::nullopt, notNumber},       //
        {"1e400", 0, std::nullopt, notNumber},     //
        {"-1", 0, std::nullopt, range("1000")},    // was kept
        {"-0.01", 8, std::nullopt, range("1000")}, //
        {"1e15", 0, std::nullopt, range("1000")},  // overflowed the recipe totals
        // The top of each kind of range, and just above it.
        {"1000", 0, 1000, {}},                       // kcal: fat has 900
        {"1000.1", 0, std::nullopt, range("1000")},  //
        {"100", 2, 100, {}},                         // grams in 100 g
        {"100.1", 15, std::nullopt, range("100")},   //
        {"1000", 8, 1000, {}},                       // iron
        {"100", 11, 100, {}},                        // V.B1 and V.B2
        {"100.01", 12, std::nullopt, range("100")},  //
        {"99999", 4, 99999, {}},                     // salt has 39,000 mg of sodium
        {"100000", 9, std::nullopt, range("99999")}, //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::optional<double> v = 42.0;
        QString why;
        const bool ok = ReadEiyouEntry(QString::fromUtf8(c.in), c.idx, &v, &why);
        EXPECT_EQ(ok, c.refusal.isEmpty());
        EXPECT_EQ(why, c.refusal);
        if (!ok) continue;
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
            EXPECT_FALSE(std::signbit(*v));
        }
    }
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

// A stored value from outside the editor's range (1e15 kcal) takes a total
// beyond the money range: the sum fails, naming the ingredient, instead of
// starting again from 0 (657.5 read as 207.5).
TEST_F(EiyouDb, TotalsBeyondTheMoneyRangeFailLoudly) {
    addZai(1, 1, 100, 1);
    Db::exec(
        "INSERT INTO ZMASTER (ID, NAME, TW, CAL, NaCl, BUNRUI) VALUES (2, '強すぎる油', 1, 1e15, 1e15, 1)");
    const int r = static_cast<int>(DbRow("RECIPE").set("KIND", 1).set("DATE", QDate(2026, 1, 5)).insert());
    auto addLine = [&](int zid, double qt, int odr) {
        DbRow("ZAIRYOU")
            .set("RID", r)
            .set("ZID", zid)
            .set("QT", qt)
            .set("QT2", 1)
            .set("RGRP", 1)
            .set("ODR", odr)
            .insert();
    };
    DbRow("DISHORA").set("RID", r).set("KID", 1).set("RPTR", 1).set("CNT", 1).insert();
    addLine(1, 450, 1);
    addLine(1, 207.5, 3);
    EXPECT_EQ(basFile::CalcCal(r).toString(), "657.5");
    addLine(2, 100, 2);
    const QString calMsg = QStringLiteral(
        "カロリーの合計が大きすぎて計算できません。材料「強すぎる油」の栄養データと分量を確認してください。");
    try {
        basFile::CalcCal(r);
        ADD_FAILURE() << "the total was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), calMsg);
    }

    std::vector<RecipeLine> ls{line(1, 450, 1, 1), line(2, 100, 1, 1), line(1, 207.5f, 1, 1)};
    ls[1].Zai.NAME = QStringLiteral("強すぎる油");
    Money cal, salt;
    try {
        basFile::CalcCalNaCl(ls, 0, 2, cal, salt);
        ADD_FAILURE() << "the total was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), calMsg);
    }
    basFile::CalcCalNaCl(ls, 2, 2, cal, salt);
    EXPECT_EQ(cal.toString(), "207.5");
    // Values at the editor's largest bound (99999 per 100 g), at the largest
    // amount a line holds, sum exactly over many lines.
    Db::exec("UPDATE ZMASTER SET CAL = 99999, NaCl = 99999 WHERE ID = 2");
    const std::vector<RecipeLine> big(200, line(2, 9999999, 1, 1));
    basFile::CalcCalNaCl(big, 0, 199, cal, salt);
    EXPECT_EQ(cal, Money::fromDouble(9999999.0 * 99999 / 100) * 200);
    EXPECT_EQ(salt, cal);
}

} // namespace
