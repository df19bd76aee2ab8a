/*
 * Checks a database file that comes from outside before the program relies on it. OpenReadOnly
 * opens the file read-only under a named connection, and HasSqliteHeader looks only at the first
 * bytes on disk. Undamaged runs SQLite's quick check on an open connection. LayoutFault compares
 * the schema rows in sqlite_master with the tables and columns the caller lists. Each check stands
 * alone and keeps no state, so the caller picks which checks to run and in what order.
 */
#include "data/FileCheck.h"

#include "data/Db.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace DbCheck {

QString LayoutFault(const QSqlDatabase& db, const std::vector<TableNeed>& need) {
    struct Entry {
        QString type, name, sql;
    };
    std::vector<Entry> entries;
    {
        // All schema rows are read once into entries; the later checks scan this list rather than
        // querying again.
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
        while (q.next())
            entries.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    // Our layout has none: a trigger would act on every later write, silently,
    // and travel into every copy.
    for (const Entry& e : entries)
        if (e.type == QLatin1String("trigger") || e.type == QLatin1String("view"))
            return QStringLiteral("%1 %2 があります")
                .arg(e.type == QLatin1String("trigger") ? QStringLiteral("トリガー")
                                                        : QStringLiteral("ビュー"),
                     e.name);
    for (const TableNeed& t : need) {
        const Entry* found = nullptr;
        // The scan keeps the last table whose name matches without regard to case, so a need for
        // "recipe" finds a table stored as "RECIPE".
        for (const Entry& e : entries)
            if (e.type == QLatin1String("table") && e.name.compare(t.name, Qt::CaseInsensitive) == 0)
                found = &e;
        if (!found) {
            if (t.optional) continue;
            return QStringLiteral("%1 がありません").arg(t.name);
        }
        // The stored SQL of a virtual table begins with CREATE VIRTUAL; such a table is refused
        // even when its columns would match.
        if (found->sql.trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            return QStringLiteral("%1 は通常のテーブルではありません").arg(t.name);
        // An empty column list checks only that the table exists and is a real table.
        if (t.cols.isEmpty()) continue;
        // Columns are looked up under the stored name found->name, not under the caller's spelling
        // of it.
        const QStringList have = Db::columnNames(db, found->name);
        for (const QString& c : t.cols)
            if (!have.contains(c, Qt::CaseInsensitive))
                return QStringLiteral("%1.%2 がありません").arg(t.name, c);
    }
    return QString();
}

bool Undamaged(const QSqlDatabase& db) {
    try {
        QSqlQuery q = Db::exec(db, QStringLiteral("PRAGMA quick_check"));
        // quick_check returns the single row "ok" only for an undamaged file; no row, any other
        // first row, or a thrown DbError all count as damaged.
        return q.next() && q.value(0).toString() == QLatin1String("ok");
    } catch (const DbError&) {
        return false;
    }
}

QSqlDatabase OpenReadOnly(const QString& connName, const QString& path) {
    Db::closeConn(connName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
    // The file URI needs an absolute path; "mode=ro" in its query forbids writing and creating.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    // QSQLITE_OPEN_URI makes the driver read the name as a URI, so mode=ro takes effect; a locked
    // file is waited on for up to 5000 ms.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) throw DbError(QStringLiteral("データベースを開けません: %1").arg(db.lastError().text()));
    return db;
}

bool HasSqliteHeader(const QString& path) {
    QFile f(path);
    // The first 16 bytes of a SQLite 3 file are "SQLite format 3" and a zero byte; the explicit
    // length keeps that zero in the compared array. A file that cannot be opened, or is shorter
    // than 16 bytes, gives false.
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace DbCheck
