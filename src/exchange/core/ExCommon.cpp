/*
 * Shared helpers for the exchange work: a filter for file names taken from received rows,
 * schema-typed column values, and catalog lookups on attached databases.
 */
#include "exchange/core/ExCommon.h"

#include "data/Db.h"
#include "data/Schema.h"

#include <QSqlQuery>

namespace Exchange {

// Bad characters are rejected first; the extension must then follow at least one character, so
// ".jpg" alone fails while "a.JPG" passes.
bool IsBareName(const QString& name, const QStringList& exts) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) || name.contains(QChar(0)) ||
        name.contains(QLatin1Char(':')))
        return false;
    for (const QString& e : exts)
        if (name.size() > e.size() && name.endsWith(e, Qt::CaseInsensitive)) return true;
    return false;
}

QVariant DbValue(const QString& table, const QString& column, const QVariant& v) {
    const TableDef* t = Schema::table(table);
    const ColDef* c = t ? t->col(column) : nullptr;
    // A table or column the schema lacks throws DbError rather than being stored untyped.
    if (!c) throw DbError(QStringLiteral("不明な列です: %1.%2").arg(table, column));
    return toDbValue(*t, *c, v);
}

QStringList Columns(const QSqlDatabase& db, const QString& schema, const QString& table) {
    QStringList out;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, schema});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool HasTable(const QSqlDatabase& db, const QString& schema, const QString& table) {
    // Table names match regardless of letter case.
    return Db::scalar(db,
                      QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND "
                                     "name = ? COLLATE NOCASE")
                          .arg(Db::ident(schema)),
                      {table})
               .toInt() > 0;
}

void DetachQuietly(const QSqlDatabase& db, const QString& alias) {
    try {
        // Detaching only a listed alias avoids an error; any DbError is still swallowed.
        if (Db::scalar(db, QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = ?"),
                       {alias})
                .toInt() > 0)
            Db::detach(db, alias);
    } catch (const DbError&) {
    }
}

} // namespace Exchange
