/*
 * Checks the basSub helpers that split a specification text into its name and number parts
 * (SplitNameNum), move a leading unit mark out of a price (ParseKikaku), join name parts
 * (JoinName), and test and skip number characters (IsNumChar, SkipNum), plus the cell position
 * helper CellScreenPos. All are free functions called directly, with no database.
 */
#include "data/Kikaku.h"

#include <gtest/gtest.h>

// Outer blanks are trimmed before splitting, and only the ASCII blank can split. Several cases,
// such as "1kg 袋入り" and "国産 A4", stay whole in the name.
TEST(KikakuSplit, SplitNameNum) {
    struct Case {
        const char* in;
        const char* name;
        const char* num;
    } cases[] = {
        {"  200g×10 業務用 ", "業務用", "200g×10"},
        {"@120 国産", "国産", "@120"},
        {"K1200", "", "K1200"},
        {"1kg 袋入り", "1kg 袋入り", ""},
        {"12.5円 国産", "12.5円 国産", ""},
        {"国産 A4", "国産 A4", ""},
        {"A4   国産", "国産", "A4"},
        {"", "", ""},
        {"国産　A4", "", "国産　A4"}, // the full-width blank does not split
    };
    for (const auto& c : cases) {
        // Both outputs start as "x", so an output the function leaves unassigned fails the test
        // instead of passing as empty.
        QString name = "x", num = "x";
        basSub::SplitNameNum(QString::fromUtf8(c.in), name, num);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.in;
        EXPECT_EQ(num, QString::fromUtf8(c.num)) << c.in;
    }
}

// A leading "@", "k" or "K" followed by a plain number goes to unit and the rest stays as price. A
// price that does not fit, like "A4" or "K1,200", is prefixed to grade with a blank, and price and
// unit are emptied.
TEST(KikakuSplit, ParseKikaku) {
    struct Case {
        const char* price;
        const char* grade;
        const char* unit;
        const char* priceOut;
        const char* gradeOut;
    } cases[] = {
        {"@120", "国産", "@", "120", "国産"},
        {"k0.5", "", "k", "0.5", ""},
        {"K", "", "K", "", ""},
        {"A4", "国産", "", "", "A4 国産"},
        {"K1,200", "国産", "", "", "K1,200 国産"},
        {"", "国産", "", "", "国産"},
    };
    for (const auto& c : cases) {
        QString unit = "x", price = QString::fromUtf8(c.price), grade = QString::fromUtf8(c.grade);
        basSub::ParseKikaku(unit, price, grade);
        EXPECT_EQ(unit, QString::fromUtf8(c.unit)) << c.price;
        EXPECT_EQ(price, QString::fromUtf8(c.priceOut)) << c.price;
        EXPECT_EQ(grade, QString::fromUtf8(c.gradeOut)) << c.price;
    }
}

TEST(KikakuSplit, JoinNameIsNumCharSkipNum) {
    // The first part is stuck to the second, and the fourth follows after a blank. With the second
    // part empty, the prefix is dropped too.
    EXPECT_EQ(basSub::JoinName("", "A", "B", ""), "A B");
    EXPECT_EQ(basSub::JoinName("X", "A", "", "Z"), "XA Z");
    EXPECT_EQ(basSub::JoinName("X", "", "", "Z"), "Z");
    EXPECT_EQ(basSub::JoinName("", "", "", ""), "");
    for (const char* t : {"5", ".", ","})
        EXPECT_TRUE(basSub::IsNumChar(t)) << t;
    for (const char* t : {"a", "", "５"})
        EXPECT_FALSE(basSub::IsNumChar(QString::fromUtf8(t))) << t;
    // p is a one-based position. From the "1" of "1,200円" it moves past digits and commas to 6,
    // the 円. A start on a non-number leaves it unchanged.
    int p = 1;
    basSub::SkipNum(QStringLiteral("1,200円"), p);
    EXPECT_EQ(p, 6);
    p = 1;
    basSub::SkipNum(QStringLiteral("円1,200"), p);
    EXPECT_EQ(p, 1);
}

TEST(KikakuSplit, CellScreenPos) {
    const QPoint p = basSub::CellScreenPos(1500, 600, 300, 15, 15, QPoint(100, 200));
    EXPECT_EQ(p, QPoint(3075, 3930));
}
