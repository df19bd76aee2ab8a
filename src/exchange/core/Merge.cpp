#include "exchange/core/Merge.h"

#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/FileCheck.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/Purge.h"
#include "data/RecipeKinds.h"
#include "data/Schema.h"
#include "data/ZaiLoaders.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <vector>

namespace Exchange {

namespace {

const QString kAlias = QStringLiteral("hq");
const QString kCheckConn = QStringLiteral("exchange-check");

// Replaced wholesale, in this order.
const QStringList kCodeTables = {"CUKIND",   "KKIND",   "KKIND2", "RKIND",  "S4KIND",  "SYUAGI", "SYUGOHAN",
                                 "SYUSHEET", "SYUMISO", "ZKIND",  "ZKIND2", "SYSITEM", "SYSMEMO"};

// What the merge reads of the received file.
std::vector<DbCheck::TableNeed> needs() {
    std::vector<DbCheck::TableNeed> n = {
        {"RECIPE", {"ID", "HID", "KIND", "DATE", "PIC"}},
        {"KMASTER", {"ID", "HID", "NAME", "BUNRUI", "SEASON", "CUIS", "PIC", "PIC2", "PIC3"}},
        {"ZMASTER", {"ID", "HID", "NAME", "BUNRUI", "NETP", "TANI", "SHIIRE"}},
        {"KZMASTER", {"ID", "HID", "KID", "ZID"}},
        {"DISHORA", {"ID", "HID", "RID", "KID"}},
        {"ZAIRYOU", {"ID", "HID", "RID", "KID", "ZID", "KAKAKU"}},
        {"PUBLIMIT", {"MNO", "KID"}},
        {"ZUNIT", {"ID", "HID"}, true},
    };
    for (const QString& t : kCodeTables) {
        QStringList cols;
        if (t.startsWith(QLatin1String("SYU")))
            cols = {"DTV"};
        else if (t.startsWith(QLatin1String("SYS")))
            cols = {"ID"};
        else
            cols = {"ID", "HID"};
        if (t == QLatin1String("KKIND") || t == QLatin1String("ZKIND")) cols << "BUN";
        n.push_back({t, cols});
    }
    return n;
}

const QStringList kJpg = {QStringLiteral(".jpg")};

// Empty when the file can be merged; otherwise why not.
QString fileFault(const QString& path) {
    if (!QFileInfo(path).isFile()) return QStringLiteral("ファイルがありません");
    if (!DbCheck::HasSqliteHeader(path)) return QStringLiteral("データベースファイルではありません");
    struct Closer {
        ~Closer() { Db::closeConn(kCheckConn); }
    } closer;
    try {
        const QSqlDatabase db = DbCheck::OpenReadOnly(kCheckConn, path);
        if (!DbCheck::Undamaged(db)) return QStringLiteral("データベースファイルが壊れています");
        QString fault = DbCheck::LayoutFault(db, needs());
        if (!fault.isEmpty()) return fault;
        // The ingredients are read by their key straight from the file.
        if (Db::scalar(db,
                       QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('ZMASTER') WHERE name = 'ID' "
                                      "COLLATE NOCASE AND pk = 1 AND upper(type) = 'INTEGER'"))
                    .toInt() != 1 ||
            Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('ZMASTER') WHERE pk > 0"))
                    .toInt() != 1)
            return QStringLiteral("ZMASTER.ID がキーではありません");
        QSqlQuery q =
            Db::exec(db, QStringLiteral("SELECT PIC FROM RECIPE UNION SELECT PIC FROM KMASTER UNION "
                                        "SELECT PIC2 FROM KMASTER UNION SELECT PIC3 FROM KMASTER"));
        while (q.next()) {
            const QString n = q.value(0).toString();
            if (!n.isEmpty() && !IsBareName(n, kJpg))
                return QStringLiteral("写真の名前が正しくありません: %1").arg(n);
        }
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

// How a received column is written locally: an expression over the
// received row "s"; columns not named are copied as they are.
using Exprs = QHash<QString, QString>;

// A reference through a code table or TKIND: the local row (lowest ID)
// whose HID is the value, from the map xc_<ref> that codeMaps() makes; a
// value that matches nothing stays (as an integer).
QString codeRef(const QString& col, const QString& ref) {
    const QString c = Db::ident(col);
    return QStringLiteral("COALESCE((SELECT c.LOC FROM temp.xc_%1 c WHERE c.HID = CAST(s.%2 AS INTEGER)), "
                          "CAST(s.%2 AS INTEGER))")
        .arg(Db::ident(ref), c);
}

// A reference through a merged table's map (HID -> local ID); a value that
// matches nothing becomes 0, never an unrelated local row.
QString mapRef(const QString& col, const QString& mapOf) {
    return QStringLiteral("COALESCE((SELECT m.LOC FROM temp.xm_%1 m WHERE m.HID = CAST(s.%2 AS INTEGER)), 0)")
        .arg(Db::ident(mapOf), Db::ident(col));
}

class Merger {
  public:
    explicit Merger(const QSqlDatabase& db) : db_(db) {}

    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) { return Db::exec(db_, sql, binds); }

    // The received table as a work table with its ID read as an integer (XID).
    void load(const QString& table, const QString& src, const QString& where = QString()) {
        const QString q = QStringLiteral("xq_") + table;
        exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(q));
        exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT CAST(ID AS INTEGER) AS XID, * FROM hq.%2 %3")
                 .arg(q, Db::ident(src), where));
        exec(QStringLiteral("CREATE INDEX temp.%1_XID ON %1 (XID)").arg(q));
        work_ << q;
    }

    // Local columns (but ID, HID and TMP) that the received table has, and
    // what each is written from.
    void copyCols(const QString& table, const QString& schema, const QString& from, const Exprs& exprs,
                  QStringList& cols, QStringList& vals) {
        const QStringList have = Columns(db_, schema, from);
        for (const QString& c : Columns(db_, QStringLiteral("main"), table)) {
            const QString u = c.toUpper();
            if (u == QLatin1String("ID") || u == QLatin1String("HID") || u == QLatin1String("TMP")) continue;
            if (!have.contains(c, Qt::CaseInsensitive)) continue;
            cols << Db::ident(c);
            vals << exprs.value(u, QStringLiteral("s.") + Db::ident(c));
        }
    }

    // Row merge by HID: the local row with the lowest ID whose HID is the
    // received ID is overwritten, any other received row added. The map
    // xm_<table> (HID -> local ID, NEW = added now) is built with one read of
    // the local table.
    // src: the received table read straight from the file (its ID is then
    // its INTEGER PRIMARY KEY, as the file check makes sure); empty: the
    // work table xq_<table>.
    void mergeById(const QString& table, const Exprs& exprs = {}, const QString& src = QString()) {
        const QString t = Db::ident(table);
        const QString m = QStringLiteral("xm_") + table;
        const QString from =
            src.isEmpty() ? QStringLiteral("temp.xq_") + table : QStringLiteral("hq.") + Db::ident(src);
        const QString key = src.isEmpty() ? QStringLiteral("XID") : QStringLiteral("ID");
        exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(m));
        exec(QStringLiteral("CREATE TEMP TABLE %1 (HID INTEGER PRIMARY KEY, LOC INTEGER, NEW INTEGER)")
                 .arg(m));
        work_ << m;
        // HID 0 marks the store's own rows: never a received row's copy.
        exec(QStringLiteral(
                 "INSERT INTO temp.%1 (HID, LOC, NEW) SELECT HID, MIN(ID), 0 FROM main.%2 WHERE HID "
                 "<> 0 AND HID IN (SELECT %4 FROM %3) GROUP BY HID")
                 .arg(m, t, from, key));
        QStringList cols, vals;
        if (src.isEmpty())
            copyCols(table, QStringLiteral("temp"), QStringLiteral("xq_") + table, exprs, cols, vals);
        else
            copyCols(table, QStringLiteral("hq"), src, exprs, cols, vals);
        if (!cols.isEmpty())
            exec(QStringLiteral("UPDATE main.%1 SET (%2) = (SELECT %3 FROM %4 s WHERE s.%6 = main.%1.HID "
                                "ORDER BY s.rowid LIMIT 1) WHERE ID IN (SELECT LOC FROM temp.%5)")
                     .arg(t, cols.join(QLatin1Char(',')), vals.join(QLatin1Char(',')), from, m, key));
        const qint64 before =
            Db::scalar(db_, QStringLiteral("SELECT IFNULL(MAX(ID), 0) FROM main.%1").arg(t)).toLongLong();
        cols << QStringLiteral("HID");
        vals << QStringLiteral("s.") + key;
        exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4 s WHERE s.%6 NOT IN (SELECT HID "
                            "FROM temp.%5) ORDER BY s.%6")
                 .arg(t, cols.join(QLatin1Char(',')), vals.join(QLatin1Char(',')), from, m, key));
        exec(QStringLiteral(
                 "INSERT OR IGNORE INTO temp.%1 (HID, LOC, NEW) SELECT HID, MIN(ID), 1 FROM main.%2 "
                 "WHERE ID > ? GROUP BY HID")
                 .arg(m, t),
             {before});
        before_[table] = before;
    }

    // Rows that belong to a received recipe or dish (ownerCol through the
    // owner's map): always added, straight from the file, since their owner's
    // old rows are gone; never matched by HID to another owner's row.
    // Returns the highest local ID before the insert.
    qint64 insertOwned(const QString& table, const QString& ownerCol, const QString& ownerMap, Exprs exprs) {
        const QString t = Db::ident(table);
        exprs.insert(ownerCol.toUpper(), QStringLiteral("o.LOC"));
        QStringList cols, vals;
        copyCols(table, QStringLiteral("hq"), table, exprs, cols, vals);
        cols << QStringLiteral("HID");
        vals << QStringLiteral("CAST(s.ID AS INTEGER)");
        const qint64 before =
            Db::scalar(db_, QStringLiteral("SELECT IFNULL(MAX(ID), 0) FROM main.%1").arg(t)).toLongLong();
        exec(QStringLiteral(
                 "INSERT INTO main.%1 (%2) SELECT %3 FROM hq.%1 s INNER JOIN temp.xm_%4 o ON o.HID = "
                 "CAST(s.%5 AS INTEGER) ORDER BY CAST(s.ID AS INTEGER)")
                 .arg(t, cols.join(QLatin1Char(',')), vals.join(QLatin1Char(',')), Db::ident(ownerMap),
                      Db::ident(ownerCol)));
        before_[table] = before;
        return before;
    }

    // The highest local ID of a table before this merge added rows to it.
    qint64 before(const QString& table) const { return before_.value(table); }

    // HID -> local ID of the code tables, read once for all references.
    void codeMaps() {
        for (const char* r : {"RKIND", "KKIND", "S4KIND", "CUKIND", "ZKIND", "TKIND"}) {
            const QString m = QStringLiteral("xc_") + QLatin1String(r);
            exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(m));
            exec(QStringLiteral("CREATE TEMP TABLE %1 (HID INTEGER PRIMARY KEY, LOC INTEGER)").arg(m));
            exec(QStringLiteral(
                     "INSERT INTO temp.%1 (HID, LOC) SELECT HID, MIN(ID) FROM main.%2 WHERE HID <> 0 "
                     "GROUP BY HID")
                     .arg(m, QLatin1String(r)));
            work_ << m;
        }
    }

    void dropWork() {
        for (const QString& w : work_)
            exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(w));
        work_.clear();
    }

    QSqlDatabase db_;
    QStringList work_;
    QHash<QString, qint64> before_;
};

// Folds rows that repeat the name and class of the row kept before them
// (sorted by sortTail after the name in binary order and the class): every
// row of the group with a non-zero HID goes into the group's first row.
// Returns duplicate -> kept.
std::vector<std::pair<qint64, qint64>> duplicates(const QSqlDatabase& db, const QString& table,
                                                  const QString& sortTail) {
    std::vector<std::pair<qint64, qint64>> out;
    QSqlQuery q =
        Db::exec(db, QStringLiteral("SELECT ID, NAME, BUNRUI, HID FROM main.%1 ORDER BY NAME COLLATE "
                                    "BINARY, BUNRUI, %2")
                         .arg(Db::ident(table), sortTail));
    bool have = false;
    QString name;
    qint64 bunrui = 0, kept = 0;
    while (q.next()) {
        const QString n = q.value(1).toString();
        const qint64 b = q.value(2).toLongLong();
        if (have && n == name && b == bunrui) {
            if (basSub::NzZero(q.value(3)) != 0) out.emplace_back(q.value(0).toLongLong(), kept);
            continue;
        }
        have = true;
        name = n;
        bunrui = b;
        kept = q.value(0).toLongLong();
    }
    return out;
}

void fillDupMap(const QSqlDatabase& db, const QString& name,
                const std::vector<std::pair<qint64, qint64>>& dups) {
    Db::exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(name));
    Db::exec(db, QStringLiteral("CREATE TEMP TABLE %1 (DUP INTEGER PRIMARY KEY, KEEP INTEGER)").arg(name));
    PreparedQuery ins(db, QStringLiteral("INSERT INTO temp.%1 (DUP, KEEP) VALUES (?, ?)").arg(name));
    for (const auto& [dup, keep] : dups)
        ins.run({dup, keep});
}

// Rewrites the references of one table to folded rows in one UPDATE,
// whatever the number of duplicates: pairs of (column, duplicate map).
void foldRefs(const QSqlDatabase& db, const QString& table, const QList<QPair<QString, QString>>& refs) {
    QStringList sets, where;
    for (const auto& [col, map] : refs) {
        const QString c = Db::ident(col);
        sets << QStringLiteral("%1 = COALESCE((SELECT KEEP FROM temp.%2 WHERE DUP = main.%3.%1), %1)")
                    .arg(c, map, Db::ident(table));
        where << QStringLiteral("%1 IN (SELECT DUP FROM temp.%2)").arg(c, map);
    }
    Db::exec(db, QStringLiteral("UPDATE main.%1 SET %2 WHERE %3")
                     .arg(Db::ident(table), sets.join(QLatin1Char(',')), where.join(QStringLiteral(" OR "))));
}

// A kind and day with several recipes keeps the store's own recipes; with
// none, the one received now with the lowest HID (or, with none received
// now, the lowest HID). The other head-office recipes go with their rows.
void clearDupRecipes(const QSqlDatabase& db) {
    QSet<qint64> now;
    {
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT LOC FROM temp.xm_RECIPE"));
        while (q.next())
            now.insert(q.value(0).toLongLong());
    }
    std::vector<qint64> drop;
    QSqlQuery groups =
        Db::exec(db, QStringLiteral("SELECT KIND, DATE FROM main.RECIPE WHERE DATE IS NOT NULL AND "
                                    "DATE <> '' GROUP BY KIND, DATE HAVING COUNT(*) > 1"));
    std::vector<std::pair<QVariant, QVariant>> keys;
    while (groups.next())
        keys.emplace_back(groups.value(0), groups.value(1));
    groups = QSqlQuery();
    for (const auto& [kind, date] : keys) {
        struct R {
            qint64 id, hid;
            bool own, now;
        };
        std::vector<R> rows;
        QSqlQuery q = Db::exec(
            db, QStringLiteral("SELECT ID, HID FROM main.RECIPE WHERE KIND IS ? AND DATE = ?"), {kind, date});
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const qint64 hid = q.value(1).toLongLong();
            rows.push_back({id, hid, basSub::NzZero(q.value(1)) == 0, now.contains(id)});
        }
        const bool anyOwn = std::any_of(rows.begin(), rows.end(), [](const R& r) { return r.own; });
        const bool anyNow = std::any_of(rows.begin(), rows.end(), [](const R& r) { return r.now; });
        const R* keep = nullptr;
        if (!anyOwn)
            for (const R& r : rows)
                if ((!anyNow || r.now) &&
                    (!keep || r.hid < keep->hid || (r.hid == keep->hid && r.id < keep->id)))
                    keep = &r;
        for (const R& r : rows)
            if (!r.own && &r != keep) drop.push_back(r.id);
    }
    if (drop.empty()) return;
    Db::exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.xdr"));
    Db::exec(db, QStringLiteral("CREATE TEMP TABLE xdr (ID INTEGER PRIMARY KEY)"));
    PreparedQuery ins(db, QStringLiteral("INSERT OR IGNORE INTO temp.xdr (ID) VALUES (?)"));
    for (qint64 id : drop)
        ins.run({id});
    for (const char* t : {"DISHORA", "ZAIRYOU"})
        Db::exec(db, QStringLiteral("DELETE FROM main.%1 WHERE RID IN (SELECT ID FROM temp.xdr)")
                         .arg(QLatin1String(t)));
    Db::exec(db, QStringLiteral("DELETE FROM main.RECIPE WHERE ID IN (SELECT ID FROM temp.xdr)"));
    Db::exec(db, QStringLiteral("DROP TABLE temp.xdr"));
}

// Prices every line without a price: the received ones, and any other the
// store left unpriced, from the ingredient each now points to; each
// ingredient is read once.
void priceLines(const QSqlDatabase& db) {
    struct L {
        qint64 id;
        int zid;
        float wei;
        short wei2;
    };
    std::vector<L> lines;
    std::vector<ZaiInfo> recs;
    std::map<int, size_t> at;
    {
        QSqlQuery q = Db::exec(
            db, QStringLiteral("SELECT ID, ZID, QT, QT2 FROM main.ZAIRYOU WHERE KAKAKU IS NULL"));
        while (q.next()) {
            const L l{q.value(0).toLongLong(), readLong(q.value(1)), readSingle(q.value(2)),
                      readInt16(q.value(3))};
            lines.push_back(l);
            if (at.emplace(l.zid, recs.size()).second) {
                ZaiInfo z;
                z.ZID = l.zid;
                recs.push_back(z);
            }
        }
    }
    basFile::GetZMasterInfo(recs, 1, 1);
    // The prices go through a work table and into the lines in one statement.
    Db::exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.xp"));
    Db::exec(db, QStringLiteral("CREATE TEMP TABLE xp (ID INTEGER PRIMARY KEY, K)"));
    PreparedQuery ins(db, QStringLiteral("INSERT INTO temp.xp (ID, K) VALUES (?, ?)"));
    const TableDef& zt = *Schema::table(QStringLiteral("ZAIRYOU"));
    const ColDef& kakaku = *zt.col(QStringLiteral("KAKAKU"));
    for (const L& l : lines) {
        ZaiInfo z = recs[at[l.zid]];
        z.WEI = l.wei;
        z.WEI2 = l.wei2;
        ins.run({l.id, toDbValue(zt, kakaku, QVariant::fromValue(basSub::LineAmount(z)))});
    }
    Db::exec(db, QStringLiteral("UPDATE main.ZAIRYOU SET KAKAKU = (SELECT K FROM temp.xp WHERE xp.ID = "
                                "main.ZAIRYOU.ID) WHERE ID IN (SELECT ID FROM temp.xp)"));
    Db::exec(db, QStringLiteral("DROP TABLE temp.xp"));
}

// The store's renaming, by position in the kinds' display order.
void renameKinds(const QSqlDatabase& db) {
    QVector<QString> names, names2, logos;
    basFile::GetRnmchg(names, names2, logos);
    if (names.isEmpty()) return;
    std::vector<qint64> ids;
    {
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT ID FROM main.RKIND ORDER BY ODR"));
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
    }
    for (size_t i = 0; i < ids.size() && i < size_t(names.size()); ++i) {
        if (!names[i].trimmed().isEmpty())
            DbRow(QStringLiteral("RKIND"))
                .set(QStringLiteral("DTV"), names[i])
                .update(db, QStringLiteral("ID = ?"), {ids[i]});
        if (i < size_t(names2.size()) && !names2[i].trimmed().isEmpty())
            DbRow(QStringLiteral("RKIND"))
                .set(QStringLiteral("NAME2"), names2[i])
                .update(db, QStringLiteral("ID = ?"), {ids[i]});
        DbRow(QStringLiteral("RKIND"))
            .set(QStringLiteral("PIC"), i < size_t(logos.size()) ? logos[i] : QString())
            .update(db, QStringLiteral("ID = ?"), {ids[i]});
    }
}

QString recipePicName(qint64 hid) {
    return QStringLiteral("RH%1.jpg").arg(hid);
}

// Local names of a received dish's pictures: one per distinct received name.
void renameDishPics(Merger& mg, MergeOutput& out) {
    struct Row {
        qint64 rowid, xid;
        QString pics[3];
    };
    std::vector<Row> rows;
    {
        QSqlQuery q = mg.exec(QStringLiteral("SELECT rowid, XID, PIC2, PIC, PIC3 FROM temp.xq_KMASTER"));
        while (q.next())
            rows.push_back({q.value(0).toLongLong(),
                            q.value(1).toLongLong(),
                            {q.value(2).toString(), q.value(3).toString(), q.value(4).toString()}});
    }
    static const char* suffix[] = {"", "b", "c"};
    PreparedQuery upd(mg.db_, QStringLiteral("UPDATE temp.xq_KMASTER SET PIC2 = ?, PIC = ?, PIC3 = ? WHERE rowid = ?"));
    for (const Row& r : rows) {
        QHash<QString, QString> local;
        QString names[3];
        int next = 0;
        for (int k = 0; k < 3; ++k) {
            if (r.pics[k].isEmpty()) continue;
            auto it = local.find(r.pics[k]);
            if (it == local.end()) {
                it = local.insert(r.pics[k],
                                  QStringLiteral("KH%1%2.jpg").arg(r.xid).arg(QLatin1String(suffix[next++])));
                out.dishPics.append({r.pics[k], it.value()});
            }
            names[k] = it.value();
        }
        if (local.isEmpty()) continue;
        QVariantList binds;
        for (int k = 0; k < 3; ++k)
            binds << (r.pics[k].isEmpty() ? QVariant(r.pics[k]) : QVariant(names[k]));
        upd.run(binds << r.rowid);
    }
}

} // namespace

ReceivedNames NamesToOpen(const QString& path) {
    ReceivedNames out;
    if (!QFileInfo(path).isFile() || !DbCheck::HasSqliteHeader(path)) return out;
    struct Closer {
        ~Closer() { Db::closeConn(kCheckConn); }
    } closer;
    try {
        const QSqlDatabase db = DbCheck::OpenReadOnly(kCheckConn, path);
        QSqlQuery q =
            Db::exec(db, QStringLiteral("SELECT PIC FROM RECIPE UNION SELECT PIC FROM KMASTER UNION "
                                        "SELECT PIC2 FROM KMASTER UNION SELECT PIC3 FROM KMASTER"));
        while (q.next())
            if (const QString n = q.value(0).toString(); IsBareName(n, {QStringLiteral(".jpg")}))
                out.pictures << n;
        q = Db::exec(db, QStringLiteral("SELECT DISTINCT NAME2 FROM RKIND"));
        while (q.next())
            if (const QString n = q.value(0).toString(); !n.isEmpty()) out.kinds << n;
    } catch (const DbError&) {
        return ReceivedNames();
    }
    return out;
}

Result MergeReceived(const QString& path, MergeOutput& out, const Progress& progress,
                     const MergeOptions& options) {
    out = MergeOutput();
    if (progress) progress(QStringLiteral("データの格納中"));
    const QString fault = fileFault(path);
    if (!fault.isEmpty())
        return Result::refused(QStringLiteral("受信したデータを取り込めません。\n%1").arg(fault));

    const QSqlDatabase db = Db::conn();
    try {
        Db::attach(db, path, kAlias);
        TransGuard g(db);
        Merger mg(db);

        // Publication limits of this store: those kinds' recipes are not merged.
        mg.exec(QStringLiteral("DROP TABLE IF EXISTS temp.xlim"));
        mg.exec(QStringLiteral("CREATE TEMP TABLE xlim AS SELECT DISTINCT CAST(KID AS INTEGER) AS KID FROM "
                               "hq.PUBLIMIT WHERE CAST(MNO AS INTEGER) = ? AND KID IS NOT NULL"),
                {gMiseNo});
        mg.work_ << QStringLiteral("xlim");

        // Code tables, copied by column name.
        for (const QString& t : kCodeTables) {
            const QStringList theirs = Columns(db, kAlias, t);
            QStringList cols;
            for (const QString& c : Columns(db, QStringLiteral("main"), t))
                if (theirs.contains(c, Qt::CaseInsensitive)) cols << Db::ident(c);
            mg.exec(QStringLiteral("DELETE FROM main.%1").arg(t));
            if (!cols.isEmpty())
                mg.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM hq.%1")
                            .arg(t, cols.join(QLatin1Char(','))));
        }
        struct CodeRef {
            const char *table, *col, *ref;
        };
        for (const CodeRef& r : {CodeRef{"KKIND", "BUN", "KKIND2"}, CodeRef{"SYUAGI", "DTV", "ZKIND2"},
                                 CodeRef{"SYUGOHAN", "DTV", "ZKIND2"}, CodeRef{"SYUSHEET", "DTV", "ZKIND2"},
                                 CodeRef{"SYUMISO", "DTV", "ZKIND2"}, CodeRef{"ZKIND", "BUN", "ZKIND2"}})
            mg.exec(QStringLiteral("UPDATE main.%1 SET %2 = (SELECT MIN(r.ID) FROM main.%3 r WHERE r.HID = "
                                   "main.%1.%2) WHERE %2 IN (SELECT HID FROM main.%3)")
                        .arg(QLatin1String(r.table), QLatin1String(r.col), QLatin1String(r.ref)));

        // The head office's kinds as sent, for its workbooks' short names.
        {
            TableDef rkn = *Schema::table(QStringLiteral("RKIND"));
            rkn.name = QStringLiteral("RKINDN");
            mg.exec(QStringLiteral("DROP TABLE IF EXISTS main.RKINDN"));
            mg.exec(Schema::createTableSql(rkn));
            const QStringList theirs = Columns(db, kAlias, QStringLiteral("RKIND"));
            QStringList cols;
            for (const ColDef& c : rkn.cols)
                if (theirs.contains(c.name, Qt::CaseInsensitive)) cols << Db::ident(c.name);
            mg.exec(QStringLiteral("INSERT INTO main.RKINDN (%1) SELECT %1 FROM hq.RKIND")
                        .arg(cols.join(QLatin1Char(','))));
        }

        // Units, when the file has them.
        if (HasTable(db, kAlias, QStringLiteral("ZUNIT"))) {
            mg.load(QStringLiteral("TKIND"), QStringLiteral("ZUNIT"));
            mg.mergeById(QStringLiteral("TKIND"));
        }

        mg.codeMaps();

        // Recipes; pictures take names no store recipe has.
        mg.load(QStringLiteral("RECIPE"), QStringLiteral("RECIPE"),
                QStringLiteral("WHERE CAST(KIND AS INTEGER) NOT IN (SELECT KID FROM temp.xlim)"));
        {
            QSqlQuery q =
                mg.exec(QStringLiteral("SELECT PIC, XID FROM temp.xq_RECIPE WHERE PIC <> '' ORDER BY XID"));
            while (q.next())
                out.recipePics.append({q.value(0).toString(), recipePicName(q.value(1).toLongLong())});
        }
        mg.mergeById(QStringLiteral("RECIPE"),
                     {{QStringLiteral("KIND"), codeRef(QStringLiteral("KIND"), QStringLiteral("RKIND"))},
                      {QStringLiteral("PIC"),
                       QStringLiteral("CASE WHEN s.PIC <> '' THEN 'RH' || s.XID || '.jpg' ELSE s.PIC END")},
                      // The store works the cost ratio out from its own prices.
                      {QStringLiteral("MGENKAR"), QStringLiteral("NULL")}});
        // A received recipe's dish rows and lines replace the local ones.
        for (const char* t : {"DISHORA", "ZAIRYOU"})
            mg.exec(QStringLiteral(
                        "DELETE FROM main.%1 WHERE RID IN (SELECT LOC FROM temp.xm_RECIPE WHERE NEW = 0)")
                        .arg(QLatin1String(t)));
        {
            const QVariant d = Db::scalar(
                db,
                QStringLiteral("SELECT MIN(DATE) FROM temp.xq_RECIPE WHERE DATE IS NOT NULL AND DATE <> ''"));
            out.firstDate = d.isNull() ? QDate() : readDate(d);
            if (!out.firstDate.isValid()) out.firstDate = Globals::today();
            out.cutoff = out.firstDate.addMonths(-3);
        }

        // Dishes; a matched dish's ingredient list is replaced.
        mg.load(QStringLiteral("KMASTER"), QStringLiteral("KMASTER"));
        renameDishPics(mg, out);
        mg.mergeById(QStringLiteral("KMASTER"),
                     {{QStringLiteral("BUNRUI"), codeRef(QStringLiteral("BUNRUI"), QStringLiteral("KKIND"))},
                      {QStringLiteral("SEASON"), codeRef(QStringLiteral("SEASON"), QStringLiteral("S4KIND"))},
                      {QStringLiteral("CUIS"), codeRef(QStringLiteral("CUIS"), QStringLiteral("CUKIND"))}});
        mg.exec(QStringLiteral(
            "DELETE FROM main.KZMASTER WHERE KID IN (SELECT LOC FROM temp.xm_KMASTER WHERE NEW = 0)"));

        // Ingredients; suppliers never travel.
        mg.mergeById(QStringLiteral("ZMASTER"),
                     {{QStringLiteral("BUNRUI"), codeRef(QStringLiteral("BUNRUI"), QStringLiteral("ZKIND"))},
                      {QStringLiteral("TANI"), codeRef(QStringLiteral("TANI"), QStringLiteral("TKIND"))},
                      {QStringLiteral("SHIIRE"), QStringLiteral("NULL")}},
                     QStringLiteral("ZMASTER"));

        if (progress) progress(QStringLiteral("重複データの確認中"));
        // Received ingredients and dishes that repeat the name and class of
        // a row kept before them; both maps first.
        fillDupMap(db, QStringLiteral("xdz"),
                   duplicates(db, QStringLiteral("ZMASTER"), QStringLiteral("NETP DESC, HID")));
        fillDupMap(db, QStringLiteral("xdk"),
                   duplicates(db, QStringLiteral("KMASTER"), QStringLiteral("HID")));
        mg.work_ << QStringLiteral("xdz") << QStringLiteral("xdk");
        // The received rows below reach the kept rows through their maps.
        auto redirect = [&](const QString& map, const QString& dups) {
            mg.exec(QStringLiteral(
                        "UPDATE temp.%1 SET LOC = (SELECT KEEP FROM temp.%2 WHERE DUP = LOC) WHERE LOC IN "
                        "(SELECT DUP FROM temp.%2)")
                        .arg(map, dups));
        };
        redirect(QStringLiteral("xm_ZMASTER"), QStringLiteral("xdz"));

        // Rows of received dishes and recipes only; a missing dish or
        // ingredient becomes 0 (shown as deleted), never an unrelated row.
        // A folded dish's own list goes with it below.
        mg.insertOwned(QStringLiteral("KZMASTER"), QStringLiteral("KID"), QStringLiteral("KMASTER"),
                       {{QStringLiteral("ZID"), mapRef(QStringLiteral("ZID"), QStringLiteral("ZMASTER"))}});
        redirect(QStringLiteral("xm_KMASTER"), QStringLiteral("xdk"));
        mg.insertOwned(QStringLiteral("DISHORA"), QStringLiteral("RID"), QStringLiteral("RECIPE"),
                       {{QStringLiteral("KID"), mapRef(QStringLiteral("KID"), QStringLiteral("KMASTER"))}});
        mg.insertOwned(QStringLiteral("ZAIRYOU"), QStringLiteral("RID"), QStringLiteral("RECIPE"),
                       {{QStringLiteral("KID"), mapRef(QStringLiteral("KID"), QStringLiteral("KMASTER"))},
                        {QStringLiteral("ZID"), mapRef(QStringLiteral("ZID"), QStringLiteral("ZMASTER"))},
                        {QStringLiteral("KAKAKU"), QStringLiteral("NULL")}});

        // Rows added by this merge can be referenced only by rows added by
        // it (keys are never reused), and those already point at the kept
        // rows. Only a duplicate that was there before (as when the store
        // renamed its own row to a received name) has references elsewhere:
        // then every row is looked at, one UPDATE per referencing table.
        const bool newOnly =
            Db::scalar(
                db,
                QStringLiteral("SELECT (SELECT COUNT(*) FROM temp.xdz WHERE DUP <= ?) + (SELECT COUNT(*) "
                               "FROM temp.xdk WHERE DUP <= ?)"),
                {mg.before(QStringLiteral("ZMASTER")), mg.before(QStringLiteral("KMASTER"))})
                .toInt() == 0;
        if (!newOnly) {
            foldRefs(db, QStringLiteral("KZMASTER"), {{QStringLiteral("ZID"), QStringLiteral("xdz")}});
            foldRefs(db, QStringLiteral("ZAIRYOU"),
                     {{QStringLiteral("ZID"), QStringLiteral("xdz")},
                      {QStringLiteral("KID"), QStringLiteral("xdk")}});
            foldRefs(db, QStringLiteral("DISHORA"), {{QStringLiteral("KID"), QStringLiteral("xdk")}});
        }
        mg.exec(QStringLiteral("DELETE FROM main.ZMASTER WHERE ID IN (SELECT DUP FROM temp.xdz)"));
        mg.exec(QStringLiteral("DELETE FROM main.KZMASTER WHERE KID IN (SELECT DUP FROM temp.xdk)"));
        mg.exec(QStringLiteral("DELETE FROM main.KMASTER WHERE ID IN (SELECT DUP FROM temp.xdk)"));
        clearDupRecipes(db);

        // Only pictures that a merged row still names are worth fetching.
        {
            QSet<QString> named;
            QSqlQuery q = mg.exec(QStringLiteral(
                "SELECT PIC FROM main.RECIPE WHERE PIC LIKE 'RH%' UNION SELECT PIC FROM main.KMASTER WHERE "
                "PIC LIKE "
                "'KH%' UNION SELECT PIC2 FROM main.KMASTER WHERE PIC2 LIKE 'KH%' UNION SELECT PIC3 FROM "
                "main.KMASTER WHERE PIC3 LIKE 'KH%'"));
            while (q.next())
                named.insert(q.value(0).toString());
            auto keep = [&](QVector<QPair<QString, QString>>& pairs) {
                pairs.erase(std::remove_if(
                                pairs.begin(), pairs.end(),
                                [&](const QPair<QString, QString>& p) { return !named.contains(p.second); }),
                            pairs.end());
            };
            keep(out.recipePics);
            keep(out.dishPics);
        }

        if (progress) progress(QStringLiteral("価格の再計算中"));
        priceLines(db);
        renameKinds(db);

        mg.dropWork();
        g.commit();
    } catch (const DbError& e) {
        // The guard has rolled everything back; the file is let go.
        DetachQuietly(db, kAlias);
        out = MergeOutput();
        return Result::failed(QStringLiteral("データの格納に失敗しました。\n%1").arg(e.message()));
    }
    DetachQuietly(db, kAlias);
    // What the merged rows name is placed before the purge, which may fail
    // or be cut short and must not leave them without their pictures.
    if (options.committed) options.committed(out);
    if (options.purge) {
        try {
            basFile::PurgeOldData(out.cutoff);
        } catch (const DbError& e) {
            return Result::failed(QStringLiteral("古いデータの削除に失敗しました。\n%1").arg(e.message()));
        }
    }
    return {};
}

} // namespace Exchange
