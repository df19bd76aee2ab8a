#include "calendar/CalMoveData.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeLines.h"
#include "data/RecipePlace.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace CalMoveData {

namespace {

// Every column of the table but its key, as the file has them (older files
// may lack columns a newer one has).
QStringList copyColumns(const QString& table) {
    QStringList cols;
    for (const QString& c : Db::columnNames(Db::conn(), table))
        if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            cols << QStringLiteral("\"%1\"").arg(Db::ident(c));
    return cols;
}

// Copies the rows of srcRid into the table, pointing them at newRid, in
// their stored order.
void copyChildRows(const QString& table, int srcRid, int newRid) {
    const QStringList cols = copyColumns(table);
    QStringList sel = cols;
    for (QString& c : sel)
        if (c.compare(QLatin1String("\"RID\""), Qt::CaseInsensitive) == 0) c = QStringLiteral("?");
    Db::exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE RID = ? ORDER BY ID")
                 .arg(Db::ident(table), cols.join(','), sel.join(',')),
             {newRid, srcRid});
}

} // namespace

int FindRecipe(int kind, const QDate& day) {
    return readLong(
        Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE = ? ORDER BY ID LIMIT 1"),
                   {kind, basSub::DateLit(day)}));
}

bool Move(int srcKind, const QDate& srcDate, int dstKind, const QDate& dstDate) {
    // The look at the destination and the move are one.
    TransGuard g;
    const int id = FindRecipe(srcKind, srcDate);
    if (id == 0) return false;
    basFile::RecipePlace to = *basFile::GetRecipePlace(id);
    to.kind = dstKind;
    to.day = dstDate;
    basFile::ClaimRecipePlace(id, to);
    DbRow("RECIPE").set("DATE", dstDate).set("KIND", dstKind).update(QStringLiteral("ID = ?"), {id});
    g.commit();
    return true;
}

CopyResult Copy(int srcKind, const QDate& srcDate, int dstKind, const QDate& dstDate) {
    CopyResult r;
    QString srcPic;
    {
        TransGuard g;
        const int src = FindRecipe(dstKind, dstDate) == 0 ? FindRecipe(srcKind, srcDate) : 0;
        if (src != 0) {
            // The copy carries the source's number, if any, as well.
            basFile::RecipePlace to = *basFile::GetRecipePlace(src);
            to.kind = dstKind;
            to.day = dstDate;
            basFile::ClaimRecipePlace(-1, to);
            const QStringList cols = copyColumns(QStringLiteral("RECIPE"));
            Db::exec(QStringLiteral("INSERT INTO RECIPE (%1) SELECT %1 FROM RECIPE WHERE ID = ?")
                         .arg(cols.join(',')),
                     {src});
            const int newId = static_cast<int>(Db::lastInsertId());
            srcPic = readText(Db::scalar(QStringLiteral("SELECT PIC FROM RECIPE WHERE ID = ?"), {src}));
            DbRow row(QStringLiteral("RECIPE"));
            row.set("DATE", dstDate).set("KIND", dstKind);
            if (!srcPic.isEmpty()) {
                r.picture = QStringLiteral("R%1.jpg").arg(newId);
                row.set("PIC", r.picture);
            }
            row.update(QStringLiteral("ID = ?"), {newId});
            copyChildRows(QStringLiteral("ZAIRYOU"), src, newId);
            copyChildRows(QStringLiteral("DISHORA"), src, newId);
            r.newId = newId;
        }
        g.commit();
    }
    // Files are touched only once the rows are safely in.
    if (r.newId != 0 && !srcPic.isEmpty()) r.pictureCopied = CopyPicture(srcPic, r.picture);
    return r;
}

bool CopyPicture(const QString& srcName, const QString& dstName) {
    const QString from = basFile::PictureIn(gRpicDir, srcName);
    if (from.isEmpty() || dstName.isEmpty()) return false;
    const QString to = QDir(gRpicDir).filePath(dstName);
    if (QDir::cleanPath(from) == QDir::cleanPath(to)) return true;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // Written beside the target and renamed over it: an old file of that
    // name is replaced whole, or stays as it was when the copy fails.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace CalMoveData
