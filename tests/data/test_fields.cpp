/*
 * Checks the readers that turn typed or stored values into numbers, days and money, and the small
 * text helpers around them. Lenient readers (Val, ValCy, NumCy, NumDbl, NzZero) take the leading
 * number and give zero when there is none. Strict readers (ReadNumber, ReadDay, ReadEntry,
 * ReadMoneyEntry) return nullopt on any refusal, and the entry readers also set a message. Most
 * tests run a Case table in a loop and stream the input into each failure message. Only the money
 * reader test opens a database, and only FileExists touches files, in a temporary folder.
 */
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace basSub;

// Val skips leading blanks and tabs, then reads as far as a number can run. "12.3.4" stops at the
// second point, and "3d2" reads d as an exponent mark, giving 300. An exponent with no digits, as
// in "2e" or "2e+", is dropped and 2 remains. Out-of-range "1e400" and full-width "０１" both give
// 0.
TEST(Fields, ValReadsTheNumberAtTheStart) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {
        {"", 0},          {"abc", 0},        {"  12", 12}, {"\t-3.5x", -3.5}, {"1.5kg", 1.5},
        {"12.3.4", 12.3}, {"1-2", 1},        {".5", 0.5},  {"-.25", -0.25},   {"+7", 7},
        {"1e3", 1000},    {"1.5E-2", 0.015}, {"2e", 2},    {"2e+", 2},        {"3d2", 300},
        {"1 2", 1},       {"1,234", 1},      {"-", 0},     {"1e400", 0},      {"０１", 0},
    };
    // EXPECT_DOUBLE_EQ allows a few ulps of difference, so "1.5E-2" can equal 0.015 even though
    // the parse rounds.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.in)), c.out) << c.in;
}

// Typed numbers are read whole or refused; full-width forms of the Japanese
// input method read as ASCII.
TEST(Fields, ReadNumberReadsWholeOrRefuses) {
    // An empty optional marks a refusal. The empty text is not refused: it reads as 0.0.
    const std::optional<double> no;
    struct Case {
        const char* in;
        std::optional<double> out;
    } cases[] = {
        {"", 0.0},        {" 12 ", 12.0},   {"1,200", 1200.0}, {"-5", -5.0},    {".5", 0.5},
        {"1e3", 1000.0},  {"1e308", 1e308}, {"3.4e38", 3.4e38}, {"３０", 30.0}, {"１２．５", 12.5},
        {"－３", -3.0},   {"abc", no},      {"1O0", no},       {"12x", no},     {"1.2.3", no},
        {"1e", no},       {"1e400", no},    {"-", no},         {"1-2", no},     {"0x10", no},
    };
    // The whole text must be one number. "1O0" (letter O), "0x10" and "1e400" are refused, while
    // "1e308" and "3.4e38" still fit a double. Full-width digits, point and minus are folded to
    // ASCII first.
    for (const auto& c : cases)
        EXPECT_EQ(ReadNumber(QString::fromUtf8(c.in)), c.out) << c.in;
    // The list names units that may follow the number. The full-width "ｇ" is matched by "g", so
    // the unit is compared after folding.
    EXPECT_EQ(ReadNumber(QStringLiteral("980円"), {QStringLiteral("円")}), 980.0);
    EXPECT_EQ(ReadNumber(QStringLiteral("１２０ｇ"), {QStringLiteral("g")}), 120.0);
    // Anything after the unit, here "x", makes the whole text a refusal.
    EXPECT_EQ(ReadNumber(QStringLiteral("12円x"), {QStringLiteral("円")}), no);
    EXPECT_EQ(ReadNumber(QStringLiteral(" 1,200 円 "), {QStringLiteral("円")}), 1200.0);
    EXPECT_EQ(ReadNumber(QStringLiteral("円"), {QStringLiteral("円")}), no) << "a lone unit is no number";

    // Commas group by threes; a blank or a comma elsewhere makes two numbers.
    const Case grouping[] = {
        {"12,345,678.5", 12345678.5},
        {"１，２００", 1200.0},
        {"1 2", no},
        {"12　34", no},
        {"- 5", no},
        {"1,2", no},
        {"1,2000", no},
        {"1234,567", no},
        {",100", no},
        {"1,,200", no},
        {"1,200,", no},
        {"1.2,345", no},
    };
    // A comma must follow one to three leading digits and be followed by exactly three digits,
    // with no commas after the point. "1234,567" fails because its first group has four digits.
    // Any blank inside the number, including the ideographic blank, splits it and is refused.
    for (const auto& c : grouping)
        EXPECT_EQ(ReadNumber(QString::fromUtf8(c.in)), c.out) << c.in;
}

// A typed day is read whole, with or without its separators, or refused;
// never read as its leading digits or carried into another month.
TEST(Fields, ReadDayReadsWholeOrRefuses) {
    const std::optional<QDate> no;
    struct Case {
        const char* in;
        std::optional<QDate> out;
    } cases[] = {
        {"2026/12/14", QDate(2026, 12, 14)},
        {"2027/1/5", QDate(2027, 1, 5)},
        {"20270112", QDate(2027, 1, 12)},
        {"2027/01/12", QDate(2027, 1, 12)},
        {"2027-01-12", QDate(2027, 1, 12)},
        {"2026.12.13", QDate(2026, 12, 13)},
        {" 2026/12/14 ", QDate(2026, 12, 14)},
        {"２０２７０１１２", QDate(2027, 1, 12)},
        {"２０２６／１２／１４", QDate(2026, 12, 14)},
        {"2024/2/29", QDate(2024, 2, 29)},
        {"01000101", QDate(100, 1, 1)},      // the first day the program handles
        {"9998/12/31", QDate(9998, 12, 31)}, // and the last
        {"00991231", no},
        {"99990101", no},
        {"2026/13/01", no},
        {"20260230", no},
        {"2025/2/29", no},
        {"2026/12/0", no},
        {"2026/12-14", no}, // two kinds of separator
        {"2026//12/14", no},
        {"26/12/14", no}, // a year of two digits
        {"2026/012/14", no},
        {"2026/12/14/5", no},
        {"2026/12", no},
        {"202701120", no},
        {"2027011", no},
        {"12", no},
        {"", no},
        {" ", no},
        {"abc", no},
        {"x2027/1/5", no},
        {"2026 12 14", no},
        {"2026年12月14日", no},
        {"٢٠٢٧٠١١٢", no}, // digits of another script
    };
    // ReadDay takes eight digits, or a four-digit year and a one- or two-digit month and day
    // joined by one kind of separator: /, - or . ("2026/012/14" has three month digits). The day
    // must exist ("2025/2/29" is no leap day) and lie between 0100-01-01 and 9998-12-31.
    // Full-width digits and slash are folded; digits of other scripts are refused.
    for (const auto& c : cases)
        EXPECT_EQ(ReadDay(QString::fromUtf8(c.in)), c.out) << c.in;
}

// Both ends of a range are taken, as the message gives them; one past either
// end is refused with that message.
TEST(Fields, EntryRangeIncludesBothEnds) {
    struct Case {
        const char* in;
        double lo, hi;
        bool ok;
    } cases[] = {
        {"0", 0, 99999, true},         {"99999", 0, 99999, true}, {"-1", 0, 99999, false},
        {"100000", 0, 99999, false},   {"1", 1, 9999, true},      {"9999", 1, 9999, true},
        {"0", 1, 9999, false},         {"10000", 1, 9999, false}, {"0.9999", 1, 9999, false},
        {"9999.0001", 1, 9999, false}, {"9999.0", 1, 9999, true}, {"9,999", 1, 9999, true},
        {"-5", -5, 5, true},           {"-5.01", -5, 5, false},   {"5.01", -5, 5, false},
    };
    // Ranges are inclusive at both ends. Each case gets a fresh why, so a taken value must leave
    // it empty and a refused one must hold exactly RangeMsg(lo, hi). "9,999" shows that grouping
    // is allowed in entries.
    for (const auto& c : cases) {
        QString why;
        const std::optional<double> v = ReadEntry(QString::fromUtf8(c.in), c.lo, c.hi, &why);
        EXPECT_EQ(v.has_value(), c.ok) << c.in << " in " << c.lo << " to " << c.hi;
        EXPECT_EQ(why, c.ok ? QString() : RangeMsg(c.lo, c.hi)) << c.in;
    }
    QString why;
    EXPECT_EQ(ReadEntry("-5", -5, 5, &why), -5.0);
    ReadEntry("10000", 1, 9999, &why);
    // The range message gives whole bounds without a decimal part.
    EXPECT_EQ(why, QStringLiteral("範囲を超えています。(1 ～ 9999)"));
}

TEST(Fields, EntriesInRangeAndMoney) {
    QString why;
    // The same why is reused. Each refusal overwrites it, so every check reads the message of the
    // call just before it.
    EXPECT_EQ(ReadEntry("99999999999", 0, 2147483647, &why), std::nullopt);
    EXPECT_EQ(why, QStringLiteral("範囲を超えています。(0 ～ 2147483647)"));
    EXPECT_EQ(ReadEntry("12x", 0, 10, &why), std::nullopt);
    // Text that is no number gets kNotNumberMsg rather than the range message.
    EXPECT_EQ(why, kNotNumberMsg);
    EXPECT_EQ(ReadEntry("７", 0, 10, &why), 7.0);

    // Money keeps four decimal places in its raw value (fromRaw(12345) reads as 1.2345 below), so
    // "13.97" is raw 139700. A leading backslash, ¥ or full-width ￥ and a trailing 円 are accepted.
    // The empty text gives zero Money, not a refusal. Negatives and values past the money range
    // are refused.
    struct Case {
        const char* in;
        std::optional<Money> out;
    } money[] = {
        {"\\1,200", Money::fromInt(1200)}, {"¥1,500", Money::fromInt(1500)},
        {"￥３００", Money::fromInt(300)},    {"980.0円", Money::fromInt(980)},
        {"13.97", Money::fromRaw(139700)},   {"", Money()},
        {"-5", std::nullopt},                 {"abc", std::nullopt},
        {"1e308", std::nullopt},              {"3.4e38", std::nullopt},
    };
    for (const auto& c : money)
        EXPECT_EQ(ReadMoneyEntry(QString::fromUtf8(c.in), &why), c.out) << c.in;
    ReadMoneyEntry("-5", &why);
    // The upper bound is the largest whole amount Money holds, kMaxRaw / kScale.
    EXPECT_EQ(why, QStringLiteral("範囲を超えています。(0 ～ 922337203685477)"));
}

TEST(Fields, NullEmptyAndTextReaders) {
    // The three blank inputs: an invalid QVariant, a null QString, and an empty but non-null
    // QString.
    const QVariant null, empty{QString()}, blank{QStringLiteral("")};
    struct Case {
        QVariant in;
        double zero;   // NzZero
        bool blankOut; // NzBlank gives "" and NzNull gives Null
    } cases[] = {
        {null, 0, true},
        {empty, 0, true},
        {blank, 0, true},
        {QVariant(0), 0, false},
        {QVariant(QStringLiteral("abc")), 0, false},
        {QVariant(QStringLiteral("1.5kg")), 1.5, false},
        {QVariant(QStringLiteral("0")), 0, false},
        {QVariant(12.3f), 12.3, false},    // a single reads at seven digits
        {QVariant(0.1 + 0.2), 0.3, false}, // a double at fifteen
        {QVariant::fromValue(Money::fromRaw(12345)), 1.2345, false},
        {QVariant(QDate(2012, 3, 21)), 2012, false},
        {QVariant(QStringLiteral("2012-03-21")), 2012, false},
        {QVariant(true), 0, false},
    };
    // Blank inputs give "" from NzBlank and Null from NzNull. Every other input gives a Double
    // equal to NzZero from both. Text is read like Val, so "1.5kg" gives 1.5 and "abc" gives 0. A
    // date gives 2012, as its ISO text would. A single is read at seven digits, so 12.3f compares
    // as exactly 12.3.
    for (const auto& c : cases) {
        const std::string what = c.in.toString().toStdString();
        EXPECT_DOUBLE_EQ(NzZero(c.in), c.zero) << what;
        const QVariant b = NzBlank(c.in), n = NzNull(c.in);
        if (c.blankOut) {
            EXPECT_EQ(b.typeId(), QMetaType::QString) << what;
            EXPECT_TRUE(b.toString().isEmpty()) << what;
            EXPECT_TRUE(n.isNull()) << what;
        } else {
            EXPECT_EQ(b.typeId(), QMetaType::Double) << what;
            EXPECT_DOUBLE_EQ(b.toDouble(), c.zero) << what;
            EXPECT_FALSE(n.isNull()) << what;
            EXPECT_DOUBLE_EQ(n.toDouble(), c.zero) << what;
        }
    }
    EXPECT_EQ(readText(QVariant()), "");
    EXPECT_EQ(readText(QVariant(12.3f)), "12.3");
    // readLong rounds halves to even: 2.5 gives 2 and "3.5" gives 4. Null gives 0.
    EXPECT_EQ(readLong(QVariant(2.5)), 2);
    EXPECT_EQ(readLong(QVariant(QStringLiteral("3.5"))), 4);
    EXPECT_EQ(readLong(QVariant()), 0);
    // cint32 clamps at the int range instead of wrapping.
    EXPECT_EQ(cint32(1e12), std::numeric_limits<int>::max());
}

// NumCy and NumDbl drop the yen backslash, the commas and every blank, and fold full-width digits,
// then read the leading number. NumCy gives zero when the number is beyond the money range, while
// NumDbl still gives 1e20. NumCy rounds to four places, so 0.00015 becomes 0.0002.
TEST(Fields, MoneyAndNumberParsers) {
    struct Case {
        const char* in;
        const char* cy; // NumCy
        double dbl;     // NumDbl
    } cases[] = {
        {"\\1,234.5円", "1234.5", 1234.5},
        {"-1,000", "-1000", -1000},
        {"1,234", "1234", 1234},
        {"1-2", "1", 1},
        {"12.3.4", "12.3", 12.3},
        {"１２３", "123", 123}, // full-width digits read as ASCII
        {" 5 0 ", "50", 50}, // blanks are dropped before reading
        {"", "0", 0},
        {"99999999999999999999", "0", 1e20},
        {"0.00015", "0.0002", 0.00015},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromUtf8(c.in);
        EXPECT_EQ(NumCy(t).toString(), QString::fromLatin1(c.cy)) << c.in;
        EXPECT_DOUBLE_EQ(NumDbl(t), c.dbl) << c.in;
    }
    EXPECT_DOUBLE_EQ(Val("1,234"), 1) << "Val alone stops at the comma";
    // ValCy also gives zero on overflow rather than refusing.
    EXPECT_TRUE(ValCy(QString(20, '9')).isZero());
    EXPECT_TRUE(ValCy("1e400").isZero());
    // Trailing letters are ignored and the number is rounded to four places: 12.34567 becomes
    // 12.3457.
    EXPECT_EQ(ValCy("  12.34567abc").toString(), "12.3457");
    EXPECT_EQ(ValCy("2.00005").toString(), "2");
    // StripYen removes the backslash and the commas but keeps ¥ and 円.
    EXPECT_EQ(StripYen(QStringLiteral("\\1,234")), "1234");
    EXPECT_EQ(StripYen(QStringLiteral("¥1,234円")), QStringLiteral("¥1234円"))
        << "only the backslash form is dropped";
    EXPECT_EQ(DateLit(QDate(2012, 3, 21)), "2012-03-21");
}

// Money columns as SQLite hands them back: a stored number the money type
// cannot hold is a failure, as on writing, never a wrapped-around value.
TEST(Fields, MoneyReaderRefusesStoredNumbersBeyondItsRange) {
    // The stored values are written with plain SQL, past DbRow's checks. So readMoney itself must
    // refuse integers beyond ±(kMaxRaw / kScale) whole units, and doubles too large to hold, by
    // throwing DbError.
    ProgDir pd;
    const qint64 maxWhole = Money::kMaxRaw / Money::kScale; // 922337203685477
    struct Case {
        QVariant stored;
        const char* read; // nullptr: refused
    } cases[] = {
        {QVariant(qint64(1234)), "1234"},
        {QVariant(maxWhole), "922337203685477"},
        {QVariant(-maxWhole), "-922337203685477"},
        {QVariant(maxWhole + 1), nullptr},
        {QVariant(-maxWhole - 1), nullptr},
        {QVariant(std::numeric_limits<qint64>::max()), nullptr},
        {QVariant(std::numeric_limits<qint64>::min()), nullptr},
        {QVariant(12.3456), "12.3456"},
        {QVariant(1e300), nullptr},
    };
    // One row is reused; each case overwrites its KMTAN and reads it back as SQLite stored it.
    const qint64 id = DbRow("RKIND").set("DTV", QStringLiteral("範囲")).insert();
    for (const auto& c : cases) {
        const std::string what = c.stored.toString().toStdString();
        // Written around the typed writer, as a damaged or foreign file holds it.
        Db::exec("UPDATE RKIND SET KMTAN = ? WHERE ID = ?", {c.stored, id});
        const QVariant v = Db::scalar("SELECT KMTAN FROM RKIND WHERE ID = ?", {id});
        if (c.read)
            EXPECT_EQ(readMoney(v).toString(), QString::fromLatin1(c.read)) << what;
        else
            EXPECT_THROW(readMoney(v), DbError) << what;
    }
}

// The number is right-aligned in five places. A wider one is kept whole, not cut, and an empty
// prefix leaves only the dash.
TEST(Fields, IdLabel) {
    EXPECT_EQ(IdLabel("A", 12), "[A-   12]:");
    EXPECT_EQ(IdLabel("A", 123456), "[A-123456]:");
    EXPECT_EQ(IdLabel("?", 0), "[?-    0]:");
    EXPECT_EQ(IdLabel("", 12345), "[-12345]:");
}

// A path ending in a separator means any normal file in that folder. Wildcards * and ? apply to
// the last part, and backslashes are accepted as separators. A folder never counts as a file, even
// when it holds one.
TEST(Fields, FileExistsMatchesNormalFilesOnly) {
    QTemporaryDir t;
    const QDir d(t.path());
    d.mkdir("empty");
    d.mkdir("pics");
    d.mkpath("onlysub/sub");
    // Opening a temporary QFile for writing creates the empty file, which is closed when the
    // temporary is destroyed at the end of the statement.
    QFile(d.filePath("pics/K12b.jpg")).open(QIODevice::WriteOnly);
    QFile(d.filePath("pics/README")).open(QIODevice::WriteOnly);
    const QString root = t.path();
    struct Case {
        QString path;
        bool exists;
    } cases[] = {
        {"", false},
        {root + "/pics/K12b.jpg", true},
        {root + "/pics/K13b.jpg", false},
        {root + "/pics", false},   // a folder is not a file
        {root + "/pics/", true},   // any file in the folder
        {root + "\\pics\\", true}, // Windows separators
        {root + "/empty/", false},
        {root + "/onlysub/", false}, // a subfolder is not a file
        {root + "/pics/*.jpg", true},
        {root + "/pics/K1?b.jpg", true},
        {root + "/pics/*.png", false},
        {root + "/empty/*.*", false},
        {root + "/pics/READ*.*", true}, // "*.*" also matches names without a point
        {root + "/missing/*.jpg", false},
        {root + "/missing/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path.toStdString();
}
