/*
 * Reads recipe kinds and the RNMCHG renaming table into parallel vectors, answers whether a kind
 * has a recipe on a day and its highest SPNO, and converts logo paths between their stored and
 * file forms. LogoStoreText and LogoFilePath are inverse for files under gProgDir: the first
 * stores a relative path and the second resolves it against gProgDir again. SetRnmchg replaces the
 * whole table inside one transaction guard.
 */
#include "data/RecipeKinds.h"

#include "data/CodeTables.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace basFile {

namespace {
// An empty text is stored as '' (a null QString would bind as Null).
QString text(const QString& s) {
    // Both strings are stored as ''; only a null QString is replaced.
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

bool ExistRecipe(int kind, const QDate& day) {
    // The day is compared in the form that DateLit gives; LIMIT 1 stops at the first match.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT 1 FROM RECIPE WHERE KIND = ? AND DATE = ? LIMIT 1"),
                           {kind, basSub::DateLit(day)});
    return q.next();
}

QString GetRKindName(int id) {
    return readText(Db::scalar(QStringLiteral("SELECT DTV FROM RKIND WHERE ID = ?"), {id}));
}

QString GetRKindName2(int id, int received) {
    if (received != 0) {
        // RKINDN exists only after a store download; any failure reads as "".
        try {
            // The table is checked first, so a file without RKINDN gives "" instead of a statement
            // error.
            if (!Db::tableExists(Db::conn(), QStringLiteral("RKINDN"))) return QString();
            return readText(Db::scalar(QStringLiteral("SELECT NAME2 FROM RKINDN WHERE ID = ?"), {id}));
        } catch (const DbError&) {
            return QString();
        }
    }
    return readText(Db::scalar(QStringLiteral("SELECT NAME2 FROM RKIND WHERE ID = ?"), {id}));
}

void GetRKindName2List(QVector<int>& ids, QVector<QString>& names2) {
    ids.clear();
    names2.clear();
    // The table is the one GeTblName(5) names, which the RKIND-only reads below do not use.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, NAME2 FROM %1 ORDER BY ODR").arg(GeTblName(5)));
    while (q.next()) {
        ids << readLong(q.value(0));
        names2 << readText(q.value(1));
    }
}

void GetRKindList(QVector<int>& ids, QVector<QString>& names) {
    ids.clear();
    names.clear();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, DTV FROM %1 ORDER BY ODR").arg(GeTblName(5)));
    while (q.next()) {
        ids << readLong(q.value(0));
        names << readText(q.value(1));
    }
}

int GetMaxSpno(int kind) {
    return readLong(Db::scalar(QStringLiteral("SELECT MAX(SPNO) FROM RECIPE WHERE KIND = ?"), {kind}));
}

void GetRKindPicList(QVector<QString>& names, QVector<int>& ids, QVector<QString>& pics) {
    names.clear();
    ids.clear();
    pics.clear();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT DTV, ID, PIC FROM RKIND ORDER BY ODR"));
    while (q.next()) {
        names << readText(q.value(0));
        ids << readLong(q.value(1));
        // Each stored logo is resolved through LogoFilePath, so callers get a usable file path.
        pics << LogoFilePath(readText(q.value(2)));
    }
}

void GetRnmchg(QVector<QString>& names, QVector<QString>& names2, QVector<QString>& logos) {
    names.clear();
    names2.clear();
    logos.clear();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT VV, NAME2, LOGO FROM RNMCHG ORDER BY ODR"));
    while (q.next()) {
        names << readText(q.value(0));
        names2 << readText(q.value(1));
        logos << readText(q.value(2));
    }
}

void SetRnmchg(const QVector<QString>& names, const QVector<QString>& names2, const QVector<QString>& logos) {
    TransGuard g;
    // The delete and the inserts share one guard.
    Db::exec(QStringLiteral("DELETE FROM RNMCHG"));
    for (int i = 0; i < names.size(); ++i) {
        // When names2 or logos is shorter than names, value(i) gives a null QString, which is
        // stored as ''.
        DbRow("RNMCHG")
            .set("ODR", i)
            .set("VV", text(names[i]))
            .set("NAME2", text(names2.value(i)))
            .set("LOGO", text(logos.value(i)))
            .insert();
    }
    g.commit();
}

QString LogoStoreText(const QString& filePath) {
    if (filePath.isEmpty()) return filePath;
    // For example, "C:/prog/logo/a.png" with gProgDir "C:/prog" becomes "logo/a.png".
    const QString abs = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    if (gProgDir.isEmpty()) return abs;
    const QString rel = QDir(gProgDir).relativeFilePath(abs);
    // A file on another drive comes back absolute from relativeFilePath, and a file above the
    // folder starts with "..". Both keep the absolute form.
    if (rel.isEmpty() || QDir::isAbsolutePath(rel) || rel == QLatin1String("..") ||
        rel.startsWith(QLatin1String("../")))
        return abs;
    return rel;
}

QString LogoFilePath(const QString& stored) {
    // An empty or absolute stored text is returned unchanged.
    if (stored.isEmpty() || QDir::isAbsolutePath(stored) || gProgDir.isEmpty()) return stored;
    return QDir::cleanPath(QDir(gProgDir).filePath(stored));
}

} // namespace basFile
