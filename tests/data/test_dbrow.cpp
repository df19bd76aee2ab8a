#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Writes one value into table.column and reads it back (nullopt when refused).
static std::optional<QVariant> roundTrip(const char* table, const char* col, const QVariant& v) {
    Db::exec(QStringLiteral("DELETE FROM %1").arg(table));
    try {
        DbRow(table).set(col, v).insert();
    } catch (const DbError&) {
        return std::nullopt;
    }
    return Db::scalar(QStringLiteral("SELECT %1 FROM %2").arg(col, table));
}

TEST(DbRow, WholeNumberColumnsAreRangeChecked) {
    ProgDir p;
    struct Case {
        const char* table;
        const char* col;
        QVariant in;
        qint64 stored; // only when ok
        bool ok;
    } cases[] = {
        {"ZAIRYOU", "QT2", 32767, 32767, true},
        {"ZAIRYOU", "QT2", -32768, -32768, true},
        {"ZAIRYOU", "QT2", 32768, 0, false},
        {"ZAIRYOU", "QT2", -32769, 0, false},
        {"ZAIRYOU", "QT2", QStringLiteral("32768"), 0, false},
        {"ZAIRYOU", "QT2", QStringLiteral("abc"), 0, false},
        {"ZAIRYOU", "QT2", 2.5, 2, true}, // halves to even
        {"ZAIRYOU", "QT2", 3.5, 4, true},
        {"ZAIRYOU", "ODR", qint64(2147483647), 2147483647, true},
        {"ZAIRYOU", "ODR", qint64(-2147483648LL), -2147483648LL, true},
        {"ZAIRYOU", "ODR", qint64(2147483648LL), 0, false},
        {"ZAIRYOU", "ODR", qint64(-2147483649LL), 0, false},
        {"ZAIRYOU", "ODR", 1e300, 0, false},
        {"KMASTER", "BUNRUI", QVariant::fromValue(Money::fromRaw(25000)), 2, true},
        {"KKIND", "COLOR", static_cast<qint64>(0x80000005u), 0, false}, // unsigned form does not fit
        {"KKIND", "COLOR", Schema::kColorWindow, -2147483643LL, true},
    };
    for (const auto& c : cases) {
        const auto got = roundTrip(c.table, c.col, c.in);
        ASSERT_EQ(got.has_value(), c.ok) << c.table << "." << c.col << " " << c.in.toString().toStdString();
        if (c.ok) {
            EXPECT_EQ(got->toLongLong(), c.stored) << c.col;
        }
    }
    EXPECT_EQ(readLong(*roundTrip("KKIND", "COLOR", Schema::kColorWindow)), static_cast<int>(0x80000005u));
}

TEST(DbRow, SingleDateTextAndNullColumns) {
    ProgDir p;
    // Single: read back as the float, and by the field readers as its short decimal.
    const auto qt = roundTrip("ZAIRYOU", "QT", 12.3);
    ASSERT_TRUE(qt);
    EXPECT_EQ(readSingle(*qt), 12.3f);
    EXPECT_EQ(basSub::NzZero(*qt), 12.3);
    EXPECT_EQ(readSingle(*roundTrip("ZAIRYOU", "QT", 12.3f)), 12.3f);
    EXPECT_FALSE(roundTrip("ZAIRYOU", "QT", 1e39));

    // Date: ISO text whatever the input form.
    for (const QVariant& d :
         {QVariant(QDate(2012, 3, 21)), QVariant(QDateTime(QDate(2012, 3, 21), QTime(10, 5))),
          QVariant(QStringLiteral("2012-03-21"))}) {
        const auto got = roundTrip("RECIPE", "DATE", d);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->toString(), "2012-03-21");
        EXPECT_EQ(readDate(*got), QDate(2012, 3, 21));
    }
    EXPECT_FALSE(roundTrip("RECIPE", "DATE", QStringLiteral("21/03/2012")));

    // Text width: SKM holds 16 characters (counted as characters, not bytes).
    EXPECT_TRUE(roundTrip("ZAIRYOU", "SKM", QString(16, QChar(0x4ED5))));
    EXPECT_FALSE(roundTrip("ZAIRYOU", "SKM", QString(17, QChar('a'))));
    EXPECT_FALSE(roundTrip("KKIND2", "PRFX", QStringLiteral("ABCDE")));
    EXPECT_EQ(roundTrip("KKIND2", "PRFX", QStringLiteral(""))->toString(), "")
        << "text columns accept the empty text";

    // Null stays Null in every kind of column.
    for (const char* col : {"QT", "QT2", "KAKAKU", "KIKAKU", "ODR", "SKDATE"})
        EXPECT_TRUE(
            roundTrip(col == QLatin1String("SKDATE") ? "ZMASTER" : "ZAIRYOU", col, QVariant())->isNull())
            << col;
    // ...but a null QString (an empty text box) is the empty text in a text column.
    for (const char* col : {"KIKAKU", "TMQTS"}) {
        const auto got = roundTrip("ZAIRYOU", col, QString());
        EXPECT_FALSE(got->isNull()) << col;
        EXPECT_EQ(got->toString(), "") << col;
    }
    EXPECT_FALSE(roundTrip("ZAIRYOU", "QT", QString())) << "an empty text is no number";

    EXPECT_THROW(DbRow("NOSUCH"), DbError);
    EXPECT_THROW(DbRow("ZAIRYOU").set("NOSUCH", 1), DbError);
}

TEST(DbRow, QuotedNamesAreWrittenFoundAndUpdated) {
    ProgDir p;
    const QString name = QStringLiteral("O'Brien's \"ポテト\"; DROP TABLE ZMASTER;--");
    const qint64 id = DbRow("ZMASTER").set("NAME", name).set("KAKAKU", Money::fromInt(5)).insert();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Db::scalar("SELECT ID FROM ZMASTER WHERE NAME = ?", {name.toLower()}).toLongLong(), id)
        << "names compare case-blind";
    EXPECT_EQ(DbRow("ZMASTER").set("PNAME", name).update("ID = ?", {id}), 1);
    EXPECT_EQ(Db::scalar("SELECT PNAME FROM ZMASTER WHERE ID = ?", {id}).toString(), name);
    EXPECT_EQ(DbRow("ZMASTER").set("PNAME", "x").update("ID = ?", {id + 100}), 0);
}

TEST(DbRow, TransGuardRollsBackUnlessCommittedAndNests) {
    ProgDir p;
    {
        TransGuard outer;
        DbRow("SKIND").set("DTV", "a").insert();
        {
            TransGuard inner;
            DbRow("SKIND").set("DTV", "b").insert();
        } // inner rolled back
        outer.commit();
    }
    {
        TransGuard g;
        DbRow("SKIND").set("DTV", "c").insert();
    }
    QStringList got;
    QSqlQuery q = Db::exec("SELECT DTV FROM SKIND ORDER BY ID");
    while (q.next())
        got << q.value(0).toString();
    EXPECT_EQ(got, QStringList{"a"});
}

// A text column's width counts UTF-16 units: a character outside the basic
// plane takes two. Half of one (a surrogate without its partner) cannot be
// stored at all: the database would keep U+FFFD in its place.
TEST(DbRow, TextsWithHalfACharacterAreRefusedWholeOnesCountTwoUnits) {
    ProgDir p;
    const QString kanji = QString::fromUtf8("𠮷"), rice = QString::fromUtf8("🍙");
    const QChar high = kanji[0], low = kanji[1];
    struct Case {
        const char* what;
        const char* table;
        const char* col;
        QString text;
        bool ok;
    } cases[] = {
        {"pair at the end fits the width", "ZAIRYOU", "SKM", QString(14, 'a') + kanji, true},
        {"pair one unit over the width", "ZAIRYOU", "SKM", QString(15, 'a') + kanji, false},
        {"pairs only", "ZAIRYOU", "SKM", kanji + rice + kanji, true},
        {"first half at the end", "ZAIRYOU", "SKM", QString(15, 'a') + high, false},
        {"second half at the start", "ZAIRYOU", "SKM", low + QStringLiteral("abc"), false},
        {"halves in the wrong order", "ZAIRYOU", "SKM", QString(low) + high, false},
        {"first half before a letter", "KMASTER", "NAME", QStringLiteral("献") + high + QStringLiteral("立"),
         false},
        {"memo with a pair", "KMASTER", "MAKE", QStringLiteral("作り方") + rice, true},
        {"memo with a half", "KMASTER", "MAKE", QStringLiteral("作り方") + high, false},
        {"memo ending in a half", "RECIPE", "MEMOTX", QString(3000, 'm') + low, false},
    };
    for (const Case& c : cases) {
        const auto got = roundTrip(c.table, c.col, c.text);
        ASSERT_EQ(got.has_value(), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(got->toString(), c.text) << c.what << ": read back unchanged";
        }
    }
}

// A refused value names the box the user typed into, not the table and
// column; these stay in the error for the log.
TEST(DbRow, RefusalNamesTheCaptionAndKeepsTheColumnForTheLog) {
    ProgDir p;
    const QString half = QStringLiteral("a") + QChar(0xD842);
    struct Case {
        const char* table;
        const char* col;
        QVariant value;
        QString message;
    } cases[] = {
        {"ZKIND", "DTV", QString(65, 'z'),
         QStringLiteral("材料種別は64文字以内で入力してください。\n") + QString(65, 'z')},
        {"KKIND2", "PRFX", QStringLiteral("ABCDE"),
         QStringLiteral("献立大分類の「:」より前は4文字以内で入力してください。\nABCDE")},
        {"KMASTER", "WPP", 1e39, QStringLiteral("分量に保存できない値です（範囲外）。\n1e+39")},
        {"ZMASTER", "TBL", 40000, QStringLiteral("改訂に保存できない値です（範囲外）。\n40000")},
        {"KMASTER", "NAME", half,
         QStringLiteral("献立名に保存できない値です（文字の一部だけが含まれています）。\n") + half},
        // A column no window lets the user type: no name at all.
        {"ZAIRYOU", "ODR", qint64(1) << 40, QStringLiteral("保存できない値です（範囲外）。\n1099511627776")},
    };
    for (const Case& c : cases) {
        try {
            DbRow(c.table).set(c.col, c.value);
            ADD_FAILURE() << c.table << "." << c.col << " taken";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.message) << c.table << "." << c.col << ": " << e.message().toStdString();
            EXPECT_EQ(e.table(), QLatin1String(c.table));
            EXPECT_EQ(e.column(), QLatin1String(c.col));
            EXPECT_TRUE(e.detail().startsWith(QStringLiteral("%1.%2 ").arg(c.table, c.col)))
                << e.detail().toStdString();
        }
    }
}

// A date column takes the program's days only. Qt has valid dates without an
// ISO text (years before 1 and past 9999) that were once stored as Null.
TEST(DbRow, DateColumnsRefuseDaysOutsideTheProgramsRange) {
    ProgDir p;
    struct Case {
        QVariant in;
        const char* stored; // nullptr: refused
    } cases[] = {
        {QDate(-4714, 11, 25), nullptr}, // Julian day 0: what a misread typed date gave
        {QDate(-1, 12, 31), nullptr},
        {QDate(1, 1, 1), nullptr},
        {QDate(99, 12, 31), nullptr},
        {QDate(100, 1, 1), "0100-01-01"},
        {QDate(1899, 12, 30), "1899-12-30"}, // the day a Null date reads as
        {QDate(9998, 12, 31), "9998-12-31"},
        {QDate(9999, 1, 1), nullptr},
        {QDate(9999, 12, 31), nullptr},
        {QDate(10000, 1, 1), nullptr},
        {QDate(27000, 6, 1), nullptr},
        {QDateTime(QDate(-4714, 11, 25), QTime(0, 0)), nullptr},
        {QDateTime(QDate(10000, 1, 1), QTime(12, 0)), nullptr},
        {QStringLiteral("0099-12-31"), nullptr},
        {QStringLiteral("9999-01-01"), nullptr},
        {QStringLiteral("0000-01-01"), nullptr},
        {QVariant::fromValue(QDate()), nullptr}, // an invalid day is no Null
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString() + " " + c.in.typeName());
        const auto got = roundTrip("RECIPE", "DATE", c.in);
        ASSERT_EQ(got.has_value(), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(got->toString(), QString::fromLatin1(c.stored));
            EXPECT_EQ(readDate(*got), QDate::fromString(QString::fromLatin1(c.stored), Qt::ISODate));
        }
    }

    // The refusal names the column and why, and an update leaves the row as it was.
    Db::exec(QStringLiteral("DELETE FROM RECIPE"));
    const qint64 id = DbRow("RECIPE").set("DATE", QDate(2026, 3, 18)).set("KIND", 1).insert();
    try {
        DbRow("RECIPE")
            .set("DATE", QDate(-4714, 11, 25))
            .set("KIND", 2)
            .update(QStringLiteral("ID = ?"), {id});
        ADD_FAILURE() << "written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.detail().startsWith(QStringLiteral("RECIPE.DATE "))) << e.detail().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("日付ではありません"))) << e.message().toStdString();
    }
    EXPECT_EQ(readText(Db::scalar(QStringLiteral("SELECT DATE FROM RECIPE WHERE ID = ?"), {id})),
              "2026-03-18");
    EXPECT_EQ(readLong(Db::scalar(QStringLiteral("SELECT KIND FROM RECIPE WHERE ID = ?"), {id})), 1);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE DATE IS NULL")).toInt(), 0);
}
