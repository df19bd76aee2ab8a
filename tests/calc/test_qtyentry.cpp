// Reading a quantity typed into an ingredient grid: read whole or refused.
#include "calc/QtyEntry.h"
#include "calc/QtyText.h"
#include "data/Fields.h"
#include "data/Globals.h"

#include <gtest/gtest.h>

using namespace basSub;

namespace {

struct QtyEntryRead : ::testing::Test {
    void SetUp() override {
        gTaniTbl = {{1, "g:kg"},
                    {2, QStringLiteral("個")},
                    {3, "ml:L"},
                    {4, QStringLiteral("本")},
                    {5, "g"},
                    {6, "kg"},
                    {7, QStringLiteral("ケース")},
                    {8, QStringLiteral("ｐｃ")}};
    }
    void TearDown() override { gTaniTbl.clear(); }
};

struct Accepted {
    const char* in;
    int tani;
    double qty;
    bool thousands;
    short divisor;
};

void ExpectRead(std::initializer_list<Accepted> cases) {
    for (const auto& c : cases) {
        const QtyEntry e = ReadQtyEntry(QString::fromUtf8(c.in), c.tani);
        EXPECT_TRUE(e.ok) << c.in << " " << e.Message.toStdString();
        EXPECT_DOUBLE_EQ(e.qty, c.qty) << c.in;
        EXPECT_EQ(e.thousands, c.thousands) << c.in;
        EXPECT_EQ(e.divisor, c.divisor) << c.in;
    }
}

} // namespace

TEST_F(QtyEntryRead, AcceptedTexts) {
    ExpectRead({
        {"25", 1, 25, false, 1},
        {"25g", 1, 25, false, 1},
        {"1,200g", 1, 1200, false, 1},
        {"1.5kg", 1, 1.5, true, 1},
        {"1.5/2kg", 1, 1.5, true, 2},
        {"1/3", 2, 1, false, 3},
        {"1/3個", 2, 1, false, 3},
        {"2L", 3, 2, true, 1},
        {"250ml", 3, 250, false, 1},
        {"", 1, 0, false, 1},           // a cleared cell is 0
        {"３０", 1, 30, false, 1},      // typed with the Japanese input method
        {"１２０ｇ", 1, 120, false, 1}, //
        {"１／３", 2, 1, false, 3},     //
    });
}

// Unit names in any case and width: the cards print "Kg", and a text
// written in kilograms is never read as grams.
TEST_F(QtyEntryRead, UnitNamesInAnyCaseAndWidth) {
    ExpectRead({
        {"4.1Kg", 1, 4.1, true, 1},
        {"4.1KG", 1, 4.1, true, 1},
        {"4.1kG", 1, 4.1, true, 1},
        {"４．１ｋｇ", 1, 4.1, true, 1},
        {"４．１ＫＧ", 1, 4.1, true, 1},
        {"4.1㎏", 1, 4.1, true, 1},
        {"4.1 Kg", 1, 4.1, true, 1},
        {"1,200Kg", 1, 1200, true, 1},
        {"1.5/2Kg", 1, 1.5, true, 2},
        {"1.5Kg", 3, 1.5, true, 1}, // "kg" on a line counted in ml
        {"250G", 1, 250, false, 1},
        {"250ｇ", 1, 250, false, 1},
        {"250Ｇ", 1, 250, false, 1},
        {"2l", 3, 2, true, 1},
        {"2ｌ", 3, 2, true, 1},
        {"250ML", 3, 250, false, 1},
        {"250Ml", 3, 250, false, 1},
        {"250ｍｌ", 3, 250, false, 1},
    });
    // A unit cut short or misspelt is refused, never read as grams.
    for (const char* in : {"4.1K", "4.1Kgs", "4.1k g", "4.1gk", "4.1Kg/2"}) {
        const QtyEntry e = ReadQtyEntry(QString::fromUtf8(in), 1);
        EXPECT_FALSE(e.ok) << in;
        EXPECT_EQ(e.Message, kNotNumberMsg) << in;
    }
}

TEST_F(QtyEntryRead, RefusedTexts) {
    const QString notNumber = kNotNumberMsg;
    const QString range = QStringLiteral("範囲を超えています。(0 ～ 9999999)");
    const QString divisor = QStringLiteral("「/」の後は 1 から 32767 までの数にしてください");
    struct Case {
        const char* in;
        QString message;
        int tani = 1;
    } cases[] = {
        {"abc", notNumber},
        {"1O0", notNumber},
        {"12x", notNumber}, // read as 0 or 12 before
        {"1e", notNumber},
        {"1e400", notNumber},
        {"1g2", notNumber},
        {"-5", range},
        {"-5g", range}, // a negative amount has no meaning
        {"1/0", divisor},
        {"1/", divisor},
        {"1/40000", divisor},
        {"1/x", divisor},
        // A unit or a divisor alone holds no amount (stored as 0 before).
        {"kg", notNumber},
        {"g", notNumber},
        {"ｋｇ", notNumber},
        {"㎏", notNumber},
        {" g ", notNumber},
        {"/3", notNumber},
        {"/3g", notNumber},
        {"/", notNumber},
        {"個", notNumber, 2},
        {"/3", notNumber, 2},
        {"/3個", notNumber, 2},
        {"L", notNumber, 3},
        {"ml", notNumber, 3},
        {"本", notNumber, 4},
    };
    for (const auto& c : cases) {
        const QtyEntry e = ReadQtyEntry(QString::fromUtf8(c.in), c.tani);
        EXPECT_FALSE(e.ok) << c.in << " on " << c.tani;
        EXPECT_EQ(e.Message, c.message) << c.in << " on " << c.tani;
    }
    // Read whole: the exponent is part of the number, and the stored amount
    // is then checked against the line's range.
    const QtyEntry big = ReadQtyEntry(QStringLiteral("1e12"), 1);
    ASSERT_TRUE(big.ok);
    EXPECT_DOUBLE_EQ(big.qty, 1e12);
    EXPECT_EQ(QtyRangeError(big.qty), range);
    EXPECT_EQ(QtyRangeError(9999999), QString());
    EXPECT_EQ(QtyRangeError(-0.01), range);
}

// A weight typed on a line counted in pieces has no amount of the line's unit
// to stand for ("2kg" of なす was stored as 2,000本): refused, naming the unit.
// Lines in grams and lines with a larger unit of their own read as before.
TEST_F(QtyEntryRead, WeightsOnLinesCountedInPieces) {
    const QString hon =
        QStringLiteral("この材料の単位は「本」です。g や kg を付けずに「本」の数で入力してください。");
    const QString ko =
        QStringLiteral("この材料の単位は「個」です。g や kg を付けずに「個」の数で入力してください。");
    const QString unknown =
        QStringLiteral("この材料の単位は登録されていません。g や kg を付けずに入力してください。");
    struct Refused {
        const char* in;
        int tani;
        QString message;
    } const refused[] = {
        {"2kg", 4, hon},
        {"120g", 4, hon},
        {"2KG", 4, hon},
        {"2Kg", 4, hon},
        {"２ｋｇ", 4, hon},
        {"2㎏", 4, hon},
        {"120G", 4, hon},
        {"１２０ｇ", 4, hon},
        {"１２０Ｇ", 4, hon},
        {"1/2kg", 4, hon},
        {"2 kg", 4, hon},
        {"3g", 2, ko},
        {"1.5kg", 2, ko},
        // A unit no longer in the table may be a count too.
        {"2kg", 99, unknown},
    };
    for (const auto& c : refused) {
        const QtyEntry e = ReadQtyEntry(QString::fromUtf8(c.in), c.tani);
        EXPECT_FALSE(e.ok) << c.in << " on " << c.tani;
        EXPECT_EQ(e.Message, c.message) << c.in << " on " << c.tani;
    }
    ExpectRead({
        // Numbers alone, and the line's own unit, as ever.
        {"2", 4, 2, false, 1},
        {"2本", 4, 2, false, 1},
        {"1/2本", 4, 1, false, 2},
        {"２本", 4, 2, false, 1},
        {"3", 99, 3, false, 1},
        // Grams, also without kg in the table.
        {"120g", 1, 120, false, 1},
        {"2kg", 1, 2, true, 1},
        {"120g", 5, 120, false, 1},
        {"1.5Kg", 5, 1.5, true, 1},
        // ml and L.
        {"2L", 3, 2, true, 1},
        {"250g", 3, 250, false, 1},
        {"1.5kg", 3, 1.5, true, 1},
        // A unit of its own name is no thousand of anything.
        {"2kg", 6, 2, false, 1},
        // Unit names are compared as typed texts are read: a long-vowel mark
        // and full-width letters in the table's name.
        {"3ケース", 7, 3, false, 1},
        {"1/2ケース", 7, 1, false, 2},
        {"3ｐｃ", 8, 3, false, 1},
        {"3pc", 8, 3, false, 1},
    });
}
