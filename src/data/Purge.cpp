#include "data/Purge.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

namespace basFile {

namespace {

const QString kTmp = QStringLiteral("TMP");
const QString kOwn = QStringLiteral("(HID = 0 OR HID IS NULL)");

void dropTmpIgnoringErrors(const QString& table) {
    try {
        if (Db::columnExists(Db::conn(), table, kTmp))
            Db::exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN TMP").arg(Db::ident(table)));
    } catch (const DbError&) {
    }
}

// One table stage: delete the received rows that none of the keep conditions
// holds for, in one statement (one pass over the table instead of marking
// every row through a work column, which also rewrote the table twice). A
// marking column left by an interrupted older purge is dropped first. The
// table name comes from the fixed list below.
void stage(const QString& table, const QString& keep, bool turnAfter) {
    dropTmpIgnoringErrors(table);
    {
        TransGuard g;
        // A keep condition that comes out Null (a Null NETP, a Null in a
        // reference list) keeps nothing.
        Db::exec(QStringLiteral("DELETE FROM %1 WHERE NOT %2 AND COALESCE((%3), 0) = 0")
                     .arg(Db::ident(table), kOwn, keep));
        g.commit();
    }
    if (turnAfter) QCoreApplication::processEvents();
}

// Case folding of the database's NOCASE: ASCII letters only.
QString foldAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

// Deletes the pictures of a folder matching pattern that no row names. The
// stored names are read once (`names` selects them), so the cost grows with
// the rows plus the files, not their product.
void purgePictures(const QString& dir, const QString& pattern, const QString& names) {
    if (dir.isEmpty()) return;
    const QDir d(dir);
    // Every name is listed before any file is deleted.
    const QStringList files = d.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot);
    if (files.isEmpty()) return;
    QSet<QString> named;
    QSqlQuery q = Db::exec(names);
    while (q.next())
        named.insert(foldAscii(q.value(0).toString()));
    for (const QString& name : files) {
        if (named.contains(foldAscii(name))) continue;
        QFile::remove(d.filePath(name)); // a file that cannot go stays
    }
}

} // namespace

void PurgeOldData(const QDate& cutoff) {
    {
        TransGuard g;
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID > 1 AND DATE < ? AND DATE <> ''"),
                 {basSub::DateLit(cutoff)});
        g.commit();
    }
    stage(QStringLiteral("DISHORA"), QStringLiteral("RID IN (SELECT ID FROM RECIPE)"), true);
    stage(QStringLiteral("ZAIRYOU"), QStringLiteral("RID IN (SELECT ID FROM RECIPE)"), true);
    // The dishes and ingredients the kept lines use, read in one pass over the lines.
    Db::exec(QStringLiteral("DROP TABLE IF EXISTS temp.PURGE_USED"));
    Db::exec(QStringLiteral("CREATE TEMP TABLE PURGE_USED AS SELECT DISTINCT KID, ZID FROM ZAIRYOU"));
    struct DropUsed {
        ~DropUsed() {
            try {
                Db::exec(QStringLiteral("DROP TABLE IF EXISTS temp.PURGE_USED"));
            } catch (const DbError&) {
            }
        }
    } dropUsed;
    stage(QStringLiteral("KMASTER"),
          QStringLiteral("ID IN (SELECT KID FROM temp.PURGE_USED) OR ID IN (SELECT KID FROM DISHORA)"), true);
    stage(QStringLiteral("KZMASTER"), QStringLiteral("KID IN (SELECT ID FROM KMASTER)"), true);
    stage(QStringLiteral("ZMASTER"),
          QStringLiteral("NETP <> 0 OR ID IN (SELECT ZID FROM temp.PURGE_USED) OR "
                         "ID IN (SELECT ZID FROM KZMASTER)"),
          false);

    // Picture names are used only as names inside their folder. A dish's
    // pictures are named by any of its three picture columns.
    purgePictures(gRpicDir, QStringLiteral("r*.jpg"),
                  QStringLiteral("SELECT PIC FROM RECIPE WHERE PIC LIKE 'r%'"));
    purgePictures(gKpicDir, QStringLiteral("k*.jpg"),
                  QStringLiteral("SELECT PIC2 FROM KMASTER WHERE PIC2 LIKE 'k%' UNION ALL "
                                 "SELECT PIC FROM KMASTER WHERE PIC LIKE 'k%' UNION ALL "
                                 "SELECT PIC3 FROM KMASTER WHERE PIC3 LIKE 'k%'"));
    PurgeOldXls(cutoff);
}
void PurgeOldXls(const QDate& cutoff) {
    const QString c = cutoff.toString(QStringLiteral("yyMMdd"));
    const QDir d(gProgDir);
    const QStringList names = d.entryList({QStringLiteral("*.xls")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const int len = name.size();
        if (len < 10) continue; // fewer than six characters before the extension
        const QString s = name.mid(len - 10, 6);
        bool digits = true;
        for (QChar ch : s)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) digits = false;
        if (digits && s < c) QFile::remove(d.filePath(name));
    }
}

} // namespace basFile
