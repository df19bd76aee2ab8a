/*
 * Tests Money, a fixed-point amount with four decimals. It covers parsing text, conversion from
 * double, whole-number rounding, multiplication, and storage in a currency column. Every
 * conversion rounds half to even at the fourth decimal. Out-of-range input is refused by parse and
 * fromDoubleChecked, while fromDouble and mul turn it into zero. The largest value,
 * 922337203685477.5807, is INT64_MAX ten-thousandths.
 */
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Money.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Dereferences without checking, so it is only used with texts that parse.
Money M(const char* s) {
    return *Money::parse(QString::fromLatin1(s));
}
} // namespace

// Half-even at the fourth decimal: 0.00005 is halfway and goes to the even 0, and 0.00015 goes to
// 0.0002. 0.000051 is above half and goes up. Surrounding spaces, a leading dot and a plus sign
// are accepted; separators, exponents and trailing letters are refused.
TEST(Money, ParseAndTextRoundHalvesToEven) {
    struct Case {
        const char* in;
        const char* out; // nullptr: refused
    } cases[] = {
        {"0", "0"},
        {"1234.5", "1234.5"},
        {"-0.25", "-0.25"},
        {" 12 ", "12"},
        {".5", "0.5"},
        {"+3", "3"},
        {"0.00005", "0"},
        {"0.00015", "0.0002"},
        {"0.000051", "0.0001"},
        {"-0.00015", "-0.0002"},
        {"2.67495", "2.675"},
        {"1234567.8901", "1234567.8901"},
        {"922337203685477.5807", "922337203685477.5807"},
        {"-922337203685477.5807", "-922337203685477.5807"},
        {"922337203685477.5808", nullptr},
        {"99999999999999999999", nullptr},
        {"", nullptr},
        {"1,000", nullptr},
        {"1e5", nullptr},
        {"-", nullptr},
        {"12abc", nullptr},
    };
    for (const auto& c : cases) {
        const auto m = Money::parse(QString::fromLatin1(c.in));
        if (!c.out) {
            EXPECT_FALSE(m.has_value()) << c.in;
            continue;
        }
        ASSERT_TRUE(m.has_value()) << c.in;
        EXPECT_EQ(m->toString(), QString::fromLatin1(c.out)) << c.in;
    }
}

// fromDouble rounds the same way: 0.00025 goes to the even 0.0002, and -0.0 prints as 0. 2.675 and
// 0.1 come out as written.
TEST(Money, FromDoubleAndWholeConversion) {
    struct Case {
        double in;
        const char* money;
    } fromD[] = {{0.00005, "0"},
                 {0.00015, "0.0002"},
                 {0.00025, "0.0002"},
                 {-0.00015, "-0.0002"},
                 {2.675, "2.675"},
                 {0.1, "0.1"},
                 {1234567.8901, "1234567.8901"},
                 {1e-20, "0"},
                 {-0.0, "0"}};
    for (const auto& c : fromD)
        EXPECT_EQ(Money::fromDouble(c.in).toString(), QString::fromLatin1(c.money)) << c.in;
    // Values past the range, infinity and NaN are refused by fromDoubleChecked and become zero in
    // fromDouble.
    for (double bad : {1e20, -1e20, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(Money::fromDoubleChecked(bad).has_value()) << bad;
        EXPECT_TRUE(Money::fromDouble(bad).isZero()) << bad;
    }
    struct W {
        const char* in;
        int64_t whole;
    } whole[] = {{"2.5", 2},    {"3.5", 4},    {"-2.5", -2}, {"-3.5", -4},
                 {"2.5001", 3}, {"2.4999", 2}, {"0.5", 0},   {"-0.5", 0}};
    // toIntHalfEven sends 2.5 to 2, 3.5 to 4 and -0.5 to 0. Anything off the half goes to the
    // nearest whole.
    for (const auto& w : whole)
        EXPECT_EQ(M(w.in).toIntHalfEven(), w.whole) << w.in;
}

// mul rounds the product once. For example, 0.0003 × 0.5 = 0.00015 becomes 0.0002, and 1234.5678 ×
// 1.08 = 1333.333224 becomes 1333.3332. 900000000000000 × 1.5 passes the maximum and gives 0.
TEST(Money, ProductsRoundOnceAndOverflowToZero) {
    struct Case {
        const char* a;
        double f;
        const char* out;
    } cases[] = {
        {"100", 0.05, "5"},
        {"0.0001", 0.5, "0"},
        {"0.0003", 0.5, "0.0002"},
        {"0.0005", -0.5, "-0.0002"},
        {"1234.5678", 1.08, "1333.3332"},
        {"19.99", 3, "59.97"},
        {"1", 1e-20, "0"},
        {"123", 0, "0"},
        {"100000000", 1e10, "0"}, // beyond the range
        {"900000000000000", 1.5, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M(c.a).mul(c.f).toString(), QString::fromLatin1(c.out)) << c.a << "*" << c.f;
    // Money times Money rounds the same way: 1.5 × 1.5 = 2.25, and 0.0001 × 0.5 = 0.00005 goes to
    // the even 0.
    EXPECT_EQ(M("1.5").mul(M("1.5")).toString(), "2.25");
    EXPECT_EQ(M("0.0001").mul(M("0.5")).toString(), "0");
    EXPECT_EQ(M("0.0003").mul(M("0.5")).toString(), "0.0002");
    EXPECT_TRUE(M("900000000000000").mul(M("100")).isZero()) << "overflow gives 0";
}

TEST(Money, CurrencyColumnKeepsFourDecimalsAndSumsExactly) {
    ProgDir p;
    const char* values[] = {"0.1", "1234567.8901", "-0.0001", "0", "99999999999.9999", "-42", "0.3333"};
    for (const char* v : values)
        DbRow("RECIPE").set("URINE", M(v)).set("NAME", QString::fromLatin1(v)).insert();
    QSqlQuery q = Db::exec("SELECT NAME, URINE FROM RECIPE");
    int n = 0;
    while (q.next()) {
        ++n;
        EXPECT_EQ(readMoney(q.value(1)).toString(), q.value(0).toString());
        // NzZero must return the double equal to the text's value, so the column keeps all four
        // decimals.
        EXPECT_EQ(basSub::NzZero(q.value(1)), q.value(0).toString().toDouble())
            << "field reader sees four decimals";
    }
    EXPECT_EQ(n, 7);

    // Text and double inputs go through the same rounding.
    DbRow("RECIPE").set("URINE", QStringLiteral("0.00015")).set("NAME", "s").insert();
    DbRow("RECIPE").set("URINE", 0.00025).set("NAME", "d").insert();
    EXPECT_EQ(readMoney(Db::scalar("SELECT URINE FROM RECIPE WHERE NAME = 's'")).toString(), "0.0002");
    EXPECT_EQ(readMoney(Db::scalar("SELECT URINE FROM RECIPE WHERE NAME = 'd'")).toString(), "0.0002");
    // set throws DbError for a double past the range and for non-numeric text.
    EXPECT_THROW(DbRow("RECIPE").set("URINE", 1e16), DbError);
    EXPECT_THROW(DbRow("RECIPE").set("URINE", QStringLiteral("abc")), DbError);

    Db::exec("DELETE FROM RECIPE");
    {
        // The thousand inserts run inside one guarded transaction, and commit is called before the
        // guard leaves scope.
        TransGuard g;
        for (int i = 0; i < 1000; ++i)
            DbRow("ZAIRYOU").set("KAKAKU", M("0.1")).insert();
        g.commit();
    }
    Money sum;
    QSqlQuery z = Db::exec("SELECT KAKAKU FROM ZAIRYOU");
    while (z.next())
        sum += readMoney(z.value(0));
    // Summed as Money, 1000 × 0.1 is exactly 100, whereas adding doubles would drift.
    EXPECT_EQ(sum, Money::fromInt(100));
}
