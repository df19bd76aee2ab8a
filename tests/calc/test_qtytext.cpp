// Quantity, package, weight and money texts and the line price.
#include "QtPrint.h"
#include "calc/QtyText.h"
#include "data/Globals.h"

#include <gtest/gtest.h>

using namespace basSub;

namespace {

const QString g = QStringLiteral("g"), kg = QStringLiteral("kg"), ko = QStringLiteral("個");

struct QtyCase {
    float amount;
    int divisor, count, waste, people, steps, content, total;
    double fue;
    float budom;
    bool withLarge;
    const char* want;
};

// 12.5 g for 150 people with waste 10 is 1875 g / 0.9 = 2083.3 g, shown as 2.08kg. Amount 1 with
// divisor 2 stays "1/2個" for one person but becomes 1.50個 for three.
TEST(QtyText, WorkedExamples) {
    // Here fue 2.2 turns 80 g into 176g, and content 400 with total 500 turns 200 g into 250g. 2e9
    // people still give a number: 50 × 2e9 / 0.9 g is 111,111,111.11kg.
    const QtyCase cases[] = {
        {12.5f, 1, 1, 10, 150, kStepPrep, 0, 0, 0, 1, true, "2.08kg"},
        {1, 2, 1, 0, 1, 0, 0, 0, 0, 1, false, "1/2個"},
        {1, 2, 1, 0, 3, 0, 0, 0, 0, 1, false, "1.50個"},
        {5, 1, 1, 0, 200, 0, 0, 0, 0, 1, true, "1kg"},
        {1500, 2, 1, 0, 1, 0, 0, 0, 0, 1, true, "1.5/2kg"},
        {999.996f, 1, 1, 0, 1, 0, 0, 0, 0, 1, true, "1kg"},
        {80, 1, 1, 0, 1, kStepFue, 0, 0, 2.2, 1, true, "176g"},
        {80, 1, 1, 0, 100, kStepFue, 0, 0, 2.2, 1, true, "17.60kg"},
        {200, 1, 1, 0, 1, kStepPrep, 400, 500, 0, 1, true, "250g"},
        {12.345f, 1, 1, 0, 2, 0, 0, 0, 0, 1, true, "24.69g"},
        // Division guards: waste 100 counts as none, content 0 applies no ratio.
        {50, 1, 1, 100, 10, kStepPrep, 0, 0, 0, 1, true, "500g"},
        {200, 1, 1, 0, 1, kStepPrep, 0, 500, 0, 1, true, "200g"},
        {50, 0, 1, 0, 10, 0, 0, 0, 0, 1, true, "500g"},
        {50, 1, 1, 0, 0, kStepPrep, 0, 0, 0, 1, true, "0g"},
        // A huge head count stays a number.
        {50, 1, 1, 10, 2000000000, kStepPrep, 0, 0, 0, 1, true, "111,111,111.11kg"},
    };
    // Gram rows pass g with kg as the larger unit, and the other rows pass 個 with none.
    for (const auto& c : cases)
        EXPECT_EQ(QtyText(c.withLarge ? g : ko, c.withLarge ? kg : QString(), c.amount, c.divisor, c.count,
                          c.waste, c.people, c.steps, c.content, c.total, Money::fromDouble(c.fue), c.budom),
                  QString::fromUtf8(c.want))
            << c.amount << " x" << c.people;
}

class Units : public ::testing::Test {
  protected:
    // "g:kg" holds a unit and its larger unit split at the colon. TearDown empties the table
    // again.
    void SetUp() override { gTaniTbl = {{1, "g:kg"}, {2, QStringLiteral("個")}, {3, QStringLiteral("袋")}}; }
    void TearDown() override { gTaniTbl.clear(); }
    static ZaiInfo zai(float wei, short haki = 0) {
        ZaiInfo z;
        z.PNAME = QStringLiteral("玉ねぎ");
        z.WEI = wei;
        z.WEI2 = 1;
        z.HAKI = haki;
        z.TANI = 1;
        z.BUDOM = 1;
        return z;
    }
};

TEST_F(Units, UnitNamesAndKettleShare) {
    QString n, l = "old";
    GetTaniName(1, n, l);
    EXPECT_EQ(n, "g");
    EXPECT_EQ(l, "kg");
    GetTaniName(99, n, l);
    EXPECT_TRUE(n.isEmpty() && l.isEmpty());
    QString a = "x", b = "keep";
    SplitColon("個", a, b);
    EXPECT_EQ(a, "個");
    EXPECT_EQ(b, "keep");
    // 450 / 40 = 11.25, which is taken up to the tenth as 11.3. A kettle size of 0 gives 0.
    EXPECT_FLOAT_EQ(KamaShare(450, 40), 11.3f);
    EXPECT_EQ(KamaShare(450, 0), 0);
    EXPECT_EQ(QtyTextU(99, 12, 1, 1, 0, 1, 0, 0, 0, Money(), 1), "12"); // unknown unit: bare number
}

TEST_F(Units, KettleTextsRoundBatchesUpToATenth) {
    ZaiInfo z = zai(100);
    // 100 g × 11.3 × 40 = 45,200 g, shown as 45.20kg. With the last argument 0, or with KTYPE 1,
    // the plain 100 g × 450 gives 45kg.
    EXPECT_EQ(KamaQtyText(z, 450, 0, 40, 1, 1), "45.20kg");
    EXPECT_EQ(KamaQtyText(z, 450, 0, 40, 1, 0), "45kg");
    EXPECT_EQ(KamaQtyText(z, 1, 0, 40, 1, 1), "100g");
    z.KTYPE = 1;
    EXPECT_EQ(KamaQtyText(z, 450, 0, 40, 1, 1), "45kg");
    z.KTYPE = 0;
    EXPECT_EQ(QtyTextMul(z, 1, 0, 3, 1), "300g");
    std::vector<ZaiInfo> recs{zai(100), zai(20)};
    // Each record gives its name and text ended by CR LF, for example 20 g × 11.3 × 40 = 9.04kg.
    EXPECT_EQ(basFile::GetZaiText(recs, 450, 40, 1), "玉ねぎ 45.20kg\r\n玉ねぎ 9.04kg\r\n");
    EXPECT_EQ(basFile::GetZaiText({}, 450, 40, 1), "");
}

TEST_F(Units, PackageCounts) {
    RecipeLine l;
    l.Zai = zai(50, 10);
    l.Zai.IRI = 1000;
    l.Zai.STANI = 3;
    l.CNT = 1;
    // 50 g × 100 / 0.9 = 5,555.6 g, or 5.556 bags of 1000. That rounds up to 6 whole bags, or else
    // splits into 5 and 556/1000.
    EXPECT_EQ(LineQtyText(l, 100, 1, 1, 0), "6袋");
    EXPECT_EQ(LineQtyText(l, 100, 1, 0, 0), "5 + 556/1000袋");
    l.Zai.WEI = 3;
    l.Zai.HAKI = 0;
    EXPECT_EQ(LineQtyText(l, 100, 1, 0, 0), "300/1000袋");
    l.Zai.WEI = 10;
    EXPECT_EQ(LineQtyText(l, 100, 1, 0, 0), "1袋");
    // Not a multiple of the content: 23.31 g rounds up to 24/100, and to one whole bag.
    l.Zai.WEI = 3.33f;
    l.Zai.IRI = 100;
    EXPECT_EQ(LineQtyText(l, 7, 1, 0, 0), "24/100袋");
    EXPECT_EQ(LineQtyText(l, 7, 1, 1, 0), "1袋");
    l.Zai.IRI = 1000;
    l.Zai.WEI = 10;
    // Waste 100, content 0: no division by zero.
    l.Zai.HAKI = 100;
    l.Zai.SOURYOU = 500;
    // HAKI 100 counts as no waste and NAIYOU 0 applies no ratio, so 10 g × 100 is still one bag.
    EXPECT_EQ(LineQtyText(l, 100, 1, 0, 0), "1袋");
    // Large head counts do not overflow.
    EXPECT_EQ(LineQtyText(l, 2000000000, 1, 1, 0), "20000000袋");
    l.Zai.WEI = 3e38f;
    EXPECT_EQ(LineQtyText(l, 2000000000, 1, 1, 0), "---");
    l.TMQTS = QStringLiteral("3ケース");
    EXPECT_EQ(LineQtyText(l, 100, 1, 1, 0), "3ケース");
    // Without packages the kettle share scales the amount.
    RecipeLine k;
    k.Zai = zai(100);
    k.CNT = 1;
    EXPECT_EQ(LineQtyText(k, 450, 1, 1, 40), "45.20kg");
}

TEST_F(Units, WeightTexts) {
    const ZaiInfo z;
    // Raw 9995000 is 999.5 g, which rounds to 1,000 and stays in grams. 1250 g rounds half up to
    // 1.3kg.
    EXPECT_EQ(WeightText(z, Money::fromRaw(9995000), 1), "1,000g");
    EXPECT_EQ(WeightText(z, Money::fromRaw(12345600), 1), "1.2kg");
    EXPECT_EQ(WeightText(z, Money::fromRaw(123400), 2), "12.3g");
    EXPECT_EQ(WeightText(z, Money::fromRaw(9999600), 2), "1,000.0g");
    EXPECT_EQ(WeightText(z, Money::fromRaw(12500000), 1), "1.3kg");
}

TEST_F(Units, LineAmounts) {
    // KTYPE 0 gives 980 × 50 / 1000 = 49, and KTYPE 1 gives price × WEI / WEI2, 30 × 0.5 = 15.
    // KTYPE 2 gives 250 × 30 / KAKAKUW 100 = 75, or 0 when KAKAKUW is 0. Content 400 of 500 raises
    // 49 to 61.25.
    struct C {
        short ktype;
        double price;
        float wei;
        short wei2, haki;
        int kakakuw;
        float budom;
        int naiyou, souryou;
        const char* want;
    } cases[] = {
        {0, 980, 50, 1, 10, 0, 1, 0, 0, "54.45"},
        {1, 30, 0.5f, 1, 0, 0, 1, 0, 0, "15"},
        {1, 30, 1, 2, 0, 0, 1, 0, 0, "15"},
        {2, 250, 30, 1, 0, 100, 1, 0, 0, "75"},
        {2, 250, 30, 1, 0, 0, 1, 0, 0, "0"},
        {0, 980, 50, 1, 100, 0, 1, 0, 0, "49"},
        {0, 980, 50, 0, 0, 0, 1, 0, 0, "49"},   // divisor 0 counts as 1
        {0, 980, 50, 1, 0, 0, 1, 0, 500, "49"}, // content 0: no ratio
        {0, 980, 50, 1, 0, 0, 1, 400, 500, "61.25"},
        {0, 980, 50, 1, 0, 0, 0, 0, 0, "49"}, // yield 0 counts as 1
        {7, 980, 50, 1, 0, 0, 1, 0, 0, "0"},
    };
    for (const auto& c : cases) {
        ZaiInfo z;
        z.KTYPE = c.ktype;
        z.KAKAKU = Money::fromDouble(c.price);
        z.WEI = c.wei;
        z.WEI2 = c.wei2;
        z.HAKI = c.haki;
        z.KAKAKUW = Money::fromInt(c.kakakuw);
        z.BUDOM = c.budom;
        z.NAIYOU = c.naiyou;
        z.SOURYOU = c.souryou;
        EXPECT_EQ(LineAmount(z).toString(), c.want) << c.ktype << " " << c.price << " " << c.wei;
    }
}

TEST(MoneyTexts, RoundingForms) {
    // Cents go up toward positive infinity: 12.3401 gives 12.35, -12.345 gives -12.34 and -0.0001
    // gives 0.00.
    EXPECT_EQ(MoneyText(Money::fromRaw(123401)), "12.35");
    EXPECT_EQ(MoneyText(Money::fromRaw(12345678910)), "1,234,567.90");
    EXPECT_EQ(MoneyText(Money()), "0.00");
    EXPECT_EQ(MoneyText(Money::fromRaw(-123450)), "-12.34");
    EXPECT_EQ(MoneyText(Money::fromRaw(-1)), "0.00");
    // 12.50 × 3 = 37.5, shown as 38.
    EXPECT_EQ(MoneyTextN(Money::fromRaw(125000), 3), "38");
    EXPECT_EQ(MoneyTextN(Money::fromRaw(125000), 1), "12.50");
    EXPECT_EQ(MoneyTextN(Money::fromRaw(125000), 0), "0");
    // 10^9 × 2·10^9 is far past the 64-bit raw range, yet it is printed whole.
    EXPECT_EQ(MoneyTextN(Money::fromInt(1000000000), 2000000000), "2,000,000,000,000,000,000");
    EXPECT_EQ(MoneyTextR(Money::fromRaw(12345000), 2), "1,235");
    EXPECT_EQ(MoneyTextR(Money::fromRaw(12345000), 1), "1,234.50");
}

} // namespace
