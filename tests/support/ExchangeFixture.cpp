/*
 * Builds a head-office database and a store database in one program folder for the exchange tests,
 * and writes test rows through whichever of the two the shared connection is on. ExchangeWorld
 * creates HO.MDB with the current schema, makes the sub-database and picture folders, and then
 * writes the code rows twice, first to the head office and then to the store. Every writer inserts
 * through DbRow on the shared connection, so callers pick a side with useHo or useStore before
 * writing. AddRecipe reads the dish lines back from KZMASTER, so its dishes must already be on the
 * same side.
 */
#include "support/ExchangeFixture.h"

#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "data/ZaiLoaders.h"

#include <QDir>
#include <QSqlQuery>

namespace ExFix {

Codes AddCodes() {
    Codes c;
    const int group = DbRow("ZKIND2").set("DTV", "野菜").set("ODR", 0).insert();
    c.zkind = DbRow("ZKIND").set("DTV", "野菜1").set("ODR", 0).set("BUN", group).insert();
    const int main = DbRow("KKIND2").set("DTV", "主菜").set("ODR", 0).insert();
    c.kkind = DbRow("KKIND").set("DTV", "主菜1").set("ODR", 0).set("BUN", main).insert();
    c.unit = DbRow("TKIND").set("DTV", "g:kg").set("ODR", 0).insert();
    // Every recipe kind gets a selling price of 500; the row ID is returned as an int.
    auto kind = [](const char* name, const char* shortName, int odr) {
        return int(DbRow("RKIND")
                       .set("DTV", QString::fromUtf8(name))
                       .set("ODR", odr)
                       .set("NAME2", QString::fromUtf8(shortName))
                       .set("URI", Money::fromInt(500))
                       .insert());
    };
    // A is written before B, so A gets ODR 0 and B gets ODR 1.
    c.kindA = kind("A定食", "A", 0);
    c.kindB = kind("B定食", "B", 1);
    return c;
}

namespace {
// The lowest ID in the table, used when a writer is given class 0 or needs a unit.
int firstZkind() {
    return Db::scalar("SELECT MIN(ID) FROM ZKIND").toInt();
}
int firstKkind() {
    return Db::scalar("SELECT MIN(ID) FROM KKIND").toInt();
}
int firstUnit() {
    return Db::scalar("SELECT MIN(ID) FROM TKIND").toInt();
}
} // namespace

// A bunrui of 0 takes the first food class, and both units are always the first unit row. TW,
// BUDOM, IRI, CAL and KTANI are fixed, so only the price, the grade fields, the supplier and HID
// vary between ingredients.
int AddZai(const Zai& z) {
    return DbRow("ZMASTER")
        .set("NAME", z.name)
        .set("PNAME", z.name)
        .set("BUNRUI", z.bunrui ? z.bunrui : firstZkind())
        .set("TANI", firstUnit())
        .set("TW", Money::fromInt(1))
        .set("KAKAKU", z.price)
        .set("KTYPE", 0)
        .set("HAKI", 0)
        .set("BUDOM", 1.0)
        .set("NETP", z.netp)
        .set("HID", z.hid)
        .set("KTANKA", z.ktanka)
        .set("KIKAKU", z.kikaku)
        .set("MAKER", z.maker)
        .set("KTANI", "kg")
        .set("SHIIRE", z.shiire)
        .set("STANI", firstUnit())
        .set("IRI", 1)
        .set("CAL", 100.0)
        .insert();
}

int AddDish(const QString& name, const QVector<Line>& lines, const QString& pic2, const QVariant& hid,
            int bunrui) {
    const int id = DbRow("KMASTER")
                       .set("NAME", name)
                       .set("PNAME", name)
                       .set("BUNRUI", bunrui ? bunrui : firstKkind())
                       .set("PIC2", pic2)
                       .set("HID", hid)
                       .insert();
    // Lines are numbered in list order from 0, and each line carries the dish's HID.
    int odr = 0;
    for (const Line& l : lines)
        DbRow("KZMASTER")
            .set("KID", id)
            .set("ZID", l.zid)
            .set("WEI", l.wei)
            .set("WEI2", 1)
            .set("ODR", odr++)
            .set("HID", hid)
            .insert();
    return id;
}

int AddRecipe(int kind, const QDate& day, const QVector<int>& dishes, const QString& pic,
              const QVariant& hid) {
    const int rid = DbRow("RECIPE")
                        .set("KIND", kind)
                        .set("DATE", day)
                        .set("NAME", QStringLiteral("献立 %1").arg(day.toString("M/d")))
                        .set("PIC", pic)
                        .set("QT", 100)
                        .set("QT2", 90)
                        .set("URINE", Money::fromInt(500))
                        .set("URI", Money::fromInt(500))
                        .set("TANTOU", "本部担当")
                        .set("HID", hid)
                        .insert();
    // grp numbers the dish groups from 1 and is shared by DISHORA.RPTR and ZAIRYOU.RGRP. odr runs
    // across the whole recipe: for a dish with two lines followed by a dish with one line, the
    // groups are 1 and 2 and the line ODRs are 0, 1 and 2.
    int grp = 0, odr = 0;
    for (int kid : dishes) {
        ++grp;
        DbRow("DISHORA")
            .set("RID", rid)
            .set("KID", kid)
            .set("RPTR", grp)
            .set("CNT", 1)
            .set("HID", hid)
            .insert();
        // All of the dish's lines are collected before any ZAIRYOU insert, so the select has
        // finished before the inserts run on the same connection.
        QSqlQuery q = Db::exec("SELECT ZID, WEI, WEI2 FROM KZMASTER WHERE KID = ? ORDER BY ODR", {kid});
        std::vector<std::tuple<int, double, int>> rows;
        while (q.next())
            rows.emplace_back(q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toInt());
        for (const auto& [zid, wei, wei2] : rows) {
            // GetZMasterInfo fills this one-element list from the ingredient master. The result
            // gives the line amount and the KIKAKU, KTANKA and MAKER copied into the line.
            std::vector<ZaiInfo> z(1);
            z[0].ZID = zid;
            z[0].WEI = float(wei);
            z[0].WEI2 = short(wei2);
            basFile::GetZMasterInfo(z, 0, 0);
            DbRow("ZAIRYOU")
                .set("RID", rid)
                .set("KID", kid)
                .set("ZID", zid)
                .set("RGRP", grp)
                .set("QT", wei)
                .set("QT2", wei2)
                .set("KAKAKU", basSub::LineAmount(z[0]))
                .set("ODR", odr++)
                .set("KIKAKU", z[0].KIKAKU)
                .set("KTANKA", z[0].KTANKA)
                .set("MAKER", z[0].MAKER)
                .set("KTANI", "kg")
                .set("HID", hid)
                .insert();
        }
    }
    return rid;
}

void AddLimit(int storeNo, int kind) {
    DbRow("PUBLIMIT").set("MNO", storeNo).set("KID", kind).insert();
}

void AddRename(const QString& name, const QString& name2, const QString& logo) {
    // ODR is the row count before the insert, so renames are numbered 0, 1, 2 in call order as
    // long as no RNMCHG rows are deleted.
    const int odr = Db::scalar("SELECT COUNT(*) FROM RNMCHG").toInt();
    DbRow("RNMCHG").set("ODR", odr).set("VV", name).set("NAME2", name2).set("LOGO", logo).insert();
}

// The argument follows "SELECT COUNT(*) FROM ", for example "RECIPE WHERE HID IS NULL".
int Count(const QString& sqlFromWhere, const QVariantList& binds) {
    return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sqlFromWhere, binds).toInt();
}

QVariant Value(const QString& sql, const QVariantList& binds) {
    return Db::scalar(sql, binds);
}

} // namespace ExFix

ExchangeWorld::ExchangeWorld() : prog_(ProgDir::Db::Empty) {
    gPriceMpl = 1; // the settings file's default
    hoPath_ = prog_.file("HO.MDB");
    {
        QSqlDatabase c = Db::createFile(QStringLiteral("exworld-create"), hoPath_);
        Schema::createCurrent(c);
    }
    Db::closeConn(QStringLiteral("exworld-create"));
    QDir().mkpath(gSubDBDir);
    QDir().mkpath(gRpicDir);
    QDir().mkpath(gKpicDir);
    useHo();
    // Only the head office's code IDs are kept; the store's copy is written by the same calls in
    // the same order.
    codes = ExFix::AddCodes();
    useStore();
    ExFix::AddCodes();
}

// The shared connection is closed before it is reopened on the other file.
void ExchangeWorld::useHo() {
    Db::closeShared();
    Db::openShared(hoPath_);
}

void ExchangeWorld::useStore() {
    Db::closeShared();
    Db::openShared(gDBPath);
}
