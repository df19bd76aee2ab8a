/*
 * Opens, runs and probes SQLite databases through named Qt connections, and turns each failure
 * into a DbError. openFile and createFile replace any connection of the same name, then
 * applyPragmas checks that the file reads as a database. exec prepares, binds and runs every
 * statement; scalar, lastInsertId and the catalog probes are built on it. statementError splits a
 * failure into words for the user and the statement for standard error. TransGuard wraps work in a
 * savepoint with its own name, which its destructor rolls back unless commit ran first.
 */
#include "data/Db.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <cstdio>

namespace Db {

namespace {

// The driver's own text is preferred; Qt's general text is used when the driver gives none.
QString errText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

// What went wrong, in words a user can act on, from SQLite's result code.
QString reasonWords(const QSqlError& e) {
    bool ok = false;
    // Extended result codes keep the primary code in their low byte, so 517 & 0xff = 5 still reads
    // as busy. A native code that is not a number falls to the general message.
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff;
    switch (ok ? code : -1) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("データベースが他の処理で使用中です。");
    case 8: // SQLITE_READONLY
        return QStringLiteral("データベースに書き込めません（読み取り専用です）。");
    case 10: // SQLITE_IOERR
        return QStringLiteral("データベースファイルの読み書きに失敗しました。");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("データベースファイルが壊れています。");
    case 13: // SQLITE_FULL
        return QStringLiteral("ディスクの空きがありません。");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("データベースファイルを開けません。");
    case 18: // SQLITE_TOOBIG
        return QStringLiteral("データが大きすぎます。");
    case 19: // SQLITE_CONSTRAINT
        return QStringLiteral("同じデータが既にあるか、データの決まりに合いません。");
    default:
        return QStringLiteral("データベースの処理に失敗しました。");
    }
}


void applyPragmas(QSqlDatabase& db) {
    QSqlQuery q(db);
    // Text columns compare as the older engine did; recursive triggers off etc. are defaults.
    q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Reading the schema proves that this is a database file at all.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        // The text is taken from the query before the connection is closed and the error is
        // thrown.
        const QString msg = errText(q.lastError());
        db.close();
        throw DbError(QStringLiteral("データベースを開けません: %1").arg(msg));
    }
}

} // namespace

// The user's box gets the reason; the statement goes to the log only.
DbError statementError(const QSqlError& e, const QString& sql) {
    // Gives the reason, then the driver's text in parentheses on its own line; when the driver
    // gives no text, the reason stands alone.
    const QString db = errText(e);
    std::fprintf(stderr, "dishora: SQL error: %s\n  %s\n", db.toLocal8Bit().constData(),
                 sql.simplified().toLocal8Bit().constData());
    return DbError(reasonWords(e) + (db.isEmpty() ? QString() : QStringLiteral("\n(") + db + QStringLiteral(")")));
}

QSqlDatabase openFile(const QString& connName, const QString& path) {
    const QFileInfo fi(path);
    // Checked before opening, so a missing path or a folder gets its own message instead of the
    // driver's.
    if (!fi.exists() || !fi.isFile())
        throw DbError(QStringLiteral("データベースファイルが見つかりません: %1").arg(path));
    // Any connection already under this name is closed and removed first, so the new one replaces
    // it.
    closeConn(connName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
    // mode=rw: SQLite refuses to create a missing file.
    QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
    // SQLite honours mode=rw only in URI form, which QSQLITE_OPEN_URI turns on. The busy timeout
    // makes a locked file wait up to 5000 ms before the busy error.
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString msg = errText(db.lastError());
        // The local handle is released before removeDatabase, so no handle still refers to the
        // connection when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connName);
        throw DbError(QStringLiteral("データベースを開けません: %1").arg(msg));
    }
    applyPragmas(db);
    return db;
}

QSqlDatabase createFile(const QString& connName, const QString& path) {
    closeConn(connName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
    // A plain path without mode=rw lets SQLite create the file when it is missing.
    db.setDatabaseName(path);
    if (!db.open())
        throw DbError(QStringLiteral("データベースを作成できません: %1").arg(errText(db.lastError())));
    applyPragmas(db);
    return db;
}

void closeConn(const QString& connName) {
    if (!QSqlDatabase::contains(connName)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connName);
}

QSqlDatabase conn() {
    // Passing false means this call never opens the connection; a name that was never added gives
    // an invalid, closed handle.
    return QSqlDatabase::database(kSharedName, false);
}

void openShared(const QString& path) {
    openFile(kSharedName, path);
}
void closeShared() {
    closeConn(kSharedName);
}
bool sharedOpen() {
    return QSqlDatabase::contains(kSharedName) && conn().isOpen();
}

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    // A closed or invalid connection gets a plain message before any statement is prepared.
    if (!db.isOpen()) throw DbError(QStringLiteral("データベースが開かれていません。"));
    QSqlQuery q(db);
    // Forward-only results let the driver stream rows, so callers can step through them once, with
    // next() only.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw statementError(q.lastError(), sql);
    // Values bind by position, in the order of the ? marks.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec()) throw statementError(q.lastError(), sql);
    return q;
}

QSqlQuery exec(const QString& sql, const QVariantList& binds) {
    return exec(conn(), sql, binds);
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(db, sql, binds);
    // With no row, the invalid QVariant reads as 0 through toInt() in callers such as GetKindData.
    if (q.next()) return q.value(0);
    return QVariant();
}

QVariant scalar(const QString& sql, const QVariantList& binds) {
    return scalar(conn(), sql, binds);
}

qint64 lastInsertId(const QSqlDatabase& db) {
    // SQLite tracks the last inserted row per connection, so the same connection must be passed
    // that did the insert.
    return scalar(db, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}
qint64 lastInsertId() {
    return lastInsertId(conn());
}

bool tableExists(const QSqlDatabase& db, const QString& table) {
    // NOCASE lets "zkind" find ZKIND; views count as tables here.
    return scalar(db,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND "
                                 "name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList columnNames(const QSqlDatabase& db, const QString& table) {
    QStringList out;
    // An unknown table gives an empty list.
    if (!tableExists(db, table)) return out;
    QSqlQuery q = exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column) {
    return columnNames(db, table).contains(column, Qt::CaseInsensitive);
}

bool indexExists(const QSqlDatabase& db, const QString& index) {
    return scalar(db,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? "
                                 "COLLATE NOCASE"),
                  {index})
               .toInt() > 0;
}

QString ident(const QString& name) {
    // Only ASCII letters, digits and underscores pass, with no digit first; any other name throws,
    // so the text placed into SQL can hold no quote, blank or semicolon.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ok.match(name).hasMatch()) throw DbError(QStringLiteral("不正な名前です: %1").arg(name));
    return name;
}

void attach(const QSqlDatabase& db, const QString& path, const QString& alias) {
    // Only the checked alias enters the statement text; the path is bound as a value.
    exec(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(ident(alias)), {path});
}

void detach(const QSqlDatabase& db, const QString& alias) {
    exec(db, QStringLiteral("DETACH DATABASE %1").arg(ident(alias)));
}

} // namespace Db

namespace {
// One counter for all guards, so nested guards get different savepoint names: tg1, tg2 and so on.
std::atomic<int> gSavepointSeq{0};
}

TransGuard::TransGuard(const QSqlDatabase& db) : db_(db) {
    name_ = QStringLiteral("tg%1").arg(++gSavepointSeq);
    Db::exec(db_, QStringLiteral("SAVEPOINT %1").arg(name_));
}

TransGuard::~TransGuard() {
    // There is nothing to undo after commit(), and nothing can be undone on a closed connection.
    if (done_ || !db_.isOpen()) return;
    QSqlQuery q(db_);
    // ROLLBACK TO undoes the work but keeps the savepoint, and RELEASE then removes it, so an
    // outer guard's transaction goes on. A plain QSqlQuery is used here because Db::exec throws,
    // and errors are ignored.
    q.exec(QStringLiteral("ROLLBACK TO %1").arg(name_));
    q.exec(QStringLiteral("RELEASE %1").arg(name_));
}

void TransGuard::commit() {
    // Releasing the outermost savepoint commits; an inner one merges into its outer savepoint.
    // done_ is set only after the release succeeds, so a failed release still rolls back.
    Db::exec(db_, QStringLiteral("RELEASE %1").arg(name_));
    done_ = true;
}
