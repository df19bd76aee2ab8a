// Number patterns, plain number texts and the half-up helpers.
#include "QtPrint.h"
#include "calc/NumFormat.h"

#include <gtest/gtest.h>

namespace {

struct FmtCase {
    double v;
    const char* pattern;
    const char* want;
};

// Rounding works on the decimal value the double stands for. 354.45 is held in binary just under
// 354.45, yet it must give 354.5. Halves go away from zero, so -0.5 under "0" gives -1, and a
// result that rounds to zero drops its sign, as with -0.04.
TEST(NumFormat, PatternsRoundHalvesAwayFromZeroOnTheDecimalValue) {
    // Percent patterns scale by 100 before rounding, so 0.0005 becomes 0.05 and shows as 0.1%. The
    // "#" places drop a zero whole part and unused decimals, giving ".05" and "5.".
    const FmtCase cases[] = {
        {354.45, "#,##0.0", "354.5"}, // binary 354.449999... must not leak
        {6.25, "#,##0.0", "6.3"},
        {-6.25, "#,##0.0", "-6.3"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {0.5, "0", "1"},
        {-0.5, "0", "-1"},
        {-0.04, "0.0", "0.0"}, // no minus sign on a zero
        {-0.0, "0", "0"},
        {-0.05, "0.0", "-0.1"},
        {1234567.891, "###,###,##0.00", "1,234,567.89"},
        {0, "###,###,##0", "0"},
        {999, "#,##0", "999"},
        {1000, "#,##0", "1,000"},
        {-1234.5, "#,##0", "-1,235"},
        {0.744345, "0.0%", "74.4%"},
        {0.0005, "0.0%", "0.1%"}, // 0.05 % rounds up
        {0.00049, "0.0%", "0.0%"},
        {-0.0004, "0.0%", "0.0%"},
        {0.723, "0.0%", "72.3%"},
        {0.0504, "###.###", ".05"},
        {0.05, "###.###", ".05"},
        {1.2345, "###.###", "1.235"},
        {5, "###.###", "5."},
        {12.5, "#,##0.0\"円\"", "12.5円"},
        {350, "\\\\0.00", "\\350.00"},
        {200, "0g", "200g"},
        {1e15, "#,##0", "1,000,000,000,000,000"},
        {1.5e-7, "0.00", "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.v, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.want))
            << c.v << " " << c.pattern;
}

TEST(NumFormat, MoneyAndWholeNumbersFormatExactly) {
    // Raw Money carries four decimals: 3544500 is 354.45 and rounds to 354.5, -500 is -0.05 and
    // becomes -0.1, and -499 stays an unsigned 0.0.
    EXPECT_EQ(Format(Money::fromRaw(3544500), "#,##0.0"), "354.5");
    EXPECT_EQ(Format(Money::fromRaw(-500), "0.0"), "-0.1");
    EXPECT_EQ(Format(Money::fromRaw(-499), "0.0"), "0.0");
    // Raw INT64_MAX is 922,337,203,685,477.5807, and it rounds up to ...478 without overflowing.
    EXPECT_EQ(Format(Money::fromRaw(INT64_MAX), "#,##0"), "922,337,203,685,478");
    EXPECT_EQ(FormatWhole((__int128)INT64_MAX * 1000, "###,###,##0"), "9,223,372,036,854,775,807,000");
}

TEST(NumFormat, PlainTextsHaveNoExponentGroupingOrTrailingZeros) {
    EXPECT_EQ(calc::CStr(12.0), "12");
    EXPECT_EQ(calc::CStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(calc::CStr(-0.25), "-0.25");
    EXPECT_EQ(calc::CStr(1e20), "100000000000000000000");
    EXPECT_EQ(calc::CStr(1.5e-6), "0.0000015");
    EXPECT_EQ(calc::CStr(-0.0), "0");
    EXPECT_EQ(calc::CStrF(12.345f), "12.345");
    EXPECT_EQ(calc::CStr(Money::fromRaw(12500)), "1.25");
    EXPECT_EQ(calc::Str(5), " 5");
    EXPECT_EQ(calc::Str(-5), "-5");
}

TEST(NumFormat, IntAndHalfUpFollowFloor) {
    // Int floors, so -2.5 gives -3. IntHalfUp sends halves up, so -2.5 gives -2 but -2.51 gives
    // -3, and its second argument counts decimals, so 1.005 at 2 gives 1.01.
    EXPECT_EQ(calc::Int(-2.5), -3);
    EXPECT_EQ(calc::Int(2.99), 2);
    EXPECT_EQ(calc::IntHalfUp(2.5, 0), 3);
    EXPECT_EQ(calc::IntHalfUp(-2.5, 0), -2);
    EXPECT_EQ(calc::IntHalfUp(-2.51, 0), -3);
    EXPECT_EQ(calc::IntHalfUp(1.005, 2), 1.01);
    EXPECT_EQ(calc::IntHalfUpCy(Money::fromRaw(-25000), 0), Money::fromInt(-2));
    EXPECT_EQ(calc::IntHalfUpCy(Money::fromRaw(-26000), 0), Money::fromInt(-3)) << "floored, not truncated";
    EXPECT_EQ(calc::IntHalfUpCy(Money::fromRaw(-24000), 0), Money::fromInt(-2));
    EXPECT_EQ(calc::FloorCy(Money::fromRaw(-1), 2), Money::fromRaw(-100));
    EXPECT_EQ(calc::CeilCy(Money::fromRaw(123401), 2), Money::fromRaw(123500));
    // 9e14 times 100000 exceeds the 64-bit raw range, so the product stops at INT64_MAX.
    EXPECT_EQ(calc::MulCount(Money::fromInt(900000000000000LL), 100000), Money::fromRaw(INT64_MAX));
}

} // namespace
