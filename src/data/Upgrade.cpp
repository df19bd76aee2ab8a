/*
 * Brings an older database file up to the current layout by running an ordered list of numbered
 * steps. Each step has a probe (fires) that checks whether its effect is still missing. Its
 * actions add or drop columns, create tables and indexes from the Schema description, copy a
 * column or run a named data migration. UpdateTables opens its own connection and runs every
 * firing step inside one transaction, with a savepoint per step, reporting the step number when
 * one fails. Messages for the user go to the message hook when one is set, and otherwise into a
 * list kept until cleared.
 */
#include "data/Upgrade.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Kikaku.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// Empty until setBusyHooks is called; each is invoked only when set.
std::function<void()> gShowBusy;
std::function<void()> gHideBusy;
std::function<void(const QString&)> gMessageHook;
QStringList gCollected;

// Without a hook, texts pile up in gCollected until clearCollectedMessages; collectedMessages
// returns them.
void tellUser(const QString& text) {
    if (gMessageHook)
        gMessageHook(text);
    else
        gCollected << text;
}

using A = Upgrade::Action;
using S = Upgrade::Step;

// Fields in order are kind, table, column, type and source column; type is only the fallback
// column text that columnDdl uses when Schema lacks the column.
A add(const char* t, const char* c, const char* type) {
    return {A::AddColumn, t, c, type, {}};
}
A drop(const char* t, const char* c) {
    return {A::DropColumn, t, c, {}, {}};
}
A dropIgnore(const char* t, const char* c) {
    return {A::DropColumnIgnore, t, c, {}, {}};
}
A table(const char* t) {
    return {A::CreateTable, t, {}, {}, {}};
}
// Index and migration names travel in the column field, which runAction and fires read for those
// kinds.
A index(const char* name) {
    return {A::CreateIndex, {}, name, {}, {}};
}
A copy(const char* t, const char* to, const char* from) {
    return {A::CopyColumn, t, to, {}, from};
}
A migrate(const char* name) {
    return {A::Migrate, {}, name, {}, {}};
}

// A col step fires while its probe column is missing, and a tbl step while its probe table is
// missing. Each probe is something the step itself creates, so a step that committed does not fire
// again.
S col(int no, const char* t, const char* c, std::vector<A> a) {
    return {no, S::ColumnMissing, t, c, std::move(a)};
}
S tbl(int no, const char* t, std::vector<A> a) {
    return {no, S::TableMissing, t, {}, std::move(a)};
}

// Steps stay in ascending number, and probes are checked against the file as the earlier steps
// left it, so a step may rely on what an earlier one added: step 27 copies the NP column that step
// 26 adds.
std::vector<S> buildSteps() {
    const char* kV16 = "VARCHAR(16)";
    const char* kV32 = "VARCHAR(32)";
    const char* kV50 = "VARCHAR(50)";
    const char* kV64 = "VARCHAR(64)";
    std::vector<A> costCols;
    std::vector<S> v;
    v.push_back(col(1, "ZMASTER", "BCOLOR", {add("ZMASTER", "BCOLOR", "INT")}));
    v.push_back(tbl(2, "SYUAGI", {table("SYUAGI"), table("SYUSHEET"), table("SYUGOHAN")}));
    v.push_back(col(3, "KZMASTER", "KIKAKU",
                    {add("KZMASTER", "KIKAKU", kV50), add("ZAIRYOU", "KIKAKU", kV50), migrate("M1")}));
    std::vector<A> s4;
    // In step 4, RECIPE first loses four old cost columns; then RKIND and RECIPE each get six
    // MONEY columns and TEKAZU.
    for (const char* t : {"RKIND", "RECIPE"}) {
        if (QLatin1String(t) == QLatin1String("RECIPE"))
            for (const char* c : {"BGENKA", "KGENKA", "SGENKA", "SWEI"})
                s4.push_back(drop("RECIPE", c));
        for (const char* c : {"FUKU", "KOME", "AGI", "SHEET", "KOMET", "URI"})
            s4.push_back(add(t, c, "MONEY"));
        s4.push_back(add(t, "TEKAZU", "INT"));
    }
    v.push_back(col(4, "RKIND", "FUKU", s4));
    v.push_back(
        col(5, "KKIND2", "PRFX", {add("KKIND2", "PRFX", "VARCHAR(4)"), add("KMASTER", "KNO", "INT")}));
    // Step 6 is the only step that fires on a column being present: while RECIPE still has SEASON,
    // both SEASON and CUIS are dropped.
    v.push_back(
        {6, S::ColumnPresent, "RECIPE", "SEASON", {drop("RECIPE", "SEASON"), drop("RECIPE", "CUIS")}});
    v.push_back(
        col(7, "KMASTER", "SEASON", {add("KMASTER", "SEASON", "INT"), add("KMASTER", "CUIS", "INT")}));
    v.push_back(col(8, "KMASTER", "PIC2", {add("KMASTER", "PIC2", kV50)}));
    v.push_back(col(9, "RECIPE", "TEKAZUR", {add("RECIPE", "TEKAZUR", "INT")}));
    v.push_back(tbl(10, "SYSITEM", {table("SYSITEM")}));
    v.push_back(
        col(11, "ZMASTER", "NAIYOU", {add("ZMASTER", "NAIYOU", "INT"), add("ZMASTER", "SOURYOU", "INT")}));
    v.push_back(col(12, "ZMASTER", "KAKAKUW", {add("ZMASTER", "KAKAKUW", "INT")}));
    v.push_back(col(13, "ZAIRYOU", "BASYO", {add("ZAIRYOU", "BASYO", kV32), add("ZAIRYOU", "ZAIKO", kV32)}));
    v.push_back(col(14, "RECIPE", "TANTOU", {add("RECIPE", "TANTOU", kV32)}));
    // Step 15 fires on every run of an unmarked file; catalogWork checks each table itself, so a
    // repeat does nothing.
    v.push_back({15, S::Always, {}, {}, {migrate("CATALOG")}});
    v.push_back(col(16, "DISHORA", "SUMWF", {add("DISHORA", "SUMWF", "MONEY")}));
    v.push_back(col(
        17, "KMASTER", "QNIN",
        {add("KMASTER", "QNIN", "INT"), add("KMASTER", "QWEI", "MONEY"), add("KMASTER", "QKK", "MONEY")}));
    v.push_back(col(18, "ZAIRYOU", "TMQTS", {add("ZAIRYOU", "TMQTS", kV32)}));
    v.push_back(col(19, "KMASTER", "PIC3", {add("KMASTER", "PIC3", kV50)}));
    v.push_back(col(20, "ZAIRYOU", "BASYOI",
                    {add("ZAIRYOU", "BASYOI", kV32), add("ZAIRYOU", "BASYOC", kV32),
                     add("ZAIRYOU", "YOUKI", kV32), add("RECIPE", "FTTL1", kV32),
                     add("RECIPE", "FTTL2", kV32), add("RECIPE", "TEJUN", "LONGTEXT")}));
    v.push_back(col(21, "ZMASTER", "FUE", {add("ZMASTER", "FUE", "MONEY")}));
    v.push_back(col(22, "ZAIRYOU", "RGRP", {add("ZAIRYOU", "RGRP", "INT")}));
    v.push_back(col(23, "DISHORA", "RPTR", {add("DISHORA", "RPTR", "INT")}));
    v.push_back(col(24, "RECIPE", "QT2", {add("RECIPE", "QT2", "INT")}));
    v.push_back(col(25, "KMASTER", "DEKI", {add("KMASTER", "DEKI", "LONGTEXT")}));
    v.push_back(
        col(26, "KMASTER", "WAGIF",
            {add("KMASTER", "WAGIF", "INT"), add("KMASTER", "WPP", "REAL"), add("KMASTER", "NP", "INT")}));
    // Step 27 moves the values of NP into NPR and then drops NP; the copy is skipped when NP is
    // absent.
    v.push_back(col(27, "KMASTER", "NPR",
                    {add("KMASTER", "NPR", "REAL"), copy("KMASTER", "NPR", "NP"), drop("KMASTER", "NP")}));
    v.push_back(col(28, "RECIPE", "QTF", {add("RECIPE", "QTF", "INT")}));
    v.push_back(col(29, "DISHORA", "MAKE", {add("DISHORA", "MAKE", "LONGTEXT")}));
    v.push_back(col(30, "ZAIRYOU", "SHIYOU", {add("ZAIRYOU", "SHIYOU", kV32)}));
    v.push_back(col(31, "ZAIRYOU", "SKSJ", {add("ZAIRYOU", "SKSJ", kV64)}));
    v.push_back(col(32, "ZAIRYOU", "SKM", {add("ZAIRYOU", "SKM", kV16)}));
    v.push_back(col(33, "DISHORA", "DEKI",
                    {add("DISHORA", "DEKI", "LONGTEXT"), add("DISHORA", "ADVI", "LONGTEXT"),
                     add("DISHORA", "KUMI", "LONGTEXT"), add("DISHORA", "KWPP", "REAL"),
                     add("DISHORA", "KNP", "INT")}));
    v.push_back(col(34, "DISHORA", "SHIKOMI",
                    {add("DISHORA", "SHIKOMI", "LONGTEXT"), add("DISHORA", "TOUJITSU", "LONGTEXT")}));
    v.push_back(col(35, "RKIND", "NAME2", {add("RKIND", "NAME2", "LONGTEXT")}));
    v.push_back(col(36, "ZMASTER", "BUDOM", {add("ZMASTER", "BUDOM", "REAL")}));
    v.push_back(col(37, "RECIPE", "SPNO", {add("RECIPE", "SPNO", "INT"), index("SPNO")}));
    // Migration R removes duplicate ZMASTER rows; it runs in steps 38, 41 and 42, each time the
    // step fires.
    v.push_back(col(38, "SKIDX", "SIJOU",
                    {add("SKIDX", "SIJOU", kV16), add("SKIDX", "SANCHI", kV16), add("SKIDX", "TOUKYU", kV16),
                     add("SKIDX", "KAIKYU", kV16), add("SKIDX", "SYOUSAI", "LONGTEXT"), migrate("R")}));
    v.push_back(col(39, "SKIDX", "RYOU", {add("SKIDX", "RYOU", "REAL")}));
    v.push_back(col(40, "SKIDX", "TANKA", {add("SKIDX", "TANKA", "REAL")}));
    v.push_back(col(41, "SKIDX", "TAKANE",
                    {add("SKIDX", "TAKANE", kV16), add("SKIDX", "NAKANE", kV16), migrate("R")}));
    v.push_back(col(42, "SKIDX", "SCODE", {add("SKIDX", "SCODE", "INT"), migrate("R")}));
    v.push_back(col(43, "RECIPE", "MGENKAR", {add("RECIPE", "MGENKAR", kV16)}));
    // M2 must precede M3. M2 rewrites KIKAKU and fills KTANKA from it, and M3 then reads that
    // KTANKA together with KIKAKU to fill KTANI.
    v.push_back(col(44, "ZMASTER", "KTANKA",
                    {add("ZMASTER", "KTANKA", kV32), add("ZAIRYOU", "KTANKA", kV32), migrate("M2")}));
    v.push_back(col(45, "ZMASTER", "KTANI",
                    {add("ZMASTER", "KTANI", kV32), add("ZAIRYOU", "KTANI", kV32), migrate("M3")}));
    v.push_back(col(46, "ZMASTER", "MAKER", {add("ZMASTER", "MAKER", kV32), add("ZAIRYOU", "MAKER", kV32)}));
    std::vector<A> s47;
    // Step 47 adds HID to fourteen tables and five more columns to ZMASTER and ZAIRYOU. Its probe
    // ZMASTER.HID is added inside the same savepoint, so either all of them exist or none do.
    for (const char* t : {"CUKIND", "KKIND", "KKIND2", "KMASTER", "RECIPE", "RKIND", "S4KIND", "TKIND",
                          "ZKIND", "ZKIND2", "ZMASTER", "DISHORA", "KZMASTER", "ZAIRYOU"})
        s47.push_back(add(t, "HID", "INT"));
    for (const char* t : {"ZMASTER", "ZAIRYOU"}) {
        s47.push_back(add(t, "HKAKAKU", "MONEY"));
        s47.push_back(add(t, "HKIKAKU", kV50));
        s47.push_back(add(t, "HKTANKA", "MONEY"));
        s47.push_back(add(t, "HKTANI", kV32));
        s47.push_back(add(t, "HMAKER", kV32));
    }
    v.push_back(col(47, "ZMASTER", "HID", s47));
    v.push_back(
        col(48, "KKIND2", "KAMA",
            {add("KKIND2", "KAMA", "INT"), dropIgnore("DISHORA", "KMAXV"), dropIgnore("KMASTER", "MAXV")}));
    v.push_back(
        col(49, "RECIPE", "MEMOTX",
            {add("RECIPE", "NAME2", kV50), add("RECIPE", "MEMOTX", "LONGTEXT"), add("RKIND", "PIC", kV50)}));
    v.push_back(col(50, "KKIND2", "FLG", {add("KKIND2", "FLG", "INT")}));
    v.push_back(col(51, "ZMASTER", "NETP", {add("ZMASTER", "NETP", "INT"), add("DISHORA", "CNT", "INT")}));
    v.push_back(tbl(52, "RNMCHG", {table("RNMCHG")}));
    v.push_back(col(53, "RNMCHG", "NAME2", {add("RNMCHG", "NAME2", kV16)}));
    v.push_back(col(54, "DISHORA", "FLG", {add("DISHORA", "FLG", "INT")}));
    v.push_back(col(55, "ZMASTER", "HID2", {add("ZMASTER", "HID2", "INT")}));
    v.push_back(col(56, "RNMCHG", "LOGO", {add("RNMCHG", "LOGO", kV64)}));
    v.push_back(tbl(57, "SYUMISO", {table("SYUMISO")}));
    v.push_back(
        col(58, "RKIND", "OKAZU",
            {add("RKIND", "MISO", "MONEY"), add("RKIND", "TGENKA", "REAL"), add("RKIND", "OKAZU", "INT")}));
    v.push_back(col(59, "RECIPE", "MISO", {add("RECIPE", "MISO", "MONEY")}));
    v.push_back(
        col(60, "RECIPE", "OKAZU", {add("RECIPE", "OKAZU", "REAL"), add("RECIPE", "TGENKA", "MONEY")}));
    // MEMO seeds SYSMEMO row 1 with the default message right after the table is created.
    v.push_back(tbl(61, "SYSMEMO", {table("SYSMEMO"), migrate("MEMO")}));
    v.push_back(
        col(62, "RKIND", "KMFUE",
            {add("RKIND", "KMFUE", "REAL"), add("RKIND", "KMTAN", "MONEY"), add("RKIND", "KMWEI", "MONEY")}));
    v.push_back(
        col(63, "ZMASTER", "TGSKYU", {add("ZMASTER", "TGSKYU", "REAL"), add("SKIDX", "TTANKA", "REAL")}));
    v.push_back(tbl(64, "PUBLIMIT", {table("PUBLIMIT")}));
    // The marker; with it every index of the current layout that is still
    // missing. Files that have it run only the steps after it.
    v.push_back(
        tbl(65, "IDXWORK", {table("IDXWORK"), index("RID"), index("RPTR"), index("RGRP"), index("*")}));
    // The where-used search looks lines and dish rows up by ingredient and
    // by dish.
    v.push_back({66, S::IndexMissing, {}, {}, {index("ZAIRYOU_ZID"), index("DISHORA_KID")}});
    return v;
}

// Column definition of the current layout; columns the upgrade adds only to
// move their data (KMASTER.NP) take the older engine's type.
QString columnDdl(const A& a) {
    // Name and type come from Schema when it knows the column, so the added column gets the
    // current layout's spelling and type whatever type text the step carries.
    if (const TableDef* t = Schema::table(a.table))
        if (const ColDef* c = t->col(a.column)) return c->name + QLatin1Char(' ') + Schema::sqlType(*c);
    return a.column + QLatin1Char(' ') + a.type;
}

void dropColumn(const QSqlDatabase& db, const QString& table, const QString& column) {
    // A column that is already gone is not an error.
    if (!Db::columnExists(db, table, column)) return;
    // SQLite refuses to drop an indexed column: drop its indexes first.
    QStringList indexes;
    {
        // Origin 'c' lists only indexes made by CREATE INDEX, so indexes from UNIQUE or PRIMARY
        // KEY constraints are not touched. The names are collected and the listing query closed
        // before any index is dropped.
        QSqlQuery il =
            Db::exec(db, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE origin = 'c'"), {table});
        while (il.next())
            indexes << il.value(0).toString();
    }
    for (const QString& ix : indexes) {
        QSqlQuery ii = Db::exec(db, QStringLiteral("SELECT name FROM pragma_index_info(?)"), {ix});
        bool covers = false;
        // Any index naming the column is dropped whole, including multi-column ones; the
        // comparison ignores case, as SQLite names do.
        while (ii.next())
            covers = covers || ii.value(0).toString().compare(column, Qt::CaseInsensitive) == 0;
        ii.finish();
        if (covers) Db::exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(Db::ident(ix)));
    }
    Db::exec(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Db::ident(table), Db::ident(column)));
}

void createTable(const QSqlDatabase& db, const QString& name) {
    const TableDef* t = Schema::table(name);
    if (!t) throw DbError(QStringLiteral("不明なテーブルです: %1").arg(name));
    // The columns the table was created with; later steps add the rest.
    QStringList cols;
    // Only columns carrying the table's own step number are created here. A column with a later
    // step is left to the step that adds it, so a base table (step 0) starts with its step-0
    // columns.
    for (const ColDef& c : t->cols)
        if (c.step == t->step) cols << c.name + QLatin1Char(' ') + Schema::sqlType(c);
    Db::exec(
        db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(t->name, cols.join(QStringLiteral(", "))));
}

void createIndex(const QSqlDatabase& db, const IndexDef& i) {
    Db::exec(db, QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                     .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), i.name, i.table, i.columns));
}

void createIndex(const QSqlDatabase& db, const QString& name) {
    for (const IndexDef& i : Schema::indexes()) {
        // With "*", every layout index whose table exists is created, and tables not yet made are
        // skipped. A named index is looked up ignoring case, and an unknown name throws.
        if (name == QLatin1String("*")) {
            if (Db::tableExists(db, i.table)) createIndex(db, i);
        } else if (i.name.compare(name, Qt::CaseInsensitive) == 0) {
            createIndex(db, i);
            return;
        }
    }
    if (name != QLatin1String("*")) throw DbError(QStringLiteral("不明なインデックスです: %1").arg(name));
}

// Step 15: seasons and cuisines with their first rows, and the dish rows.
void catalogWork(const QSqlDatabase& db) {
    // CODE of ZMASTER accepts the empty text in SQLite already.
    if (!Db::tableExists(db, QStringLiteral("S4KIND"))) {
        createTable(db, QStringLiteral("S4KIND"));
        // CUKIND may already exist: only a newly created one gets the four default cuisines, while
        // a new S4KIND always gets the four seasons with ODR 0 to 3.
        const bool newCuisines = !Db::tableExists(db, QStringLiteral("CUKIND"));
        createTable(db, QStringLiteral("CUKIND"));
        const QStringList seasons = {QStringLiteral("春"), QStringLiteral("夏"), QStringLiteral("秋"),
                                     QStringLiteral("冬")};
        for (int i = 0; i < seasons.size(); ++i)
            DbRow("S4KIND")
                .set("DTV", seasons[i])
                .set("ODR", i)
                .set("COLOR", Schema::kColorWindow)
                .insert(db);
        if (newCuisines) {
            const QStringList cuisines = {QStringLiteral("洋食"), QStringLiteral("和食"),
                                          QStringLiteral("中華"), QStringLiteral("フランス")};
            for (int i = 0; i < cuisines.size(); ++i)
                DbRow("CUKIND")
                    .set("DTV", cuisines[i])
                    .set("ODR", i)
                    .set("COLOR", Schema::kColorWindow)
                    .insert(db);
        }
    }
    if (!Db::tableExists(db, QStringLiteral("DISHORA"))) {
        createTable(db, QStringLiteral("DISHORA"));
        // Together with the table, its idxp1 and SRC indexes are made; because of the DISHORA
        // check above, a repeated run of step 15 does not reach here.
        createIndex(db, QStringLiteral("idxp1"));
        createIndex(db, QStringLiteral("SRC"));
    }
}

// M1: each dish line and recipe line starts with its ingredient's
// grade; lines of deleted ingredients keep Null.
void copyKikaku(const QSqlDatabase& db) {
    // For duplicated ZMASTER IDs, which migration R removes only from step 38 on, the row with the
    // lowest rowid supplies the grade.
    for (const char* t : {"KZMASTER", "ZAIRYOU"})
        Db::exec(db,
                 QStringLiteral("UPDATE %1 SET KIKAKU = (SELECT Z.KIKAKU FROM ZMASTER Z WHERE Z.ID = %1.ZID "
                                "ORDER BY Z.rowid LIMIT 1) "
                                "WHERE EXISTS (SELECT 1 FROM ZMASTER Z WHERE Z.ID = %1.ZID)")
                     .arg(QLatin1String(t)));
}

void runMigration(const QSqlDatabase& db, const QString& name) {
    // An unknown migration name does nothing.
    if (name == QLatin1String("M1"))
        copyKikaku(db);
    else if (name == QLatin1String("M2"))
        basFile::ConvKtanka(db);
    else if (name == QLatin1String("M3"))
        basFile::ConvKtani(db);
    else if (name == QLatin1String("R"))
        basFile::DelDupZMaster(db);
    else if (name == QLatin1String("CATALOG"))
        catalogWork(db);
    else if (name == QLatin1String("MEMO"))
        DbRow("SYSMEMO").set("ID", 1).set("MSGMEMO", Schema::defaultMemo()).insert(db);
}

void runAction(const QSqlDatabase& db, const A& a) {
    switch (a.kind) {
    case A::AddColumn:
        // The existence check makes the action repeatable: an existing column is never added
        // twice.
        if (!Db::columnExists(db, a.table, a.column))
            Db::exec(db,
                     QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Db::ident(a.table), columnDdl(a)));
        break;
    case A::DropColumn:
        dropColumn(db, a.table, a.column);
        break;
    case A::DropColumnIgnore:
        try {
            dropColumn(db, a.table, a.column);
        } catch (const DbError&) {
        }
        break;
    case A::CreateTable:
        createTable(db, a.table);
        break;
    case A::CreateIndex:
        createIndex(db, a.column);
        break;
    case A::CopyColumn:
        // The copy overwrites the target in every row and is skipped when the source column is
        // absent.
        if (Db::columnExists(db, a.table, a.from))
            Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = %3")
                             .arg(Db::ident(a.table), Db::ident(a.column), Db::ident(a.from)));
        break;
    case A::Migrate:
        runMigration(db, a.column);
        break;
    }
}

bool fires(const QSqlDatabase& db, const S& s) {
    switch (s.probe) {
    case S::ColumnMissing:
        return !Db::columnExists(db, s.table, s.column);
    case S::TableMissing:
        return !Db::tableExists(db, s.table);
    case S::ColumnPresent:
        return Db::columnExists(db, s.table, s.column);
    case S::Always:
        return true;
    // Fires when any listed index is missing; only CreateIndex actions are checked.
    case S::IndexMissing:
        for (const A& a : s.actions)
            if (a.kind == A::CreateIndex && !Db::indexExists(db, a.column)) return true;
        return false;
    }
    return false;
}

// Closes the busy window and the connection however the upgrade ends.
struct UpgradeScope {
    QString connName;
    bool busy = false;
    // Runs on normal return and on a thrown exception alike. hide is called only once busy was
    // set, so the early return for a marked file neither shows nor hides anything.
    ~UpgradeScope() {
        if (busy && gHideBusy) gHideBusy();
        Db::closeConn(connName);
    }
};

} // namespace

namespace Upgrade {

void setBusyHooks(std::function<void()> show, std::function<void()> hide) {
    gShowBusy = std::move(show);
    gHideBusy = std::move(hide);
}
void setMessageHook(std::function<void(const QString&)> hook) {
    gMessageHook = std::move(hook);
}
QStringList collectedMessages() {
    return gCollected;
}
void clearCollectedMessages() {
    gCollected.clear();
}

// Built on the first call and shared afterwards.
const std::vector<Step>& steps() {
    static const std::vector<Step> s = buildSteps();
    return s;
}

} // namespace Upgrade

namespace basFile {

void UpdateTables() {
    UpgradeScope scope{QStringLiteral("dishora_upgrade")};
    QSqlDatabase db = Db::openFile(scope.connName, gDBPath);
    // A marked file was upgraded by an earlier release: only the later steps
    // may have work, and a start without any shows no busy window.
    const bool marked = Db::tableExists(db, QStringLiteral("IDXWORK"));
    auto skipped = [marked](const S& s) { return marked && s.no <= Upgrade::kMarkerStep; };
    // An unmarked file always continues, since step 15 fires unconditionally. For a marked file
    // the probes of steps after kMarkerStep decide; when none fires, the function returns before
    // the cache setting and the busy window.
    if (marked && std::none_of(Upgrade::steps().begin(), Upgrade::steps().end(),
                               [&](const S& s) { return !skipped(s) && fires(db, s); }))
        return;
    // The conversions rewrite whole tables inside one transaction: a page
    // cache of 16 MiB (this connection only) keeps SQLite from spilling
    // pages to the file half way; it is the same whatever the table's size.
    Db::exec(db, QStringLiteral("PRAGMA cache_size = -%1").arg(Upgrade::kCacheKiB));
    scope.busy = true;
    if (gShowBusy) gShowBusy();
    // One transaction for the run and a savepoint per step: a failed step is
    // rolled back whole while the steps before it are kept, and the file is
    // synced once instead of once per step.
    TransGuard run(db);
    for (const S& s : Upgrade::steps()) {
        try {
            // Probe errors are caught too, so any failure is reported with the number of its step.
            if (skipped(s) || !fires(db, s)) continue;
            TransGuard g(db);
            for (const A& a : s.actions)
                runAction(db, a);
            g.commit();
        } catch (const DbError& e) {
            run.commit();
            throw DbError(QStringLiteral("データベースの更新に失敗しました（手順 %1）。\n%2")
                              .arg(s.no)
                              .arg(e.message()));
        }
    }
    run.commit();
}

// Keeps one ZMASTER row per ID, preferring a row whose SHIIRE is not Null. Rows are walked in ID,
// then rowid, order. A later row without SHIIRE is deleted, one with SHIIRE replaces a kept row
// that has none, and two rows that both have it are reported and both stay. Example: ID 7 at
// rowids 3 (Null), 9 (set) and 12 (Null); 3 is deleted when 9 arrives, 12 is deleted, and 9
// remains.
void DelDupZMaster(const QSqlDatabase& conn) {
    struct Row {
        qint64 rowid;
        int id;
        bool hasSupplier;
    };
    // The walk needs only the last kept row; only the rows to delete are kept.
    std::vector<qint64> gone;
    {
        QSqlQuery q =
            Db::exec(conn, QStringLiteral("SELECT rowid, ID, SHIIRE FROM ZMASTER ORDER BY ID, rowid"));
        int lastId = -1;
        bool haveKept = false;
        Row kept{};
        while (q.next()) {
            const Row r{q.value(0).toLongLong(), static_cast<int>(basSub::NzZero(q.value(1))),
                        !q.value(2).isNull()};
            // haveKept, not lastId, marks the first row, so an ID of -1 still starts its own
            // group.
            if (!haveKept || r.id != lastId) {
                lastId = r.id;
                kept = r;
                haveKept = true;
                continue;
            }
            if (!r.hasSupplier) {
                gone.push_back(r.rowid);
            } else if (!kept.hasSupplier) {
                gone.push_back(kept.rowid);
                kept = r;
            } else {
                // Both rows keep their SHIIRE; the later one becomes the comparison row for any
                // further duplicates.
                tellUser(QStringLiteral("自動修復できない重複データがあります。ID=%1").arg(r.id));
                kept = r;
            }
        }
    }
    // Deletes run only after the reading query has closed.
    for (qint64 rowid : gone)
        Db::exec(conn, QStringLiteral("DELETE FROM ZMASTER WHERE rowid = ?"), {rowid});
}

namespace {

// Converts the texts `in` of every row of `table` into the texts `out`
// (Null read as the empty text, a Null result written as the empty text).
// Rows whose inputs are all empty or Null give the same result, so one
// statement writes them. The other rows share few distinct inputs (a grade
// text is copied to every line of its ingredient): each distinct input is
// converted once into a work table, and one statement writes every row from
// it. Inputs are matched as stored (type and case kept), so each row gets
// exactly what its own conversion gives.
template <typename F>
void rewriteRows(const QSqlDatabase& conn, const char* table, const QStringList& in, const QStringList& out,
                 F conv) {
    const QString t = QLatin1String(table);
    QStringList empties, sets, keys, inCols, outCols, fromMap, match;
    // For ConvKtanka on ZMASTER, in is {KIKAKU} and out is {KIKAKU, KTANKA}. allEmpty becomes
    // "COALESCE(KIKAKU, '') = ''", match becomes "m.i0 = COALESCE(ZMASTER.KIKAKU, '')" and fromMap
    // becomes "KIKAKU = m.o0, KTANKA = m.o1".
    for (int i = 0; i < in.size(); ++i) {
        empties << QStringLiteral("COALESCE(%1, '') = ''").arg(in[i]);
        keys << QStringLiteral("COALESCE(%1, '')").arg(in[i]);
        inCols << QStringLiteral("i%1").arg(i);
        match << QStringLiteral("m.i%1 = COALESCE(%2.%3, '')").arg(i).arg(t, in[i]);
    }
    for (int i = 0; i < out.size(); ++i) {
        sets << out[i] + QStringLiteral(" = ?");
        outCols << QStringLiteral("o%1").arg(i);
        fromMap << QStringLiteral("%1 = m.o%2").arg(out[i]).arg(i);
    }
    const QString allEmpty = empties.join(QStringLiteral(" AND "));

    QVariantList blank;
    // conv runs once on all-empty inputs, and its result is bound to every all-empty row.
    const QStringList fromEmpty = conv(QStringList(in.size(), QString()));
    for (int i = 0; i < fromEmpty.size(); ++i) {
        blank << (fromEmpty[i].isNull() ? QStringLiteral("") : fromEmpty[i]);
        // An output that is also an input must stay empty here. Otherwise the rows just written
        // would no longer count as all-empty, would enter UPGMAP below and be converted a second
        // time.
        Q_ASSERT(!in.contains(out[i]) || fromEmpty[i].isEmpty());
    }
    Db::exec(conn,
             QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t, sets.join(QStringLiteral(", ")), allEmpty),
             blank);

    // Untyped columns keep each input as stored: no affinity, binary order.
    Db::exec(conn, QStringLiteral("DROP TABLE IF EXISTS temp.UPGMAP"));
    Db::exec(conn, QStringLiteral("CREATE TEMP TABLE UPGMAP (%1, %2, PRIMARY KEY (%3))")
                       .arg(inCols.join(QStringLiteral(", ")), outCols.join(QStringLiteral(", ")),
                            inCols.join(QStringLiteral(", "))));
    // The primary key with OR IGNORE keeps one map row per distinct input: 500 lines sharing one
    // grade text give one row. All-empty rows are left out, so the final UPDATE finds no match for
    // them and they keep the blank result.
    Db::exec(conn, QStringLiteral("INSERT OR IGNORE INTO temp.UPGMAP (%1) SELECT %2 FROM %3 WHERE NOT (%4)")
                       .arg(inCols.join(QLatin1Char(',')), keys.join(QLatin1Char(',')), t, allEmpty));
    {
        struct Key {
            qint64 rowid;
            QStringList vals;
        };
        std::vector<Key> distinct;
        {
            // The keys are read into memory first, so no reading statement is open on UPGMAP while
            // it is updated.
            QSqlQuery r = Db::exec(
                conn, QStringLiteral("SELECT rowid, %1 FROM temp.UPGMAP").arg(inCols.join(QLatin1Char(','))));
            while (r.next()) {
                Key k{r.value(0).toLongLong(), {}};
                for (int i = 0; i < in.size(); ++i)
                    k.vals << readText(r.value(i + 1));
                distinct.push_back(std::move(k));
            }
        }
        QStringList outSets;
        for (const QString& c : outCols)
            outSets << c + QStringLiteral(" = ?");
        const QString upd = QStringLiteral("UPDATE temp.UPGMAP SET %1 WHERE rowid = ?")
                                .arg(outSets.join(QStringLiteral(", ")));
        QSqlQuery u(conn);
        // Prepared once. Outputs bind to positions 0 onward and the map rowid to the last
        // position, so conv must return one text per out column.
        if (!u.prepare(upd)) throw Db::statementError(u.lastError(), upd);
        for (const Key& k : distinct) {
            const QStringList res = conv(k.vals);
            for (int i = 0; i < res.size(); ++i)
                u.bindValue(i, res[i].isNull() ? QStringLiteral("") : res[i]);
            u.bindValue(res.size(), k.rowid);
            if (!u.exec()) throw Db::statementError(u.lastError(), upd);
        }
    }
    // Joins each table row to the map row of its own inputs and copies all outputs in one
    // statement.
    Db::exec(conn, QStringLiteral("UPDATE %1 SET %2 FROM temp.UPGMAP AS m WHERE %3")
                       .arg(t, fromMap.join(QStringLiteral(", ")), match.join(QStringLiteral(" AND "))));
    Db::exec(conn, QStringLiteral("DROP TABLE temp.UPGMAP"));
}

} // namespace

// For ZMASTER and ZAIRYOU, the first text SplitNameNum gives goes back to KIKAKU and the second to
// KTANKA.
void ConvKtanka(const QSqlDatabase& conn) {
    for (const char* t : {"ZMASTER", "ZAIRYOU"})
        rewriteRows(conn, t, {QStringLiteral("KIKAKU")}, {QStringLiteral("KIKAKU"), QStringLiteral("KTANKA")},
                    [](const QStringList& v) {
                        QString name, num;
                        basSub::SplitNameNum(v[0], name, num);
                        return QStringList{name, num};
                    });
}

// ParseKikaku gets KTANKA as price and KIKAKU as grade, may change both, and yields a unit; the
// three texts are written to KTANI, KIKAKU and KTANKA in that order.
void ConvKtani(const QSqlDatabase& conn) {
    for (const char* t : {"ZMASTER", "ZAIRYOU"})
        rewriteRows(conn, t, {QStringLiteral("KTANKA"), QStringLiteral("KIKAKU")},
                    {QStringLiteral("KTANI"), QStringLiteral("KIKAKU"), QStringLiteral("KTANKA")},
                    [](const QStringList& v) {
                        QString unit, price = v[0], grade = v[1];
                        basSub::ParseKikaku(unit, price, grade);
                        return QStringList{unit, grade, price};
                    });
}

} // namespace basFile
