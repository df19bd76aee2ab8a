/*
 * Fills a database with a seeded data set of the current layout, writes files in older layouts,
 * and copies rows between files. build runs inside one transaction and inserts in dependency
 * order: codes, suppliers, ingredients, dishes with their lines, fixed dishes, then recipes whose
 * lines copy a chosen dish's lines. The order matters because each later row uses IDs returned by
 * earlier inserts. The generator has a fixed seed, so a given size gives the same rows on a given
 * standard library. writeOldLayout creates only the tables, columns and indexes up to a schema
 * step, together with columns that layouts of that step held. copyRowsInto then moves rows into
 * such a file by matching column names.
 */
#include "support/FixtureBuilder.h"

#include "data/Db.h"
#include "data/Money.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <random>

namespace {
// Red goes in the low byte and blue in the high byte. For example, rgb(0, 128, 0) is 32768 and
// rgb(128, 0, 128) is 8388736.
constexpr int rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

// Prepared INSERT reused for many rows; values typed through the schema.
class Bulk {
  public:
    // Each column's definition is looked up once so that add can type values. The statement has
    // one placeholder per column, and a failed prepare throws DbError.
    Bulk(const QSqlDatabase& db, const QString& table, const QStringList& cols)
        : q_(db), t_(Schema::table(table)) {
        for (const auto& c : cols)
            cols_ << t_->col(c);
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        if (!q_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, cols.join(','), marks.join(','))))
            throw DbError(QStringLiteral("fixture prepare failed: %1").arg(table));
    }
    // Value i is bound with column i's definition, so the values must follow the column order
    // given to the constructor. The new row's ID is returned, and callers keep it for foreign
    // keys.
    qint64 add(const QVariantList& vals) {
        for (int i = 0; i < vals.size(); ++i)
            q_.bindValue(i, toDbValue(*t_, *cols_[i], vals[i]));
        if (!q_.exec()) throw DbError(QStringLiteral("fixture insert failed: %1").arg(t_->name));
        return q_.lastInsertId().toLongLong();
    }

  private:
    QSqlQuery q_;
    const TableDef* t_;
    QVector<const ColDef*> cols_;
};

} // namespace

FixtureBuilder::Counts FixtureBuilder::counts(Size size) {
    // Every size other than Large gets the small set.
    if (size == Size::Large) return {10000, 3000, 5, 3 * 365, 8, 5};
    return {240, 60, 2, 28, 6, 5};
}

FixtureBuilder::Info FixtureBuilder::build(Size size) {
    const Counts n = counts(size);
    Info info;
    std::mt19937 rng(20261212);
    // Both bounds are inclusive: rnd(0, 3) gives 0, 1, 2 or 3.
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // All inserts below share one transaction, which is committed just before build returns.
    TransGuard g(db_);

    // Units: display texts as the unit editor keeps them.
    Bulk tk(db_, "TKIND", {"DTV", "ODR"});
    int odr = 0;
    // The unit order matters: units[0] ("g:kg") is the weighed unit and units[1] ("個") is the
    // piece unit used for ingredients.
    for (const char* u : {"g:kg", "個", "ml:L", "枚", "本"})
        info.units << tk.add({QString::fromUtf8(u), odr++});

    // Food groups and classes.
    Bulk zk2(db_, "ZKIND2", {"DTV", "ODR"});
    const QStringList groups = {"野菜", "肉類", "魚介類", "調味料", "米穀", "容器", "味噌汁", "乳製品"};
    QVector<int> groupIds;
    for (int i = 0; i < groups.size(); ++i)
        groupIds << zk2.add({groups[i], i});
    Bulk zk(db_, "ZKIND", {"DTV", "ODR", "BUN"});
    QVector<int> classIds;
    QVector<int> classGroup;
    odr = 0;
    // Each group gets three classes named after it, so eight groups give 24 classes. classGroup
    // keeps each class's group index.
    for (int gi = 0; gi < groupIds.size(); ++gi)
        for (int k = 0; k < 3; ++k) {
            classIds << zk.add({QStringLiteral("%1%2").arg(groups[gi]).arg(k + 1), odr++, groupIds[gi]});
            classGroup << gi;
        }
    // Summary groups: seasonings, containers, rice, miso soup.
    Bulk sa(db_, "SYUAGI", {"DTV"});
    // The summary tables refer to group indexes 3, 5, 4 and 6, so the group list's order must stay
    // as it is.
    sa.add({groupIds[3]});
    Bulk ss(db_, "SYUSHEET", {"DTV"});
    ss.add({groupIds[5]});
    Bulk sg(db_, "SYUGOHAN", {"DTV"});
    sg.add({groupIds[4]});
    Bulk sm(db_, "SYUMISO", {"DTV"});
    sm.add({groupIds[6]});
    Bulk si(db_, "SYSITEM", {"ID", "SYSCOLOR"});
    si.add({1, rgb(0, 128, 0)});
    si.add({2, rgb(128, 0, 128)});
    si.add({3, rgb(0, 0, 255)});
    si.add({4, rgb(128, 64, 0)});

    // Dish main classes and classes.
    Bulk kk2(db_, "KKIND2", {"DTV", "ODR", "PRFX", "KAMA", "FLG"});
    QVector<int> mainIds;
    const QStringList mains = {"主菜", "副菜", "汁物", "ご飯"};
    const QStringList prefixes = {"A", "B", "C", ""};
    // Only the first main class gets KAMA 60, and only the first two get FLG 1. The fourth main
    // class has an empty prefix.
    for (int i = 0; i < mains.size(); ++i)
        mainIds << kk2.add({mains[i], i, prefixes[i], i == 0 ? 60 : 0, i < 2 ? 1 : 0});
    Bulk kk(db_, "KKIND", {"DTV", "ODR", "BUN", "COLOR"});
    QVector<int> dishClassIds;
    odr = 0;
    // Each main class has two classes. The first uses the window colour and the second uses
    // rgb(255, 255, 200).
    for (int i = 0; i < mains.size(); ++i)
        for (int k = 0; k < 2; ++k)
            dishClassIds << kk.add({QStringLiteral("%1%2").arg(mains[i]).arg(k + 1), odr++, mainIds[i],
                                    k == 0 ? QVariant(Schema::kColorWindow) : QVariant(rgb(255, 255, 200))});

    // Recipe kinds with cost targets.
    Bulk rk(db_, "RKIND",
            {"DTV", "ODR", "FUKU", "KOME", "AGI", "SHEET", "URI", "TEKAZU", "NAME2", "TGENKA", "OKAZU",
             "KMFUE", "KMTAN", "KMWEI"});
    const QStringList kindNames = {"幕の内弁当", "のり弁当", "唐揚弁当", "日替弁当", "特製弁当"};
    const QStringList shortNames = {"MAK", "NOR", "KAR", "HIG", "TOK"};
    // Kind i indexes the five-entry name lists, so n.kinds must not exceed five. Kind i gets FUKU
    // 180 + 10i and URI 500 + 50i; for example, the third kind gets 200 and 600.
    for (int i = 0; i < n.kinds; ++i)
        info.kinds << rk.add({kindNames[i], i, Money::fromInt(180 + 10 * i), Money::fromInt(40),
                              Money::fromInt(8), Money::fromInt(25), Money::fromInt(500 + 50 * i), 12,
                              shortNames[i], 0.45, 250, 2.2, Money::fromInt(380), Money::fromInt(200)});
    Bulk sk(db_, "SKIND", {"DTV", "ODR"});
    sk.add({QStringLiteral("青果"), 0});
    sk.add({QStringLiteral("精肉"), 1});

    // Suppliers with their food groups.
    Bulk sup(db_, "SMASTER", {"NAME", "TEL", "FAX", "ADR", "TANTOU", "ODR"});
    Bulk smb(db_, "SMBUN", {"SID", "BUN"});
    QVector<int> suppliers;
    // Each of the six suppliers is tied to food group i % 8, so only the first six groups have a
    // supplier.
    for (int i = 0; i < 6; ++i) {
        const int id =
            sup.add({QStringLiteral("仕入先%1").arg(i + 1), QStringLiteral("03-1234-%1").arg(1000 + i),
                     QStringLiteral("03-1234-%1").arg(2000 + i), QStringLiteral("東京都中央区%1").arg(i + 1),
                     QStringLiteral("担当%1").arg(i + 1), i});
        suppliers << id;
        smb.add({id, groupIds[i % groupIds.size()]});
    }

    // Ingredients.
    Bulk zm(db_, "ZMASTER",
            {"NAME", "PNAME",  "BUNRUI", "HAKI",  "KIKAKU", "TANI",   "TW",    "KAKAKU", "KTYPE", "STANI",
             "IRI",  "SHIIRE", "CODE",   "TBL",   "SCODE",  "ODR",    "CAL",   "PROT",   "OIL",   "HC",
             "Na",   "Ka",     "Ca",     "P",     "Fe",     "VA",     "VD",    "VB1",    "VB2",   "VC",
             "COL",  "Fb",     "NaCl",   "BUDOM", "FUE",    "KTANKA", "KTANI", "MAKER",  "NETP",  "BCOLOR"});
    // Every ingredient with i % 7 == 3 (i = 3, 10, 17, ...) is counted in pieces and gets KTYPE 1.
    // Otherwise i % 11 == 5 gives KTYPE 2; for example, i = 16 has 16 % 7 = 2 and 16 % 11 = 5.
    // Names are zero-padded to five digits, so i = 0 becomes 材料00001.
    for (int i = 0; i < n.ingredients; ++i) {
        const int ci = rnd(0, classIds.size() - 1);
        const bool piece = (i % 7) == 3;
        const int unit = piece ? info.units[1] : info.units[0];
        const int ktype = piece ? 1 : (i % 11 == 5 ? 2 : 0);
        QString name = QStringLiteral("材料%1").arg(i + 1, 5, 10, QChar('0'));
        // The name containing an apostrophe is kept as quoteIngredient for tests that need
        // quoting.
        if (i == 7) name = QStringLiteral("O'Brien ポテト");
        QVariantList vals = {name,
                             name,
                             classIds[ci],
                             rnd(0, 30),
                             (i % 5 == 0) ? QStringLiteral("国産 1kg") : QString(),
                             unit,
                             piece ? Money::fromInt(rnd(20, 120)) : Money::fromInt(1),
                             Money::fromRaw(rnd(500, 2000000)),
                             ktype,
                             unit,
                             rnd(1, 20),
                             suppliers[i % suppliers.size()],
                             QStringLiteral("%1").arg(1000 + i % 2000),
                             5,
                             (i % 9 == 0) ? QString::number(30000 + i) : QString(),
                             i};
        // These are the seventeen nutrient columns from CAL to NaCl. Each is null with chance 1 in
        // 21 and otherwise lies between 0 and 400.00.
        for (int k = 0; k < 17; ++k)
            vals << (rnd(0, 20) == 0 ? QVariant() : QVariant(rnd(0, 40000) / 100.0));
        // These fill BUDOM (0.0 every thirteenth ingredient, otherwise 0.9), FUE, empty KTANKA and
        // KTANI, MAKER, NETP (1 every fiftieth ingredient) and BCOLOR, in column order.
        vals << (i % 13 == 0 ? 0.0 : 0.9) << Money::fromRaw(10000 + rnd(0, 5000)) << QString() << QString()
             << QStringLiteral("メーカー%1").arg(i % 10) << (i % 50 == 0 ? 1 : 0) << Schema::kColorWindow;
        const int id = zm.add(vals);
        info.ingredients << id;
        if (i == 7) info.quoteIngredient = id;
    }
    // This ID is 1000 past the last ingredient's ID, and it is used later as a line whose
    // ingredient has no master row.
    info.deletedIngredient = info.ingredients.last() + 1000;

    // Dishes with their ingredient lines.
    Bulk km(db_, "KMASTER",
            {"NAME", "PNAME", "BUNRUI", "SHIKOMI", "TOUJITSU", "MAKE", "COMBI", "ADV", "PIC", "KNO", "SEASON",
             "CUIS", "PIC2", "PIC3", "DEKI", "WAGIF", "WPP", "NPR", "QNIN"});
    Bulk kz(db_, "KZMASTER", {"KID", "ZID", "WEI", "WEI2", "TEKAZU", "ODR"});
    QVector<QVector<std::pair<int, double>>> dishLines;
    for (int i = 0; i < n.dishes; ++i) {
        const int cls = dishClassIds[i % dishClassIds.size()];
        const QString name = QStringLiteral("献立%1").arg(i + 1, 4, 10, QChar('0'));
        const int id = km.add({name, name, cls, QStringLiteral("下ごしらえ"), QStringLiteral("当日調理"),
                               QStringLiteral("作り方%1").arg(i + 1), QString(), QString(), QString(), i + 1,
                               (i % 5), (i % 5), QString(), QString(), QString(), i % 4, 12.5, 3, 100});
        // The picture name needs the new ID, so it is set by an update after the insert: ID 12
        // gives L12b.jpg in PIC, PIC2 and PIC3.
        const QString pic = QStringLiteral("L%1b.jpg").arg(id);
        Db::exec(db_, QStringLiteral("UPDATE KMASTER SET PIC = ?, PIC2 = ?, PIC3 = ? WHERE ID = ?"),
                 {pic, pic, pic, id});
        info.dishes << id;
        QVector<std::pair<int, double>> lines;
        // A dish has linesPerDish plus or minus 2 lines, never fewer than one. WEI2 is 4 on every
        // fourth line and 1 otherwise, and weights run from 0.1 to 150.0.
        const int nl = std::max(1, n.linesPerDish + rnd(-2, 2));
        for (int k = 0; k < nl; ++k) {
            const int zid = info.ingredients[rnd(0, info.ingredients.size() - 1)];
            const double wei = rnd(1, 1500) / 10.0;
            kz.add({id, zid, wei, (k % 4 == 3) ? 4 : 1, rnd(0, 3), k});
            lines << std::make_pair(zid, wei);
        }
        // dishLines follows the order of info.dishes, so a recipe can copy the lines of the dish
        // at the same index.
        dishLines << lines;
    }
    info.deletedDish = info.dishes.last() + 1000;

    // Fixed dishes per kind.
    Bulk ko(db_, "KOTEI", {"RTYPE", "KID", "ODR", "KOME"});
    // Each kind fixes dishes[0] and dishes[1], with KOME 1 on the second, so at least two dishes
    // are required.
    for (int k : info.kinds) {
        ko.add({k, info.dishes[0], 0, 0});
        ko.add({k, info.dishes[1], 1, 1});
    }

    // Recipes: Monday to Saturday of each week from the first day (the first Monday of 2026 unless set).
    Bulk rc(db_, "RECIPE",
            {"KIND", "DATE", "URINE", "PIC", "QT", "NAME", "FUKU", "KOME", "AGI", "SHEET", "URI", "TEKAZU",
             "QT2", "QTF", "OKAZU", "TGENKA", "MEMOTX"});
    Bulk dh(db_, "DISHORA", {"RID", "KID", "SZNAME", "SUMWF", "RPTR", "KWPP", "KNP", "CNT", "FLG"});
    Bulk zr(db_, "ZAIRYOU",
            {"RID", "KID", "ZID", "RGRP", "KAKAKU", "QT", "QT2", "STOCK", "TEKAZU", "ODR", "KIKAKU"});
    info.firstDay = firstDay_;
    for (int kindIdx = 0; kindIdx < info.kinds.size(); ++kindIdx) {
        QDate day = info.firstDay;
        // n.days counts calendar days and Sundays are skipped, so 28 consecutive days give 24
        // recipes per kind.
        for (int d = 0; d < n.days; ++d, day = day.addDays(1)) {
            if (day.dayOfWeek() == Qt::Sunday) continue;
            const int rid =
                rc.add({info.kinds[kindIdx], day, Money::fromInt(500), QString(), rnd(20, 300),
                        QStringLiteral("%1 %2").arg(kindNames[kindIdx], day.toString("M/d")),
                        Money::fromInt(180), Money::fromInt(40), Money::fromInt(8), Money::fromInt(25),
                        Money::fromInt(500), 12, rnd(0, 200), 0, 250.0f, Money::fromRaw(4500), QString()});
            // The recipe picture is named after the new ID, for example R40.jpg.
            Db::exec(db_, QStringLiteral("UPDATE RECIPE SET PIC = ? WHERE ID = ?"),
                     {QStringLiteral("R%1.jpg").arg(rid), rid});
            info.recipes << rid;
            int lineOdr = 0;
            // Each group picks a random dish, so a dish can appear twice in one recipe. lineOdr
            // keeps counting across groups.
            for (int grp = 1; grp <= n.dishesPerRecipe; ++grp) {
                const int di = rnd(0, info.dishes.size() - 1);
                dh.add({rid, info.dishes[di], QString(), Money(), grp, 0.0, 0, 1, 0});
                for (const auto& [zid, wei] : dishLines[di])
                    zr.add({rid, info.dishes[di], zid, grp, Money::fromRaw(rnd(100, 500000)), wei, 1, 1, 1,
                            lineOdr++, QString()});
            }
        }
    }
    // One line of a deleted ingredient and one group of a deleted dish in the first recipe.
    if (!info.recipes.isEmpty()) {
        const int rid = info.recipes.first();
        const int odrMax =
            Db::scalar(db_, QStringLiteral("SELECT MAX(ODR) FROM ZAIRYOU WHERE RID = ?"), {rid}).toInt();
        const int grpMax =
            Db::scalar(db_, QStringLiteral("SELECT MAX(RGRP) FROM ZAIRYOU WHERE RID = ?"), {rid}).toInt();
        zr.add({rid, info.dishes[0], info.deletedIngredient, 1, Money::fromInt(10), 5.0, 1, 1, 0, odrMax + 1,
                QString()});
        dh.add({rid, info.deletedDish, QString(), Money(), grpMax + 1, 0.0, 0, 1, 0});
        zr.add({rid, info.deletedDish, info.ingredients[0], grpMax + 1, Money::fromInt(20), 10.0, 1, 1, 0,
                odrMax + 2, QString()});
    }
    // A numbered special order.
    info.numberedRecipe =
        rc.add({info.kinds[0], QVariant(), Money::fromInt(800), QString(), 30, QStringLiteral("特注 1"),
                Money::fromInt(300), Money::fromInt(40), Money::fromInt(8), Money::fromInt(25),
                Money::fromInt(800), 12, 30, 0, 250.0f, Money::fromRaw(4000), QStringLiteral("特注メモ")});
    Db::exec(db_, QStringLiteral("UPDATE RECIPE SET SPNO = 1 WHERE ID = ?"), {info.numberedRecipe});
    g.commit();
    return info;
}

namespace {
// Both writeOldLayout and copyRowsInto use this connection name, so they must not run at the same
// time.
const QString kLayoutConn = QStringLiteral("fixture-layout");
}

// Tables and columns are kept up to the given step, and IDXWORK is always left out. With
// plainZKeys, ZMASTER.ID is a plain INT instead of its schema type.
void FixtureBuilder::writeOldLayout(const QString& path, int step, bool plainZKeys) {
    {
        QSqlDatabase db = Db::createFile(kLayoutConn, path);
        for (const TableDef& t : Schema::tables()) {
            if (t.step > step || t.name == QLatin1String("IDXWORK")) continue;
            QStringList cols;
            for (const ColDef& c : t.cols) {
                if (c.step > step) continue;
                if (plainZKeys && t.name == QLatin1String("ZMASTER") && c.name == QLatin1String("ID"))
                    cols << QStringLiteral("ID INT");
                else
                    cols << c.name + QLatin1Char(' ') + Schema::sqlType(c);
                // Columns held only by older layouts are inserted right after a named column. For
                // example, step 26 gives KMASTER a MAXV after BUNRUI and an NP after WPP.
                if (t.name == QLatin1String("RECIPE") && c.name == QLatin1String("DATE") && step < 6)
                    cols << QStringLiteral("SEASON INT") << QStringLiteral("CUIS INT");
                if (t.name == QLatin1String("RECIPE") && c.name == QLatin1String("URINE") && step < 4)
                    cols << QStringLiteral("BGENKA MONEY") << QStringLiteral("KGENKA MONEY")
                         << QStringLiteral("SGENKA MONEY") << QStringLiteral("SWEI MONEY");
                if (t.name == QLatin1String("KMASTER") && c.name == QLatin1String("BUNRUI") && step < 48)
                    cols << QStringLiteral("MAXV INT");
                if (t.name == QLatin1String("KMASTER") && c.name == QLatin1String("WPP") && step == 26)
                    cols << QStringLiteral("NP INT");
                if (t.name == QLatin1String("DISHORA") && c.name == QLatin1String("SZNAME") && step < 48)
                    cols << QStringLiteral("KMAXV INT");
            }
            Db::exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QStringLiteral(", "))));
        }
        // Indexes up to the step are created, except those of step 65.
        for (const IndexDef& i : Schema::indexes())
            if (i.step <= step && i.step != 65) Db::exec(db, Schema::createIndexSql(i));
        // From step 15 the season and cuisine code rows are seeded, and from step 61 the memo row
        // is seeded.
        if (step >= 15) {
            for (const char* s : {"春", "夏", "秋", "冬"})
                Db::exec(db, QStringLiteral("INSERT INTO S4KIND (DTV) VALUES (?)"), {QString::fromUtf8(s)});
            for (const char* s : {"洋食", "和食", "中華", "フランス"})
                Db::exec(db, QStringLiteral("INSERT INTO CUKIND (DTV) VALUES (?)"), {QString::fromUtf8(s)});
        }
        if (step >= 61)
            Db::exec(db, QStringLiteral("INSERT INTO SYSMEMO (ID, MSGMEMO) VALUES (1, ?)"),
                     {Schema::defaultMemo()});
    }
    Db::closeConn(kLayoutConn);
}

// Attaches the source as src and, table by table, replaces the destination's rows with the source
// rows in the columns both files have. Columns found only in the destination are not named in the
// insert.
void FixtureBuilder::copyRowsInto(const QString& from, const QString& to) {
    {
        QSqlDatabase db = Db::openFile(kLayoutConn, to);
        Db::exec(db, QStringLiteral("ATTACH DATABASE ? AS src"), {from});
        {
            TransGuard g(db);
            QStringList tables;
            {
                QSqlQuery t =
                    Db::exec(db, QStringLiteral(
                                     "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT "
                                     "LIKE 'sqlite_%' ORDER BY name"));
                // The table names are collected before any table is changed.
                while (t.next())
                    tables << t.value(0).toString();
            }
            for (const QString& t : tables) {
                if (!Schema::table(t)) continue; // names come from our own table list only
                QStringList shared;
                QSqlQuery c =
                    Db::exec(db,
                             QStringLiteral("SELECT name FROM pragma_table_info(?, 'main') WHERE name "
                                            "IN (SELECT name FROM pragma_table_info(?, 'src'))"),
                             {t, t});
                while (c.next())
                    shared << Db::ident(c.value(0).toString());
                c.finish();
                if (shared.isEmpty()) continue;
                // The destination table is emptied first, so it ends up holding only the source's
                // rows.
                Db::exec(db, QStringLiteral("DELETE FROM main.%1").arg(Db::ident(t)));
                Db::exec(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1")
                                 .arg(Db::ident(t), shared.join(QLatin1Char(','))));
            }
            // The commit comes before the DETACH, because SQLite refuses to detach a database
            // while a transaction is open.
            g.commit();
        }
        Db::exec(db, QStringLiteral("DETACH DATABASE src"));
    }
    Db::closeConn(kLayoutConn);
}
