/*
 * Builds the upload file: a new database at gTransPath is attached as szdb, its three tables are
 * created, and SMASTER and SUBZR are filled from main in one transaction before the file is
 * detached. SUBZR takes the ingredients named by a line whose recipe exists, through the join with
 * RECIPE. Any DbError ends in a quiet detach and the removal of the partial file.
 */
#include "exchange/core/StoreUpload.h"

#include "data/Db.h"
#include "data/Globals.h"

#include <QFile>
#include <QFileInfo>

namespace Exchange {

namespace {
const QString kAlias = QStringLiteral("szdb");
}

Result MakeSZDB() {
    QFile::remove(gTransPath);
    // A file that survives the removal would be attached as it is and its CREATE TABLE steps would
    // meet existing tables, so the run stops first.
    if (QFileInfo::exists(gTransPath)) return Result::refused(kNoWorkFile);
    const QSqlDatabase db = Db::conn();
    try {
        Db::attach(db, gTransPath, kAlias);
        {
            TransGuard g(db);
            Db::exec(db, QStringLiteral("CREATE TABLE szdb.SYSITEM(MNO INT)"));
            Db::exec(db, QStringLiteral("CREATE TABLE szdb.SUBZR(ZID INT, KAKAKU MONEY, KTANKA VARCHAR(12), "
                                        "KTANI VARCHAR(32), KMAKER VARCHAR(32), KIKAKU VARCHAR(50), "
                                        "SHIIRE INT)"));
            Db::exec(db, QStringLiteral("CREATE TABLE szdb.SMASTER(ID INT, NAME VARCHAR(50))"));
            Db::exec(db,
                     QStringLiteral("INSERT INTO szdb.SMASTER (ID, NAME) SELECT ID, NAME FROM main.SMASTER "
                                    "ORDER BY ID"));
            // Texts are cut to the file's widths: the store's grade price text
            // may be 32 characters, the file holds 12.
            Db::exec(db, QStringLiteral(
                             "INSERT INTO szdb.SUBZR (ZID, KAKAKU, KTANKA, KTANI, KMAKER, KIKAKU, SHIIRE) "
                             "SELECT ID, KAKAKU, substr(KTANKA, 1, 12), substr(KTANI, 1, 32), "
                             "substr(MAKER, 1, 32), substr(KIKAKU, 1, 50), SHIIRE FROM main.ZMASTER "
                             "WHERE ID IN (SELECT ZAIRYOU.ZID FROM main.ZAIRYOU INNER JOIN main.RECIPE "
                             "ON ZAIRYOU.RID = RECIPE.ID) ORDER BY ID"));
            g.commit();
        }
        // The detach follows the guard's scope, since SQLite refuses to detach a database while a
        // transaction is open on it.
        Db::detach(db, kAlias);
    } catch (const DbError& e) {
        DetachQuietly(db, kAlias);
        QFile::remove(gTransPath);
        return Result::failed(QStringLiteral("%1\n%2").arg(kNoWorkFile, e.message()));
    }
    return {};
}

} // namespace Exchange
