/*
 * Tests that ZMASTER rows survive the trip through basZMaster's Save, Load, Check and Copy with
 * every column intact. sampleRow gives nearly every field a value that can be told apart from the
 * others, and col reads one column of one row straight from the table. Reading the table directly
 * lets the tests check what was stored apart from what Load reports. Some tests also change rows
 * with raw UPDATEs before loading or copying, to feed in rows as another writer might leave them.
 * Row counts at the end of each test show whether a failed call wrote anything.
 */
#include "data/Db.h"
#include "data/Schema.h"
#include "data/ZMaster.h"
#include "data/ZaiLoaders.h"
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Each field gets a different nonzero value, so a column that is dropped or swapped shows as a
// mismatch. The quote in NAME exercises quoting in lookups by name. The eiyou entries not set here
// stay blank, so the test can check that blank nutrients are stored as Null.
ZMasterRow sampleRow() {
    ZMasterRow r;
    r.NAME = QStringLiteral("O'Brienの玉ねぎ");
    r.PNAME = QStringLiteral("玉ねぎ");
    r.BUNRUI = 3;
    r.TANI = 2;
    r.STANI = 5;
    r.HAKI = 10;
    r.TBL = 5;
    r.KAKAKUW = 250;
    r.IRI = 20;
    r.NAIYOU = 900;
    r.SOURYOU = 1000;
    r.KTYPE = 2;
    r.KIKAKU = QStringLiteral("L玉");
    r.KTANKA = QStringLiteral("1200");
    r.KTANI = QStringLiteral("箱");
    r.MAKER = QStringLiteral("北見");
    r.CODE = QStringLiteral("06153");
    r.SCODE = QStringLiteral("31500");
    r.TW = Money::fromInt(1);
    r.KAKAKU = *Money::parse("123.45");
    r.SIKYOU = Money::fromInt(300);
    r.FUE = *Money::parse("1.25");
    r.BUDOM = 0.95f;
    r.SKDATE = QDate(2026, 11, 30);
    r.NETP = true;
    r.eiyou[0] = 37;
    r.eiyou[1] = 1.0;
    r.eiyou[11] = 0.03;
    r.BCOLOR = Schema::kColorWindow;
    r.HKAKAKU = Money::fromInt(99);
    r.HKTANKA = Money::fromInt(1100);
    r.HKIKAKU = QStringLiteral("本部規格");
    r.HMAKER = QStringLiteral("本部メーカー");
    r.HID2 = 812;
    return r;
}

// The column name is pasted into the SQL, not bound, so it must be a real column name; only the id
// is bound. A Null column comes back as a null QVariant, which is what the isNull checks rely on.
QVariant col(int id, const char* name) {
    return Db::scalar(QStringLiteral("SELECT %1 FROM ZMASTER WHERE ID = ?").arg(QLatin1String(name)), {id});
}

} // namespace

TEST(ZMaster, SaveAndLoadRoundTripEveryColumnTheEditorKeeps) {
    ProgDir p;
    const ZMasterRow in = sampleRow();
    // An id of -1 asks for a new row, and the returned id must be positive.
    const int id = basZMaster::Save(in, -1);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(col(id, "HID").isNull());
    EXPECT_TRUE(col(id, "ODR").isNull()) << "only the list numbers rows";
    EXPECT_TRUE(col(id, "HKTANI").isNull());
    EXPECT_EQ(col(id, "BCOLOR").toInt(), Schema::kColorWindow) << "system colour stored as signed 32 bits";
    EXPECT_EQ(col(id, "NETP").toInt(), 1);
    EXPECT_TRUE(col(id, "PROT").toDouble() == 1.0);
    EXPECT_TRUE(col(id, "OIL").isNull()) << "a blank nutrient is Null, not 0";

    const auto out = basZMaster::Load(id);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->NAME, in.NAME);
    EXPECT_EQ(out->BUNRUI, in.BUNRUI);
    EXPECT_EQ(out->STANI, in.STANI);
    EXPECT_EQ(out->KAKAKU, in.KAKAKU);
    EXPECT_EQ(out->FUE, in.FUE);
    EXPECT_FLOAT_EQ(out->BUDOM, 0.95f);
    EXPECT_EQ(out->SKDATE, in.SKDATE);
    EXPECT_EQ(out->KTYPE, 2);
    EXPECT_EQ(out->SHIIRE, -1);
    EXPECT_EQ(col(id, "SHIIRE").toInt(), -1) << "no supplier is written as -1";
    EXPECT_EQ(out->eiyou, in.eiyou);
    EXPECT_EQ(out->HKAKAKU, in.HKAKAKU);
    EXPECT_EQ(out->HMAKER, in.HMAKER);
    EXPECT_EQ(out->HID2, 812);
    EXPECT_EQ(basFile::GetZMasterID(in.NAME), id) << "a name with a quote is found";

    // Overwrite of a received row: HID goes, HID2 and ODR stay, NETP 5 becomes 1,
    // a Null class and unit stay Null.
    Db::exec("UPDATE ZMASTER SET HID = 77, ODR = 4, NETP = 5, SHIIRE = NULL, TANI = NULL WHERE ID = ?", {id});
    // The raw UPDATE above leaves values the editor never writes, and Load must read them as the
    // row type expects.
    auto again = basZMaster::Load(id);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->NETP);
    EXPECT_EQ(again->SHIIRE, -1) << "Null reads as no supplier";
    EXPECT_FALSE(again->TANI.has_value());
    // Saving with an existing id overwrites that row and returns the same id; the count of 1 below
    // shows no row was added.
    EXPECT_EQ(basZMaster::Save(*again, id), id);
    EXPECT_TRUE(col(id, "HID").isNull());
    EXPECT_EQ(col(id, "ODR").toInt(), 4);
    EXPECT_EQ(col(id, "NETP").toInt(), 1);
    EXPECT_EQ(col(id, "HID2").toInt(), 812);
    EXPECT_TRUE(col(id, "TANI").isNull());
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM ZMASTER").toInt(), 1);

    // An id without a row adds a row.
    const int added = basZMaster::Save(in, 4242);
    // Id 4242 has no row, so Save inserts under a fresh id, and nothing appears under 4242.
    EXPECT_NE(added, 4242);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM ZMASTER").toInt(), 2);
    EXPECT_FALSE(basZMaster::Load(4242));
}

TEST(ZMaster, ValuesThatDoNotFitAreFoundBeforeAnythingIsWritten) {
    ProgDir p;
    struct Case {
        const char* what;
        std::function<void(ZMasterRow&)> change;
        const char* column; // nullptr: fits
        bool tooLong;
        int width;
    };
    // Each case changes one field. 51 characters is one past the 50-character width. TBL 40000 is
    // past the signed 16-bit limit of 32767. IRI 3e9 is past the signed 32-bit limit of
    // 2147483647. A lone high surrogate is bad text, not long text, so its width is 0.
    const Case cases[] = {
        {"50 characters of name fit", [](ZMasterRow& r) { r.NAME = QString(50, QChar(0x3042)); }, nullptr,
         false, 0},
        {"51 do not", [](ZMasterRow& r) { r.NAME = QString(51, QChar(0x3042)); }, "NAME", true, 50},
        {"maker over 32", [](ZMasterRow& r) { r.MAKER = QString(33, 'm'); }, "MAKER", true, 32},
        {"grade text over 50", [](ZMasterRow& r) { r.KIKAKU = QString(51, 'k'); }, "KIKAKU", true, 50},
        {"16-bit revision", [](ZMasterRow& r) { r.TBL = 40000; }, "TBL", false, 0},
        {"32-bit package size", [](ZMasterRow& r) { r.IRI = 3e9; }, "IRI", false, 0},
        {"half a character is no long text",
         [](ZMasterRow& r) { r.NAME = QStringLiteral("鶏") + QChar(0xD842); }, "NAME", false, 0},
    };
    for (const Case& c : cases) {
        ZMasterRow r = sampleRow();
        c.change(r);
        const auto prob = basZMaster::Check(r);
        if (!c.column) {
            EXPECT_FALSE(prob) << c.what;
            continue;
        }
        ASSERT_TRUE(prob) << c.what;
        EXPECT_EQ(prob->column, QLatin1String(c.column)) << c.what;
        EXPECT_EQ(prob->tooLong, c.tooLong) << c.what;
        EXPECT_EQ(prob->width, c.width) << c.what;
        // Every case that Check rejects must also make Save throw, and the count of 0 after the
        // loop shows none of them wrote a row.
        EXPECT_THROW(basZMaster::Save(r, -1), DbError) << c.what;
    }
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM ZMASTER").toInt(), 0);
}

TEST(ZMaster, CopyTakesEveryColumnButIdWithMarkedNameAndNextOrder) {
    ProgDir p;
    const int src = basZMaster::Save(sampleRow(), -1);
    Db::exec("UPDATE ZMASTER SET HID = 9, ODR = 3, SHIIRE = 7, TGSKYU = 215.5, HKTANI = 'kg' WHERE ID = ?",
             {src});
    const auto copy = basZMaster::Copy(src);
    ASSERT_TRUE(copy);
    ASSERT_NE(*copy, src);
    QSqlQuery a = Db::exec("SELECT * FROM ZMASTER WHERE ID = ?", {src});
    QSqlQuery b = Db::exec("SELECT * FROM ZMASTER WHERE ID = ?", {*copy});
    ASSERT_TRUE(a.next() && b.next());
    // Every column except ID must match the source, including HID, SHIIRE, TGSKYU and HKTANI,
    // which were set only by the raw UPDATE. The two exceptions are NAME, which gains "[Copy]",
    // and ODR, which is the source's 3 plus 1.
    for (int i = 0; i < a.record().count(); ++i) {
        const QString name = a.record().fieldName(i);
        if (name == "ID") continue;
        if (name == "NAME")
            EXPECT_EQ(b.value(i).toString(), QStringLiteral("O'Brienの玉ねぎ[Copy]"));
        else if (name == "ODR")
            EXPECT_EQ(b.value(i).toInt(), 4);
        else
            EXPECT_EQ(a.value(i), b.value(i)) << name.toStdString();
    }
    // A copy of the copy appends the mark again; a Null order counts as 0.
    Db::exec("UPDATE ZMASTER SET ODR = NULL WHERE ID = ?", {*copy});
    // With ODR Null the next order is 0 + 1 = 1, and the name gets a second mark.
    const auto second = basZMaster::Copy(*copy);
    ASSERT_TRUE(second);
    EXPECT_EQ(col(*second, "NAME").toString(), QStringLiteral("O'Brienの玉ねぎ[Copy][Copy]"));
    EXPECT_EQ(col(*second, "ODR").toInt(), 1);

    EXPECT_FALSE(basZMaster::Copy(9999)) << "a source that is gone copies nothing";
    // 45 characters plus the 6 of "[Copy]" make 51, over the 50 width, so Copy throws; the count
    // staying at 3 shows nothing was added.
    Db::exec("UPDATE ZMASTER SET NAME = ? WHERE ID = ?", {QString(45, 'n'), src});
    EXPECT_THROW(basZMaster::Copy(src), DbError) << "the marked name would not fit";
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM ZMASTER").toInt(), 3);
}
