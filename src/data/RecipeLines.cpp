/*
 * Loads a recipe's ingredient lines and adds dish master data from KMASTER, supplier names from
 * SMASTER and per-group values from DISHORA, and writes those group values back. LoadRecipeLines
 * fixes the order: it reads the lines, fills the ingredient data through GetZMasterInfo, numbers
 * the groups with SetRptrNo, and then runs GetKMasterInfo, SetSMasterNames and GetDishoraRows. The
 * lines of one dish or group lie next to each other, so each lookup reuses the previous line's
 * values while its key repeats. Each call prepares its statements once and runs them per key.
 */
#include "data/RecipeLines.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/Schema.h"
#include "data/ZaiLoaders.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>

namespace basFile {

QString PictureIn(const QString& dir, const QString& name) {
    const QString n = name.trimmed();
    // Separators, wildcards, colons and the names "." and ".." are refused, so the name can only
    // reach an entry directly inside dir.
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) return QString();
    for (QChar c : n)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('*') ||
            c == QLatin1Char('?') || c == QLatin1Char(':'))
            return QString();
    const QString path = QDir(dir).filePath(n);
    // The path is returned only when it is an existing regular file; a folder or a missing file
    // gives "".
    return QFileInfo(path).isFile() ? path : QString();
}

void GetKMasterInfo(RecipeLines& lines) {
    // Through the inner joins, a dish whose BUNRUI has no KKIND, or whose KKIND.BUN has no KKIND2,
    // finds no row and is shown as deleted.
    PreparedQuery pq(QStringLiteral(
        "SELECT KMASTER.ID, KMASTER.NAME, KMASTER.PNAME, KMASTER.SHIKOMI, KMASTER.TOUJITSU, KMASTER.BUNRUI, "
        "KMASTER.MAKE, KMASTER.PIC2, KMASTER.WAGIF, KKIND2.FLG "
        "FROM (KMASTER INNER JOIN KKIND ON KMASTER.BUNRUI = KKIND.ID) INNER JOIN KKIND2 ON KKIND.BUN = "
        "KKIND2.ID "
        "WHERE KMASTER.ID = ?"));
    bool have = false;
    int lastKid = 0;
    RecipeLine last;
    for (RecipeLine& l : lines) {
        // Reuse applies only to consecutive lines with the same KID; the same dish further down is
        // queried again.
        if (have && l.KID == lastKid) {
            l.NAME = last.NAME;
            l.PNAME = last.PNAME;
            l.SHIKOMI = last.SHIKOMI;
            l.TOUJITSU = last.TOUJITSU;
            l.KBunrui = last.KBunrui;
            l.InfoFlg = last.InfoFlg;
            l.FLG = last.FLG;
            l.KFLG = last.KFLG;
            continue;
        }
        QSqlQuery& q = pq.run({l.KID});
        // A missing dish sets only NAME and PNAME. last is not updated, so the next line with this
        // KID queries again.
        if (!q.next()) {
            l.NAME = QStringLiteral("削除されました");
            l.PNAME.clear();
            continue;
        }
        l.NAME = readText(q.value(1));
        l.PNAME = readText(q.value(2));
        l.SHIKOMI = readText(q.value(3));
        l.TOUJITSU = readText(q.value(4));
        l.KBunrui = readLong(q.value(5));
        // Bit 1 marks a non-blank MAKE and bit 2 an existing picture, so both together give 3.
        l.InfoFlg = readText(q.value(6)).trimmed().isEmpty() ? 0 : 1;
        if (!PictureIn(gKpicDir, readText(q.value(7))).isEmpty()) l.InfoFlg += 2;
        l.KFLG = static_cast<uint8_t>(readLong(q.value(9)));
        l.FLG = readLong(q.value(8));
        have = true;
        lastKid = readLong(q.value(0));
        last = l;
    }
}

void SetSMasterNames(RecipeLines& lines) {
    PreparedQuery pq(QStringLiteral("SELECT NAME FROM SMASTER WHERE ID = ?"));
    // A recipe's lines come from a handful of suppliers: each is read once.
    QHash<int, QString> names;
    for (RecipeLine& l : lines) {
        // SHIIRE 0 means the line has no supplier.
        if (l.Zai.SHIIRE == 0) {
            l.SiireName.clear();
            continue;
        }
        auto hit = names.constFind(l.Zai.SHIIRE);
        if (hit == names.cend()) {
            QSqlQuery& q = pq.run({l.Zai.SHIIRE});
            // A supplier without a row is cached as empty, so it is not queried again.
            hit = names.insert(l.Zai.SHIIRE, q.next() ? readText(q.value(0)) : QString());
        }
        l.SiireName = *hit;
    }
}

namespace {

// The text ends with "FROM DISHORA " so that a WHERE clause can follow directly. The column order
// fixes the indices that takeRow reads.
const char* const kDishoraCols =
    "SZNAME, SUMWF, MAKE, DEKI, KUMI, ADVI, KWPP, KNP, SHIKOMI, TOUJITSU, CNT, FLG FROM DISHORA ";

void takeRow(RecipeLine& l, const QSqlQuery& q) {
    l.SZNAME = readText(q.value(0));
    l.SUMWF = readMoney(q.value(1));
    auto text = [&](int i, QString& field) {
        const QString t = readText(q.value(i));
        // An empty DISHORA text keeps the line's existing value; the zero checks below do the same
        // for KWPP and KNP.
        if (!t.isEmpty()) field = t;
    };
    text(2, l.MAKE);
    text(3, l.DEKI);
    text(4, l.KUMI);
    text(5, l.ADVI);
    const float kwpp = readSingle(q.value(6));
    if (kwpp != 0) l.KWPP = kwpp;
    const float knp = readSingle(q.value(7));
    if (knp != 0) l.KNP = knp;
    text(8, l.ShikomiR);
    text(9, l.ToujitsuR);
    l.CNT = readLong(q.value(10));
    // A count below 1 (including Null) is raised to 1.
    if (l.CNT < 1) l.CNT = 1;
    // Only bit 2 of DISHORA's FLG is added to the FLG that GetKMasterInfo set: line FLG 1 with
    // DISHORA FLG 6 gives 3.
    l.FLG = (readLong(q.value(11)) & 2) | l.FLG;
}

// Copies exactly the fields that takeRow and a later overwrite can set, so a reused line matches a
// queried one.
void copyGroupValues(RecipeLine& l, const RecipeLine& from) {
    l.SZNAME = from.SZNAME;
    l.SUMWF = from.SUMWF;
    l.MAKE = from.MAKE;
    l.DEKI = from.DEKI;
    l.KUMI = from.KUMI;
    l.ADVI = from.ADVI;
    l.KWPP = from.KWPP;
    l.KNP = from.KNP;
    l.CNT = from.CNT;
    l.ShikomiR = from.ShikomiR;
    l.ToujitsuR = from.ToujitsuR;
    l.FLG = from.FLG;
}

} // namespace

void GetDishoraRows(int rid, RecipeLines& lines) {
    const QString cols = QLatin1String(kDishoraCols);
    // "+RPTR": looked up through the recipe; the index on the group number
    // alone holds that number of every recipe.
    PreparedQuery byGroup(QStringLiteral("SELECT %1WHERE RID = ? AND +RPTR = ? ORDER BY ID").arg(cols));
    // A row written before group numbers existed (RPTR 0 or Null) comes first.
    PreparedQuery byDish(QStringLiteral("SELECT %1WHERE RID = ? AND KID = ? ORDER BY CASE WHEN "
                                        "COALESCE(RPTR, 0) = 0 THEN 0 ELSE 1 END, ID")
                             .arg(cols));
    bool have = false;
    int lastGrp = 0;
    int lastKid = 0;
    RecipeLine last;
    for (RecipeLine& l : lines) {
        // Lines without a group number (older files) are told apart by dish.
        if (have && l.RGRP == lastGrp && (l.RGRP != 0 || l.KID == lastKid)) {
            copyGroupValues(l, last);
            continue;
        }
        QSqlQuery* q = nullptr;
        if (l.RGRP != 0) {
            // The group number is tried first. run finishes the previous result before binding
            // again.
            q = &byGroup.run({rid, l.RGRP});
            if (!q->next()) q = nullptr;
        }
        // Falls back to the dish when RGRP is 0 or the group has no DISHORA row.
        if (!q) {
            q = &byDish.run({rid, l.KID});
            if (!q->next()) q = nullptr;
        }
        // With no row only SZNAME and SUMWF are cleared. have stays unchanged, so the next line of
        // the group queries again.
        if (!q) {
            l.SZNAME.clear();
            l.SUMWF = Money();
            continue;
        }
        takeRow(l, *q);
        have = true;
        lastGrp = l.RGRP;
        lastKid = l.KID;
        last = l;
    }
}

// An empty text is stored as '' (a null QString would bind as Null).
namespace {
QString text(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

void SetDishoraRows(int rid, const RecipeLines& lines) {
    // An empty list opens no transaction and writes nothing.
    if (lines.empty()) return;
    TransGuard g;
    PreparedQuery byGroup(QStringLiteral("SELECT ID FROM DISHORA WHERE RID = ? AND +RPTR = ? ORDER BY ID"));
    // Rows written before group numbers existed hold 0 or Null.
    PreparedQuery oldRow(QStringLiteral(
        "SELECT ID FROM DISHORA WHERE RID = ? AND KID = ? AND (RPTR = 0 OR RPTR IS NULL) ORDER BY ID"));
    bool have = false;
    int lastGrp = 0;
    for (const RecipeLine& l : lines) {
        // One DISHORA row is written per run of equal RGRP, with the values of the run's first
        // line.
        if (have && l.RGRP == lastGrp) continue;
        int id = 0;
        bool setGroup = false;
        // Looks for a row with the group number first, then for an older row of the same dish
        // without one; that older row is adopted by giving it this RPTR.
        if (QSqlQuery& q = byGroup.run({rid, l.RGRP}); q.next()) {
            id = readLong(q.value(0));
        } else if (QSqlQuery& q2 = oldRow.run({rid, l.KID}); q2.next()) {
            id = readLong(q2.value(0));
            setGroup = true;
        }
        // Both reads are finished so that neither statement still holds an open result while
        // DISHORA is written.
        byGroup.query().finish();
        oldRow.query().finish();
        DbRow row(QStringLiteral("DISHORA"));
        row.set("SZNAME", text(l.SZNAME))
            .set("SUMWF", l.SUMWF)
            .set("MAKE", text(l.MAKE))
            .set("DEKI", text(l.DEKI))
            .set("KUMI", text(l.KUMI))
            .set("ADVI", text(l.ADVI))
            .set("KWPP", l.KWPP)
            .set("KNP", l.KNP)
            .set("CNT", l.CNT)
            .set("FLG", l.FLG)
            .set("SHIKOMI", text(l.ShikomiR))
            .set("TOUJITSU", text(l.ToujitsuR));
        // No matching row means a new one, tied to the recipe, the dish and the group.
        if (id == 0) {
            row.set("RID", rid).set("KID", l.KID).set("RPTR", l.RGRP).insert();
        } else {
            if (setGroup) row.set("RPTR", l.RGRP);
            row.update(QStringLiteral("ID = ?"), {id});
        }
        have = true;
        lastGrp = l.RGRP;
    }
    g.commit();
}

void SetRptrNo(RecipeLines& lines) {
    if (lines.empty()) return;
    // When any line already has a group number of 1 or more, all numbers are left as they are.
    for (const RecipeLine& l : lines)
        if (l.RGRP >= 1) return;
    int no = 1;
    lines[0].RGRP = no;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A new group starts where the KID changes: KIDs 5,5,8,5 give groups 1,1,2,3.
        if (lines[i].KID != lines[i - 1].KID) ++no;
        lines[i].RGRP = no;
    }
}

int GetIdentity(const QSqlDatabase& db) {
    // The database's last insert id is narrowed to int.
    return static_cast<int>(Db::lastInsertId(db));
}

void LoadRecipeLines(int rid, RecipeLines& lines, int notOrdered) {
    lines.clear();
    // The column indices below must follow the column order of kRecipeLineSql.
    QSqlQuery q = Db::exec(basFile::kRecipeLineSql, {rid});
    // The ingredient data is collected in a parallel vector, so GetZMasterInfo handles all lines
    // in one call; it is then moved into the lines by index.
    std::vector<ZaiInfo> zai;
    while (q.next()) {
        RecipeLine l;
        l.KID = readLong(q.value(0));
        l.ID = readLong(q.value(1));
        l.RGRP = readLong(q.value(2));
        // A stored STOCK of 1 stays 1; any other value becomes notOrdered.
        l.STOCK = readLong(q.value(3)) == 1 ? 1 : notOrdered;
        l.KAKAKU = readMoney(q.value(4));
        ZaiInfo z;
        z.ZID = readLong(q.value(5));
        z.WEI = readSingle(q.value(6));
        z.WEI2 = readInt16(q.value(7));
        z.KIKAKU = readText(q.value(8));
        z.MAKER = readText(q.value(9));
        z.KTANKA = readText(q.value(10));
        z.KTANI = readText(q.value(11));
        z.HID = readLong(q.value(12));
        z.HKTANKA = readMoney(q.value(13));
        z.HKIKAKU = readText(q.value(14));
        z.HMAKER = readText(q.value(15));
        l.TEKAZU = readLong(q.value(16));
        l.TMQTS = readText(q.value(17));
        l.SKSJ = readText(q.value(18));
        l.BASYO = readText(q.value(19));
        l.BASYOI = readText(q.value(20));
        l.BASYOC = readText(q.value(21));
        l.YOUKI = readText(q.value(22));
        l.SHIYOU = readText(q.value(23));
        l.SKM = readText(q.value(24));
        l.ZAIKO = readText(q.value(25));
        l.HKAKAKU = readMoney(q.value(26));
        lines.push_back(std::move(l));
        zai.push_back(std::move(z));
    }
    q.finish();
    // A recipe without lines skips every lookup.
    if (lines.empty()) return;
    GetZMasterInfo(zai, 1, 1);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].Zai = std::move(zai[i]);
    // SetRptrNo must run before GetDishoraRows, which groups by RGRP. GetKMasterInfo must also run
    // first, because takeRow adds to the FLG it sets.
    SetRptrNo(lines);
    GetKMasterInfo(lines);
    SetSMasterNames(lines);
    GetDishoraRows(rid, lines);
}

} // namespace basFile

namespace basSub {

// Counts the consecutive lines from index that share its KID: KIDs 5,5,8 at index 0 give 2. An
// index out of range gives 0.
int GetRunCount(const RecipeLines& lines, int index) {
    if (index < 0 || index >= static_cast<int>(lines.size())) return 0;
    int n = 1;
    for (size_t i = index + 1; i < lines.size() && lines[i].KID == lines[index].KID; ++i)
        ++n;
    return n;
}

} // namespace basSub
