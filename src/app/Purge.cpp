#include "app/Purge.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace basFile {

namespace {

const QString kTmp = QStringLiteral("TMP");

void dropTmpIgnoringErrors(const QString& table) {
    try {
        if (Db::columnExists(Db::conn(), table, kTmp))
            Db::exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN TMP").arg(Db::ident(table)));
    } catch (const DbError&) {
    }
}

// One table stage: mark own rows and the rows the given statements reach,
// delete the unmarked rows. The table name comes from the fixed list below.
// `marks` run in order, with an event-loop turn where an entry is empty.
void stage(const QString& table, const QStringList& marks, bool turnAfter) {
    const QString t = Db::ident(table);
    dropTmpIgnoringErrors(table);
    try {
        TransGuard g;
        Db::exec(QStringLiteral("ALTER TABLE %1 ADD TMP INT").arg(t));
        Db::exec(QStringLiteral("UPDATE %1 SET TMP=0").arg(t));
        Db::exec(QStringLiteral("UPDATE %1 SET TMP=1 WHERE HID = 0 OR HID IS NULL").arg(t));
        for (const QString& m : marks) {
            if (m.isEmpty())
                QCoreApplication::processEvents();
            else
                Db::exec(m);
        }
        Db::exec(QStringLiteral("DELETE FROM %1 WHERE TMP = 0").arg(t));
        Db::exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN TMP").arg(t));
        g.commit();
    } catch (...) {
        // The rollback takes the column away with it; a column that
        // survived some other way is dropped here all the same.
        dropTmpIgnoringErrors(table);
        throw;
    }
    if (turnAfter) QCoreApplication::processEvents();
}

// Deletes the pictures of a folder matching pattern that no row names.
void purgePictures(const QString& dir, const QString& pattern, const QString& lookup) {
    if (dir.isEmpty()) return;
    const QDir d(dir);
    // Every name is listed before any file is deleted.
    const QStringList names = d.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (Db::exec(lookup, {name}).next()) continue;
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
    stage(QStringLiteral("DISHORA"),
          {QStringLiteral("UPDATE DISHORA SET TMP=1 WHERE TMP <> 1 AND RID IN (SELECT ID FROM RECIPE)")},
          true);
    stage(QStringLiteral("ZAIRYOU"),
          {QStringLiteral("UPDATE ZAIRYOU SET TMP=1 WHERE TMP <> 1 AND RID IN (SELECT ID FROM RECIPE)")},
          true);
    stage(QStringLiteral("KMASTER"),
          {QStringLiteral("UPDATE KMASTER SET TMP=1 WHERE TMP <> 1 AND ID IN (SELECT KID FROM ZAIRYOU)"),
           QString(),
           QStringLiteral("UPDATE KMASTER SET TMP=1 WHERE TMP <> 1 AND ID IN (SELECT KID FROM DISHORA)")},
          true);
    stage(QStringLiteral("KZMASTER"),
          {QStringLiteral("UPDATE KZMASTER SET TMP=1 WHERE TMP <> 1 AND KID IN (SELECT ID FROM KMASTER)")},
          true);
    stage(QStringLiteral("ZMASTER"),
          {QStringLiteral("UPDATE ZMASTER SET TMP=1 WHERE NETP <> 0"),
           QStringLiteral("UPDATE ZMASTER SET TMP=1 WHERE TMP <> 1 AND ID IN (SELECT ZID FROM ZAIRYOU)"),
           QString(),
           QStringLiteral("UPDATE ZMASTER SET TMP=1 WHERE TMP <> 1 AND ID IN (SELECT ZID FROM KZMASTER)")},
          false);

    // Picture names are bound, and used only as names inside their folder.
    purgePictures(gRpicDir, QStringLiteral("r*.jpg"),
                  QStringLiteral("SELECT 1 FROM RECIPE WHERE PIC = ? COLLATE NOCASE LIMIT 1"));
    purgePictures(gKpicDir, QStringLiteral("k*.jpg"),
                  QStringLiteral("SELECT 1 FROM KMASTER WHERE PIC2 = ? COLLATE NOCASE LIMIT 1"));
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
