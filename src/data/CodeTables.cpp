/*
 * Reads and rewrites the nine classification tables as parallel arrays, and looks up single codes
 * in them. GetKindData counts a table's rows, then reads them in ODR order into a CodeList,
 * filling only the columns that kind has. SetKindData writes a list back inside one savepoint: it
 * marks every row ODR -1, updates or inserts each entry with its position as ODR, then deletes the
 * rows still at -1. The KKIND2 lookups follow KKIND.BUN to its KKIND2 row, and one helper serves
 * both the S4KIND and CUKIND lookups.
 */
#include "data/CodeTables.h"

#include "data/Db.h"
#include "data/Fatal.h"
#include "data/Fields.h"
#include "data/Schema.h"

#include <QSqlQuery>

// All six arrays get the same length, so one index addresses one row across them; count() reads
// the length of names.
void CodeList::resize(int n) {
    names.resize(n);
    ids.resize(n);
    bun.resize(n);
    colors.resize(n);
    kama.resize(n);
    flg.resize(n);
}

namespace basFile {

QString GeTblName(TblKind kind) {
    static const char* const names[] = {"ZKIND", "ZKIND2", "KKIND",  "KKIND2", "TKIND",
                                        "RKIND", "SKIND",  "S4KIND", "CUKIND"};
    // The array has nine names, so kind 9 or -1 would read past it; Fatal::fail ends the process
    // instead of returning.
    if (kind < 0 || kind > 8) Fatal::fail(QStringLiteral("Error  GeTblName : %1").arg(kind));
    return QString::fromLatin1(names[kind]);
}

void GetKindData(TblKind kind, int mode, CodeList& list) {
    const QString table = GeTblName(kind);
    // The count sizes the arrays before the rows are read. The loop below stops at the count or at
    // the last row, whichever comes first, so an entry the query does not reach keeps its default
    // values. The table name comes from the fixed list only.
    const int n = Db::scalar(QStringLiteral("SELECT COUNT(*) AS Cnt FROM %1").arg(table)).toInt();
    // Cleared first, so an empty table leaves no entries from an earlier call.
    list = CodeList();
    if (n <= 0) return;
    list.resize(n);
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM %1 ORDER BY ODR").arg(table));
    for (int i = 0; i < n && q.next(); ++i) {
        list.names[i] = readText(q.value("DTV"));
        list.ids[i] = readLong(q.value("ID"));
        // ZKIND and KKIND (kinds 0 and 2) carry BUN. A null or empty value reads as 0 through
        // NzZero, and cint32 rounds the number.
        if (kind == 0 || kind == 2) list.bun[i] = cint32(basSub::NzZero(q.value("BUN")));
        if (kind == 2 || kind == 7 || kind == 8) {
            const QVariant c = q.value("COLOR");
            // A row with no stored colour gets Schema::kColorWindow.
            list.colors[i] = c.isNull() ? Schema::kColorWindow : readLong(c);
        }
        if (kind == 3) {
            list.kama[i] = readLong(q.value("KAMA"));
            const QString prfx = readText(q.value("PRFX"));
            // Kind 3 is KKIND2. In mode 1, PRFX "A" with DTV "rice" becomes "A:rice"; SetKindData
            // splits the text at the first colon again.
            if (mode == 1 && !prfx.isEmpty()) list.names[i] = prfx + ':' + list.names[i];
            list.flg[i] = readLong(q.value("FLG"));
        }
    }
}

void SetKindData(TblKind kind, const CodeList& list) {
    const QString table = GeTblName(kind);
    TransGuard g;
    // Every row is marked first, so the final DELETE removes exactly the rows the list no longer
    // holds; rows written below get ODR 0 to n-1.
    Db::exec(QStringLiteral("UPDATE %1 SET ODR = -1").arg(table));
    for (int i = 0; i < list.count(); ++i) {
        DbRow row(table);
        QString text = list.names[i];
        // QVector::value gives 0 when the index is past the end of bun.
        if (kind == 0 || kind == 2) row.set("BUN", list.bun.value(i));
        if (kind == 3) {
            // Only the first colon splits: "A:rice:x" stores PRFX "A" and DTV "rice:x". Text with
            // no colon stores an empty PRFX.
            const int colon = text.indexOf(':');
            if (colon >= 0) {
                row.set("PRFX", text.left(colon));
                text = text.mid(colon + 1);
            } else {
                row.set("PRFX", QString());
            }
            row.set("KAMA", list.kama.value(i));
            row.set("FLG", list.flg.value(i));
        }
        row.set("DTV", text);
        row.set("ODR", i);
        if (kind == 2 || kind == 7 || kind == 8) row.set("COLOR", list.colors.value(i));
        const int id = list.ids.value(i);
        // ID -1 marks an entry added in the editor, so the database assigns its key.
        if (id == -1) {
            row.insert();
        } else if (row.update(QStringLiteral("ID = ?"), {id}) == 0) {
            // Deleted by another window meanwhile: the user's row is not
            // dropped; it comes back under its ID, so references to it hold.
            row.set("ID", id);
            row.insert();
        }
    }
    // Rows left at ODR -1 were not in the list.
    Db::exec(QStringLiteral("DELETE FROM %1 WHERE ODR = -1").arg(table));
    // Nothing is kept until this release; an exception thrown earlier lets the guard roll back,
    // leaving the table as it was.
    g.commit();
}

namespace {
// Joins KKIND to its KKIND2 group through BUN. A missing KKIND row, or a BUN with no group, gives
// an invalid QVariant, which the readers below turn into empty text or 0. The column name comes
// only from the fixed literals in this file.
QVariant kkind2Value(const char* col, int kkindId) {
    return Db::scalar(QStringLiteral("SELECT KKIND2.%1 FROM KKIND INNER JOIN KKIND2 ON KKIND.BUN = KKIND2.ID "
                                     "WHERE KKIND.ID = ?")
                          .arg(QString::fromLatin1(col)),
                      {kkindId});
}
} // namespace

QString GetKKind2Name(int id) {
    return readText(kkind2Value("DTV", id));
}
int GetKKind2Kama(int id) {
    return readLong(kkind2Value("KAMA", id));
}
uint8_t GetKKind2Flg(int id) {
    // The cast keeps only the low byte of the stored FLG value.
    return static_cast<uint8_t>(readLong(kkind2Value("FLG", id)));
}
QString GetKKind2Prfx(int id) {
    return readText(kkind2Value("PRFX", id));
}

// Follows ZMASTER.BUNRUI to ZKIND, then ZKIND.BUN to ZKIND2, giving "Group : Class". A missing
// master or class row gives empty text; a missing group gives the class alone.
QString GetZKindText(int zmasterId) {
    QSqlQuery z = Db::exec(QStringLiteral("SELECT BUNRUI FROM ZMASTER WHERE ID = ?"), {zmasterId});
    if (!z.next()) return QString();
    QSqlQuery k = Db::exec(QStringLiteral("SELECT * FROM ZKIND WHERE ID = ?"), {readLong(z.value(0))});
    if (!k.next()) return QString();
    const QString cls = readText(k.value("DTV"));
    QSqlQuery g = Db::exec(QStringLiteral("SELECT * FROM ZKIND2 WHERE ID = ?"), {readLong(k.value("BUN"))});
    if (g.next()) return readText(g.value("DTV")) + QStringLiteral(" : ") + cls;
    return cls;
}

bool ExistZKind(int id) {
    return Db::exec(QStringLiteral("SELECT * FROM ZKIND WHERE ID = ?"), {id}).next();
}
bool ExistKKind(int id) {
    return Db::exec(QStringLiteral("SELECT * FROM KKIND WHERE ID = ?"), {id}).next();
}

// True as soon as one SMBUN row of the SID points through BUN to an existing ZKIND2 row; rows
// whose BUN points to no group are passed over.
bool ExistSmbun(int smasterId) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM SMBUN WHERE SID = ?"), {smasterId});
    while (q.next())
        if (Db::exec(QStringLiteral("SELECT * FROM ZKIND2 WHERE ID = ?"), {readLong(q.value("BUN"))}).next())
            return true;
    return false;
}

namespace {
// Shared by GetSeason and GetCuisine. An unknown ID gives empty text and RGB(255, 255, 255), which
// is white. A found row with a null COLOR reads as 0 through readLong.
void seasonLike(const char* table, int id, QString& text, int& color) {
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(QString::fromLatin1(table)), {id});
    if (q.next()) {
        text = readText(q.value("DTV"));
        color = readLong(q.value("COLOR"));
    } else {
        text.clear();
        color = RGB(255, 255, 255);
    }
}
} // namespace

void GetSeason(int id, QString& text, int& color) {
    seasonLike("S4KIND", id, text, color);
}
void GetCuisine(int id, QString& text, int& color) {
    seasonLike("CUKIND", id, text, color);
}

} // namespace basFile
