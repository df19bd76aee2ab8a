// Market-price CSV import into SKIDX and the ingredients' market prices, on
// real files and a real database.
#include "data/Codec.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "exchange/Shikyou.h"

#include "support/Files.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Records progress as "1:" for DispMsg and "2:" for DispMsg2 texts, so the tests compare one
// ordered list.
struct Recorder : basFile::ShikyouProgress {
    QStringList lines;
    void DispMsg(const QString& t) override { lines << QStringLiteral("1:") + t; }
    void DispMsg2(const QString& t) override { lines << QStringLiteral("2:") + t; }
};

// A line from fields 0..n; the rest of the 18 fields follow a default line.
QString line(std::initializer_list<std::pair<int, const char*>> changes, int count = 18) {
    // Default line: date 20121105, market 13300, item 00123, prices 1000, 800 and 600 in fields 11
    // to 13, quantity 5 in field 14, and texts in fields 2, 9 and 15 to 17.
    QStringList f = {"20121105", "13300", "東京", "00123", "", "", "", "", "", "千葉", "", "1000", "800", "600",
                     "5", "秀", "L", "キャベツ（春）"};
    for (const auto& [i, v] : changes)
        f[i] = QString::fromUtf8(v);
    // A count below 18 drops the trailing fields, to build short lines.
    return f.mid(0, count).join(QLatin1Char(','));
}

TEST(ShikyouCsv, LinesUsedAndSkipped) {
    struct Case {
        const char* what;
        QString line;
        bool used;
        const char* date = "";
        int code = 0;
        const char* takane = "";
        double kakaku = 0, ryou = 0;
        double tanka = -1, ttanka = -1; // -1: Null
    };
    // Unit prices traced: in the full line both are 1000/5 = 200. With only a middle price of 350,
    // tanka is Null and ttanka is 350/5 = 70. With a quoted high price, which reads 0, ttanka
    // falls to the middle price, 800/5 = 160. A month of 13 or a day of 32 carries into the next
    // year or month.
    const Case cases[] = {
        {"full line", line({}), true, "2012-11-05", 123, "1000", 600, 5, 200, 200},
        {"month 13 carries into the next year", line({{0, "20121305"}}), true, "2013-01-05", 123, "1000", 600, 5,
         200, 200},
        {"day 32 carries into the next month", line({{0, "20120132"}}), true, "2012-02-01", 123},
        {"only the middle price", line({{11, "0"}, {12, "350"}, {13, "0"}}), true, "2012-11-05", 123, "0", 0, 5,
         -1, 70},
        {"no quantity", line({{11, "1000"}, {12, ""}, {13, ""}, {14, "0"}}), true, "2012-11-05", 123, "1000", 0,
         0, -1, -1},
        {"no price above 0", line({{11, "0"}, {12, ""}, {13, "-5"}}), false},
        {"quoted price keeps its quotes and reads 0", line({{11, "\"1000\""}}), true, "2012-11-05", 123,
         "\"1000\"", 600, 5, -1, 160},
        {"13 fields", line({}, 13), false},
        {"14 fields: no quantity", line({}, 14), true, "2012-11-05", 123, "1000", 600, 0, -1, -1},
        {"15 fields keep the quantity", line({}, 15), true, "2012-11-05", 123, "1000", 600, 5, 200, 200},
        {"date of seven digits", line({{0, "2012115"}}), false},
        {"date with a letter", line({{0, "2012110A"}}), false},
        {"item code not a number", line({{3, "12a"}}), false},
        {"item code beyond 32 bits", line({{3, "4294967296"}}), false},
        {"signed item code", line({{3, " -7 "}}), true, "2012-11-05", -7},
        {"market code beyond 32 bits", line({{1, "99999999999"}}), false},
        {"low price beyond money", line({{13, "1e300"}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = basFile::ParseShikyouLine(c.line);
        ASSERT_EQ(r.has_value(), c.used);
        if (!r) continue;
        EXPECT_EQ(r->date.toString(Qt::ISODate), QString::fromLatin1(c.date));
        EXPECT_EQ(r->code, c.code);
        // Cases with an empty takane only have their date and code checked.
        if (*c.takane == 0) continue;
        EXPECT_EQ(r->takane, QString::fromUtf8(c.takane));
        EXPECT_EQ(r->kakaku, Money::fromDouble(c.kakaku));
        EXPECT_FLOAT_EQ(r->ryou, float(c.ryou));
        // In the table -1 means Null, so has_value must match tanka >= 0.
        EXPECT_EQ(r->tanka.has_value(), c.tanka >= 0);
        if (r->tanka) {
            EXPECT_FLOAT_EQ(*r->tanka, float(c.tanka));
        }
        EXPECT_EQ(r->ttanka.has_value(), c.ttanka >= 0);
        if (r->ttanka) {
            EXPECT_FLOAT_EQ(*r->ttanka, float(c.ttanka));
        }
    }
}

TEST(ShikyouCsv, TextsAndShortLines) {
    const auto full = basFile::ParseShikyouLine(line({}));
    ASSERT_TRUE(full);
    // Numeric market code and the text columns from a full line.
    EXPECT_EQ(full->scode, 13300);
    EXPECT_EQ(full->sijou, QStringLiteral("東京"));
    EXPECT_EQ(full->sanchi, QStringLiteral("千葉"));
    EXPECT_EQ(full->nakane, QStringLiteral("800"));
    EXPECT_EQ(full->toukyu, QStringLiteral("秀"));
    EXPECT_EQ(full->kaikyu, QStringLiteral("L"));
    EXPECT_EQ(full->syousai, QStringLiteral("キャベツ（春）"));
    // Texts are neither trimmed nor unquoted; a long one is cut to its column.
    const auto texts = basFile::ParseShikyouLine(line({{2, " \"大阪\" "}, {9, "あいうえおかきくけこさしすせそたち"}}));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->sijou, QStringLiteral(" \"大阪\" "));
    // The 17-character place name is cut to its first 16 characters.
    EXPECT_EQ(texts->sanchi, QStringLiteral("あいうえおかきくけこさしすせそた"));
    // 16 fields: the grade is kept, the size class and detailed name are empty.
    const auto short16 = basFile::ParseShikyouLine(line({}, 16));
    ASSERT_TRUE(short16);
    EXPECT_EQ(short16->toukyu, QStringLiteral("秀"));
    EXPECT_EQ(short16->kaikyu, QString());
    EXPECT_EQ(short16->syousai, QString());
}

// CRLF, CR and LF each end a line, so "\n\r" makes two ends and an empty line between them. A
// final line end adds no empty line, and an empty text gives no lines.
TEST(ShikyouCsv, LineEnds) {
    using L = QStringList;
    EXPECT_EQ(basFile::SplitShikyouLines(QStringLiteral("a\r\nb\rc\nd")), (L{"a", "b", "c", "d"}));
    EXPECT_EQ(basFile::SplitShikyouLines(QStringLiteral("a\r\n\r\nb\r\n")), (L{"a", "", "b"}));
    EXPECT_EQ(basFile::SplitShikyouLines(QStringLiteral("a\n\rb")), (L{"a", "", "b"}));
    EXPECT_EQ(basFile::SplitShikyouLines(QString()), L{});
}

// Returns what follows the last slash, the whole text when there is no slash, and an empty text
// after a trailing slash.
TEST(ShikyouCsv, GetLastPath) {
    EXPECT_EQ(basFile::GetLastPath(QStringLiteral("SEIKA-SHIJYO/TOKYO/ORIGIN/a.csv")), QStringLiteral("a.csv"));
    EXPECT_EQ(basFile::GetLastPath(QStringLiteral("a.csv")), QStringLiteral("a.csv"));
    EXPECT_EQ(basFile::GetLastPath(QStringLiteral("dir/")), QString());
}

// Builds a file in the shape the import reads: two heading lines, then the rows, CRLF-ended and
// encoded to CP932.
QByteArray csv(const QStringList& rows) {
    return Codec::toCp932(QStringLiteral("見出し1\r\n見出し2\r\n") + rows.join(QStringLiteral("\r\n")) + "\r\n");
}

int skidxRows() {
    return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM SKIDX")).toInt();
}

// Each test gets an empty database and program folder. Market files go under
// gShikyouDir/SEIKA-SHIJYO, and settings a test changes are reset on tear-down.
class ShikyouDb : public ::testing::Test {
  protected:
    ProgDir dir{ProgDir::Db::Empty};
    Recorder rec;
    QString root() const { return QDir(gShikyouDir).filePath(QStringLiteral("SEIKA-SHIJYO")); }
    void put(const QString& rel, const QByteArray& bytes) {
        const QString p = QDir(root()).filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        writeFile(p, bytes);
    }
    void TearDown() override { Globals::resetSettings(); }
};

TEST_F(ShikyouDb, OneFileStoresEveryColumn) {
    // Three lines, the last with only 13 fields, so two rows are expected.
    put(QStringLiteral("a.csv"), csv({line({}), line({{11, "0"}, {12, "350"}, {13, "0"}}), line({}, 13)}));
    const auto r = basFile::ReadShikyouCsv(QDir(root()).filePath(QStringLiteral("a.csv")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows, 2);
    QSqlQuery q = Db::exec(QStringLiteral("SELECT DATE, SCODE, SIJOU, CODE, SANCHI, TAKANE, NAKANE, KAKAKU, RYOU, "
                                          "TOUKYU, KAIKYU, SYOUSAI, TANKA, TTANKA FROM SKIDX ORDER BY rowid"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(readDate(q.value(0)), QDate(2012, 11, 5));
    EXPECT_EQ(q.value(1).toInt(), 13300);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("東京"));
    EXPECT_EQ(q.value(3).toInt(), 123);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("千葉"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("1000"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("800"));
    EXPECT_EQ(readMoney(q.value(7)), Money::fromInt(600));
    EXPECT_EQ(readSingle(q.value(8)), 5.0f);
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("秀"));
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("L"));
    EXPECT_EQ(q.value(11).toString(), QStringLiteral("キャベツ（春）"));
    EXPECT_EQ(readSingle(q.value(12)), 200.0f);
    EXPECT_EQ(readSingle(q.value(13)), 200.0f);
    ASSERT_TRUE(q.next());
    // The middle-price-only line stores TANKA as NULL and TTANKA as 350/5 = 70.
    EXPECT_TRUE(q.value(12).isNull());
    EXPECT_EQ(readSingle(q.value(13)), 70.0f);
    EXPECT_FALSE(q.next());
}

TEST_F(ShikyouDb, TwoLineAndUnreadableFiles) {
    // Only two lines in all: both count as headings, so nothing is stored and the read still
    // succeeds.
    put(QStringLiteral("two.csv"), Codec::toCp932(QStringLiteral("h1\r\n") + line({})));
    auto r = basFile::ReadShikyouCsv(QDir(root()).filePath(QStringLiteral("two.csv")));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(skidxRows(), 0);
    // A missing file is no error; its path is listed in unreadable instead.
    r = basFile::ReadShikyouCsv(QDir(root()).filePath(QStringLiteral("missing.csv")));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.unreadable, QStringList{QDir(root()).filePath(QStringLiteral("missing.csv"))});
}

// A market folder with no files, or no local folder at all, keeps the stored quotations and writes
// no progress.
TEST_F(ShikyouDb, EmptyFolderKeepsQuotations) {
    put(QStringLiteral("x/ORIGIN/a.csv"), csv({line({})}));
    ASSERT_TRUE(basFile::ReadShikyou(rec).ok);
    ASSERT_EQ(skidxRows(), 1);
    QDir(root()).removeRecursively();
    QDir().mkpath(root());
    rec.lines.clear();
    EXPECT_TRUE(basFile::ReadShikyou(rec).ok);
    EXPECT_EQ(skidxRows(), 1);
    EXPECT_TRUE(rec.lines.isEmpty());
    QDir(gShikyouDir).removeRecursively(); // no local folder at all
    EXPECT_TRUE(basFile::ReadShikyou(rec).ok);
    EXPECT_EQ(skidxRows(), 1);
}

// Markets, and the files in ORIGIN and MODIFY, in name order, ORIGIN first;
// files of other kinds, hidden ones and unreadable ones passed over.
TEST_F(ShikyouDb, FoldersInNameOrder) {
    put(QStringLiteral("OSAKA/MODIFY/m1.CSV"), csv({line({{3, "4"}})}));
    put(QStringLiteral("OSAKA/ORIGIN/b.csv"), csv({line({{3, "3"}})}));
    put(QStringLiteral("OSAKA/ORIGIN/a.csv"), csv({line({{3, "2"}})}));
    put(QStringLiteral("OSAKA/ORIGIN/notes.txt"), csv({line({{3, "99"}})}));
    put(QStringLiteral("OSAKA/ORIGIN/.a.csv.part"), csv({line({{3, "98"}})}));
    put(QStringLiteral("ASAHI/ORIGIN/z.csv"), csv({line({{3, "1"}})}));
    put(QStringLiteral("ASAHI/ORIGIN/locked.csv"), csv({line({{3, "97"}})}));
    // Clearing the permissions should make the file unreadable. lockHolds checks that, since a
    // root user can still open it, and the expectations branch on it.
    QFile::setPermissions(QDir(root()).filePath(QStringLiteral("ASAHI/ORIGIN/locked.csv")), {});
    const bool lockHolds = !QFile(QDir(root()).filePath(QStringLiteral("ASAHI/ORIGIN/locked.csv")))
                                .open(QIODevice::ReadOnly); // root reads anything
    // An old row with code 555. It is absent from the expected codes, so a successful import
    // leaves only the new rows.
    Db::exec(QStringLiteral("INSERT INTO SKIDX (DATE, CODE, KAKAKU) VALUES ('2000-01-01', 555, 1)"));
    // A link to a file outside the market folder is not read.
    const QString outside = QDir(gProgDir).filePath(QStringLiteral("outside.csv"));
    writeFile(outside, csv({line({{3, "96"}})}));
    // c.csv is a link to a file outside the market folder, and its code 96 must not appear.
    ASSERT_TRUE(QFile::link(outside, QDir(root()).filePath(QStringLiteral("OSAKA/ORIGIN/c.csv"))));

    const auto r = basFile::ReadShikyou(rec);
    ASSERT_TRUE(r.ok);
    if (lockHolds) {
        EXPECT_EQ(r.unreadable.size(), 1);
    }
    QVector<int> codes;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT CODE FROM SKIDX ORDER BY rowid"));
    while (q.next())
        codes << q.value(0).toInt();
    // ASAHI before OSAKA, ORIGIN before MODIFY, files by name. The text file, the hidden part file
    // and the link add nothing.
    EXPECT_EQ(codes, (lockHolds ? QVector<int>{1, 2, 3, 4} : QVector<int>{97, 1, 2, 3, 4}));
    const QString a = QDir(root()).filePath(QStringLiteral("ASAHI")), o = QDir(root()).filePath(QStringLiteral("OSAKA"));
    // One "1:" line per market folder and kind, then one "2:" line per file read, with the
    // market's number over the market count. An unreadable file gets no file line.
    QStringList want = {"1:データの読み込み中:" + a + " : ORIGIN"};
    if (!lockHolds) want << "2:locked.csv(1/2)";
    want << "2:z.csv(1/2)" << "1:データの読み込み中:" + a + " : MODIFY"
         << "1:データの読み込み中:" + o + " : ORIGIN" << "2:a.csv(2/2)" << "2:b.csv(2/2)"
         << "1:データの読み込み中:" + o + " : MODIFY" << "2:m1.CSV(2/2)";
    EXPECT_EQ(rec.lines, want);
}

// A database failure half way leaves SKIDX as it was.
TEST_F(ShikyouDb, FailureRollsBack) {
    Db::exec(QStringLiteral("INSERT INTO SKIDX (DATE, CODE, KAKAKU) VALUES ('2000-01-01', 555, 1)"));
    put(QStringLiteral("A/ORIGIN/a.csv"), csv({line({{3, "1"}}), line({{3, "666"}})}));
    // The trigger aborts the second insert after the first has gone in, so the test sees whether
    // the whole import is undone.
    Db::exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON SKIDX WHEN NEW.CODE = 666 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto r = basFile::ReadShikyou(rec);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("refused"))) << r.error.toStdString();
    // Only the old row 555 remains.
    EXPECT_EQ(skidxRows(), 1);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT CODE FROM SKIDX")).toInt(), 555);
}

// One ZMASTER row's price columns in comparable form; a NULL TGSKYU stays an invalid QVariant.
struct Zm {
    int id;
    QString skdate;
    QString sikyou;
    QVariant tgskyu;
};

Zm zm(int id) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT SKDATE, SIKYOU, TGSKYU FROM ZMASTER WHERE ID = ?"), {id});
    EXPECT_TRUE(q.next());
    return {id, readDate(q.value(0)).toString(Qt::ISODate), readMoney(q.value(1)).toString(),
            q.value(2).isNull() ? QVariant() : QVariant(readSingle(q.value(2)))};
}

// Adds an ingredient with market code scode, price 9 in both SIKYOU and TGSKYU, and date
// 2001-01-01, then returns its ID.
int addZai(const QString& scode) {
    return int(DbRow(QStringLiteral("ZMASTER"))
                   .set(QStringLiteral("NAME"), QStringLiteral("材料") + scode)
                   .set(QStringLiteral("SCODE"), scode)
                   .set(QStringLiteral("SKDATE"), QDate(2001, 1, 1))
                   .set(QStringLiteral("SIKYOU"), Money::fromInt(9))
                   .set(QStringLiteral("TGSKYU"), 9.0f)
                   .insert());
}

// Adds a quotation with KAKAKU 0. A null QVariant for tanka or ttanka stores NULL.
void quote(int market, int code, const char* date, QVariant tanka, QVariant ttanka) {
    Db::exec(QStringLiteral("INSERT INTO SKIDX (DATE, SCODE, CODE, KAKAKU, TANKA, TTANKA) VALUES (?, ?, ?, 0, ?, ?)"),
             {QString::fromLatin1(date), market, code, tanka, ttanka});
}

// Five ingredients whose codes write 100 in different ways, plus quotations for items 100 and 200
// across markets 27340, 13300 and 40000.
class ShikyouUpdate : public ShikyouDb {
  protected:
    int cabbage = 0, onion = 0, leek = 0, typed = 0, padded = 0;
    void SetUp() override {
        cabbage = addZai(QStringLiteral("100"));
        onion = addZai(QStringLiteral("200"));
        leek = addZai(QStringLiteral("300"));
        typed = addZai(QStringLiteral("1OO")); // letters O
        padded = addZai(QStringLiteral(" 0100 "));
        quote(27340, 100, "2012-11-03", 150.5, 150.5);
        quote(13300, 100, "2012-11-04", 180, 180);
        quote(13300, 100, "2012-11-01", 150.5, 150.5); // same price, later row
        // Market 40000 quotes the highest TANKA, 210, which is chosen only when it is the local
        // market.
        quote(40000, 100, "2012-11-05", 210, 190);
        // only quotations without a unit price, one Tokyo with a middle price
        quote(13300, 200, "2012-11-05", QVariant(), 70);
        quote(27340, 200, "2012-11-05", QVariant(), QVariant());
    }
};

// The lowest TANKA over all markets sets SIKYOU and SKDATE. TGSKYU follows market 13300's TTANKA,
// 150.5 for cabbage and 70 for onion.
TEST_F(ShikyouUpdate, LowestOverAllMarkets) {
    const auto r = basFile::UpdateShikyou(rec);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The first of two equal lowest prices (in the order stored) wins.
    EXPECT_EQ(zm(cabbage).skdate, QStringLiteral("2012-11-03"));
    EXPECT_EQ(zm(cabbage).sikyou, QStringLiteral("150.5"));
    EXPECT_EQ(zm(cabbage).tgskyu, QVariant(150.5f));
    // No unit price anywhere: market price kept, Tokyo price still set.
    EXPECT_EQ(zm(onion).skdate, QStringLiteral("2001-01-01"));
    EXPECT_EQ(zm(onion).sikyou, QStringLiteral("9"));
    EXPECT_EQ(zm(onion).tgskyu, QVariant(70.0f));
    // No quotation, a code that is no number: kept; blanks around digits read.
    EXPECT_EQ(zm(leek).sikyou, QStringLiteral("9"));
    EXPECT_EQ(zm(typed).sikyou, QStringLiteral("9"));
    EXPECT_EQ(zm(padded).sikyou, QStringLiteral("150.5"));
    EXPECT_EQ(rec.lines.first(), QStringLiteral("1:材料マスターを更新しています"));
    // One "2:[n]" line per ingredient, numbered 1 to 5 in order.
    EXPECT_EQ(rec.lines.mid(1), (QStringList{"2:[1]", "2:[2]", "2:[3]", "2:[4]", "2:[5]"}));
}

TEST_F(ShikyouUpdate, LocalMarketOnly) {
    // With the local market set, only its quotation counts, so the higher 210 of 2012-11-05
    // replaces the price.
    gShijoCode = 40000;
    ASSERT_TRUE(basFile::UpdateShikyou(rec).ok);
    EXPECT_EQ(zm(cabbage).skdate, QStringLiteral("2012-11-05"));
    EXPECT_EQ(zm(cabbage).sikyou, QStringLiteral("210"));
    EXPECT_EQ(zm(cabbage).tgskyu, QVariant(150.5f)); // Tokyo whatever the local market
}

// The update of the last ingredient added is refused, so the earlier updates must be undone as
// well.
TEST_F(ShikyouUpdate, FailureRollsBack) {
    Db::exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE UPDATE ON ZMASTER WHEN NEW.ID = %1 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(padded));
    const auto r = basFile::UpdateShikyou(rec);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(zm(cabbage).sikyou, QStringLiteral("9"));
    EXPECT_EQ(zm(onion).tgskyu, QVariant(9.0f));
}

} // namespace
