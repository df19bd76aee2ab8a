/*
 * Fills ingredient records from ZMASTER and a dish's lines from KZMASTER, and answers name lookups
 * in ZMASTER, KMASTER and SMASTER. GetZMasterInfo reads the columns of kZMasterInfoCols by
 * position through fillZMasterInfo. For up to 64 records it runs one prepared statement per
 * record; above that it runs chunked IN queries. Either way, a ZID without a row gets setDeleted's
 * placeholder values. GetKZMasterWei then adds the weights of a dish's lines to records already
 * filled.
 */
#include "data/ZaiLoaders.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/PreparedQuery.h"

#include <map>
#include <set>

namespace basFile {

namespace {

// A record whose ingredient no longer exists: shown, never refused.
void setDeleted(ZaiInfo& z) {
    // Resets every field the loader fills, including those specSw and hoSw would skip, so nothing
    // from an earlier read remains. BUDOM becomes 1, not 0, matching the loader's rule.
    z.NAME = QStringLiteral("削除された材料");
    z.PNAME = QStringLiteral("[削除された材料]");
    z.KIKAKU = QStringLiteral("材料マスターから削除されています");
    z.KTANKA.clear();
    z.KTANI.clear();
    z.MAKER.clear();
    z.HKIKAKU.clear();
    z.HMAKER.clear();
    z.HAKI = 0;
    z.TANI = 0;
    z.TW = Money();
    z.KAKAKU = Money();
    z.KAKAKUW = Money();
    z.TGSKYU = Money();
    z.SHIIRE = 0;
    z.KTYPE = 0;
    z.STANI = 0;
    z.IRI = 0;
    z.BUNRUI = 0;
    z.NAIYOU = 0;
    z.SOURYOU = 0;
    z.FUE = 0;
    z.HID = 0;
    z.HKTANKA = Money();
    z.BUDOM = 1;
}

// The column name is spliced into the statement text; only the ID is bound.
QString zmasterText(const char* column, int zid) {
    // Column names come from the fixed calls below.
    return readText(
        Db::scalar(QStringLiteral("SELECT %1 FROM ZMASTER WHERE ID = ?").arg(QLatin1String(column)), {zid}));
}

} // namespace

namespace {

// The order is a contract with fillZMasterInfo's offsets (NAME at off+0, HMAKER at off+24). A
// column added here must get its index there too.
const char* const kZMasterInfoCols =
    "NAME, PNAME, KIKAKU, MAKER, KTANKA, KTANI, KAKAKU, KAKAKUW, KTYPE, TANI, TW, HAKI, TGSKYU, "
    "SHIIRE, STANI, IRI, BUNRUI, NAIYOU, SOURYOU, FUE, BUDOM, HID, HKTANKA, HKIKAKU, HMAKER";

// Fills a record from a row of kZMasterInfoCols.
// off: the index of NAME in the row.
void fillZMasterInfo(ZaiInfo& z, const QSqlQuery& q, int specSw, int hoSw, int off) {
    // off is 0 for the per-record query and 1 for the batch query, whose first column is ID.
    z.NAME = readText(q.value(off + 0));
    z.PNAME = readText(q.value(off + 1));
    // With specSw non-zero the four text fields keep what the record already held.
    if (specSw == 0) {
        z.KIKAKU = readText(q.value(off + 2));
        z.MAKER = readText(q.value(off + 3));
        z.KTANKA = readText(q.value(off + 4));
        z.KTANI = readText(q.value(off + 5));
    }
    z.KAKAKU = readMoney(q.value(off + 6));
    z.KAKAKUW = readMoney(q.value(off + 7));
    z.KTYPE = readInt16(q.value(off + 8));
    z.TANI = readInt16(q.value(off + 9));
    z.TW = readMoney(q.value(off + 10));
    z.HAKI = readInt16(q.value(off + 11));
    z.TGSKYU = readMoney(q.value(off + 12));
    z.SHIIRE = readLong(q.value(off + 13));
    z.STANI = readInt16(q.value(off + 14));
    z.IRI = readLong(q.value(off + 15));
    z.BUNRUI = readLong(q.value(off + 16));
    z.NAIYOU = readLong(q.value(off + 17));
    z.SOURYOU = readLong(q.value(off + 18));
    z.FUE = readSingle(q.value(off + 19));
    z.BUDOM = readSingle(q.value(off + 20));
    // A BUDOM read as 0 is taken as 1.
    if (z.BUDOM == 0) z.BUDOM = 1;
    if (hoSw == 0) {
        z.HID = readLong(q.value(off + 21));
        z.HKTANKA = readMoney(q.value(off + 22));
        z.HKIKAKU = readText(q.value(off + 23));
        z.HMAKER = readText(q.value(off + 24));
    }
}

} // namespace

void GetZMasterInfo(std::vector<ZaiInfo>& recs, int specSw, int hoSw) {
    // Many records (a whole received transfer's lines): each ingredient is
    // read once, by chunks of bound keys, instead of one statement a record.
    if (recs.size() > 64) {
        // Records are grouped by ZID, so an ingredient repeated across records is read once and
        // fills all of them; the map keeps IDs ascending.
        std::map<int, std::vector<ZaiInfo*>> byId;
        for (ZaiInfo& z : recs)
            byId[z.ZID].push_back(&z);
        auto it = byId.begin();
        while (it != byId.end()) {
            QVariantList ids;
            QStringList marks;
            // At most 500 distinct IDs per statement. For example, 1,200 IDs run as three
            // statements of 500, 500 and 200.
            for (; it != byId.end() && ids.size() < 500; ++it) {
                ids << it->first;
                marks << QStringLiteral("?");
            }
            QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, %1 FROM ZMASTER WHERE ID IN (%2)")
                                       .arg(QLatin1String(kZMasterInfoCols), marks.join(QLatin1Char(','))),
                                   ids);
            // found keeps only the first row of an ID that appears twice. It also lists the IDs
            // that were answered, so the loop below can give the rest (ZID 0 among them)
            // placeholder values.
            std::set<int> found;
            while (q.next()) {
                const int id = q.value(0).toInt();
                if (!found.insert(id).second)
                    continue; // the first row of a repeated key, as one lookup finds
                for (ZaiInfo* z : byId[id])
                    fillZMasterInfo(*z, q, specSw, hoSw, 1);
            }
            for (const QVariant& id : ids)
                if (!found.count(id.toInt()))
                    for (ZaiInfo* z : byId[id.toInt()])
                        setDeleted(*z);
        }
        return;
    }
    // Prepared once and run once per record; a repeated ZID is read again each time.
    PreparedQuery pq(
        QStringLiteral("SELECT %1 FROM ZMASTER WHERE ID = ?").arg(QLatin1String(kZMasterInfoCols)));
    for (ZaiInfo& z : recs) {
        QSqlQuery& q = pq.run({z.ZID});
        if (!q.next()) {
            setDeleted(z);
            continue;
        }
        fillZMasterInfo(z, q, specSw, hoSw, 0);
    }
}

void GetKZMasterWei(int kid, std::vector<ZaiInfo>& recs) {
    PreparedQuery pq(
        QStringLiteral("SELECT WEI, WEI2, TEKAZU FROM KZMASTER WHERE KID = ? AND ZID = ? ORDER BY ODR, ID"));
    for (ZaiInfo& z : recs) {
        QSqlQuery& q = pq.run({kid, z.ZID});
        // An ingredient the dish no longer lists keeps what it had.
        if (!q.next()) continue;
        z.WEI = readSingle(q.value(0));
        z.WEI2 = readInt16(q.value(1));
        z.TEKAZU = readInt16(q.value(2));
    }
}

void GetKZMasterList(int kid, QVector<int>& ids, int& count) {
    ids.clear();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ZID FROM KZMASTER WHERE KID = ? ORDER BY ODR, ID"), {kid});
    while (q.next())
        ids << readLong(q.value(0));
    // count always equals ids.size().
    count = ids.size();
}

QString GetZMasterKikaku(int zid) {
    return zmasterText("KIKAKU", zid);
}
QString GetZMasterMaker(int zid) {
    return zmasterText("MAKER", zid);
}
QString GetZMasterKtanka(int zid) {
    return zmasterText("KTANKA", zid);
}
QString GetZMasterKtani(int zid) {
    return zmasterText("KTANI", zid);
}

std::optional<int> GetZMasterID(const QString& name) {
    const QVariant v =
        Db::scalar(QStringLiteral("SELECT ID FROM ZMASTER WHERE NAME = ? ORDER BY ID LIMIT 1"), {name});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return readLong(v);
}

bool ExistKMasterName(const QString& name) {
    return Db::exec(QStringLiteral("SELECT 1 FROM KMASTER WHERE NAME = ? LIMIT 1"), {name}).next();
}

bool ExistSMasterName(const QString& name) {
    return Db::exec(QStringLiteral("SELECT 1 FROM SMASTER WHERE NAME = ? LIMIT 1"), {name}).next();
}

QString GetSMasterName(int sid) {
    return readText(Db::scalar(QStringLiteral("SELECT NAME FROM SMASTER WHERE ID = ?"), {sid}));
}

QString GetSMasterName2(int sid) {
    return GetSMasterName(sid);
}

} // namespace basFile
